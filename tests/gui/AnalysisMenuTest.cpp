// The analysis commands from the menus, on a daily output map window: the time series of the
// whole map and of its cursor point, and the animation, which ends when its window closes.
#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>
#include <QPixmap>
#include <QWindow>
#include <QScreen>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <thread>

#include "CloseNextProgress.h"
#include "common/CommandRunner.h"
#include "MapFixture.h"
#include "gui/jobs/ProgressDlg.h"
#include "gui/viewer/AnimationDlg.h"
#include "gui/viewer/ListGraphDlg.h"
#include "gui/viewer/GraphCtl.h"
#include "project/OutputCatalogue.h"
#include "viewer/TimeSeries.h"
#include <cstdio>

namespace ostrel::gui::test {
namespace {

TEST_F(MapWindows, TimeSeriesAndAnimationFromTheMenus) {
    DefineProject(20, 10);
    EditProjectSettings(app, [&](ProjectSettings& s) {
        SetPathField(s.watershedFile, Path("mask.bin").toStdString());
    });
    WriteRaster(Path("mask.bin"), Grid<uint8_t>(20, 10, [](int, int) { return 99; }));
    WriteRaster(Path("landcover.bin"), Grid<uint8_t>(20, 10, [](int, int) { return 1; }));
    for (int day = 100; day <= 102; ++day)
        WriteRaster(Path(("Daily_NPP" + std::to_string(day) + ".bin").c_str()),
                    Grid<float>(20, 10, [day](int x, int) { return day + x; }));
    ASSERT_TRUE(app.OnMapCommand(CommandId::DailyNpp, 101));
    COstrelChildFrame* frame = app.ActiveChildFrame();
    ASSERT_NE(frame, nullptr);
    app.MainFrame()->UpdateCommandUI();
    EXPECT_TRUE(app.MainFrame()->Action("timeSeriesRegion")->isEnabled());
    EXPECT_TRUE(app.MainFrame()->Action("animation")->isEnabled());
    EXPECT_TRUE(app.MainFrame()->Action("timeSeriesSubRegion")->isEnabled());
    EXPECT_TRUE(app.MainFrame()->Action("scalingModule")->isEnabled());

    CloseNextProgress();
    app.OnTimeSeriesRegion();
    auto* window = qobject_cast<CListGraphDlg*>(app.ListGraphWindow());
    ASSERT_NE(window, nullptr);
    // Owned by the main window and kept above it.
    EXPECT_EQ(window->windowType(), Qt::Tool);
    EXPECT_EQ(window->windowHandle()->transientParent(), app.MainFrame()->windowHandle());
    ASSERT_EQ(window->List()->count(), 3);
    EXPECT_EQ(window->List()->item(0)->text(), "100    109.50");
    CloseNextProgress();
    app.OnTimeSeriesPoint();  // the cursor starts at column 1, line 1
    EXPECT_EQ(app.ListGraphWindow(), window);
    EXPECT_EQ(window->List()->item(2)->text(), "102    102.00");

    CloseNextProgress();
    app.OnAnimation();
    auto* animation = qobject_cast<CAnimationDlg*>(app.AnimationWindow());
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->windowTitle(), "Animation Control: Daily_NPP101.bin: (2:3)");
    EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join("|").toStdString();

