// View > "Show No-Data As Background": a map knows the fill of the output it shows (or of the
// .hdr beside an input), keeps it out of the colours when asked, and is exactly the map of
// before when not.
#include <gtest/gtest.h>

#include <QAction>

#include "MapFixture.h"
#include "viewer/BitmapFiles.h"

namespace ostrel::gui::test {
namespace {

struct Picture {
    std::vector<uint8_t> bits;
    std::vector<MapKey> starts;
};

Picture PictureOf(const CMap& map) {
    DeviceBitmap bitmap;
    EXPECT_TRUE(map.CopyBitmapTo(bitmap));
    Picture p{bitmap.bits, {}};
    for (int32_t i = 0; i < map.GetIntervalCount(); ++i) p.starts.push_back(map.GetIntervalStart(i));
    return p;
}

TEST_F(MapWindows, NoDataShownAsBackgroundOnAndOff) {
    DefineProject(20, 10);
    // Column 0 is outside the watershed: the model's -999 fill.
    WriteRaster(Path("Daily_NPP101.bin"),
                Grid<float>(20, 10, [](int x, int y) { return x == 0 ? -999.0 : x * 0.5 + y; }));
    QAction* toggle = app.MainFrame()->CommandAction(CommandId::NoDataBackground);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->text(), "Show No-Data As Background");
    EXPECT_FALSE(toggle->isChecked());

    ASSERT_TRUE(app.OnMapCommand(CommandId::DailyNpp, 101));
    CMap& map = app.ActiveDocument()->m_map;
    EXPECT_EQ(map.GetNoData(), -999.0);
    const Picture off = PictureOf(map);
    ASSERT_FALSE(off.starts.empty());
    EXPECT_EQ(map.FormatKey(off.starts.front()), "-999.00");  // a class of its own, as always

    toggle->trigger();  // the open window reloads at once
    Process();
    EXPECT_TRUE(app.IsNoDataBackground());
    const Picture on = PictureOf(map);
    EXPECT_EQ(on.starts.size() + 1, off.starts.size());
    EXPECT_EQ(map.FormatKey(on.starts.front()), "0.50");
    const int width = map.GetDisplaySize().width;
    ASSERT_EQ(map.GetZoomMode(), -1);  // enlarged: data column 0 is the first f display columns
    const int f = map.GetZoomFactor();
    for (int y = 0; y < map.GetDisplaySize().height; ++y) {
        EXPECT_EQ(on.bits[static_cast<size_t>(y * width + f - 1)], CMap::kBackgroundClass);
        EXPECT_NE(on.bits[static_cast<size_t>(y * width + f)], CMap::kBackgroundClass);
    }
    const RgbQuad shown = map.GetBitmapInfo()->palette[CMap::kBackgroundClass];
    const RgbQuad expected = COstrelApp::NoDataBackgroundColor();
    EXPECT_EQ(std::tie(shown.red, shown.green, shown.blue),
              std::tie(expected.red, expected.green, expected.blue));
    // The legend lists the values only (a float map's at most 16 rows at first).
    app.ActiveView()->OnLegendShow();
    Process();
    EXPECT_EQ(app.ActiveView()->Legend().ShownCount(), std::min(16, static_cast<int>(on.starts.size())));
    EXPECT_EQ(app.ActiveView()->Legend().Label(0), "0.50");

    // Remembered for the next start.
    EXPECT_TRUE(platform.UserSettings().value("View/No-Data As Background").toBool());

    // Off again: exactly the classes of before.
    toggle->trigger();
    Process();
    const Picture again = PictureOf(map);
    EXPECT_EQ(again.bits, off.bits);
    EXPECT_EQ(again.starts, off.starts);
}

// An input has no fill of its own: the NODATA of the .hdr beside it is used.
TEST_F(MapWindows, NoDataOfAnInputComesFromItsHdr) {
    DefineProject(4, 2);
    WriteRaster(Path("dem.bin"), std::vector<float>{-9999, 10, 20, 30, 40, -9999, 50, 60});
    std::ofstream(Path("dem.hdr").toStdString())
        << "BYTEORDER I\nNROWS 2\nNCOLS 4\nNBITS 32\nPIXELTYPE FLOAT\nNODATA -9999\n";
    app.SetNoDataBackground(true);
    ASSERT_TRUE(app.OnMapCommand(CommandId::Dem));
    const CMap& map = app.ActiveDocument()->m_map;
    EXPECT_EQ(map.GetNoData(), -9999.0);
    EXPECT_TRUE(map.ShowsNoDataAsBackground());
    EXPECT_EQ(map.GetIntervalCount(), 6);
    EXPECT_TRUE(platform.messages.isEmpty());
}

}  // namespace
}  // namespace ostrel::gui::test
