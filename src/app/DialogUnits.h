#pragma once

#include <QFontMetrics>
#include <QRect>
#include <QWidget>

// A rectangle given in dialog units (a quarter of the font's mean letter width across,
// an eighth of its height down), in pixels for the widget's font, so that the
// dialogs' texts fit whatever the desktop's font.
inline QRect DialogUnits(const QWidget* widget, int x, int y, int w, int h) {
    const QFontMetrics metrics = widget->fontMetrics();
    static const QString kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const int cx = (metrics.horizontalAdvance(kLetters) + 51) / 52, cy = metrics.height();
    return {x * cx / 4, y * cy / 8, w * cx / 4, h * cy / 8};
}
