/*
 * Lays out and paints one printed page for a map window. PrintHeadingOf, PrintLegendRows and
 * FullMapPicture gather the heading, the legend rows and the map picture; PaintMapPage then sizes
 * everything from the page, draws the heading, and uses PlanLegend to choose where the map and the
 * legend go. PlanLegend tries the legend beside and below the map with shrinking letters (TryPlan)
 * and keeps the layout with the larger map; when neither fits, it falls back to the smallest
 * letters and clips the legend.
 */
#include "gui/viewer/MapPrintPage.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <optional>

#include "gui/viewer/ColorLegend.h"
#include "gui/viewer/MapPainter.h"
#include "gui/viewer/OstrelDoc.h"
#include "viewer/Map.h"

namespace ostrel::gui {

namespace {

QFont PageFont(int pixelSize, bool bold) {
    QFont font("Sans Serif");
    // A pixel size below 1 is raised to 1.
    font.setPixelSize(std::max(1, pixelSize));
    font.setBold(bold);
    return font;
}

QString InfoLine(const PrintHeading& heading) {
    QStringList parts;
    if (!heading.output.isEmpty()) parts << "Output: " + heading.output;
    // A day of -1 means none, so the part is left out; the parts are joined with five spaces.
    if (heading.day != -1) parts << QString("Day: %1").arg(heading.day);
    if (!heading.units.isEmpty()) parts << "Units: " + heading.units;
    return parts.join("     ");
}

// Where the map and the legend go in the page's body, and the legend's letter size.
struct LegendPlan {
    QRect map;
    QRect legend;
    int fontSize = 0;
    int rowHeight = 0;
    int columnWidth = 0;
    int rowsPerColumn = 1;
    bool whole = true;  // every row fits
};

// Scales the picture to the largest size that keeps its aspect and fits the room, anchored at the
// room's top-left: 400x200 in 300x300 gives 300x150. An empty picture or room gives an empty
// rectangle.
QRect FitPicture(QRect room, QSize picture) {
    if (picture.isEmpty() || room.isEmpty()) return {};
    QSize fitted = picture;
    fitted.scale(room.size(), Qt::KeepAspectRatio);
    return QRect(room.topLeft(), fitted);
}

// The plan with the legend beside (below false) or below the map; nothing when the legend
// cannot fit even in the smallest letters.
std::optional<LegendPlan> TryPlan(const QRect& body, QSize picture,
                                  const std::vector<PrintLegendRow>& legend, int unit, bool below) {
    const int rows = static_cast<int>(legend.size());
    const int gap = unit;
    // Letters shrink by a tenth each step, with integer division, down to max(3, unit/3). With
    // unit 20 the sizes are 20, 18, 16, 14, 12, 10, 9, 8, 7, 6.
    for (int size = unit; size >= std::max(3, unit / 3); size = size * 9 / 10) {
        const QFontMetrics metrics(PageFont(size, false));
        LegendPlan plan;
        plan.fontSize = size;
        plan.rowHeight = metrics.height() + std::max(1, size / 4);
        int textWidth = 0;
        for (const PrintLegendRow& row : legend)
            textWidth = std::max(textWidth, metrics.horizontalAdvance(row.text));
        // A column holds a colour box two row heights wide, a gap of a third of a row height, the
        // widest label, and `size` of trailing space.
        plan.columnWidth = plan.rowHeight * 2 + plan.rowHeight / 3 + textWidth + size;
        if (!below) {
            // Beside: the rows fill as many full-height columns as needed. With a 600-high body
            // and 25-high rows, 24 rows fit per column, so 30 rows take 2 columns; the legend may
            // use at most 3/5 of the body's width.
            plan.rowsPerColumn = std::max(1, body.height() / plan.rowHeight);
            const int columns = (rows + plan.rowsPerColumn - 1) / plan.rowsPerColumn;
            const int width = columns * plan.columnWidth;
            if (width > body.width() * 3 / 5) continue;
            plan.map = FitPicture(QRect(body.topLeft(), QSize(body.width() - width - gap, body.height())), picture);
            // The legend sits one gap right of the fitted map, not against the page's right edge.
            // When the map gets no room, it starts one gap inside the body.
            const int left = (plan.map.isEmpty() ? body.left() : plan.map.right() + 1) + gap;
            plan.legend = QRect(left, body.top(), width,
                                std::min(rows, plan.rowsPerColumn) * plan.rowHeight);
        } else {
            // Below: as many columns as fit across the body, at least 1, share the rows. The
            // legend's height may be at most 3/5 of the body's.
            const int columns = std::max(1, body.width() / plan.columnWidth);
            plan.rowsPerColumn = (rows + columns - 1) / columns;
            const int height = plan.rowsPerColumn * plan.rowHeight;
            if (height > body.height() * 3 / 5) continue;
            plan.map = FitPicture(QRect(body.topLeft(), QSize(body.width(), body.height() - height - gap)), picture);
            const int top = (plan.map.isEmpty() ? body.top() : plan.map.bottom() + 1) + gap;
            // The width counts only the columns actually used: 10 rows across 3 possible columns
            // give 4 rows per column, ceil(10/4) = 3 columns.
            plan.legend = QRect(body.left(), top,
                                std::min(rows, (rows + plan.rowsPerColumn - 1) / plan.rowsPerColumn) *
                                    plan.columnWidth,
                                height);
        }
        return plan;
    }
    return std::nullopt;
}

LegendPlan PlanLegend(const QRect& body, QSize picture, const std::vector<PrintLegendRow>& legend,
                      int unit) {
    // Without rows, the map takes the whole body.
    if (legend.empty()) {
        LegendPlan plan;
        plan.map = FitPicture(body, picture);
        return plan;
    }
    const std::optional<LegendPlan> beside = TryPlan(body, picture, legend, unit, false);
    const std::optional<LegendPlan> below = TryPlan(body, picture, legend, unit, true);
    const auto area = [](const std::optional<LegendPlan>& p) {
        return p ? qint64(p->map.width()) * p->map.height() : -1;
    };
    // A missing plan counts as area -1, so the one that exists wins; ties go to the legend beside
    // the map.
    if (beside || below) return area(beside) >= area(below) ? *beside : *below;
    // Too many rows for any letters: the smallest, beside the map, cut at the page's edge.
    LegendPlan plan;
    plan.fontSize = std::max(3, unit / 3);
    const QFontMetrics metrics(PageFont(plan.fontSize, false));
    plan.rowHeight = metrics.height() + 1;
    plan.rowsPerColumn = std::max(1, body.height() / plan.rowHeight);
    // The column width is measured from a fixed sample label rather than the rows' texts.
    plan.columnWidth = plan.rowHeight * 2 + plan.rowHeight / 3 +
                       metrics.horizontalAdvance("-000000.00") + plan.fontSize;
    plan.map = FitPicture(QRect(body.topLeft(), QSize(body.width() / 2, body.height())), picture);
    // The map gets the body's left half and the legend the right half, less one unit; rows past
    // the legend's rectangle are cut by the clip in PaintMapPage.
    plan.legend = QRect(body.left() + body.width() / 2 + unit, body.top(),
                        std::max(1, body.width() / 2 - unit),
                        std::min(static_cast<int>(legend.size()), plan.rowsPerColumn) * plan.rowHeight);
    plan.whole = false;
    return plan;
}

}  // namespace

PrintHeading PrintHeadingOf(const COstrelDoc& document) {
    const CMap& map = document.m_map;
    PrintHeading heading;
    const QString file = QString::fromStdString(map.m_strName);
    // The title falls back to the map's file name; the output reads "name (file)", or just the
    // file name when the document names no output.
    heading.title = map.m_strTitle.empty() ? file : QString::fromStdString(map.m_strTitle);
    heading.output = document.m_strOutputName.isEmpty()
                         ? file
                         : QString("%1 (%2)").arg(document.m_strOutputName, file);
    heading.day = document.m_nDay;
    heading.units = document.m_strUnits;
    return heading;
}

std::vector<PrintLegendRow> PrintLegendRows(const CColorLegend& legend, const CMap& map) {
    std::vector<PrintLegendRow> rows;
    // The legend's labels are used only when it is built for this very map, checked by pointer.
    const bool built = legend.IsBuilt() && legend.Map() == &map;
    const auto addRow = [&](int i) {
        // Each row's colour is the colour of its interval's start value.
        const RgbQuad c = map.GetIntervalColor(map.GetIntervalStart(i));
        const std::string text = built ? legend.Label(i) : map.FormatKey(map.GetIntervalStart(i));
        rows.push_back({QColor(c.red, c.green, c.blue), QString::fromStdString(text)});
    };
    if (built) {
        // Only the intervals the legend shows become rows, in interval order.
        for (int i = 0; i < map.GetIntervalCount(); ++i)
            if (legend.IsShown(i)) addRow(i);
    } else {
        // Otherwise the default rows are labelled with the map's formatted interval starts.
        for (int i : CColorLegend::DefaultRows(map)) addRow(i);
    }
    return rows;
}

QImage FullMapPicture(const CMap& map) {
    const MapSize size = map.GetDisplaySize();
    // A display size under 1 in either direction, or a failed allocation, gives a null image.
    if (size.width < 1 || size.height < 1) return {};
    QImage picture(size.width, size.height, QImage::Format_RGB32);
    if (picture.isNull()) return {};
    // White first, so parts the map does not paint print as white.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    CPainterCanvas canvas(painter);
    map.Draw(canvas, 0, 0, size.width, size.height);
    return picture;
}

PrintedPage PaintMapPage(QPainter& painter, const QRect& page, const QImage& picture,
                         const PrintHeading& heading, const std::vector<PrintLegendRow>& legend) {
    PrintedPage printed;
    // An empty page gets empty rectangles, and nothing is drawn.
    if (page.isEmpty()) return printed;
    // The painter's pen, font, hints and clip are changed below; restore at the end returns them
    // to the caller.
    painter.save();
    painter.setPen(Qt::black);
    // Sizes follow the page, so a printer of any resolution gets the same page.
    const int unit = std::max(4, std::min(page.width(), page.height()) / 60);
    const QFont titleFont = PageFont(unit * 3 / 2, true);
    const QFont textFont = PageFont(unit, false);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics textMetrics(textFont);

    // Heading: the title, then output, day and units on one line.
    const QString info = InfoLine(heading);
    const int headingHeight =
        titleMetrics.height() + (info.isEmpty() ? 0 : textMetrics.height() + unit / 3);
    printed.heading = QRect(page.left(), page.top(), page.width(), headingHeight);
    painter.setFont(titleFont);
    // Each heading line is cut with an ellipsis at the page's width and stays on a single line.
    painter.drawText(QRect(page.left(), page.top(), page.width(), titleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     titleMetrics.elidedText(heading.title, Qt::ElideRight, page.width()));
    if (!info.isEmpty()) {
        painter.setFont(textFont);
        painter.drawText(QRect(page.left(), page.top() + titleMetrics.height() + unit / 3,
                               page.width(), textMetrics.height()),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         textMetrics.elidedText(info, Qt::ElideRight, page.width()));
    }
    // The body starts one unit below the heading and takes the rest of the page.
    const QRect body(page.left(), printed.heading.bottom() + 1 + unit, page.width(),
                     page.height() - headingHeight - unit);

    // The legend goes beside the map or below it, whichever leaves the larger map; its
    // letters shrink until every row fits in the part of the page it may take.
    const LegendPlan plan = PlanLegend(body, picture.size(), legend, unit);
    // The map frame is drawn only when there is a picture and the heading leaves room for the
    // body; its border pen is unit/10 wide, at least 1.
    if (!picture.isNull() && body.height() > 0) {
        printed.map = plan.map;
        // Classes stay crisp: each map pixel is a block of one colour.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(printed.map, picture);
        painter.setPen(QPen(Qt::black, std::max(1, unit / 10)));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(printed.map);
    }
    if (!legend.empty()) {
        printed.legend = plan.legend;
        printed.legendWhole = plan.whole;
        const QFont font = PageFont(plan.fontSize, false);
        const QFontMetrics metrics(font);
        painter.setFont(font);
        // Clipping keeps rows of a legend that does not fit (the fallback plan) from spilling past
        // its rectangle.
        painter.setClipRect(printed.legend);
        const int rowCount = static_cast<int>(legend.size());
        const int boxWidth = plan.rowHeight * 2;
        const int margin = std::max(1, plan.rowHeight / 8);
        for (int i = 0; i < rowCount; ++i) {
            // Rows fill each column top to bottom before the next. With 4 rows per column, row 6
            // goes to column 1, position 2.
            const int x = plan.legend.left() + (i / plan.rowsPerColumn) * plan.columnWidth;
            const int y = plan.legend.top() + (i % plan.rowsPerColumn) * plan.rowHeight;
            // The box is inset by `margin` above and below, so boxes in adjacent rows do not
            // touch.
            const QRect box(x, y + margin, boxWidth, plan.rowHeight - 2 * margin);
            painter.fillRect(box, legend[static_cast<size_t>(i)].color);
            painter.setPen(QPen(Qt::black, 1));
            painter.drawRect(box);
            painter.drawText(QRect(x + boxWidth + plan.rowHeight / 3, y,
                                   plan.columnWidth - boxWidth - plan.rowHeight / 3, plan.rowHeight),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             legend[static_cast<size_t>(i)].text);
        }
        painter.setClipping(false);
    }
    painter.restore();
    return printed;
}

}  // namespace ostrel::gui
