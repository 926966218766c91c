/*
 * Paints the program's icons at runtime with QPainter, so no image files are needed. Each drawing
 * function paints on a transparent square canvas and scales the painter, so shapes are given in a
 * fixed design grid of 16 or 32 units, whatever the pixel size. IconOf renders one drawing at four
 * sizes into a QIcon. The exported functions at the end pick the drawing, either as a multi-size
 * icon or as a single pixmap.
 */
#include "gui/platform/Icons.h"

#include <QPainter>
#include <QPainterPath>

namespace ostrel::gui {

namespace {

// Starts transparent so that only the painted shapes show on any background.
QPixmap Canvas(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Each size is drawn separately rather than scaled from one image, so QIcon can choose the closest
// size.
QIcon IconOf(QPixmap (*draw)(int)) {
    QIcon icon;
    for (int size : {16, 24, 32, 48}) icon.addPixmap(draw(size));
    return icon;
}

// 32-unit grid. At size 16 the scale is 16 / 32.0 = 0.5, so the point (31, 27) lands at pixel
// (15.5, 13.5).
QPixmap DrawProgram(int size) {
    QPixmap pixmap = Canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size / 32.0;
    p.scale(s, s);
    // Hills.
    QPainterPath hills;
    hills.moveTo(1, 27);
    hills.cubicTo(7, 12, 12, 12, 17, 22);
    hills.cubicTo(21, 15, 26, 14, 31, 27);
    // Closes the outline along the bottom edge so the brush fills the hills down to the canvas
    // floor.
    hills.lineTo(31, 31);
    hills.lineTo(1, 31);
    hills.closeSubpath();
    p.setPen(QPen(QColor(40, 90, 50), 1.2));
    p.setBrush(QColor(96, 160, 88));
    p.drawPath(hills);
    // The stream in the valley.
    p.setPen(QPen(QColor(40, 110, 200), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath stream;
    // Starts at (17, 22), where the two hill curves meet, so the stream begins at the valley
    // floor.
    stream.moveTo(17, 22);
    stream.cubicTo(15, 26, 19, 27, 16, 31);
    p.drawPath(stream);
    // A leaf in the sky.
    QPainterPath leaf;
    leaf.moveTo(9, 11);
    leaf.cubicTo(10, 2, 20, 1, 25, 2);
    leaf.cubicTo(24, 8, 19, 14, 9, 11);
    p.setPen(QPen(QColor(30, 100, 40), 1.0));
    p.setBrush(QColor(120, 190, 80));
    p.drawPath(leaf);
    // The leaf's midrib, drawn with the leaf's outline pen.
    p.drawLine(QPointF(9, 11), QPointF(21, 4));
    return pixmap;
}

QPixmap DrawSettings(int size) {
    QPixmap pixmap = Canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // 16-unit grid, so a size of 48 draws everything three times larger.
    p.scale(size / 16.0, size / 16.0);
    // A sheet with form lines and a pencil.
    p.setPen(QPen(QColor(70, 70, 80), 0.8));
    p.setBrush(QColor(250, 250, 245));
    // With half-unit edges, at 16 pixels the thin outline falls on a single pixel column and row.
    p.drawRect(QRectF(2.5, 1.5, 9, 13));
    p.setPen(QPen(QColor(60, 110, 180), 1.0));
    for (double y : {4.5, 7.0, 9.5}) p.drawLine(QPointF(4, y), QPointF(10, y));
    p.setPen(QPen(QColor(120, 70, 20), 0.8));
    p.setBrush(QColor(240, 180, 60));
    QPolygonF pencil;
    pencil << QPointF(14.5, 6) << QPointF(15.5, 7) << QPointF(9.5, 13) << QPointF(8, 13.5)
           << QPointF(8.5, 12);
    p.drawPolygon(pencil);
    return pixmap;
}

QPixmap DrawAbout(int size) {
    QPixmap pixmap = Canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    p.setPen(QPen(QColor(30, 80, 160), 1.0));
    p.setBrush(QColor(70, 130, 220));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(7, 3.5, 2, 2));
    p.drawRoundedRect(QRectF(7, 6.5, 2, 6), 0.6, 0.6);
    return pixmap;
}

// Drawn without the antialiasing hint, unlike the other drawings.
QPixmap DrawUnassigned(int size) {
    // A plain framed square: the face of a button that no command serves.
    QPixmap pixmap = Canvas(size);
    QPainter p(&pixmap);
    p.scale(size / 16.0, size / 16.0);
    p.setPen(QPen(QColor(90, 90, 90), 1.0));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(3.5, 3.5, 9, 9));
    return pixmap;
}

QPixmap DrawClimate(int size) {
    QPixmap pixmap = Canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 190, 40));
    p.drawEllipse(QRectF(1, 1, 7, 7));
    p.setBrush(QColor(200, 205, 215));
    p.setPen(QPen(QColor(120, 125, 140), 0.7));
    QPainterPath cloud;
    cloud.addEllipse(QRectF(4, 5, 6, 5));
    cloud.addEllipse(QRectF(8, 4, 6, 6));
    cloud.addRoundedRect(QRectF(3, 7.5, 12, 3.5), 1.5, 1.5);
    // simplified merges the overlapping ellipses and rectangle into one outline, so no stroke is
    // drawn inside the cloud.
    p.drawPath(cloud.simplified());
    p.setPen(QPen(QColor(40, 110, 210), 1.0, Qt::SolidLine, Qt::RoundCap));
    // Each raindrop line slants one unit left as it falls from y 12.5 to 15.
    for (double x : {6.0, 9.0, 12.0}) p.drawLine(QPointF(x, 12.5), QPointF(x - 1, 15));
    return pixmap;
}

QPixmap DrawModelRun(int size) {
    QPixmap pixmap = Canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    // A small grid of cells with a play triangle.
    p.setPen(QPen(QColor(80, 90, 100), 0.6));
    // Cell colours by row, then column.
    const QColor cells[3][3] = {{{90, 160, 80}, {120, 190, 90}, {60, 130, 200}},
                                {{130, 180, 90}, {90, 160, 80}, {60, 130, 200}},
                                {{170, 200, 110}, {130, 180, 90}, {90, 160, 80}}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            p.setBrush(cells[r][c]);
            // Cells are 3.5 units wide, starting at 1, so the grid covers 1 to 11.5. The play
            // triangle drawn next overlaps its lower right.
            p.drawRect(QRectF(1 + 3.5 * c, 1 + 3.5 * r, 3.5, 3.5));
        }
    p.setPen(QPen(QColor(20, 90, 30), 0.8));
    p.setBrush(QColor(40, 170, 60));
    QPolygonF play;
    play << QPointF(8.5, 7.5) << QPointF(15.5, 11.5) << QPointF(8.5, 15.5);
    p.drawPolygon(play);
    return pixmap;
}

// 32-unit grid. The progress dialog shows it as a 32-pixel pixmap.
QPixmap DrawJob(int size) {
    QPixmap pixmap = Canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    // An hourglass over the program's hills.
    p.setPen(QPen(QColor(90, 70, 40), 1.5));
    p.setBrush(QColor(230, 215, 170));
    QPolygonF glass;
    // The two glass halves meet at the waist, y 16.
    glass << QPointF(8, 3) << QPointF(24, 3) << QPointF(17, 16) << QPointF(24, 29)
          << QPointF(8, 29) << QPointF(15, 16);
    p.drawPolygon(glass);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 130, 200));
    QPolygonF sand;
    // Sand lies in the lower half, with less left in the upper one.
    sand << QPointF(11, 27.5) << QPointF(21, 27.5) << QPointF(16, 21);
    p.drawPolygon(sand);
    QPolygonF top;
    top << QPointF(12, 8) << QPointF(20, 8) << QPointF(16, 14);
    p.drawPolygon(top);
    p.setPen(QPen(QColor(90, 70, 40), 2.5, Qt::SolidLine, Qt::RoundCap));
    // The caps run from 6 to 26, wider than the glass's 8 to 24, so they overhang it on both
    // sides.
    p.drawLine(QPointF(6, 3), QPointF(26, 3));
    p.drawLine(QPointF(6, 29), QPointF(26, 29));
    return pixmap;
}

}  // namespace

// The pixmap functions give one drawing at the requested size. The icon functions give the four
// sizes from IconOf.
QPixmap ProgramPixmap(int size) { return DrawProgram(size); }
QIcon ProgramIcon() { return IconOf(DrawProgram); }
QIcon ProjectSettingsIcon() { return IconOf(DrawSettings); }
QIcon AboutIcon() { return IconOf(DrawAbout); }
QIcon UnassignedIcon() { return IconOf(DrawUnassigned); }
QIcon ClimateIcon() { return IconOf(DrawClimate); }
QIcon ModelRunIcon() { return IconOf(DrawModelRun); }
QPixmap JobPixmap(int size) { return DrawJob(size); }

}  // namespace ostrel::gui
