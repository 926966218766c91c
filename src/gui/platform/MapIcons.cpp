/*
 * Builds the map window's tool bar icons by painting them with QPainter into transparent pixmaps
 * instead of loading image files. Each public function hands a drawing lambda to Drawn, which
 * paints it once per size on a 32 by 32 grid. Page, Lens and Decimal are shared pieces, so the
 * zoom icons and the decimal icons come in pairs that differ by one flag.
 */
#include "gui/platform/MapIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace ostrel::gui {

namespace {

// An icon drawn on a 32 x 32 grid at every size the tool bar may ask for.
QIcon Drawn(const std::function<void(QPainter&)>& draw) {
    QIcon icon;
    // Four pixmaps go into one icon, so Qt can pick the closest size instead of scaling a single
    // picture. At 16 pixels the scale is 0.5, so the grid point (32, 32) lands on (16, 16).
    for (int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        // Starts transparent so only the drawn shapes show against the tool bar.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 32.0, size / 32.0);
        draw(p);
        icon.addPixmap(pixmap);
    }
    return icon;
}

// A white page with a grey border. Pages drawn later cover earlier ones, which gives the
// stacked-page look of the copy and print icons.
void Page(QPainter& p, QRectF r) {
    p.setPen(QPen(QColor(70, 70, 70), 1.6));
    p.setBrush(Qt::white);
    p.drawRect(r);
}

void Lens(QPainter& p, bool plus) {
    // The handle is drawn first so the filled lens disc, centred at (13, 13) with radius 10,
    // covers its inner end.
    p.setPen(QPen(QColor(60, 60, 60), 3.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 20), QPointF(29, 29));
    p.setPen(QPen(QColor(40, 60, 110), 2.2));
    p.setBrush(QColor(210, 230, 250));
    p.drawEllipse(QPointF(13, 13), 10, 10);
    p.setPen(QPen(QColor(20, 40, 90), 2.6));
    p.drawLine(QPointF(8, 13), QPointF(18, 13));
    // The horizontal bar alone is a minus; with `plus` a vertical bar crosses it at the lens
    // centre.
    if (plus) p.drawLine(QPointF(13, 8), QPointF(13, 18));
}

void Decimal(QPainter& p, bool more) {
    QFont font("Sans");
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(30, 30, 30));
    // The two rows swap: with `more` the top reads ".0" and the bottom ".00", otherwise the other
    // way round.
    p.drawText(QRectF(0, 1, 32, 16), Qt::AlignCenter, more ? ".0" : ".00");
    p.drawText(QRectF(0, 15, 32, 16), Qt::AlignCenter, more ? ".00" : ".0");
    p.setPen(QPen(more ? QColor(20, 130, 40) : QColor(190, 40, 30), 2.4));
    p.drawLine(QPointF(3, 16), QPointF(3, 29));
    // A single barb on the vertical line: at its lower end (3, 29) with `more`, at its upper end
    // (3, 16) otherwise.
    p.drawLine(QPointF(3, more ? 29 : 16), QPointF(0.5, more ? 25 : 20));
}

}  // namespace

QIcon OpenIcon() {
    return Drawn([](QPainter& p) {
        p.setPen(QPen(QColor(150, 110, 30), 1.6));
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(QRectF(2, 9, 26, 19));
        p.setBrush(QColor(250, 220, 120));
        QPainterPath flap;
        flap.moveTo(2, 28);
        flap.lineTo(8, 15);
        flap.lineTo(31, 15);
        flap.lineTo(28, 28);
        flap.closeSubpath();
        p.drawPath(flap);
    });
}

QIcon SaveIcon() {
    return Drawn([](QPainter& p) {
        p.setPen(QPen(QColor(30, 50, 110), 1.6));
        p.setBrush(QColor(70, 110, 200));
        p.drawRect(QRectF(3, 3, 26, 26));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 3, 16, 10));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(8, 18, 16, 11));
    });
}

QIcon PrintIcon() {
    return Drawn([](QPainter& p) {
        Page(p, QRectF(9, 2, 14, 12));
        p.setPen(QPen(QColor(60, 60, 60), 1.6));
        p.setBrush(QColor(170, 170, 175));
        p.drawRoundedRect(QRectF(2, 12, 28, 12), 2, 2);
        // The output page is drawn last so it lies in front of the printer body.
        Page(p, QRectF(8, 20, 16, 10));
    });
}

QIcon CopyIcon() {
    return Drawn([](QPainter& p) {
        Page(p, QRectF(3, 3, 16, 20));
        Page(p, QRectF(12, 9, 16, 20));
        p.setPen(QPen(QColor(120, 120, 120), 1.2));
        for (int y : {15, 19, 23}) p.drawLine(QPointF(15, y), QPointF(25, y));
    });
}

QIcon MapDataIcon() {
    return Drawn([](QPainter& p) {
        Page(p, QRectF(2, 4, 28, 24));
        p.setPen(QPen(QColor(120, 120, 120), 1.0));
        // Lines at x 11 and 20 and at y 12 and 20 split the page into three by three cells; the
        // red frame drawn below sits exactly on the centre cell.
        for (int x : {11, 20}) p.drawLine(QPointF(x, 4), QPointF(x, 28));
        for (int y : {12, 20}) p.drawLine(QPointF(2, y), QPointF(30, y));
        p.setPen(QPen(QColor(200, 30, 30), 2.0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(11, 12, 9, 8));
    });
}

QIcon CursorControlIcon() {
    return Drawn([](QPainter& p) {
        p.setPen(QPen(QColor(30, 30, 30), 2.4));
        p.drawLine(QPointF(16, 2), QPointF(16, 30));
        p.drawLine(QPointF(2, 16), QPointF(30, 16));
        p.setPen(QPen(QColor(200, 30, 30), 2.0));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(16, 16), 7, 7);
    });
}

QIcon ZoomOutIcon() { return Drawn([](QPainter& p) { Lens(p, false); }); }
QIcon ZoomInIcon() { return Drawn([](QPainter& p) { Lens(p, true); }); }
QIcon IncreaseDecimalIcon() { return Drawn([](QPainter& p) { Decimal(p, true); }); }
QIcon DecreaseDecimalIcon() { return Drawn([](QPainter& p) { Decimal(p, false); }); }

}  // namespace ostrel::gui