    // A zoom ends the animation of its map first and the map has its own file back.
    const int32_t zoomBefore = frame->GetActiveView()->GetDocument()->m_map.GetZoomFactor();
    frame->GetActiveView()->OnZoomIn();
    for (int i = 0; i < 200 && app.AnimationWindow(); ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(app.AnimationWindow(), nullptr);
    EXPECT_EQ(frame->GetActiveView()->GetDocument()->m_map.m_strName, "Daily_NPP101.bin");
    EXPECT_NE(frame->GetActiveView()->GetDocument()->m_map.GetZoomFactor(), zoomBefore);

    // Closing the map window ends the animation first.
    CloseNextProgress();
    app.OnAnimation();
    ASSERT_NE(app.AnimationWindow(), nullptr);
    frame->close();
    for (int i = 0; i < 200 && app.AnimationWindow(); ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(app.AnimationWindow(), nullptr);
}

#ifdef OSTREL_CLI_PATH
// What the command line prints on standard output.
std::string RunCli(const std::string& args) {
    return ostrel::testing::RunCli(args, ostrel::testing::ErrorStream::kDiscarded).output;
}

// A climate series (tenths in 16-bit rasters) is given in its unit, and the desktop saves
// the same text as the command line prints.
TEST_F(MapWindows, AClimateSeriesIsInItsUnitAndTheSameTextAsTheCommandLines) {
    DefineProject(6, 4);
    EditProjectSettings(app, [&](ProjectSettings& s) {
        s.horzResolution = s.vertResolution = 30;
        s.nppFactor = 1;
        SetPathField(s.watershedFile, Path("mask.bin").toStdString());
        SetPathField(s.outputPaths[kSlotTmax], Path("Climate_Tm.bin").toStdString());
    });
    WriteRaster(Path("mask.bin"), Grid<uint8_t>(6, 4, [](int, int) { return 99; }));
    WriteRaster(Path("landcover.bin"), Grid<uint8_t>(6, 4, [](int, int) { return 1; }));
    for (int day = 100; day <= 102; ++day)
        WriteRaster(Path(("Climate_Tm" + std::to_string(day) + ".bin").c_str()),
                    Grid<int16_t>(6, 4, [day](int x, int y) { return 200 + day - 100 + x + 3 * y; }));
    ASSERT_TRUE(WriteSettingsFile(Path("p.qxps").toStdString(), app.Settings()));

    ASSERT_TRUE(app.OnMapCommand(CommandId::MaxTemperature, 100));
    app.ActiveDocument()->m_map.SetCursor(3, 2);
    CloseNextProgress();
    app.OnTimeSeriesPoint();
    auto* window = qobject_cast<CListGraphDlg*>(app.ListGraphWindow());
    ASSERT_NE(window, nullptr);
    // Column 3, line 2: 200 + 2 + 3 tenths on day 100, i.e. 20.5 degrees.
    EXPECT_EQ(window->List()->item(0)->text(), "100    20.5");
    const std::string desktop = FormatSeriesText(window->Graph()->Graph().Points());
    EXPECT_EQ(desktop.substr(0, 8), "100\t20.5");
    EXPECT_EQ(RunCli("series " + Path("p.qxps").toStdString() + " Climate_Tm --point 3,2"), desktop);
}
#endif

// What the screen shows of the view's viewport (the window's flushed picture), and what the
// viewport draws when asked now.
QImage OnScreen(COstrelView* view) {
    QWidget* viewport = view->viewport();
    const QPoint at = viewport->mapTo(viewport->window(), QPoint(0, 0));
    return viewport->screen()
        ->grabWindow(viewport->window()->winId(), at.x(), at.y(), viewport->width(),
                     viewport->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}
QImage Drawn(COstrelView* view) {
    return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST_F(MapWindows, EveryAnimationFrameReachesTheScreen) {
    DefineProject(20, 10);
    for (int day = 100; day <= 102; ++day)
        WriteRaster(Path(("Daily_NPP" + std::to_string(day) + ".bin").c_str()),
                    Grid<float>(20, 10, [day](int x, int y) { return (day - 100) * 7 + x + y; }));
    ASSERT_TRUE(app.OnMapCommand(CommandId::DailyNpp, 100));
    COstrelView* view = app.ActiveView();
    ASSERT_NE(view, nullptr);
    CloseNextProgress();
    app.OnAnimation();
    auto* animation = qobject_cast<CAnimationDlg*>(app.AnimationWindow());
    ASSERT_NE(animation, nullptr);
    Process();
    // At each frame the picture on the screen is the frame the view draws.
    const QImage first = OnScreen(view);
    std::vector<std::string> names;
    QObject guard;  // ends the connection with the test
    QObject::connect(animation, &CAnimationDlg::MapChanged, &guard, [&] {
        const QImage shown = OnScreen(view);
        names.push_back(view->GetDocument()->m_map.m_strName);
        EXPECT_EQ(shown, Drawn(view)) << names.back();
        EXPECT_NE(shown, first) << names.back();
    });
    // Long enough between frames for the next frame not to be loaded before this one is seen.
    animation->SetWaitMs(150);
    animation->OnPlayForward();
    for (int i = 0; i < 1000 && animation->IsPlaying(); ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Process();
    EXPECT_EQ(names, (std::vector<std::string>{"Daily_NPP101.bin", "Daily_NPP102.bin"}));
}

}  // namespace
}  // namespace ostrel::gui::test
