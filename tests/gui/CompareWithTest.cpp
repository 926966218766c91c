// "Compare With..." on a map window: this map minus the same output and day of a chosen
// project, opened in a new window in colours that diverge from white at 0; and the cases it
// refuses, each with a message that says why.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <tuple>

#include "MapFixture.h"
#include "common/TestRasters.h"
#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"

namespace ostrel::gui::test {
namespace {

constexpr int kPixels = 8, kLines = 4;

class CompareWith : public MapWindows {
protected:
    void SetUp() override {
        MapWindows::SetUp();
        DefineProject(kPixels, kLines);
        ProjectSettings settings = app.Settings();
        SetPathField(settings.watershedFile, Path("watershed.bin").toStdString());
        app.SetProject(settings, Path("this.qxps").toStdString(), app.State());
        WriteRaster(Path("watershed.bin"),
                    Grid<uint8_t>(kPixels, kLines, [](int, int) { return 1; }));
        WriteRaster(Path("landcover.bin"),
                    Grid<uint8_t>(kPixels, kLines, [](int, int) { return 3; }));
        // This run: x + y; the other: x + y except a few pixels, so that the difference has
        // both signs and a block of zeros.
        WriteRaster(Path("Daily_NPP101.bin"),
                    Grid<float>(kPixels, kLines, [](int x, int y) { return x + y; }));
        QDir(dir.path()).mkdir("other");
        WriteRaster(Path("other/Daily_NPP101.bin"), Grid<float>(kPixels, kLines, [](int x, int y) {
                        return x + y + (x == 0 ? 0.5 : x == 7 ? -1.25 : 0.0);
                    }));
    }

    // The other project: this one's grid unless told, its outputs in other/.
    QString WriteOther(int pixels = kPixels) {
        ProjectSettings other = app.Settings();
        other.pixels = pixels;
        other.vertResolution = other.horzResolution = 30;
        other.nppFactor = 1;
        SetPathField(other.outputPaths[kSlotNpp], Path("other/Daily_NPP.bin").toStdString());
        const QString path = Path("other.qxps");
        EXPECT_TRUE(WriteSettingsFile(path.toStdString(), other));
        return path;
    }
};

TEST_F(CompareWith, OpensThisMapMinusTheChosenOneInDivergingColours) {
    ASSERT_TRUE(app.OnMapCommand(CommandId::DailyNpp, 101));
    COstrelChildFrame* original = app.ActiveChildFrame();
    platform.files.push_back(WriteOther());
    app.OnCompareWith();
    Process();
    EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join("\n").toStdString();
    COstrelChildFrame* frame = app.ActiveChildFrame();
    ASSERT_EQ(app.ChildFrames().size(), 2);
    ASSERT_NE(frame, original);
    EXPECT_EQ(frame->windowTitle(),
              "Daily_NPP101.bin: " + Path("this.qxps") + " minus " + Path("other.qxps"));

    // The window's raster is this minus the other, pixel by pixel.
    COstrelDoc* doc = frame->GetDocument();
    const auto diff = ostrel::testing::ReadRaster<float>(doc->GetPathName().toStdString());
    ASSERT_EQ(diff.size(), static_cast<std::size_t>(kPixels * kLines));
    for (int i = 0; i < kPixels * kLines; ++i) {
        const int x = i % kPixels;
        EXPECT_EQ(diff[i], x == 0 ? -0.5f : x == 7 ? 1.25f : 0.0f) << i;
    }
    // Blue below 0, white at 0, red above, in the picture the window draws; a zoom keeps
    // them.
    const auto expectDivergingColours = [&](const char* when) {
        DeviceBitmap bitmap;
        ASSERT_TRUE(doc->m_map.CopyBitmapTo(bitmap)) << when;
        const MapSize shown = doc->m_map.GetDisplaySize();
        const auto colourAt = [&](int x) {
            return bitmap.palette[bitmap.TopRow(0)[x * shown.width / kPixels]];
        };
        const RgbQuad negative = colourAt(0), zero = colourAt(3), positive = colourAt(7);
        EXPECT_GT(negative.blue, negative.red) << when;
        EXPECT_EQ(std::tuple(zero.red, zero.green, zero.blue), std::tuple(255, 255, 255)) << when;
        EXPECT_GT(positive.red, positive.blue) << when;
    };
    expectDivergingColours("as opened");
    frame->GetActiveView()->OnZoomIn();
    Process();
    expectDivergingColours("after a zoom");
    // The difference lives in a private file: not a recent file.
    EXPECT_FALSE(app.RecentFiles().contains(QFileInfo(doc->GetPathName()).absoluteFilePath()));
}

TEST_F(CompareWith, RefusesWithAMessageNamingTheCause) {
    struct Case {
        const char* what;
        bool openOutput;  // a daily output map, else an input raster opened by hand
        int otherPixels;
        bool removeOtherMap;
        QStringList expected;  // parts of the message
    };
    const Case cases[] = {
        {"not an output map", false, kPixels, false, {"dem.bin is no output map"}},
        {"grids differ",
         true,
         kPixels + 1,
         false,
         {"the grids differ", Path("other.qxps") + " is 4 x 9", Path("this.qxps") + " is 4 x 8"}},
        {"other run lacks the day",
         true,
         kPixels,
         true,
         {"cannot open " + Path("other/Daily_NPP101.bin")}},
    };
    WriteRaster(Path("dem.bin"), Grid<float>(kPixels, kLines, [](int x, int) { return x; }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.MainFrame()->mdiArea()->closeAllSubWindows();
        Process();
        platform.messages.clear();
        if (c.openOutput)
            ASSERT_TRUE(app.OnMapCommand(CommandId::DailyNpp, 101));
        else
            ASSERT_NE(OpenKnown(Path("dem.bin"), 4, 2, QSize(200, 200)), nullptr);
        platform.files.push_back(WriteOther(c.otherPixels));
        if (c.removeOtherMap) QFile::remove(Path("other/Daily_NPP101.bin"));
        app.OnCompareWith();
        Process();
        EXPECT_EQ(app.ChildFrames().size(), 1);
        ASSERT_EQ(platform.messages.size(), 1);
        for (const QString& part : c.expected)
            EXPECT_TRUE(platform.messages[0].contains(part)) << platform.messages[0].toStdString();
        platform.files.clear();
    }
}

}  // namespace
}  // namespace ostrel::gui::test
