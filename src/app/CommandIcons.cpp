/*
 * Draws every picture in code with QPainter. CommandIcon asks DrawingFor for a command's drawing
 * on a 16 by 16 grid and hands it to Render, which paints it into pixmaps of several sizes that
 * together make one QIcon; ProgramIcon passes a fixed drawing to Render in the same way. Each
 * helper sets its own pen, and for filled shapes its own brush, before it draws, so drawings can
 * combine helpers freely. FileDialogPicture paints one full-size pixmap directly in pixels,
 * without the grid.
 */
#include "app/CommandIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <functional>

#include "app/FrameCommandIds.h"
#include "doc/CommandIds.h"

namespace {

using Drawing = std::function<void(QPainter&)>;

const QColor kInk(40, 40, 48);
const QColor kBlue(40, 100, 190);
const QColor kGreen(30, 140, 60);
const QColor kRed(200, 40, 40);
const QColor kFolder(232, 190, 70);
const QColor kPaper(250, 250, 245);
const QColor kFilm(60, 60, 70);

// Each drawing works on a 16 by 16 grid; the icon renders it at several sizes.
QIcon Render(const Drawing& draw) {
    QIcon icon;
    // At size 24 the scale is 1.5, so the grid point (10, 6) lands at (15, 9); QIcon picks among
    // the pixmaps by the size asked for.
    for (int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 16.0, size / 16.0);
        draw(painter);
        // The pixmap is still being painted on until the painter ends, so this has to come before
        // it is added to the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPen Pen(const QColor& color, qreal width = 1.0) {
    // Round caps and joins give thick strokes rounded ends and corners.
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void Triangle(QPainter& p, const QColor& color, std::initializer_list<QPointF> points) {
    // The outline is the fill darkened by darker(130). Any number of points is allowed; the
    // hotspot-toggle pointer uses four.
    p.setPen(Pen(color.darker(130), 0.8));
    p.setBrush(color);
    p.drawPolygon(QPolygonF(QList<QPointF>(points)));
}

// A half-turn arrow, pointing left (undo) or, mirrored, right (redo).
void TurningArrow(QPainter& p, bool bMirrored) {
    if (bMirrored) {
        // x becomes 16 - x, so the arrowhead tip at x 1.5 lands at 14.5. The transform stays for
        // the rest of the drawing: the undo and redo lambdas draw nothing after it, and Render
        // starts each size with a new painter.
        p.translate(16, 0);
        p.scale(-1, 1);
    }
    p.setPen(Pen(kBlue, 2));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(5, 6);
    path.lineTo(10, 6);
    // The path runs right along y 6, turns down through the curve and comes back left along y
    // 13.5; the arrowhead sits at its start, pointing left.
    path.cubicTo(15.5, 6, 15.5, 13.5, 10, 13.5);
    path.lineTo(6, 13.5);
    p.drawPath(path);
    Triangle(p, kBlue, {{1.5, 6}, {6, 2}, {6, 10}});
}

void Folder(QPainter& p) {
    p.setPen(Pen(kInk.lighter(150), 0.8));
    p.setBrush(kFolder);
    QPainterPath path;
    path.moveTo(1.5, 4);
    path.lineTo(6, 4);
    path.lineTo(7.5, 5.5);
    path.lineTo(14.5, 5.5);
    path.lineTo(14.5, 13.5);
    path.lineTo(1.5, 13.5);
    path.closeSubpath();
    p.drawPath(path);
}

void FilmFrame(QPainter& p, const QRectF& r) {
    p.setPen(Qt::NoPen);
    p.setBrush(kFilm);
    p.drawRoundedRect(r, 1, 1);
    p.setBrush(kPaper);
    // Each hole and each gap is one seventh of the height. With top 0 and height 7 a hole is 1,
    // and holes start at 0.6, 2.6 and 4.6; one at 6.6 would end past the bottom, so each side has
    // three.
    qreal hole = r.height() / 7;
    for (qreal y = r.top() + hole * 0.6; y + hole <= r.bottom(); y += hole * 2) {
        p.drawRect(QRectF(r.left() + hole * 0.4, y, hole * 0.8, hole));
        p.drawRect(QRectF(r.right() - hole * 1.2, y, hole * 0.8, hole));
    }
    p.setBrush(QColor(120, 170, 220));
    // The picture sits between the two rows of holes, inset 1.8 holes from each side and 0.6 from
    // the top and bottom.
    p.drawRect(r.adjusted(hole * 1.8, hole * 0.6, -hole * 1.8, -hole * 0.6));
}

void Hotspot(QPainter& p, const QRectF& r) {
    QPen pen = Pen(kRed, 1.2);
    pen.setStyle(Qt::DashLine);
    // Qt dash patterns count in pen widths, so with width 1.2 this is a 2.4 dash and a 1.8 gap on
    // the grid.
    pen.setDashPattern({2, 1.5});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

void Page(QPainter& p) {
    p.setPen(Pen(kInk, 0.8));
    p.setBrush(kPaper);
    p.drawRect(QRectF(3, 1.5, 10, 13));
    p.setPen(Pen(kInk.lighter(200), 0.8));
    for (qreal y = 4.5; y < 13; y += 2) p.drawLine(QPointF(5, y), QPointF(11, y));
}

void Cross(QPainter& p, const QRectF& r) {
    p.setPen(Pen(kRed, 2.2));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

void Bracket(QPainter& p, bool bIn) {
    p.setPen(Pen(kGreen, 1.6));
    // With bIn, an opening bracket at x 5 whose arms reach right to x 8; otherwise a closing one
    // at x 11 whose arms reach left to x 8.
    qreal x = bIn ? 5 : 11;
    qreal arm = bIn ? 3 : -3;
    p.drawLine(QPointF(x, 2), QPointF(x, 14));
    p.drawLine(QPointF(x, 2), QPointF(x + arm, 2));
    p.drawLine(QPointF(x, 14), QPointF(x + arm, 14));
}

Drawing DrawingFor(int commandId) {
    // Each case returns a lambda that draws on the 16 by 16 grid; unknown ids fall to the
    // default's empty function, which CommandIcon turns into a null icon.
    switch (commandId) {
        case cmd::kOpenSequenceFile:
            return [](QPainter& p) {
                Folder(p);
                Hotspot(p, QRectF(5, 7.5, 6, 4));
            };
        case cmd::kOpenVideo:
            return [](QPainter& p) {
                Folder(p);
                FilmFrame(p, QRectF(5, 7, 8, 6));
            };
        case cmd::kSaveSequences:
            return [](QPainter& p) {
                p.setPen(Pen(kInk, 0.8));
                p.setBrush(kBlue);
                p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
                p.setBrush(kPaper);
                p.drawRect(QRectF(4, 1.5, 8, 5.5));
                p.setBrush(kInk.lighter(180));
                p.drawRect(QRectF(4.5, 10, 7, 4.5));
            };
        case cmd::kCloseSequenceFile:
            return [](QPainter& p) {
                Page(p);
                Cross(p, QRectF(8, 8, 6, 6));
            };
        case cmd::kNewSequence:
            return [](QPainter& p) {
                Hotspot(p, QRectF(1.5, 3.5, 9, 8));
                p.setPen(Pen(kGreen, 2));
                p.drawLine(QPointF(12, 8), QPointF(12, 15));
                p.drawLine(QPointF(8.5, 11.5), QPointF(15.5, 11.5));
            };
        case cmd::kPreviousSequence:
            return [](QPainter& p) { Triangle(p, kBlue, {{11, 2.5}, {11, 13.5}, {3.5, 8}}); };
        case cmd::kNextSequence:
            return [](QPainter& p) { Triangle(p, kBlue, {{5, 2.5}, {5, 13.5}, {12.5, 8}}); };
        case cmd::kRenameSequence:
            return [](QPainter& p) {
                Page(p);
                p.setPen(Pen(kFolder.darker(140), 2.2));
                p.drawLine(QPointF(7, 13), QPointF(14, 6));
                p.setPen(Pen(kInk, 1));
                p.drawLine(QPointF(6, 14), QPointF(7, 13));
            };
        case cmd::kDeleteSequence:
            return [](QPainter& p) {
                Hotspot(p, QRectF(1.5, 2.5, 9, 8));
                Cross(p, QRectF(8, 8, 6, 6));
            };
        case cmd::kSetMarkIn:
            return [](QPainter& p) {
                Bracket(p, true);
                // The set-mark icons add a small grey triangle pointing down on the bracket's open
                // side; the go-to icons below use a larger blue triangle pointing at the bracket.
                Triangle(p, kInk.lighter(160), {{10, 5}, {14, 5}, {12, 8}});
            };
        case cmd::kSetMarkOut:
            return [](QPainter& p) {
                Bracket(p, false);
                Triangle(p, kInk.lighter(160), {{2, 5}, {6, 5}, {4, 8}});
            };
        case cmd::kGoMarkIn:
            return [](QPainter& p) {
                Bracket(p, true);
                Triangle(p, kBlue, {{14, 3.5}, {14, 12.5}, {7, 8}});
            };
        case cmd::kGoMarkOut:
            return [](QPainter& p) {
                Bracket(p, false);
                Triangle(p, kBlue, {{2, 3.5}, {2, 12.5}, {9, 8}});
            };
        case cmd::kPlayPause:
            return [](QPainter& p) {
                Triangle(p, kGreen, {{1.5, 2.5}, {1.5, 13.5}, {8.5, 8}});
                p.setPen(Qt::NoPen);
                p.setBrush(kInk.lighter(130));
                p.drawRect(QRectF(10, 3, 2, 10));
                p.drawRect(QRectF(13, 3, 2, 10));
            };
        case cmd::kRecord:
            return [](QPainter& p) {
                p.setPen(Pen(kRed.darker(140), 0.8));
                p.setBrush(kRed);
                p.drawEllipse(QRectF(3, 3, 10, 10));
            };
        case cmd::kTrack:
            // The hotspot with a trail of the places it went by itself.
            return [](QPainter& p) {
                p.setPen(Qt::NoPen);
                p.setBrush(kGreen);
                for (QPointF point : {QPointF(2, 13), QPointF(4.5, 10.5), QPointF(7, 8.5)})
                    p.drawEllipse(point, 1.2, 1.2);
                Hotspot(p, QRectF(8.5, 1.5, 6, 6));
            };
        case cmd::kLoop:
            return [](QPainter& p) {
                p.setPen(Pen(kBlue, 1.8));
                p.setBrush(Qt::NoBrush);
                // Qt arc angles count sixteenths of a degree anticlockwise from three o'clock:
                // this arc starts at 30 degrees and runs 300, leaving a 60 degree gap on the
                // right, and the arrowhead sits at the arc's start.
                p.drawArc(QRectF(2.5, 3, 11, 10), 30 * 16, 300 * 16);
                Triangle(p, kBlue, {{10.5, 1.5}, {15, 5}, {10, 7}});
            };
        case cmd::kToggleHotspot:
            return [](QPainter& p) {
                Hotspot(p, QRectF(1.5, 1.5, 10, 9));
                // A four-point Triangle call: a pointer in the paper colour over the dashed
                // rectangle.
                Triangle(p, kPaper, {{8, 7}, {8, 15}, {10.5, 12.5}, {14, 13}});
            };
        case cmd::kAddBookmark:
            return [](QPainter& p) {
                p.setPen(Pen(kRed.darker(140), 0.8));
                p.setBrush(kRed);
                p.drawPolygon(QPolygonF({{4, 1.5}, {12, 1.5}, {12, 14.5}, {8, 10.5}, {4, 14.5}}));
            };
        case cmd::kOptimiseCurrent:
            return [](QPainter& p) {
                p.setPen(Pen(kInk.lighter(200), 0.8));
                // A grey jagged line, then a green line through only three of its points: (1.5,
                // 12), (8, 6) and (14.5, 3).
                p.drawPolyline(QPolygonF({{1.5, 12}, {4, 9}, {6, 10}, {8, 6}, {11, 7}, {14.5, 3}}));
                p.setPen(Pen(kGreen, 1.4));
                p.drawPolyline(QPolygonF({{1.5, 12}, {8, 6}, {14.5, 3}}));
                p.setPen(Qt::NoPen);
                p.setBrush(kGreen);
                for (QPointF point : {QPointF(1.5, 12), QPointF(8, 6), QPointF(14.5, 3)}) {
                    p.drawEllipse(point, 1.4, 1.4);
                }
            };
        case cmd::kVideoProperties:
            return [](QPainter& p) {
                p.setPen(Pen(kBlue.darker(130), 0.8));
                p.setBrush(kBlue);
                p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
                p.setPen(Pen(kPaper, 2));
                p.drawLine(QPointF(8, 7), QPointF(8, 12));
                p.drawPoint(QPointF(8, 4.5));
            };
        case cmd::kSound:
            return [](QPainter& p) {
                p.setPen(Pen(kInk, 0.8));
                p.setBrush(kInk.lighter(160));
                p.drawPolygon(
                    QPolygonF({{1.5, 6}, {4.5, 6}, {8.5, 2.5}, {8.5, 13.5}, {4.5, 10}, {1.5, 10}}));
                p.setPen(Pen(kBlue, 1.2));
                p.setBrush(Qt::NoBrush);
                // Both arcs start at -60 degrees and span 120, so they are centred on three
                // o'clock and open to the right of the speaker.
                p.drawArc(QRectF(6, 5, 6, 6), -60 * 16, 120 * 16);
                p.drawArc(QRectF(5, 2.5, 10, 11), -60 * 16, 120 * 16);
            };
        case cmd::kExportRealG2:
            return [](QPainter& p) {
                FilmFrame(p, QRectF(1, 2, 10, 9));
                p.setPen(Pen(kGreen, 1.8));
                p.drawLine(QPointF(7, 12.5), QPointF(14, 12.5));
                Triangle(p, kGreen, {{12, 9.5}, {15.5, 12.5}, {12, 15.5}});
            };
        case cmd::kFullscreen:
            return [](QPainter& p) {
                p.setPen(Pen(kInk, 0.8));
                p.setBrush(QColor(120, 170, 220));
                p.drawRect(QRectF(3.5, 4.5, 9, 7));
                p.setPen(Pen(kInk, 1.4));
                p.drawPolyline(QPolygonF({{1, 4}, {1, 1}, {4, 1}}));
                p.drawPolyline(QPolygonF({{12, 1}, {15, 1}, {15, 4}}));
                p.drawPolyline(QPolygonF({{1, 12}, {1, 15}, {4, 15}}));
                p.drawPolyline(QPolygonF({{12, 15}, {15, 15}, {15, 12}}));
            };
        case cmd::kUndo:
            return [](QPainter& p) { TurningArrow(p, false); };
        case cmd::kRedo:
            return [](QPainter& p) { TurningArrow(p, true); };
        default:
            return {};
    }
}

}  // namespace

QIcon CommandIcon(int commandId) {
    Drawing draw = DrawingFor(commandId);
    return draw ? Render(draw) : QIcon();
}

QIcon ProgramIcon() {
    return Render([](QPainter& p) {
        FilmFrame(p, QRectF(0.5, 1.5, 15, 13));
        Hotspot(p, QRectF(5, 4.5, 5, 5));
    });
}

QPixmap FileDialogPicture(bool bVideo) {
    const int width = 118;
    const int height = 226;
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A film strip running down the picture, slightly tilted.
    p.translate(width / 2.0, height / 2.0);
    p.rotate(-6);
    p.translate(-width / 2.0, -height / 2.0);
    // The strip reaches 10 pixels past the top and the bottom, so its ends stay outside the
    // picture once it is tilted.
    QRectF strip(24, -10, 70, height + 20);
    p.setPen(Qt::NoPen);
    p.setBrush(kFilm);
    p.drawRect(strip);
    p.setBrush(kPaper);
    // Holes 6 wide and 7 high every 12 pixels, 4 pixels in from each long edge of the 70-wide
    // strip.
    for (qreal y = strip.top() + 4; y < strip.bottom(); y += 12) {
        p.drawRect(QRectF(strip.left() + 4, y, 6, 7));
        p.drawRect(QRectF(strip.right() - 10, y, 6, 7));
    }
    const QColor skies[] = {QColor(110, 160, 215), QColor(130, 180, 225), QColor(100, 150, 205)};
    for (int i = 0; i < 4; ++i) {
        // Frames start at y 8, 64, 120 and 176 and are 46 high, so the last one ends at 222,
        // inside the 226 height; each is the strip less 15 on each side, so 40 wide.
        QRectF frame(strip.left() + 15, 8 + i * 56, strip.width() - 30, 46);
        // i % 3 cycles through three colours, so the first and fourth frames match.
        p.setBrush(skies[i % 3]);
        p.drawRect(frame);
        p.setBrush(QColor(70, 140, 70));
        p.drawRect(QRectF(frame.left(), frame.bottom() - 12, frame.width(), 12));
        p.setBrush(QColor(250, 220, 90));
        // The yellow circle moves 6 pixels right per frame and the dashed square 3.
        p.drawEllipse(QPointF(frame.left() + 10 + i * 6, frame.top() + 12), 5, 5);
        QPen pen(kRed, 2, Qt::DashLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(frame.left() + 14 + i * 3, frame.top() + 14, 14, 14));
        p.setPen(Qt::NoPen);
    }
    p.resetTransform();
    if (!bVideo) {
        // The sequence file that goes with the video.
        QRectF page(44, 128, 64, 84);
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(kPaper);
        p.drawRect(page);
        p.setPen(QPen(kInk.lighter(200), 2));
        // Lines start at y 142, one every 10 while below 204: seven lines.
        for (qreal y = page.top() + 14; y < page.bottom() - 8; y += 10) {
            p.drawLine(QPointF(page.left() + 8, y), QPointF(page.right() - 8, y));
        }
        p.setPen(QPen(kRed, 2));
        // drawText uses the pen's colour, so the letters are red; they are inset 6 from the page's
        // right edge and 4 from its bottom.
        p.drawText(page.adjusted(0, 0, -6, -4), Qt::AlignRight | Qt::AlignBottom, "HPV");
    }
    return pixmap;
}
