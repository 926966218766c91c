// The difference map of two runs beside the map it was taken from, for the documentation.
// Runs only when OSTREL_SCREENSHOT_DIR names a directory, OSTREL_SCREENSHOT_PROJECT a project
// that has been run, and OSTREL_SCREENSHOT_OTHER_PROJECT a run of the same grid to compare with.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>

#include "ScreenshotDays.h"
#include "ScriptedPlatform.h"
#include "gui/app/MainFrame.h"
#include "gui/app/OstrelApp.h"
#include "gui/viewer/OstrelChildFrame.h"
#include "gui/viewer/OstrelView.h"
#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"

namespace ostrel::gui::test {
namespace {

TEST(Screenshots, DifferenceMap) {
    const QString dir = qEnvironmentVariable("OSTREL_SCREENSHOT_DIR");
    const QString projectFile = qEnvironmentVariable("OSTREL_SCREENSHOT_PROJECT");
    const QString otherFile = qEnvironmentVariable("OSTREL_SCREENSHOT_OTHER_PROJECT");
    if (dir.isEmpty() || projectFile.isEmpty() || otherFile.isEmpty())
        GTEST_SKIP() << "OSTREL_SCREENSHOT_DIR, _PROJECT or _OTHER_PROJECT not set";
    QDir().mkpath(dir);
    ScriptedPlatform platform;
    COstrelApp app;
    ASSERT_TRUE(app.InitInstance({"ostrel"}, false));
    ProjectSettings settings{};
    ASSERT_TRUE(ReadSettingsFile(projectFile.toStdString(), settings));
    app.SetProject(settings, projectFile.toStdString(), COstrelApp::ProjectState::AllReady());
    COstrelMFrame& frame = *app.MainFrame();
    frame.move(0, 0);
    frame.resize(1040, 600);
    frame.show();
    const auto settle = [] {
        for (int i = 0; i < 30; ++i) QApplication::processEvents();
    };
    settle();

    // The last day that has a daily NPP file.
    const int day = LastDayWithFile(app, kSlotNpp);
    ASSERT_TRUE(app.OnMapCommand(CommandId::DailyNpp, day));
    platform.files.push_back(otherFile);
    app.OnCompareWith();
    settle();
    ASSERT_TRUE(platform.messages.isEmpty()) << platform.messages.join("\n").toStdString();
    ASSERT_EQ(app.ChildFrames().size(), 2);
    frame.mdiArea()->tileSubWindows();
    settle();
    app.ActiveView()->OnLegendShow();
    settle();
    frame.grab().save(QDir(dir).filePath("map-npp-difference.png"));
    app.DestroyToolWindows();
    frame.mdiArea()->closeAllSubWindows();
    settle();
}

}  // namespace
}  // namespace ostrel::gui::test
