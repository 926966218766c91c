/*
 * Keeps up to 256 legend rows, one per colour interval of a map, with a shown flag, text, start
 * value and class for each, and lays them out as a box column and a text column. Build reads the
 * intervals and picks the default rows. Fit sizes the rectangle to the host and reports when the
 * legend becomes partly or fully visible. Draw paints the rows that fit. AddEntry, RemoveEntry and
 * TextChanged keep the shown count and the text width in step, and the first two refit.
 * RebuildKeepingTexts reapplies the user's row choices after the intervals changed.
 */
#include "gui/viewer/ColorLegend.h"

#include <utility>

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "gui/platform/Platform.h"
#include "project/RasterConventions.h"
#include "viewer/Map.h"

namespace ostrel::gui {

CColorLegend::CColorLegend() : m_font(QApplication::font("QMessageBox")) { Clear(); }

// The told flags are not reset here, so a rebuild never repeats a visibility message this object
// already showed.
void CColorLegend::Clear() {
    m_pMap = nullptr;
    m_nDecimals = 0;
    m_shown.fill(0);
    for (std::string& label : m_labels) label.clear();
    m_values.fill(0.0);
    m_hasValue.fill(0);
    m_nShownCount = 0;
    m_textColor = Qt::black;
    m_background = DefaultBackground();
    m_rowClass.fill(0);
    m_defaultShown.fill(0);
    m_nIntervals = 0;
    m_grabOffset = QPoint(0, 0);
    m_bDragging = m_bVisible = m_bBuilt = m_bPartial = 0;
    m_nLabelWidth = m_nHostWidth = m_nHostHeight = m_nBoxWidth = m_nRowHeight = m_nRowsFit = 0;
    m_rect = QRect(0, 0, 0, 0);
}

int CColorLegend::TextWidth(const std::string& text) const {
    return QFontMetrics(m_font).horizontalAdvance(QString::fromStdString(text));
}

std::string CColorLegend::DefaultLabel(int i) const {
    // Empty for no map or an index outside the map's interval count, so such rows carry no text.
    if (!m_pMap || i < 0 || i >= m_pMap->GetIntervalCount()) return {};
    return m_pMap->FormatKey(m_pMap->GetIntervalStart(i));
}

void CColorLegend::SetLabel(int i, const std::string& text) {
    // Indices outside 0..255 are ignored; substr keeps at most kMaxLabel characters of the
    // std::string.
    if (i < 0 || i > 255) return;
    m_labels[i] = text.substr(0, kMaxLabel);
}

std::vector<int> CColorLegend::DefaultRows(const CMap& map) {
    const int intervals = map.GetIntervalCount();
    // A float map lists evenly spread intervals, the first and the last among them; each
    // row stands for the intervals up to the next row.
    const bool grouped = (map.GetDataType() == kFloat32 || map.GetDataType() == kFloat64) &&
                         intervals > kDefaultFloatRows;
    std::vector<int> rows;
    for (int r = 0; r < (grouped ? kDefaultFloatRows : intervals); ++r)
        rows.push_back(grouped ? r * (intervals - 1) / (kDefaultFloatRows - 1) : r);
    return rows;
}

// Both failures return before Clear, so a failed build leaves the previous legend as it was.
bool CColorLegend::Build(CMap* map, int32_t hostWidth, int32_t hostHeight) {
    if (!map) return false;
    const QFontMetrics metrics(m_font);
    const int lineHeight = metrics.height() + metrics.leading();
    if (lineHeight <= 0) return false;
    Clear();
    m_pMap = map;
    m_nIntervals = map->GetIntervalCount();
    m_nDecimals = map->GetDecimals();
    int widest = 0;
    for (int i = 0; i < m_nIntervals; ++i) {
        m_labels[i] = DefaultLabel(i);
        m_values[i] = map->KeyValue(map->GetIntervalStart(i));
        m_hasValue[i] = 1;
        m_rowClass[i] = map->GetIntervalClass(i);
        widest = std::max(widest, TextWidth(m_labels[i]));
    }
    // m_defaultShown records this choice so RebuildKeepingTexts can tell the user's changes from
    // the defaults.
    for (int i : DefaultRows(*map)) m_shown[i] = 1;
    m_defaultShown = m_shown;
    for (int i = 0; i < m_nIntervals; ++i) {
        if (!m_shown[i]) m_labels[i].clear();
        m_nShownCount += m_shown[i];
    }
    // widest was measured over every interval, shown or not, so adding a row later rarely widens
    // the column; 2 pixels pad the text.
    m_nLabelWidth = widest + 2;
    m_nRowHeight = lineHeight + 2;
    // Example: a 16-pixel line gives 18-pixel rows and a 32-pixel colour box.
    m_nBoxWidth = lineHeight * 2;
    m_bBuilt = 1;
    m_bVisible = 1;
    // Clear left the rectangle at 0,0, so a fresh legend sits at the host's top-left corner.
    Fit(hostWidth, hostHeight);
    return true;
}

void CColorLegend::RebuildKeepingTexts() {
    if (!IsBuilt()) return;
    // What the user changed, by the start value (in the user's units) of the row's interval.
    struct Row {
        double value;
        bool shown;
        std::string label;
        std::string original;
    };
    std::vector<Row> changed;
    std::vector<int> changedAt;
    for (int i = 0; i < 256; ++i) {
        if (!m_hasValue[i]) continue;
        // A text equal to the value formatted at the current decimals is a default text, not an
        // edit.
        const std::string text = CMap::FormatValue(m_values[i], m_nDecimals);
        const bool edited = m_shown[i] && m_labels[i] != text;
        if (edited || m_shown[i] != m_defaultShown[i]) {
            changed.push_back({m_values[i], m_shown[i] != 0, m_labels[i], text});
            changedAt.push_back(i);
        }
    }
    // Colours, classes and count are saved first because Build inside Rebuild clears or replaces
    // them.
    const QColor textColor = m_textColor;
    const QColor background = m_background;
    const std::array<uint8_t, 256> oldClasses = m_rowClass;
    const int32_t oldIntervals = m_nIntervals;
    // On failure nothing is reapplied and the legend stays unchanged.
    if (!Rebuild()) return;
    m_textColor = textColor;
    m_background = background;
    // The same classes in the same order (a zoom, a precision change): row for row, even
    // where a breakpoint's value moved with the precision.
    const bool sameRows = oldIntervals == m_nIntervals && oldClasses == m_rowClass;
    for (std::size_t c = 0; c < changed.size(); ++c) {
        const Row& row = changed[c];
        for (int j = 0; j < 256; ++j) {
            if (!m_hasValue[j]) continue;
            const double v = m_values[j];
            // With unchanged rows a change returns to its own index; otherwise it goes to the
            // first interval whose start lies within 1e-9 relative (absolute below 1) of the saved
            // value, so 2.5 matches 2.5000000001. A change with no match is dropped.
            if (sameRows ? j != changedAt[c]
                         : std::abs(v - row.value) > 1e-9 * std::max(1.0, std::abs(row.value)))
                continue;
            if (row.shown) {
                AddEntry(j);
                // Only a text that differed from the default is restored; TextChanged then widens
                // the column if it needs to.
                if (row.label != row.original) {
                    SetLabel(j, row.label);
                    TextChanged(j);
                }
            } else {
                RemoveEntry(j);
            }
            break;
        }
    }
}

bool CColorLegend::Rebuild() {
    // Build resets visibility and moves the rectangle to 0,0, so both are saved here and put back;
    // Build's Fit already ran with the legend visible.
    const int32_t visible = m_bVisible;
    const QPoint corner = m_rect.topLeft();
    if (!Build(m_pMap, m_nHostWidth, m_nHostHeight)) return false;
    m_bVisible = visible;
    m_rect.moveTopLeft(corner);
    return true;
}

void CColorLegend::Fit(int32_t w, int32_t h) {
    // The host size is stored even when hidden or unbuilt, so Show and later edits fit to the
    // latest host.
    m_nHostWidth = w;
    m_nHostHeight = h;
    if (!m_bBuilt || !m_bVisible) return;
    // Height decides first: 20 shown rows of 18 pixels in a 300-pixel host fit 300/18 = 16 rows;
    // if all rows fit in height but the host is narrower than box plus text, none fit.
    if (m_nRowHeight > 0 && m_nShownCount * m_nRowHeight > h)
        m_nRowsFit = h / m_nRowHeight;
    else if (m_nBoxWidth + m_nLabelWidth <= w)
        m_nRowsFit = m_nShownCount;
    else
        m_nRowsFit = 0;
    m_rect = QRect(m_rect.left(), m_rect.top(), m_nBoxWidth + m_nLabelWidth,
                   m_nRowsFit * m_nRowHeight);
    const int32_t partial = m_nRowsFit < m_nShownCount ? 1 : 0;
    // A message fires only when the partial state changes, and std::exchange lets each one fire at
    // most once.
    if (!partial && m_bPartial && !std::exchange(m_bToldFull, true))
        CurrentPlatform().MessageBox(m_pMessageParent,
                                     "Color Legend will be fully visible at current window size.",
                                     kProgramTitle, Buttons::Ok, Icon::Information);
    else if (partial && !m_bPartial && !std::exchange(m_bToldPartial, true))
        CurrentPlatform().MessageBox(
            m_pMessageParent,
            "Part or all of the Color Legend will not be visible at current window size.",
            kProgramTitle, Buttons::Ok, Icon::Information);
    m_bPartial = partial;
}

void CColorLegend::Show(bool on) {
    if (!on) {
        m_bVisible = 0;
        return;
    }
    if (m_bBuilt) {
        m_bVisible = 1;
        Fit(m_nHostWidth, m_nHostHeight);
    }
}

void CColorLegend::Draw(QPainter& painter) const {
    if (!m_pMap) return;
    painter.save();
    painter.setFont(m_font);
    painter.setPen(m_textColor);
    painter.setBackgroundMode(Qt::TransparentMode);
    const int left = m_rect.left();
    const int top = m_rect.top();
    // The background covers the fitting rows plus one pixel and is skipped when fully transparent
    // or when no row fits.
    if (m_background.alpha() > 0 && m_nRowsFit > 0)
        painter.fillRect(QRect(left, top, m_rect.width(), m_nRowsFit * m_nRowHeight + 1),
                         m_background);
    int r = 0;
    // Hidden rows are skipped in interval order; drawing stops at m_nRowsFit, so rows that do not
    // fit are cut from the bottom.
    for (int i = 0; i < 256 && r < m_nRowsFit; ++i) {
        if (!m_shown[i]) continue;
        // Row r spans top+1+r*h up to top+(r+1)*h exclusive; with h = 18 and top 0, row 1 covers
        // 19..35, leaving a one-pixel gap after each row.
        const int y0 = top + 1 + r * m_nRowHeight;
        const int y1 = top + (r + 1) * m_nRowHeight;  // exclusive bottom
        const QRect box(left + 1, y0, m_nBoxWidth - 1, y1 - y0);
        painter.fillRect(box, Qt::white);
        // An index past the map's intervals keeps a plain white box; otherwise the colour fill is
        // inset one pixel, leaving a white frame.
        if (i < m_pMap->GetIntervalCount()) {
            const RgbQuad c = m_pMap->GetIntervalColor(m_pMap->GetIntervalStart(i));
            painter.fillRect(box.adjusted(1, 1, -1, -1), QColor(c.red, c.green, c.blue));
        }
        const QRect text(left + 1 + m_nBoxWidth, y0, m_nLabelWidth - 1, y1 - y0);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         QString::fromStdString(m_labels[i]));
        ++r;
    }
    painter.restore();
}

