/*
 * Builds the image in two steps. The map's device bitmap is copied into an indexed QImage with the
 * map's palette. Then a white RGB canvas, sized to fit the heading, the map and the legend, is
 * painted with all three and saved through SavePng with the protected inputs.
 */
#include "MapLegendImage.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>

#include "OffscreenGui.h"
#include "PngFile.h"

namespace ostrel::cli {

std::optional<std::string> WriteMapWithLegendPng(const CMap& map, const std::string& title,
                                                 const std::string& path,
                                                 const std::vector<ProtectedFile>& inputs) {
    DeviceBitmap bitmap;
    if (!map.CopyBitmapTo(bitmap)) return "no image of the map was made for " + path;
    QImage picture(bitmap.width, bitmap.height, QImage::Format_Indexed8);
    if (picture.isNull()) return "no memory for the image of " + path;
    QList<QRgb> colors;
    for (const RgbQuad& q : bitmap.palette) colors.push_back(qRgb(q.red, q.green, q.blue));
    picture.setColorTable(colors);
    // Rows are copied one at a time because QImage pads each scan line to a multiple of four
    // bytes, so the bitmap cannot be copied as one block.
    for (int y = 0; y < bitmap.height; ++y)
        std::copy_n(bitmap.TopRow(y), bitmap.width, picture.scanLine(y));

    const OffscreenGui gui;
    QFont font("arial");
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const int margin = 10, swatch = 14, rowHeight = std::max(swatch + 2, metrics.height());
    const int count = map.GetIntervalCount();
    int labelWidth = 0;
    for (int i = 0; i < count; ++i)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(QString::fromStdString(
                                              map.FormatKey(map.GetIntervalStart(i)))));
    const QString heading = QString::fromStdString(title);
    const int top = margin + metrics.height() + margin;
    const int legendLeft = margin + bitmap.width + 2 * margin;
    // The canvas is as wide as the map plus the legend, or as the heading if that is wider: a map
    // 200 wide with labels 40 wide gives legendLeft 230 and a width of 300.
    const int width = std::max(legendLeft + swatch + 6 + labelWidth + margin,
                               2 * margin + metrics.horizontalAdvance(heading));
    // The height takes the taller of the map and the legend rows, and each row is at least 16
    // pixels, the swatch plus two.
    const int height = top + std::max(bitmap.height, count * rowHeight) + margin;

    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return "no memory for the image of " + path;
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(margin, margin + metrics.ascent(), heading);
        painter.drawImage(margin, top, picture);
        for (int row = 0; row < count; ++row) {
            const int i = count - 1 - row;  // the highest class at the top
            const MapKey start = map.GetIntervalStart(i);
            const RgbQuad c = map.GetIntervalColor(start);
            const int y = top + row * rowHeight;
            painter.fillRect(legendLeft, y, swatch, swatch, QColor(c.red, c.green, c.blue));
            painter.drawRect(legendLeft, y, swatch, swatch);
            // The baseline sits at the swatch's middle plus half the ascent, which roughly centres
            // the label on its swatch.
            painter.drawText(legendLeft + swatch + 6, y + (swatch + metrics.ascent()) / 2 - 1,
                             QString::fromStdString(map.FormatKey(start)));
        }
    }
    return SavePng(image, path, inputs);
}

}  // namespace ostrel::cli
