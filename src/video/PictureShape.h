#pragma once

#include <QRect>
#include <QSize>

// The shape a picture is shown in: its stored size in pixels and the shape of one
// pixel (num:den, wider than high when num > den, as in anamorphic DV or DVD video).
struct PictureShape {
    QSize size;
    int nPixelAspectNum = 1;
    int nPixelAspectDen = 1;

    // Width over height as the picture is meant to be seen; 0 when unknown.
    double DisplayAspect() const;
};

// The largest rectangle of the picture's display shape that fits in area, centred; the
// rest of area is left to bars. A picture of unknown shape fills the whole area.
QRect FitPicture(QSize area, const PictureShape& picture);
