// The printed page of a map: heading, the map fitted with its aspect kept, and the whole
// legend beside or below it in columns, all inside the page whatever the page's shape.
#include <gtest/gtest.h>

#include <QPainter>

#include "MapFixture.h"
#include "gui/viewer/MapPrintPage.h"

namespace ostrel::gui::test {
namespace {

struct PageCase {
    const char* name;
    QSize page;
    QSize picture;
    int rows;
};

class PrintPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(PrintPage, EverythingFitsWithoutOverlap) {
    const PageCase& c = GetParam();
    QImage page(c.page, QImage::Format_RGB32);
    page.fill(Qt::white);
    QImage picture(c.picture, QImage::Format_RGB32);
    picture.fill(Qt::red);
    std::vector<PrintLegendRow> rows;
    for (int i = 0; i < c.rows; ++i) rows.push_back({QColor(0, 0, i), QString("value %1").arg(i)});
    QPainter painter(&page);
    const PrintedPage printed =
        PaintMapPage(painter, page.rect(), picture, {"Daily NPP", "NPP (Daily_NPP5.bin)", 5, "g m-2"}, rows);
    painter.end();
    const QRect whole = page.rect();
    EXPECT_TRUE(whole.contains(printed.heading));
    EXPECT_TRUE(whole.contains(printed.map));
    EXPECT_TRUE(whole.contains(printed.legend));
    EXPECT_GT(printed.map.top(), printed.heading.bottom());
    EXPECT_FALSE(printed.map.intersects(printed.legend));
    EXPECT_TRUE(printed.legendWhole);
    // The map keeps its aspect, is magnified to the page, and is drawn where it was said to be.
    EXPECT_NEAR(double(printed.map.width()) / printed.map.height(),
                double(c.picture.width()) / c.picture.height(), 0.02);
    EXPECT_GT(printed.map.height(), c.picture.height());
    EXPECT_EQ(page.pixelColor(printed.map.center()), QColor(Qt::red));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PrintPage,
    ::testing::Values(PageCase{"PortraitFewRows", {800, 1100}, {300, 200}, 5},
                      PageCase{"LandscapeTallMap", {1100, 800}, {100, 400}, 16},
                      PageCase{"ManyRowsMakeColumns", {800, 600}, {300, 300}, 120},
                      // A wide map on a portrait page: the legend's 256 rows go below it.
                      PageCase{"AllClassesBelowAWideMap", {800, 1100}, {250, 150}, 256}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MapWindows, PageNamesTheOutputDayAndUnits) {
    DefineProject(20, 4);
    WriteRaster(Path("Daily_NPP101.bin"),
                Grid<float>(20, 4, [](int x, int y) { return 0.1f * (x + 20 * y); }));
    ASSERT_TRUE(app.OnMapCommand(CommandId::DailyNpp, 101));
    COstrelView* view = app.ActiveView();
    ASSERT_NE(view, nullptr);
    const PrintHeading heading = PrintHeadingOf(*view->GetDocument());
    EXPECT_EQ(heading.title, "Daily NPP (g C/m^2/day)");
    EXPECT_TRUE(heading.output.endsWith("(Daily_NPP101.bin)"));
    EXPECT_GT(heading.output.size(), QString("(Daily_NPP101.bin)").size());
    EXPECT_EQ(heading.day, 101);
    EXPECT_FALSE(heading.units.isEmpty());
    // Without a legend built, the page lists the rows a new legend lists (a float map's 16
    // of its many intervals); a built one gives its own rows.
    const CMap& map = view->GetDocument()->m_map;
    ASSERT_GT(map.GetIntervalCount(), CColorLegend::kDefaultFloatRows);
    const std::vector<PrintLegendRow> unbuilt = PrintLegendRows(view->Legend(), map);
    view->OnLegendShow();
    ASSERT_TRUE(view->Legend().IsBuilt());
    const std::vector<PrintLegendRow> fresh = PrintLegendRows(view->Legend(), map);
    ASSERT_EQ(unbuilt.size(), size_t(CColorLegend::kDefaultFloatRows));
    ASSERT_EQ(fresh.size(), unbuilt.size());
    for (std::size_t r = 0; r < fresh.size(); ++r) EXPECT_EQ(fresh[r].text, unbuilt[r].text) << r;
    // A removed row is not printed: the page starts with the legend's second row.
    view->Legend().RemoveEntry(0);
    const std::vector<PrintLegendRow> rows = PrintLegendRows(view->Legend(), map);
    EXPECT_EQ(rows.size(), fresh.size() - 1);
    EXPECT_EQ(rows.front().text, fresh[1].text);
}

}  // namespace
}  // namespace ostrel::gui::test
