// Where the picture goes in the view: its shape, the bars beside it and the empty view.

#include <QPainter>
#include <cmath>

#include "video/CMovieView.h"
#include "video/PictureShape.h"

QRect CMovieView::PictureOnScreen() const {
    if (!m_bKeepPictureShape || !m_bVideoLoaded) return rect();
    const PictureShape picture{QSize(m_nVideoWidth, m_nVideoHeight), m_nPixelAspectNum,
                               m_nPixelAspectDen};
    return FitPicture(size(), picture);
}

QRect CMovieView::GetDisplayRect() const {
    const QRect shown = PictureOnScreen();
    if (!m_bFullscreen) return shown;
    // A mode's area is shown scaled over the whole screen: the picture's place on the
    // screen, in the mode's pixels, keeps its shape there.
    const QRect area(0, 0, GetModeWidth(), GetModeHeight());
    if (shown == rect() || rect().isEmpty()) return area;
    const double sx = static_cast<double>(area.width()) / width();
    const double sy = static_cast<double>(area.height()) / height();
    const auto scaled = [](int value, double scale) {
        return static_cast<int>(std::lround(value * scale));
    };
    return QRect(scaled(shown.x(), sx), scaled(shown.y(), sy), scaled(shown.width(), sx),
                 scaled(shown.height(), sy));
}

void CMovieView::SetKeepPictureShape(bool bKeep) {
    if (m_bKeepPictureShape == bKeep) return;
    m_bKeepPictureShape = bKeep;
    // The bars come and go with the shape: the whole view is painted again.
    update();
    Redraw();
}

void CMovieView::PaintEmptyView(QPainter& painter) {
    painter.fillRect(rect(), Qt::black);
    painter.setPen(QColor(150, 150, 150));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, kEmptyViewHint);
}
