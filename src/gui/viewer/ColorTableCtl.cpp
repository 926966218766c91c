/*
 * Draws and scrolls a table of a map's colour intervals in a scroll area's viewport: one header
 * row, then one row per interval. SetMap stores the map and the selected row, UpdateLayout
 * measures the font and the breakpoint texts, and UpdateScrollBars sizes the bars from those
 * widths and the viewport. paintEvent and IntervalAt both treat the vertical bar's value as the
 * index of the first interval row shown. A mouse press maps the point to an interval, stores it as
 * the selection, emits IntervalClicked and scrolls that row into view.
 */
#include "gui/viewer/ColorTableCtl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "viewer/Map.h"

namespace ostrel::gui {

CColorTableCtl::CColorTableCtl(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName("QX_ColorTableClass");
    setFont(QApplication::font("QMessageBox"));
    viewport()->setAutoFillBackground(false);
    // Sizes are computed before any map is set, so sizeHint and the scroll bars always have a row
    // height and column widths.
    UpdateLayout();
}

void CColorTableCtl::UpdateLayout() {
    const QFontMetrics metrics(font());
    m_nCharWidth = std::max(1, metrics.averageCharWidth());
    // Every row, the header included, gets this height, with 4 pixels of padding.
    m_nRowHeight = metrics.height() + metrics.leading() + 4;
    // As wide as the widest breakpoint text really is: digits are often wider than the
    // font's average character, so a width counted in characters would cut long keys.
    int widest = 0;
    // Without a map the loop does not run, widest stays 0 and the column gets its minimum of
    // twelve average characters.
    for (int i = 0; m_pMap && i < m_pMap->GetIntervalCount(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(BreakpointText(i)));
    // Example: with a 7-pixel average character and a widest text of 60, the column is max(84,
    // 60+14+8) = 84; with a widest text of 100 it is 122.
    m_nBreakpointWidth = std::max(12 * m_nCharWidth, widest + 2 * m_nCharWidth + 8);
    m_nColumnWidth = 6 * m_nCharWidth;
    UpdateScrollBars();
}

QString CColorTableCtl::BreakpointText(int index) const {
    // Returns an empty string when there is no map or the index is out of range, so callers may
    // pass a row that does not exist.
    if (!m_pMap || index < 0 || index >= m_pMap->GetIntervalCount()) return {};
    return QString::fromStdString(m_pMap->FormatKey(m_pMap->GetIntervalStart(index)));
}

QSize CColorTableCtl::sizeHint() const {
    // The breakpoint column plus four narrow columns (swatch, R, G, B), the frame on both sides
    // and room for a vertical scroll bar.
    return {m_nBreakpointWidth + 4 * m_nColumnWidth + 2 * frameWidth() +
                style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2,
            12 * m_nRowHeight};
}

void CColorTableCtl::UpdateScrollBars() {
    const int rows = m_pMap ? m_pMap->GetIntervalCount() : 0;
    // The header takes one row, and at least one row counts as visible. Example: a 200-pixel
    // viewport with 20-pixel rows shows (200-20)/20 = 9 rows, so 30 intervals give a bar range of
    // 0..21.
    const int visibleRows = std::max(1, (viewport()->height() - m_nRowHeight) / std::max(1, m_nRowHeight));
    verticalScrollBar()->setRange(0, std::max(0, rows - visibleRows));
    verticalScrollBar()->setPageStep(visibleRows);
    verticalScrollBar()->setSingleStep(1);
    const int width = m_nBreakpointWidth + 4 * m_nColumnWidth;
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
}

void CColorTableCtl::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The number of visible rows depends on the viewport height, so the ranges are redone on every
    // resize.
    UpdateScrollBars();
}

bool CColorTableCtl::SetMap(ostrel::CMap* map, int index) {
    const int before = m_nBreakpointWidth;
    m_pMap = map;
    m_nSel = index;
    // The breakpoint column width depends on the new map's texts, so layout and scroll ranges are
    // redone for every call.
    UpdateLayout();
    (void)before;
    if (index >= 0) EnsureVisible(index);
    viewport()->update();
    return true;
}

void CColorTableCtl::EnsureVisible(int index) {
    QScrollBar* bar = verticalScrollBar();
    // Scrolls the least amount possible. Example: with value 10, page 9 and index 22, the value
    // becomes 14 and rows 14..22 show.
    if (index < bar->value()) bar->setValue(index);
    else if (index >= bar->value() + bar->pageStep()) bar->setValue(index - bar->pageStep() + 1);
}

int CColorTableCtl::IntervalAt(QPoint p) const {
    if (!m_pMap || p.y() < m_nRowHeight) return -1;
    // Rows below the header count from the bar's value, which is the first interval shown.
    const int index = verticalScrollBar()->value() + (p.y() - m_nRowHeight) / m_nRowHeight;
    // A click below the last interval selects nothing.
    return index < m_pMap->GetIntervalCount() ? index : -1;
}

void CColorTableCtl::mousePressEvent(QMouseEvent* event) {
    const int index = IntervalAt(event->position().toPoint());
    if (index < 0) return;
    m_nSel = index;
    viewport()->update();
    emit IntervalClicked(index);
    // The signal goes out before scrolling, and its receivers can already read the new index
    // through Selection.
    EnsureVisible(index);
}

void CColorTableCtl::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    // This shifts the header and all rows sideways; vertical scrolling is instead done by starting
    // the rows at the bar's value.
    p.translate(-horizontalScrollBar()->value(), 0);
    const int columns[5] = {m_nColumnWidth, m_nBreakpointWidth, m_nColumnWidth, m_nColumnWidth,
                            m_nColumnWidth};
    const char* headers[5] = {"Color", "Breakpoint", "R", "G", "B"};
    const int total = m_nBreakpointWidth + 4 * m_nColumnWidth;
    // Header row.
    p.fillRect(QRect(0, 0, total, m_nRowHeight), palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::ButtonText));
    int x = 0;
    for (int c = 0; c < 5; ++c) {
        p.drawText(QRect(x, 0, columns[c], m_nRowHeight), Qt::AlignCenter, headers[c]);
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(x + columns[c] - 1, 0, x + columns[c] - 1, m_nRowHeight - 1);
        p.setPen(palette().color(QPalette::ButtonText));
        x += columns[c];
    }
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, m_nRowHeight - 1, total, m_nRowHeight - 1);
    if (!m_pMap) return;
    const int first = verticalScrollBar()->value();
    for (int i = first, r = 1; i < m_pMap->GetIntervalCount(); ++i, ++r) {
        const int y = r * m_nRowHeight;
        // Drawing stops once a row would start below the viewport; a partly visible last row is
        // still drawn.
        if (y > viewport()->height()) break;
        const MapKey start = m_pMap->GetIntervalStart(i);
        const RgbQuad c = m_pMap->GetIntervalColor(start);
        p.fillRect(QRect(3, y + 2, m_nColumnWidth - 6, m_nRowHeight - 4),
                   QColor(c.red, c.green, c.blue));
        p.setPen(palette().color(QPalette::Text));
        x = m_nColumnWidth;
        p.drawText(QRect(x + 4, y, m_nBreakpointWidth - 8, m_nRowHeight),
                   Qt::AlignRight | Qt::AlignVCenter, BreakpointText(i));
        x += m_nBreakpointWidth;
        for (int component : {int(c.red), int(c.green), int(c.blue)}) {
            p.drawText(QRect(x, y, m_nColumnWidth - 6, m_nRowHeight),
                       Qt::AlignRight | Qt::AlignVCenter, QString::asprintf("%hu", static_cast<unsigned short>(component)));
            x += m_nColumnWidth;
        }
        // The selection is a 2-pixel highlight frame drawn over the whole row.
        if (i == m_nSel) {
            p.setPen(QPen(palette().color(QPalette::Highlight), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRect(1, y + 1, total - 2, m_nRowHeight - 2));
        }
    }
}

}  // namespace ostrel::gui
