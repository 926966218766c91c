// The colour legend of a map view: one row per listed colour interval, a box in the
// interval's colour and a text (by default the interval's start value), drawn over the
// top-left part of the map on a background box (by default white at 80 % opacity) that
// keeps the texts readable over any colour. Built from the map's intervals; a float map
// with more than kDefaultFloatRows intervals lists that many rows at first, each standing
// for a group of neighbouring intervals (the others can be added in the edit dialog). The
// row colours are read from the map at every drawing, so colour edits show at once.
// Positions are in the view's drawing coordinates (scroll offset included).
#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class QPainter;
class QWidget;

namespace ostrel {
class CMap;
}

namespace ostrel::gui {

class CColorLegend {
public:
    CColorLegend();
    virtual ~CColorLegend() = default;

    static constexpr int kMaxLabel = 255;  // characters a row's text keeps
    static constexpr int kDefaultFloatRows = 16;
    static QColor DefaultBackground() { return QColor(255, 255, 255, 204); }

    // The intervals a new legend of `map` lists, in order.
    static std::vector<int> DefaultRows(const CMap& map);
    bool Build(CMap* map, int32_t hostWidth, int32_t hostHeight);
    bool Rebuild();
    // After a reload changed the intervals: rebuilds a built legend from the new intervals,
    // keeping the texts the user edited (and the rows removed) where their interval still
    // starts at the same value.
    void RebuildKeepingTexts();
    void Fit(int32_t hostWidth, int32_t hostHeight);
    void Show(bool on);
    bool IsVisible() const { return m_bVisible != 0; }
    bool IsBuilt() const { return m_bBuilt != 0; }
    void Clear();
    void Draw(QPainter& painter) const;

    // Dragging; `window` is repainted when the legend moved.
    void OnLButtonDown(QPoint p);
    void OnLButtonUp();
    void OnMouseMove(QPoint p, QWidget* window);

    // The edit dialog's operations on row i.
    bool AddEntry(int i);
    bool RemoveEntry(int i);
    bool TextChanged(int i);
    // Stores a row's text, cut to kMaxLabel characters.
    void SetLabel(int i, const std::string& text);
    std::string DefaultLabel(int i) const;

    // Text width in pixels with the legend's font.
    int TextWidth(const std::string& text) const;

    // What the legend shows.
    CMap* Map() const { return m_pMap; }
    const std::string& Label(int i) const { return m_labels[static_cast<std::size_t>(i)]; }
    bool IsShown(int i) const { return m_shown[static_cast<std::size_t>(i)] != 0; }
    int ShownCount() const { return m_nShownCount; }
    QColor TextColor() const { return m_textColor; }
    void SetTextColor(QColor color) { m_textColor = color; }
    // The box behind the rows; a fully transparent colour draws none.
    QColor Background() const { return m_background; }
    void SetBackground(QColor color) { m_background = color; }
    QRect Rect() const { return m_rect; }
    void MoveTo(QPoint topLeft) { m_rect.moveTopLeft(topLeft); }
    bool IsDragging() const { return m_bDragging != 0; }
    int RowsFit() const { return m_nRowsFit; }
    int RowHeight() const { return m_nRowHeight; }
    int BoxWidth() const { return m_nBoxWidth; }
    int LabelWidth() const { return m_nLabelWidth; }
    // The window the fit messages are shown over.
    void SetMessageParent(QWidget* parent) { m_pMessageParent = parent; }

private:
    CMap* m_pMap = nullptr;
    int32_t m_nDecimals = 0;
    std::array<uint8_t, 256> m_shown{};
    std::array<std::string, 256> m_labels;
    // Start value of interval i in the user's units as it was at the last build.
    std::array<double, 256> m_values{};
    std::array<uint8_t, 256> m_hasValue{};
    // Class of interval i at the last build: an unchanged sequence (a precision change)
    // keeps the user's texts row by row.
    std::array<uint8_t, 256> m_rowClass{};
    // Rows the last build listed: only differences from them are the user's choices.
    std::array<uint8_t, 256> m_defaultShown{};
    int32_t m_nIntervals = 0;
    int32_t m_nShownCount = 0;
    QColor m_textColor = Qt::black;
    QColor m_background = DefaultBackground();
    QPoint m_grabOffset;
    int32_t m_bDragging = 0;
    int32_t m_bVisible = 0;
    int32_t m_bBuilt = 0;
    int32_t m_bPartial = 0;
    // Each visibility message is told once per map: zooms, updates and precision changes
    // refit the legend and would repeat it.
    bool m_bToldPartial = false;
    bool m_bToldFull = false;
    int32_t m_nLabelWidth = 0;
    int32_t m_nHostWidth = 0;
    int32_t m_nHostHeight = 0;
    int32_t m_nBoxWidth = 0;
    int32_t m_nRowHeight = 0;
    int32_t m_nRowsFit = 0;
    QFont m_font;
    QRect m_rect;  // left, top, width, height; empty when cleared
    QWidget* m_pMessageParent = nullptr;  // parent of the fit messages
};

}  // namespace ostrel::gui
