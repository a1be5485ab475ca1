/*
 * Works out how wide a picture looks from its stored size and pixel shape, then centres the
 * largest rectangle of that shape inside an area, leaving bars around it.
 */
#include "video/PictureShape.h"

#include <algorithm>
#include <cmath>

double PictureShape::DisplayAspect() const {
    if (size.width() <= 0 || size.height() <= 0 || nPixelAspectNum <= 0 || nPixelAspectDen <= 0) {
        return 0.0;
    }
    return static_cast<double>(size.width()) * nPixelAspectNum /
           (static_cast<double>(size.height()) * nPixelAspectDen);
}

QRect FitPicture(QSize area, const PictureShape& picture) {
    const double aspect = picture.DisplayAspect();
    if (area.isEmpty() || !(aspect > 0.0)) return QRect(QPoint(0, 0), area);
    int width = area.width();
    int height = area.height();
    // For example, an 800 x 400 area at aspect 16/9 gives 800 > 711, so the width becomes 711 and
    // the left offset 44.
    if (width > height * aspect) {
        // A wider area: bars left and right.
        width = std::min(width, static_cast<int>(std::lround(height * aspect)));
    } else {
        height = std::min(height, static_cast<int>(std::lround(width / aspect)));
    }
    return QRect((area.width() - width) / 2, (area.height() - height) / 2, width, height);
}
