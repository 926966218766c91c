// The interval list of the colour table: a header row "Color", "Breakpoint", "R", "G", "B"
// and one row per colour interval with a swatch, the breakpoint text and the colour
// components. A click on a row selects its interval.
#pragma once

#include <QAbstractScrollArea>

namespace ostrel {
class CMap;
}

namespace ostrel::gui {

class CColorTableCtl : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CColorTableCtl(QWidget* parent = nullptr);

    // Sets the map and the selected row; recomputes the layout when the breakpoint column
    // changed; redraws.
    bool SetMap(ostrel::CMap* map, int index);
    int Selection() const { return m_nSel; }
    int RowHeight() const { return m_nRowHeight; }
    int HeaderHeight() const { return m_nRowHeight; }
    // The room the breakpoint column gives its text (the row's text is drawn right-aligned
    // in it), and the text of row i.
    int BreakpointTextWidth() const { return m_nBreakpointWidth - 8; }
    QString BreakpointText(int index) const;
    // Selects the interval at a viewport position, as a click does; -1 when none is there.
    int IntervalAt(QPoint viewportPoint) const;
    QSize sizeHint() const override;

signals:
    void IntervalClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateLayout();
    void UpdateScrollBars();
    void EnsureVisible(int index);

    ostrel::CMap* m_pMap = nullptr;
    int m_nSel = -1;
    int m_nRowHeight = 0;
    int m_nCharWidth = 0;
    int m_nBreakpointWidth = 0;
    int m_nColumnWidth = 0;
};

}  // namespace ostrel::gui
