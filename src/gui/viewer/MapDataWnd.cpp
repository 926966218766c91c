/*
 * Shows a grid of raster values around the map cursor. Create measures the screen and font, then
 * calls Layout, which sizes cells from the map's label widths and allocates m_grid as the largest
 * grid that fits the screen. Update refills that grid through ReadNeighbourhood and attaches the
 * window to the view's session with Follow. Grid row 0 holds pixel numbers and column 0 holds line
 * numbers, which CellText and CellNumbers read back. A click moves the map cursor and tells the
 * view and the session.
 */
#include "gui/viewer/MapDataWnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

#include "gui/platform/Platform.h"
#include "gui/viewer/MapSession.h"
#include "gui/viewer/OstrelView.h"
#include "project/RasterConventions.h"
#include "viewer/Map.h"

namespace ostrel::gui {

CMapDataWnd::CMapDataWnd(QWidget* parent) : QWidget(parent, kOwnedToolWindow) {
    setObjectName("QX_MapDataWndClass");
    setAttribute(Qt::WA_DeleteOnClose);
}

CMapDataWnd::~CMapDataWnd() = default;

void CMapDataWnd::closeEvent(QCloseEvent* event) {
    // Closed by the user: it stays closed until "Map Data" is chosen again.
    event->accept();
    emit Closed();
}

void CMapDataWnd::Follow(COstrelView* view) {
    // Following the same view again keeps its connections. Disconnecting comes before the null
    // return, so Detach stops both kinds of refresh.
    if (view == m_pView) return;
    QObject::disconnect(m_cursorMoved);
    QObject::disconnect(m_reloaded);
    if (!view) return;
    // refresh uses m_pView as it is when the signal fires, not the view passed in. A failed read
    // shows a warning over the parent.
    const auto refresh = [this] {
        if (m_pView && !Update(&m_pView->Map(), m_pView))
            CurrentPlatform().MessageBox(parentWidget(), "Could not retrieve point data!",
                                         kProgramTitle, Buttons::Ok, Icon::Warning);
    };
    m_cursorMoved = connect(&view->Session(), &CMapSession::CursorMoved, this,
                            [this, refresh](QObject* source) {
                                // CursorMoved carries its sender, and this window's own clicks
                                // pass itself, so they do not trigger a second read here.
                                if (source != this) refresh();
                            });
    m_reloaded = connect(&view->Session(), &CMapSession::MapReloaded, this, refresh);
}

bool CMapDataWnd::Create(ostrel::CMap* map) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return false;
    const QRect work = screen->availableGeometry();
    m_nWorkWidth = work.width();
    m_nWorkHeight = work.height();
    // The frame is at least one pixel per side. The client limits are the work area minus two
    // frames across, and minus a title bar plus two frames down.
    const int frame = std::max(1, style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
    m_nFrameWidth = 2 * frame;
    m_nFrameHeight = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 2 * frame;
    m_nMaxClientWidth = m_nWorkWidth - m_nFrameWidth;
    m_nMaxClientHeight = m_nWorkHeight - m_nFrameHeight;
    // Any measure that is not positive fails Create before the map is stored.
    if (m_nWorkWidth <= 0 || m_nWorkHeight <= 0 || m_nFrameHeight <= 0 ||
        m_nMaxClientWidth <= 0 || m_nMaxClientHeight <= 0)
        return false;
    m_font = QApplication::font("QMessageBox");
    const QFontMetrics metrics(m_font);
    m_nCharWidth = metrics.averageCharWidth();
    m_nCharHeight = metrics.height() + metrics.leading();
    if (m_nCharWidth <= 0 || m_nCharHeight <= 0) return false;
    setFont(m_font);
    if (!Layout(map)) return false;
    m_pMap = map;
    // The window starts with 4 by 4 cells, header row and column included, and is then sized to
    // exactly those cells.
    m_nCols = m_nRows = 4;
    resize(CellsSize());
    return true;
}

bool CMapDataWnd::Layout(ostrel::CMap* map) {
    if (!map || m_nCharWidth <= 0) return false;
    m_nDecimals = map->GetDecimals();
    const int w = std::max(map->GetMinLabelWidth(), map->GetMaxLabelWidth());
    // A cell holds at least 12 characters, otherwise one and a half times the wider label. For
    // example, labels 10 characters wide give 15.
    m_nCellChars = std::max(12, w + w / 2);
    m_nCellWidth = m_nCellChars * m_nCharWidth;
    m_nCellHeight = m_nCharHeight + 6;
    // These maxima bound both the grid read from the map and the window size. Fewer than four of
    // either makes Layout fail.
    m_nMaxCols = m_nMaxClientWidth / m_nCellWidth;
    m_nMaxRows = m_nMaxClientHeight / m_nCellHeight;
    if (m_nMaxCols < 4 || m_nMaxRows < 4) return false;
    // A grid too large to allocate makes Layout return false instead of throwing.
    try {
        m_grid.assign(static_cast<size_t>(m_nMaxCols) * static_cast<size_t>(m_nMaxRows), 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_nCols = std::min(m_nCols, m_nMaxCols);
    m_nRows = std::min(m_nRows, m_nMaxRows);
    return true;
}

void CMapDataWnd::Detach() {
    Follow(nullptr);
    m_pMap = nullptr;
    m_pView = nullptr;
    m_bDataRead = 0;
    update();
}

bool CMapDataWnd::Update(ostrel::CMap* map, COstrelView* view) {
    if (!map) return false;
    // A new map or a change in decimals redoes the layout. The window is resized only when the
    // cell width in characters changed.
    if (map != m_pMap || map->GetDecimals() != m_nDecimals) {
        const int32_t chars = m_nCellChars;
        if (!Layout(map)) return false;
        if (chars != m_nCellChars) resize(CellsSize());
        m_pMap = map;
    }
    m_bDataRead = 0;
    // The grid is cleared before each read. A zero in a header entry makes CellText leave that row
    // or column blank.
    std::fill(m_grid.begin(), m_grid.end(), 0.0);
    MapPoint centre;
    const bool ok = map->ReadNeighbourhood(m_grid, m_nMaxCols, m_nMaxRows, centre);
    if (ok) {
        m_bDataRead = 1;
        m_centre = QPoint(centre.x, centre.y);
    }
    // Follow runs before m_pView is replaced, because it compares the new view with the old one.
    Follow(view);
    m_pView = view;
    update();
    // The title carries the view's cursor point, or (0,0) when there is no view.
    const QPoint cursor = view ? view->m_cursorPoint : QPoint();
    setWindowTitle(QString("%1 (%2,%3)")
                       .arg(QString::fromStdString(map->m_strName))
                       .arg(cursor.x())
                       .arg(cursor.y()));
    return ok;
}

void CMapDataWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_nCellWidth <= 0 || m_nCellHeight <= 0 || isMinimized()) return;
    m_nCols = std::min(width() / m_nCellWidth, m_nMaxCols);
    m_nRows = std::min(height() / m_nCellHeight, m_nMaxRows);
    // Any count below five falls back to four. For example, a width that fits three cells still
    // shows four.
    if (m_nCols < 5) m_nCols = 4;
    if (m_nRows < 5) m_nRows = 4;
    if (size() == CellsSize()) {
        m_bCorrecting = false;
        update();
        return;
    }
    // Snap to whole cells once per resize, so a window manager that refuses the size
    // cannot start a resize loop.
    if (m_bCorrecting) {
        m_bCorrecting = false;
        update();
        return;
    }
    m_bCorrecting = true;
    // This resize enters resizeEvent again. If the size then matches, the flag is cleared. If the
    // window manager refused the size, the second pass stops without asking again.
    resize(CellsSize());
}

double CMapDataWnd::Grid(int row, int column) const {
    if (row < 0 || column < 0 || row >= m_nMaxRows || column >= m_nMaxCols) return 0.0;
    // The grid is row-major with a stride of m_nMaxCols, the allocated width, not the visible
    // m_nCols.
    return m_grid[static_cast<size_t>(row) * m_nMaxCols + column];
}

QPoint CMapDataWnd::CellNumbers(int c, int r) const {
    if (!m_bDataRead) return {};
    // The visible cells are centred on m_centre. With 5 visible rows and centre row 10, visible
    // row r maps to grid row r + 8, so row 2 shows grid row 10.
    const int gr = r + m_centre.y() - m_nRows / 2;
    const int gc = c + m_centre.x() - m_nCols / 2;
    const int pixel = gc >= 0 ? static_cast<int>(Grid(0, gc)) : 0;
    const int line = gr >= 0 ? static_cast<int>(Grid(gr, 0)) : 0;
    // Header cells give 0 for the coordinate they do not identify: the pixel on column 0 and the
    // line on row 0.
    return {c >= 1 ? pixel : 0, r >= 1 ? line : 0};
}

QString CMapDataWnd::CellText(int c, int r) const {
    if (!m_bDataRead || (r == 0 && c == 0)) return {};
    const int gr = r + m_centre.y() - m_nRows / 2;
    const int gc = c + m_centre.x() - m_nCols / 2;
    if (c == 0) {
        const int line = gr >= 0 ? static_cast<int>(Grid(gr, 0)) : 0;
        return line != 0 ? QString::number(line) : QString();
    }
    if (r == 0) {
        const int pixel = gc >= 0 ? static_cast<int>(Grid(0, gc)) : 0;
        return pixel != 0 ? QString::number(pixel) : QString();
    }
    // Data cells are blank when they map onto or before the grid's header row or column, or when
    // the header holds 0 for them.
    if (gr <= 0 || gc <= 0 || Grid(gr, 0) == 0 || Grid(0, gc) == 0) return {};
    double value = Grid(gr, gc);
    // Integer rasters stored in scaled units (the climate rasters' tenths) are shown in the
    // units the map's labels use.
    if (m_pMap && m_pMap->GetDataType() < kFloat32) value /= m_pMap->GetFactor10();
    return QString::asprintf("%.*lf", m_nDecimals, value);
}

QPoint CMapDataWnd::CellAt(QPoint p) const {
    if (m_nCellWidth <= 0 || m_nCellHeight <= 0 || p.x() < 0 || p.y() < 0) return {-1, -1};
    const int c = p.x() / m_nCellWidth;
    const int r = p.y() / m_nCellHeight;
    // Points past the visible cells give (-1, -1), as do points before the widget's origin.
    if (c >= m_nCols || r >= m_nRows) return {-1, -1};
    return {c, r};
}

void CMapDataWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    p.setFont(m_font);
    const MapPoint cursor = m_pMap ? m_pMap->GetCursor() : MapPoint{};
    const QColor grid = palette().color(QPalette::Dark);
    for (int r = 0; r < m_nRows; ++r) {
        for (int c = 0; c < m_nCols; ++c) {
            // Each cell is inset by one pixel, so the background shows between cells as grid
            // lines.
            const QRect cell(c * m_nCellWidth + 1, r * m_nCellHeight + 1, m_nCellWidth - 1,
                             m_nCellHeight - 1);
            const QString text = CellText(c, r);
            if (r == 0 || c == 0) {
                QStyleOptionButton option;
                option.initFrom(this);
                option.rect = cell;
                option.state = QStyle::State_Enabled | QStyle::State_Raised;
                style()->drawControl(QStyle::CE_PushButtonBevel, &option, &p, this);
                p.setPen(palette().color(QPalette::ButtonText));
                // The corner cell gets a diagonal, with "L" in its lower left and "P" in its upper
                // right.
                if (r == 0 && c == 0) {
                    p.drawLine(cell.topLeft(), cell.bottomRight());
                    p.drawText(cell.left() + m_nCharWidth, cell.top() + 4 + p.fontMetrics().ascent(), "L");
                    p.drawText(cell.right() - 2 * m_nCharWidth, cell.top() + 1 + p.fontMetrics().ascent(), "P");
                } else {
                    p.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, text);
                }
                continue;
            }
            p.fillRect(cell, palette().color(QPalette::Base));
            p.setPen(grid);
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            p.setPen(palette().color(QPalette::Text));
            p.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, text);
            const QPoint numbers = CellNumbers(c, r);
            // A black inner frame marks the cell at the map cursor, and only when both of the
            // cell's numbers are non-zero.
            if (numbers.x() != 0 && numbers.y() != 0 && numbers.x() == cursor.x &&
                numbers.y() == cursor.y) {
                p.setPen(QPen(Qt::black, 1));
                p.drawRect(cell.adjusted(1, 1, -2, -2));
            }
            const int gr = r + m_centre.y() - m_nRows / 2;
            const int gc = c + m_centre.x() - m_nCols / 2;
            // A red frame, inset one pixel further, marks the centre of the last read, so both
            // frames can show on the same cell.
            if (m_bDataRead && gc == m_centre.x() && gr == m_centre.y()) {
                p.setPen(QPen(Qt::red, 1));
                p.drawRect(cell.adjusted(2, 2, -3, -3));
            }
        }
    }
}

void CMapDataWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pMap) return;
    const QPoint cell = CellAt(event->position().toPoint());
    // Clicks on header cells or outside the cells are ignored.
    if (cell.x() < 1 || cell.y() < 1) return;
    const QPoint numbers = CellNumbers(cell.x(), cell.y());
    if (numbers.x() == 0 || numbers.y() == 0) return;
    const MapPoint cursor = m_pMap->GetCursor();
    // Clicking the cell already at the cursor does nothing: no repaint and no signal.
    if (numbers.x() == cursor.x && numbers.y() == cursor.y) return;
    m_pMap->SetCursor(numbers.x(), numbers.y());
    update();
    // The view's cross and the cursor control follow the new cursor as well.
    if (m_pView) {
        // The view keeps its cross in display coordinates, so the new cursor is converted before
        // the view repaints.
        const MapPoint d = m_pMap->CursorToDisplay();
        m_pView->m_cursorPoint = QPoint(d.x, d.y);
        m_pView->Repaint();
    }
    // The signal names this window as its source, so this window's own CursorMoved handler skips
    // the reread.
    if (m_pView) emit m_pView->Session().CursorMoved(this);
    setFocus();
}

}  // namespace ostrel::gui
