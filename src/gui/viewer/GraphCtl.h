// The time-series graph control: draws the points of a series with its axes and titles, and
// lets the user pick a point with the mouse. The points, scales and layout are those of the
// core graph, so the command line's --plot draws the same picture.
#pragma once

#include <QWidget>

#include "viewer/SeriesGraph.h"

namespace ostrel::gui {

class CGraphCtl : public QWidget {
    Q_OBJECT
public:
    explicit CGraphCtl(QWidget* parent = nullptr);

    void Reset(int decimals);
    bool AddPoint(int32_t day, float value);
    bool RemovePoint(int32_t day);
    bool HasPoint(int32_t day);  // also selects it
    int GetCount() const { return m_graph.GetCount(); }
    bool GetPoint(int index, int32_t& day, float& value) const;
    void SetTitles(const QString& xTitle, const QString& yTitle);
    const SeriesGraph& Graph() const { return m_graph; }

    // Where point `index` is drawn; (-1, -1) when it is not drawn.
    QPoint PointPosition(int index);
    // The rectangle the axes enclose (empty when the graph cannot be laid out).
    QRect PlotRect();

signals:
    // A click selected another point.
    void PointSelected(int day, float value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    SeriesGraph m_graph;
};

}  // namespace ostrel::gui
