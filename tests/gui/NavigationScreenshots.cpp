// Screenshots of a day of NPP with its fill drawn as background, and of a zoomed map that
// follows the cursor. Runs only with OSTREL_SCREENSHOT_DIR and OSTREL_SCREENSHOT_PROJECT (a
// project whose model run is done), as the other screenshots.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiArea>

#include "ScreenshotDays.h"
#include "ScriptedPlatform.h"
#include "gui/app/MainFrame.h"
#include "gui/app/OstrelApp.h"
#include "gui/viewer/OstrelView.h"
#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"
#include "project/ProjectSettings.h"

namespace ostrel::gui::test {
namespace {

TEST(Screenshots, NoDataAndNavigation) {
    const QString dir = qEnvironmentVariable("OSTREL_SCREENSHOT_DIR");
    const QString projectFile = qEnvironmentVariable("OSTREL_SCREENSHOT_PROJECT");
    if (dir.isEmpty() || projectFile.isEmpty()) GTEST_SKIP() << "no project to show";
    QDir().mkpath(dir);
    ScriptedPlatform platform;
    COstrelApp app;
    ASSERT_TRUE(app.InitInstance({"ostrel"}, false));
    ProjectSettings settings{};
    ASSERT_TRUE(ReadSettingsFile(projectFile.toStdString(), settings));
    app.SetProject(settings, app.SettingsPath(), COstrelApp::ProjectState::AllReady());
    COstrelMFrame& frame = *app.MainFrame();
    frame.resize(900, 700);
    frame.show();
    const auto settle = [] {
        for (int i = 0; i < 30; ++i) QApplication::processEvents();
    };
    const int day = LastDayWithFile(app, kSlotNpp);
    app.SetNoDataBackground(true);
    ASSERT_TRUE(app.OnMapCommand(CommandId::DailyNpp, day));
    COstrelView* view = app.ActiveView();
    ASSERT_NE(view, nullptr);
    view->OnLegendShow();
    settle();
    frame.grab().save(QDir(dir).filePath("map-npp-nodata-background.png"));

    // One step in (the scale doubles from the fit's), then the cursor down and to the right
    // until the view has to follow it.
    view->OnZoomIn();
    settle();
    for (int i = 0; i < 45; ++i) {
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        if (i < 30) QApplication::sendEvent(view, &right);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(view, &down);
    }
    settle();
    frame.grab().save(QDir(dir).filePath("map-zoomed-following-cursor.png"));
    app.DestroyToolWindows();
    frame.mdiArea()->closeAllSubWindows();
    settle();
}

}  // namespace
}  // namespace ostrel::gui::test
