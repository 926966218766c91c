#include "gui/viewer/MapPrintPage.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "gui/viewer/ColorLegend.h"
#include "gui/viewer/MapPainter.h"
#include "gui/viewer/OstrelDoc.h"
#include "viewer/Map.h"

namespace ostrel::gui {

namespace {

QFont PageFont(int pixelSize, bool bold) {
    QFont font("Sans Serif");
    font.setPixelSize(std::max(1, pixelSize));
    font.setBold(bold);
    return font;
}

QString InfoLine(const PrintHeading& heading) {
    QStringList parts;
    if (!heading.output.isEmpty()) parts << "Output: " + heading.output;
    if (heading.day != -1) parts << QString("Day: %1").arg(heading.day);
    if (!heading.units.isEmpty()) parts << "Units: " + heading.units;
    return parts.join("     ");
}

}  // namespace

PrintHeading PrintHeadingOf(const COstrelDoc& document) {
    const CMap& map = document.m_map;
    PrintHeading heading;
    const QString file = QString::fromStdString(map.m_strName);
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
    const bool built = legend.IsBuilt() && legend.Map() == &map;
    for (int i = 0; i < map.GetIntervalCount(); ++i) {
        if (built && !legend.IsShown(i)) continue;
        const RgbQuad c = map.GetIntervalColor(map.GetIntervalStart(i));
        const std::string text = built ? legend.Label(i) : map.FormatKey(map.GetIntervalStart(i));
        rows.push_back({QColor(c.red, c.green, c.blue), QString::fromStdString(text)});
    }
    return rows;
}

QImage FullMapPicture(const CMap& map) {
    const MapSize size = map.GetDisplaySize();
    if (size.width < 1 || size.height < 1) return {};
    QImage picture(size.width, size.height, QImage::Format_RGB32);
    if (picture.isNull()) return {};
    picture.fill(Qt::white);
    QPainter painter(&picture);
    CPainterCanvas canvas(painter);
    map.Draw(canvas);
    return picture;
}

PrintedPage PaintMapPage(QPainter& painter, const QRect& page, const QImage& picture,
                         const PrintHeading& heading, const std::vector<PrintLegendRow>& legend) {
    PrintedPage printed;
    if (page.isEmpty()) return printed;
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
    const QRect body(page.left(), printed.heading.bottom() + 1 + unit, page.width(),
                     page.height() - headingHeight - unit);

    // Legend: rows of a colour box and a text, in as many columns as the height needs.
    const int rowHeight = textMetrics.height() + unit / 4;
    const int boxWidth = rowHeight * 2;
    int textWidth = 0;
    for (const PrintLegendRow& row : legend)
        textWidth = std::max(textWidth, textMetrics.horizontalAdvance(row.text));
    const int columnWidth = boxWidth + unit / 2 + textWidth + unit;
    const int rowsPerColumn = std::max(1, body.height() / std::max(1, rowHeight));
    const int rowCount = static_cast<int>(legend.size());
    const int columns = rowCount == 0 ? 0 : (rowCount + rowsPerColumn - 1) / rowsPerColumn;
    // The legend never takes more than half the width; texts wider than that are cut.
    const int legendWidth = std::min(columns * columnWidth, body.width() / 2);

    // The map: as large as the room left allows, aspect kept.
    const int gap = columns > 0 ? unit : 0;
    const QSize room(std::max(1, body.width() - legendWidth - gap), std::max(1, body.height()));
    if (!picture.isNull() && body.height() > 0) {
        QSize fitted = picture.size();
        fitted.scale(room, Qt::KeepAspectRatio);
        printed.map = QRect(body.topLeft(), fitted);
        // Classes stay crisp: each map pixel is a block of one colour.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(printed.map, picture);
        painter.setPen(QPen(Qt::black, std::max(1, unit / 10)));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(printed.map);
    }

    if (columns > 0) {
        const int left = (printed.map.isEmpty() ? body.left() : printed.map.right() + 1) + gap;
        const int shownRows = std::min(rowCount, rowsPerColumn);
        printed.legend = QRect(left, body.top(), legendWidth, shownRows * rowHeight);
        painter.setFont(textFont);
        painter.setClipRect(printed.legend);
        for (int i = 0; i < rowCount; ++i) {
            const int x = left + (i / rowsPerColumn) * columnWidth;
            const int y = body.top() + (i % rowsPerColumn) * rowHeight;
            const QRect box(x, y + unit / 8, boxWidth, rowHeight - unit / 4);
            painter.fillRect(box, legend[static_cast<size_t>(i)].color);
            painter.setPen(QPen(Qt::black, 1));
            painter.drawRect(box);
            painter.drawText(QRect(x + boxWidth + unit / 2, y, textWidth + unit, rowHeight),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             legend[static_cast<size_t>(i)].text);
        }
        painter.setClipping(false);
    }
    painter.restore();
    return printed;
}

}  // namespace ostrel::gui