void CColorLegend::OnLButtonDown(QPoint p) {
    if (!m_bBuilt || !m_bVisible) return;
    if (m_rect.contains(p)) {
        // The offset keeps the grabbed point under the cursor while dragging.
        m_grabOffset = p - m_rect.topLeft();
        m_bDragging = 1;
    }
}

void CColorLegend::OnLButtonUp() { m_bDragging = 0; }

void CColorLegend::OnMouseMove(QPoint p, QWidget* window) {
    if (!m_bDragging || !m_bBuilt || !m_bVisible) return;
    QRect moved = m_rect;
    moved.moveTopLeft(p - m_grabOffset);
    // A legend whose right or bottom edge lies on the host's edge is still inside: one as
    // tall as its host can be dragged sideways.
    const bool outside = moved.left() < 0 || moved.top() < 0 ||
                         moved.left() + moved.width() > m_nHostWidth ||
                         moved.top() + moved.height() > m_nHostHeight || p.x() < 0 ||
                         p.y() < 0 || p.x() > m_nHostWidth - 1 || p.y() > m_nHostHeight - 1;
    // A move past any edge, or a cursor outside the host, ends the drag instead of clamping, so
    // the legend stays at its last position inside.
    if (outside) {
        m_bDragging = 0;
        return;
    }
    m_rect = moved;
    if (window) window->update();
}

