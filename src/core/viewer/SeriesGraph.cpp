/*
 * Keeps up to kMaxPoints (day, value) points in ascending day order with no repeated day, and a
 * selected index that insertions and removals shift so it keeps naming the same point. Layout
 * derives the plot rectangle from the canvas's text metrics and the widest labels, picks nice
 * scales over the finite points, and gives each point a pixel position. Draw and PointAt both work
 * from such a layout, so a click is tested against the positions that were drawn.
 */
#include "viewer/SeriesGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ostrel {

void SeriesGraph::Reset(int decimals) {
    m_points.clear();
    m_selected = -1;
    // Decimals are held to 0…9; Reset(12) keeps 9. Points added afterwards are rounded to them.
    m_decimals = std::clamp(decimals, 0, 9);
}

bool SeriesGraph::AddPoint(int32_t day, float value) {
    if (GetCount() >= kMaxPoints) return false;
    // A binary search for the first point not before `day` keeps the vector sorted after the
    // insert.
    auto at = std::lower_bound(m_points.begin(), m_points.end(), day,
                               [](const SeriesPoint& p, int32_t d) { return p.day < d; });
    if (at != m_points.end() && at->day == day) return false;
    const int index = static_cast<int>(at - m_points.begin());
    m_points.insert(at, {day, RoundToDecimals(value, m_decimals)});
    // A selection at or after the insertion point moves up one: selected 2, inserted at index 1,
    // gives selected 3.
    if (m_selected >= index) ++m_selected;
    return true;
}

bool SeriesGraph::RemovePoint(int32_t day) {
    auto at = std::find_if(m_points.begin(), m_points.end(),
                           [day](const SeriesPoint& p) { return p.day == day; });
    if (at == m_points.end()) return false;
    const int index = static_cast<int>(at - m_points.begin());
    m_points.erase(at);
    // Removing the selected point clears the selection; a later selection moves down one.
    if (m_selected == index) m_selected = -1;
    else if (m_selected > index) --m_selected;
    return true;
}

// Not const, because a found point becomes the selected one.
bool SeriesGraph::HasPoint(int32_t day) {
    for (int i = 0; i < GetCount(); ++i) {
        if (m_points[i].day == day) {
            m_selected = i;
            return true;
        }
    }
    return false;
}

bool SeriesGraph::GetPoint(int index, int32_t& day, float& value) const {
    if (index < 0 || index >= GetCount()) return false;
    day = m_points[index].day;
    value = m_points[index].value;
    return true;
}

void SeriesGraph::SetTitles(const std::string& xTitle, const std::string& yTitle) {
    m_xTitle = xTitle;
    m_yTitle = yTitle;
}

std::string SeriesGraph::FormatValue(double value) const {
    char text[512];
    std::snprintf(text, sizeof text, "%.*f", m_decimals, value);
    return text;
}

