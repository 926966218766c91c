/*
 * Renders a SeriesGraph into a white RGB image and saves it as a PNG. The graph's own Draw code
 * does the layout and calls back into PainterCanvas, which turns each request to measure text,
 * draw a line, a label or a marker into a call on a QPainter over that image.
 */
#include "GraphPainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "OffscreenGui.h"
#include "PngFile.h"

namespace ostrel::cli {

namespace {

class PainterCanvas : public GraphCanvas {
public:
    // The metrics come from the painter's font when the canvas is built, so the font must be set
    // on the painter first, as WriteGraphPng does before it makes the canvas.
    explicit PainterCanvas(QPainter& painter) : m_painter(painter), m_metrics(painter.font()) {}
    int TextWidth(const std::string& text) override {
        return m_metrics.horizontalAdvance(QString::fromStdString(text));
    }
    int LineHeight() override { return m_metrics.height(); }
    int CharWidth() override { return m_metrics.averageCharWidth(); }
    void Line(int x0, int y0, int x1, int y1) override { m_painter.drawLine(x0, y0, x1, y1); }
    void Text(int x, int y, const std::string& text, int align) override {
        const QString t = QString::fromStdString(text);
        const int w = m_metrics.horizontalAdvance(t);
        // An align below zero puts x at the text's left, zero centres the text on x, and above
        // zero puts x at its right end: a 40-pixel label centred at x 100 starts at 80. y is the
        // top of the line, so the ascent is added to reach the baseline.
        const int left = align < 0 ? x : align == 0 ? x - w / 2 : x - w;
        m_painter.drawText(left, y + m_metrics.ascent(), t);
    }
    void VerticalText(int x, int y, const std::string& text) override {
        const QString t = QString::fromStdString(text);
        m_painter.save();
        m_painter.translate(x, y);
        m_painter.rotate(-90);
        m_painter.drawText(-m_metrics.horizontalAdvance(t) / 2, m_metrics.ascent() / 2, t);
        m_painter.restore();
    }
    void Marker(int x, int y, bool selected) override {
        m_painter.save();
        m_painter.setBrush(selected ? QColor(220, 0, 0) : QColor(0, 0, 160));
        m_painter.setPen(Qt::NoPen);
        const int r = selected ? 4 : 2;
        m_painter.drawEllipse(QPoint(x, y), r, r);
        m_painter.restore();
    }

private:
    QPainter& m_painter;
    QFontMetrics m_metrics;
};

}  // namespace

bool WriteGraphPng(const SeriesGraph& graph, const std::string& path, int width, int height) {
    const OffscreenGui gui;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return false;
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font("arial");
        font.setPixelSize(12);
        painter.setFont(font);
        painter.setPen(Qt::black);
        PainterCanvas canvas(painter);
        graph.Draw(canvas, width, height);
    }
    return !SavePng(image, path);
}

}  // namespace ostrel::cli
