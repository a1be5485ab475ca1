// Draws the program's two glyph bitmaps: the indicator icons (Codes.bmp, five 48x48
// cells) and the digits of the frame counter (Timecode.bmp, ten 48x64 cells, red
// seven-segment digits). Black is the transparent colour, so the shapes are drawn
// without antialiasing: a dark fringe pixel would show as a smudge over the video.
//
//   make-glyphs OUTPUT_FOLDER
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <cstdio>
#include <string>

namespace {

QImage BlackImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::black);
    return image;
}

QImage DrawCodes() {
    QImage image = BlackImage(240, 48);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    const QColor green(0, 220, 0);
    // 0: mark-in, a triangle pointing right.
    painter.setBrush(green);
    painter.drawPolygon(QPolygon({QPoint(8, 6), QPoint(40, 24), QPoint(8, 42)}));
    // 1: mark-out, a triangle pointing left.
    painter.drawPolygon(QPolygon({QPoint(48 + 40, 6), QPoint(48 + 8, 24), QPoint(48 + 40, 42)}));
    // 2: recording outside the marks, a red disc.
    painter.setBrush(QColor(230, 0, 0));
    painter.drawEllipse(QPoint(96 + 24, 24), 17, 17);
    // 3: loop mode, a blue circular arrow.
    QPen arrowPen(QColor(40, 120, 255), 6);
    arrowPen.setCapStyle(Qt::FlatCap);
    painter.setPen(arrowPen);
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRect(144 + 9, 9, 30, 30), 100 * 16, 290 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 120, 255));
    painter.drawPolygon(QPolygon({QPoint(144 + 20, 2), QPoint(144 + 32, 10), QPoint(144 + 20, 18)}));
    // 4: recording within the marks, a white disc.
    painter.setBrush(QColor(255, 255, 255));
    painter.drawEllipse(QPoint(192 + 24, 24), 17, 17);
    return image;
}

// Segments a..g of a seven-segment digit, as rectangles in a 48x64 cell.
const QRect kSegments[7] = {
    QRect(12, 5, 24, 6),   // a: top
    QRect(36, 9, 6, 22),   // b: top right
    QRect(36, 33, 6, 22),  // c: bottom right
    QRect(12, 53, 24, 6),  // d: bottom
    QRect(6, 33, 6, 22),   // e: bottom left
    QRect(6, 9, 6, 22),    // f: top left
    QRect(12, 29, 24, 6),  // g: middle
};
const char* const kDigitSegments[10] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                        "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};

QImage DrawTimecode() {
    QImage image = BlackImage(480, 64);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 0, 0));
    for (int digit = 0; digit < 10; ++digit) {
        for (const char* s = kDigitSegments[digit]; *s; ++s) {
            painter.drawRect(kSegments[*s - 'a'].translated(48 * digit, 0));
        }
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-glyphs OUTPUT_FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    bool ok = DrawCodes().save(QString::fromStdString(folder + "/Codes.bmp"), "BMP") &&
              DrawTimecode().save(QString::fromStdString(folder + "/Timecode.bmp"), "BMP");
    if (!ok) std::fprintf(stderr, "make-glyphs: cannot write into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