GraphLayout SeriesGraph::Layout(int width, int height, GraphCanvas& canvas) const {
    GraphLayout layout;
    const int lineHeight = canvas.LineHeight();
    const int charWidth = canvas.CharWidth();
    if (lineHeight <= 0 || charWidth <= 0) return layout;  // no metrics: nothing can be placed

    // Ranges over the finite points only.
    bool any = false;
    double lowValue = 0, highValue = 0;
    int lowDay = 0, highDay = 0;
    // The widths start at 1, so an empty graph still leaves room for a one-character label.
    std::size_t widestDay = 1, widestValue = 1;
    for (const SeriesPoint& p : m_points) {
        // NaN and infinite values widen no range; they are placed at -1 below.
        if (!std::isfinite(p.value)) continue;
        if (!any) {
            lowValue = highValue = p.value;
            lowDay = highDay = p.day;
            any = true;
        }
        lowValue = std::min<double>(lowValue, p.value);
        highValue = std::max<double>(highValue, p.value);
        lowDay = std::min(lowDay, p.day);
        highDay = std::max(highDay, p.day);
        widestDay = std::max(widestDay, std::to_string(p.day).size());
        widestValue = std::max(widestValue, FormatValue(p.value).size());
    }

    const int yTitleSpace = m_yTitle.empty() ? 0 : lineHeight + 6;
    // The y-title band, then the widest value label plus one character, then 10 px: charWidth 7
    // and a widest label "123.45" with no title give 0 + 7*7 + 10 = 59.
    layout.left = yTitleSpace + static_cast<int>(widestValue + 1) * charWidth + 10;
    layout.top = lineHeight;
    // Day labels are centred on their ticks, so half a label's width is kept free past the last
    // day.
    layout.right = width - static_cast<int>(widestDay + 1) * charWidth / 2 - 10;
    // Room for one line of day labels and one line for the x title.
    layout.bottom = height - 2 * lineHeight - 12;
    const int plotWidth = layout.right - layout.left;
    const int plotHeight = layout.bottom - layout.top;
    if (plotWidth < 1 || plotHeight < 1) return layout;

    // About one value tick per text line, less one: plotHeight 200 and lineHeight 16 give 11.
    const int valueTicks = plotHeight / lineHeight - 1;
    const int dayTicks = plotWidth / (static_cast<int>(widestDay) * charWidth) - 1;
    layout.values = any ? NiceScale(lowValue, highValue, valueTicks) : AxisScale{};
    // An empty graph still gets a day axis around day 0.
    layout.days = any ? NiceDayScale(lowDay, highDay, dayTicks) : NiceDayScale(0, 0, dayTicks);

    // A single point sits at the plot's bottom-left corner.
    const bool single = any && lowDay == highDay && lowValue == highValue;
    const double daySpan = layout.days.high - layout.days.low;
    const double valueSpan = layout.values.high - layout.values.low;
    for (const SeriesPoint& p : m_points) {
        // A scale of zero span cannot place a point, so every point is then hidden at -1 and
        // cannot be picked.
        if (!std::isfinite(p.value) || daySpan <= 0 || valueSpan <= 0) {
            layout.x.push_back(-1);
            layout.y.push_back(-1);
            continue;
        }
        if (single) {
            layout.x.push_back(layout.left);
            layout.y.push_back(layout.bottom);
            continue;
        }
        layout.x.push_back(static_cast<int>(
            std::lround(layout.left + (p.day - layout.days.low) / daySpan * plotWidth)));
        layout.y.push_back(static_cast<int>(
            std::lround(layout.bottom - (p.value - layout.values.low) / valueSpan * plotHeight)));
    }
    // Only here is the layout valid; the early returns leave it invalid with no positions.
    layout.valid = true;
    return layout;
}

void SeriesGraph::Draw(GraphCanvas& canvas, int width, int height) const {
    const GraphLayout layout = Layout(width, height, canvas);
    if (!layout.valid) return;
    const int lineHeight = canvas.LineHeight();

    canvas.Line(layout.left, layout.top, layout.left, layout.bottom);
    canvas.Line(layout.left, layout.bottom, layout.right, layout.bottom);

    const int plotWidth = layout.right - layout.left;
    const int plotHeight = layout.bottom - layout.top;
    const AxisScale& v = layout.values;
    for (int i = 0; i <= v.ticks; ++i) {
        const double value = v.low + i * v.step;
        const int y = layout.bottom - static_cast<int>(std::lround(
                                          (value - v.low) / (v.high - v.low) * plotHeight));
        canvas.Line(layout.left - 4, y, layout.left, y);
        canvas.Text(layout.left - 6, y - lineHeight / 2, FormatValue(value), 1);
    }
    const AxisScale& d = layout.days;
    for (int i = 0; i <= d.ticks; ++i) {
        const double day = d.low + i * d.step;
        // The small tolerance keeps rounding error in low + i * step from dropping the last day
        // tick.
        if (day > d.high + 1e-9) break;
        const int x = layout.left + static_cast<int>(std::lround(
                                        (day - d.low) / (d.high - d.low) * plotWidth));
        canvas.Line(x, layout.bottom, x, layout.bottom + 4);
        char label[32];
        std::snprintf(label, sizeof label, "%d", static_cast<int>(std::lround(day)));
        canvas.Text(x, layout.bottom + 6, label, 0);
    }
    if (!m_xTitle.empty())
        canvas.Text((layout.left + layout.right) / 2, layout.bottom + 8 + lineHeight, m_xTitle, 0);
    if (!m_yTitle.empty())
        canvas.VerticalText(lineHeight / 2 + 2, (layout.top + layout.bottom) / 2, m_yTitle);

    for (int i = 0; i < GetCount(); ++i) {
        // Points at -1 have no position and get no marker.
        if (layout.x[i] < 0) continue;
        canvas.Marker(layout.x[i], layout.y[i], i == m_selected);
    }
}

int SeriesGraph::PointAt(const GraphLayout& layout, int x, int y) const {
    if (!layout.valid) return -1;
    // Bounded by both counts, since the layout may have been made before points changed.
    for (int i = 0; i < GetCount() && i < static_cast<int>(layout.x.size()); ++i) {
        if (layout.x[i] < 0) continue;
        // A square around the point: both distances must be within kPickDistance.
        if (std::abs(layout.x[i] - x) <= kPickDistance && std::abs(layout.y[i] - y) <= kPickDistance)
            return i;
    }
    return -1;
}

}  // namespace ostrel
