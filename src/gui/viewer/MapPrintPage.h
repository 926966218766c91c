// One printed page of a map window: a heading that says what the map shows (title, output,
// day, units), the map fitted into the room below it, aspect kept, and the legend in columns
// beside or below the map (whichever leaves the map larger), so that no row is cut at the
// map's edge. Drawn with a painter onto the
// printer or the print preview.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <vector>

class QPainter;

namespace ostrel {
class CMap;
}

namespace ostrel::gui {

class CColorLegend;
class COstrelDoc;

struct PrintHeading {
    QString title;   // the map's title, or its file name
    QString output;  // what the output holds and its file
    int day = -1;    // the simulated day; -1 for none
    QString units;   // empty when not known
};

struct PrintLegendRow {
    QColor color;
    QString text;
};

// Where the parts went on the page (device coordinates).
struct PrintedPage {
    QRect heading;
    QRect map;
    QRect legend;  // empty without rows
    bool legendWhole = true;  // false when the rows were too many for the page and were cut
};

// The heading of a map window's document.
PrintHeading PrintHeadingOf(const COstrelDoc& document);
// The legend's rows as the window lists them (its edited texts); a map without a legend
// built gets the rows a new legend would list, labelled with their intervals' starts.
std::vector<PrintLegendRow> PrintLegendRows(const CColorLegend& legend, const CMap& map);
// The map's whole picture at its display size, without cursor, sub-region or legend.
QImage FullMapPicture(const CMap& map);

PrintedPage PaintMapPage(QPainter& painter, const QRect& page, const QImage& picture,
                         const PrintHeading& heading, const std::vector<PrintLegendRow>& legend);

}  // namespace ostrel::gui
