// The time-series graph: up to 367 points (day, value) in ascending day order, a selected
// point, the decimals the values are kept with, the axis titles, and how all of it is laid out
// and drawn. The desktop's graph control and the command line's --plot both draw through
// this class onto their own GraphCanvas, so they show the same picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "viewer/NiceScale.h"
#include "viewer/TimeSeries.h"

namespace ostrel {

// The surface a graph draws on; coordinates in pixels, y downwards.
class GraphCanvas {
public:
    virtual ~GraphCanvas() = default;
    virtual int TextWidth(const std::string& text) = 0;
    virtual int LineHeight() = 0;
    virtual int CharWidth() = 0;
    virtual void Line(int x0, int y0, int x1, int y1) = 0;
    // Text whose top edge is at y, horizontally: left edge at x (align -1), centred on x (0)
    // or right edge at x (1).
    virtual void Text(int x, int y, const std::string& text, int align) = 0;
    // Text written bottom to top, centred on (x, y).
    virtual void VerticalText(int x, int y, const std::string& text) = 0;
    virtual void Marker(int x, int y, bool selected) = 0;
};

struct GraphLayout {
    bool valid = false;
    int left = 0, top = 0, right = 0, bottom = 0;  // plot rectangle
    AxisScale days;
    AxisScale values;
    std::vector<int> x, y;  // screen position of each point; non-finite points get -1
};

class SeriesGraph {
public:
    static constexpr int kMaxPoints = kMaxSeriesDays;
    static constexpr int kPickDistance = 3;

    void Reset(int decimals);
    // Refused when the graph is full or the day has a point; the value is kept rounded to the
    // graph's decimals.
    bool AddPoint(int32_t day, float value);
    bool RemovePoint(int32_t day);
    // True when the day has a point; it then becomes the selected point.
    bool HasPoint(int32_t day);
    int GetCount() const { return static_cast<int>(m_points.size()); }
    bool GetPoint(int index, int32_t& day, float& value) const;
    const std::vector<SeriesPoint>& Points() const { return m_points; }
    void SetTitles(const std::string& xTitle, const std::string& yTitle);
    int Selected() const { return m_selected; }
    void Select(int index) { m_selected = index; }
    int Decimals() const { return m_decimals; }

    // "%.*f" of a value with the graph's decimals.
    std::string FormatValue(double value) const;

    GraphLayout Layout(int width, int height, GraphCanvas& canvas) const;
    void Draw(GraphCanvas& canvas, int width, int height) const;
    // The first point (in day order) within kPickDistance pixels of (x, y) in both
    // directions; -1 when none.
    int PointAt(const GraphLayout& layout, int x, int y) const;

private:
    std::vector<SeriesPoint> m_points;
    int m_selected = -1;
    int m_decimals = 2;
    std::string m_xTitle;
    std::string m_yTitle;
};

}  // namespace ostrel
