/*
 * Converts between the viewer's device bitmaps and Qt images, and lets the map draw itself through
 * a QPainter. ToQImage turns an 8-bit indexed or 32-bit bitmap into a QImage ordered top row
 * first, ToDeviceBitmap turns any QImage back into a 32-bit bitmap stored bottom-up, and
 * CPainterCanvas converts the map's indexed image on each draw call.
 */
#include "gui/viewer/MapPainter.h"

#include <cstring>

namespace ostrel::gui {

QImage ToQImage(const DeviceBitmap& bitmap) {
    if (bitmap.IsEmpty()) return {};
    // Qt needs a colour for every index, so the palette is padded to 256 entries with black; each
    // row then copies `width` bytes, one index per pixel.
    if (bitmap.bitCount == 8) {
        QImage image(bitmap.width, bitmap.height, QImage::Format_Indexed8);
        QList<QRgb> colors;
        colors.reserve(256);
        for (const RgbQuad& c : bitmap.palette) colors << qRgb(c.red, c.green, c.blue);
        while (colors.size() < 256) colors << qRgb(0, 0, 0);
        image.setColorTable(colors);
        for (int32_t y = 0; y < bitmap.height; ++y)
            std::memcpy(image.scanLine(y), bitmap.TopRow(y), static_cast<size_t>(bitmap.width));
        return image;
    }
    // Each pixel is four bytes: blue, green, red, then one unused byte, the order ToDeviceBitmap
    // writes.
    if (bitmap.bitCount == 32) {
        QImage image(bitmap.width, bitmap.height, QImage::Format_RGB32);
        for (int32_t y = 0; y < bitmap.height; ++y) {
            const uint8_t* row = bitmap.TopRow(y);
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int32_t x = 0; x < bitmap.width; ++x)
                out[x] = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
        }
        return image;
    }
    // Any other bit count gives a null image.
    return {};
}

DeviceBitmap ToDeviceBitmap(const QImage& source) {
    // Converting first means any source format is read as RGB32 words below.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    DeviceBitmap bitmap;
    bitmap.width = image.width();
    bitmap.height = image.height();
    bitmap.planes = 1;
    bitmap.bitCount = 32;
    bitmap.bits.assign(static_cast<size_t>(bitmap.ImageBytes()), 0);
    for (int32_t y = 0; y < bitmap.height; ++y) {
        // Image row y goes to buffer row height-1-y: with height 3, image row 0 lands in the
        // buffer's last row.
        uint8_t* row = bitmap.bits.data() + static_cast<size_t>(bitmap.height - 1 - y) *
                                                static_cast<size_t>(bitmap.RowBytes());
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int32_t x = 0; x < bitmap.width; ++x) {
            row[4 * x] = static_cast<uint8_t>(qBlue(in[x]));
            row[4 * x + 1] = static_cast<uint8_t>(qGreen(in[x]));
            row[4 * x + 2] = static_cast<uint8_t>(qRed(in[x]));
            row[4 * x + 3] = 0;
        }
    }
    return bitmap;
}

void CPainterCanvas::DrawIndexedImage(int32_t x, int32_t y, const DeviceBitmap& image) {
    m_painter.drawImage(x, y, ToQImage(image));
}

}  // namespace ostrel::gui
