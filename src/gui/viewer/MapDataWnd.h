// The map data window: a table of the raster's values around the active map's cursor,
// pixel numbers as column headers and line numbers as row headers, the cursor's cell in
// the middle. It always shows whole cells (at least 4 x 4 with the headers); a click on a
// value moves the cursor there.
#pragma once

#include <QFont>
#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <vector>

namespace ostrel {
class CMap;
}

namespace ostrel::gui {

class COstrelView;

class CMapDataWnd : public QWidget {
    Q_OBJECT
public:
    explicit CMapDataWnd(QWidget* parent);
    ~CMapDataWnd() override;

    // Measures the screen and the font and lays the table out for `map`; false when a
    // metric is missing.
    bool Create(ostrel::CMap* map);
    // Reads the values around the map's cursor and redraws; false when they could not be
    // read.
    bool Update(ostrel::CMap* map, COstrelView* view);
    // Forgets the map and view (their window is closing).
    void Detach();

signals:
    // Closed by the user (the window is deleted later).
    void Closed();

public:

    // The cell (column, row) at a position of the window; (-1, -1) outside the table.
    QPoint CellAt(QPoint p) const;
    // The pixel and line numbers a cell shows (0 when it shows none).
    QPoint CellNumbers(int column, int row) const;
    QString CellText(int column, int row) const;

    ostrel::CMap* m_pMap = nullptr;
    COstrelView* m_pView = nullptr;
    int32_t m_bDataRead = 0;
    QPoint m_centre;
    std::vector<double> m_grid;  // m_nMaxRows x m_nMaxCols
    QFont m_font;
    int32_t m_nDecimals = 0;
    int32_t m_nCellChars = 0;
    int32_t m_nCharWidth = 0, m_nCharHeight = 0;
    int32_t m_nCellWidth = 0, m_nCellHeight = 0;
    int32_t m_nWorkWidth = 0, m_nWorkHeight = 0;
    int32_t m_nMaxClientWidth = 0, m_nMaxClientHeight = 0;
    int32_t m_nFrameWidth = 0, m_nFrameHeight = 0;
    int32_t m_nMaxCols = 0, m_nMaxRows = 0;
    int32_t m_nCols = 4, m_nRows = 4;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool Layout(ostrel::CMap* map);
    double Grid(int row, int column) const;
    QSize CellsSize() const { return {m_nCols * m_nCellWidth, m_nRows * m_nCellHeight}; }
    // Follows the cursor and the reloads of `view`'s map (none for null).
    void Follow(COstrelView* view);

    bool m_bCorrecting = false;  // a size correction is on its way
    QMetaObject::Connection m_cursorMoved;
    QMetaObject::Connection m_reloaded;
};

}  // namespace ostrel::gui
