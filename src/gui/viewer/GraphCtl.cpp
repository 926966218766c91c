/*
 * Puts the core SeriesGraph on a widget. PainterCanvas adapts a QPainter and font metrics to the
 * graph's canvas interface, and the graph does its own layout and drawing. Every change to the
 * graph calls update() so that paintEvent redraws. Hit tests and positions rebuild the layout from
 * the current widget size with a painter-less canvas. They therefore match what paintEvent drew,
 * because both use GraphFont.
 */
#include "gui/viewer/GraphCtl.h"

#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace ostrel::gui {

namespace {

// The graph's drawing surface over a painter (or only its font metrics, for the layout).
class PainterCanvas : public GraphCanvas {
public:
    // The painter may be null. In that case only the metric methods may be called, which is what
    // PointPosition, PlotRect and mousePressEvent do.
    PainterCanvas(QPainter* painter, const QFont& font) : m_painter(painter), m_metrics(font) {}
    int TextWidth(const std::string& text) override {
        return m_metrics.horizontalAdvance(QString::fromStdString(text));
    }
    int LineHeight() override { return m_metrics.height(); }
    int CharWidth() override { return m_metrics.averageCharWidth(); }
    void Line(int x0, int y0, int x1, int y1) override { m_painter->drawLine(x0, y0, x1, y1); }
    void Text(int x, int y, const std::string& text, int align) override {
        const QString t = QString::fromStdString(text);
        const int w = m_metrics.horizontalAdvance(t);
        // A negative align puts the left edge at x, zero centres the text on x, and a positive
        // value puts the right edge at x. For example, a text 40 wide at x 100 starts at 100, 80
        // or 60.
        const int left = align < 0 ? x : align == 0 ? x - w / 2 : x - w;
        // The y given is the top of the text line, so adding the ascent moves it to the baseline
        // that drawText expects.
        m_painter->drawText(left, y + m_metrics.ascent(), t);
    }
    void VerticalText(int x, int y, const std::string& text) override {
        const QString t = QString::fromStdString(text);
        m_painter->save();
        m_painter->translate(x, y);
        // Rotating by -90 degrees makes the text run bottom to top, centred on (x, y) by the
        // half-advance and half-ascent offsets. Save and restore keep the transform from reaching
        // later drawing.
        m_painter->rotate(-90);
        m_painter->drawText(-m_metrics.horizontalAdvance(t) / 2, m_metrics.ascent() / 2, t);
        m_painter->restore();
    }
    void Marker(int x, int y, bool selected) override {
        m_painter->save();
        m_painter->setBrush(selected ? QColor(220, 0, 0) : QColor(0, 0, 160));
        m_painter->setPen(Qt::NoPen);
        // A selected point is drawn red with radius 4; all others are dark blue with radius 2.
        const int r = selected ? 4 : 2;
        m_painter->drawEllipse(QPoint(x, y), r, r);
        m_painter->restore();
    }

private:
    QPainter* m_painter;
    QFontMetrics m_metrics;
};

QFont GraphFont() {
    QFont font("arial");
    font.setPixelSize(12);
    return font;
}

}  // namespace

CGraphCtl::CGraphCtl(QWidget* parent) : QWidget(parent) {
    setObjectName("QX_GraphClass");
    setMinimumSize(360, 240);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void CGraphCtl::Reset(int decimals) {
    m_graph.Reset(decimals);
    update();
}

bool CGraphCtl::AddPoint(int32_t day, float value) {
    const bool added = m_graph.AddPoint(day, value);
    if (added) update();
    return added;
}

bool CGraphCtl::RemovePoint(int32_t day) {
    const bool removed = m_graph.RemovePoint(day);
    if (removed) update();
    return removed;
}

bool CGraphCtl::HasPoint(int32_t day) {
    // HasPoint can move the selection, so the selection is compared before and after, and the
    // widget repaints only when it changed.
    const int before = m_graph.Selected();
    const bool has = m_graph.HasPoint(day);
    if (m_graph.Selected() != before) update();
    return has;
}

bool CGraphCtl::GetPoint(int index, int32_t& day, float& value) const {
    return m_graph.GetPoint(index, day, value);
}

void CGraphCtl::SetTitles(const QString& xTitle, const QString& yTitle) {
    m_graph.SetTitles(xTitle.toStdString(), yTitle.toStdString());
    update();
}

QPoint CGraphCtl::PointPosition(int index) {
    PainterCanvas metrics(nullptr, GraphFont());
    const GraphLayout layout = m_graph.Layout(width(), height(), metrics);
    // An invalid layout or an index outside the laid-out points gives (-1, -1).
    if (!layout.valid || index < 0 || index >= static_cast<int>(layout.x.size())) return {-1, -1};
    return {layout.x[index], layout.y[index]};
}

QRect CGraphCtl::PlotRect() {
    PainterCanvas metrics(nullptr, GraphFont());
    const GraphLayout layout = m_graph.Layout(width(), height(), metrics);
    if (!layout.valid) return {};
    return QRect(QPoint(layout.left, layout.top), QPoint(layout.right, layout.bottom));
}

void CGraphCtl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(GraphFont());
    painter.setPen(Qt::black);
    PainterCanvas canvas(&painter, GraphFont());
    m_graph.Draw(canvas, width(), height());
}

void CGraphCtl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    PainterCanvas metrics(nullptr, GraphFont());
    const GraphLayout layout = m_graph.Layout(width(), height(), metrics);
    const QPoint at = event->position().toPoint();
    const int index = m_graph.PointAt(layout, at.x(), at.y());
    // A miss (negative index) or a click on the already selected point emits nothing, so
    // PointSelected fires only when the selection changes.
    if (index < 0 || index == m_graph.Selected()) return;
    m_graph.Select(index);
    update();
    int32_t day = 0;
    float value = 0.0f;
    m_graph.GetPoint(index, day, value);
    // The day and value come back from the graph itself rather than from the click position.
    emit PointSelected(day, value);
}

}  // namespace ostrel::gui