bool CColorLegend::AddEntry(int i) {
    // Out of range or already shown counts as success with no change.
    if (i < 0 || i > 255 || m_shown[i]) return true;
    m_labels[i] = DefaultLabel(i);
    m_shown[i] = 1;
    const int width = TextWidth(m_labels[i]);
    // The column only widens here; the 2-pixel pad is kept.
    if (width > m_nLabelWidth - 2) m_nLabelWidth = width + 2;
    ++m_nShownCount;
    Fit(m_nHostWidth, m_nHostHeight);
    return true;
}

bool CColorLegend::RemoveEntry(int i) {
    if (i < 0 || i > 255 || !m_shown[i]) return true;
    // Other rows are remeasured only when the removed text was exactly as wide as the column's
    // text part; otherwise the width stays.
    if (TextWidth(m_labels[i]) == m_nLabelWidth - 2) {
        int widest = 0;
        for (int j = 0; j < 256; ++j)
            if (j != i && m_shown[j]) widest = std::max(widest, TextWidth(m_labels[j]));
        m_nLabelWidth = widest + 2;
    }
    m_labels[i].clear();
    m_shown[i] = 0;
    --m_nShownCount;
    Fit(m_nHostWidth, m_nHostHeight);
    return true;
}

bool CColorLegend::TextChanged(int i) {
    if (i < 0 || i > 255 || !m_shown[i]) return true;
    const int width = TextWidth(m_labels[i]);
    // A narrower text never shrinks the column.
    if (width > m_nLabelWidth - 2) {
        m_nLabelWidth = width + 2;
        m_rect.setWidth(m_nBoxWidth + m_nLabelWidth);
        const int right = m_rect.left() + m_rect.width();
        // The rectangle shifts left so its right edge is at most host width minus one: host 400,
        // left 300 and new width 150 give right 450, so left moves by 51 to 249.
        if (right > m_nHostWidth - 1) m_rect.moveLeft(m_rect.left() - (right - (m_nHostWidth - 1)));
        // The user is warned only when even the shift leaves the left edge below zero; the legend
        // then stays partly off the host.
        if (m_rect.left() < 0)
            CurrentPlatform().MessageBox(m_pMessageParent,
                                         "Modified text is too long. Please change it or legend "
                                         "will be displayed only partially.",
                                         kProgramTitle, Buttons::Ok, Icon::Warning);
    }
    return true;
}

}  // namespace ostrel::gui
