// Drawing a map's 8-bit image with Qt: the indexed image as a QImage and a map canvas over a
// painter.
#pragma once

#include <QImage>
#include <QPainter>

#include "viewer/DeviceBitmap.h"
#include "viewer/MapCanvas.h"

namespace ostrel::gui {

// The image top row first, with its palette (8-bit) or as 32-bit colour.
QImage ToQImage(const DeviceBitmap& bitmap);
// A 32-bit colour image as the bitmap file layout holds it (rows bottom-up).
DeviceBitmap ToDeviceBitmap(const QImage& image);

class CPainterCanvas : public MapCanvas {
public:
    explicit CPainterCanvas(QPainter& painter) : m_painter(painter) {}
    void DrawIndexedImage(int32_t x, int32_t y, const DeviceBitmap& image) override;

private:
    QPainter& m_painter;
};

}  // namespace ostrel::gui
