// Where the picture goes in the view: its shape, the bars beside it and the empty view.

#include <QPainter>

#include "video/CMovieView.h"
#include "video/PictureShape.h"

QRect CMovieView::GetDisplayRect() const {
    if (!m_bKeepPictureShape || !m_bVideoLoaded) return rect();
    const PictureShape picture{QSize(m_nVideoWidth, m_nVideoHeight), m_nPixelAspectNum,
                               m_nPixelAspectDen};
    return FitPicture(size(), picture);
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
