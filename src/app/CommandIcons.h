#pragma once

#include <QIcon>
#include <QPixmap>

// The program's pictures, drawn in code so that they look the same on every desktop
// and need no image files: the toolbar icons, the program icon and the pictures
// beside the file dialogs.

// The icon of a toolbar command; a null icon for ids without one.
QIcon CommandIcon(int commandId);

// The program's icon (a film frame with a hotspot).
QIcon ProgramIcon();

// The picture beside a file dialog: a film strip for the video dialog, a film strip
// with a sequence file for the HPV dialogs.
QPixmap FileDialogPicture(bool bVideo);
