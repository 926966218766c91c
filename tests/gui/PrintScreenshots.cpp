// Screenshot of the print preview of a day of NPP: heading, map fitted to the page and its
// legend. Runs only with OSTREL_SCREENSHOT_DIR and OSTREL_SCREENSHOT_PROJECT (a project whose
// model run is done), as the other screenshots.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>

#include "ModalScript.h"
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

TEST(Screenshots, PrintPreview) {
    const QString dir = qEnvironmentVariable("OSTREL_SCREENSHOT_DIR");
    const QString projectFile = qEnvironmentVariable("OSTREL_SCREENSHOT_PROJECT");
    if (dir.isEmpty() || projectFile.isEmpty()) GTEST_SKIP() << "no project to show";
    QDir().mkpath(dir);
    ScriptedPlatform platform;
    COstrelApp app;
    ASSERT_TRUE(app.InitInstance({"ostrel"}, false));
    ASSERT_TRUE(app.OpenProject(projectFile));
    app.MainFrame()->resize(900, 700);
    app.MainFrame()->show();
    const int day = LastDayWithFile(app, kSlotNpp);
    ASSERT_TRUE(app.OnMapCommand(CommandId::DailyNpp, day));
    COstrelView* view = app.ActiveView();
    ASSERT_NE(view, nullptr);
    view->OnLegendShow();
    bool shot = false;
    WhenModal([&] {
        QWidget* preview = QApplication::activeModalWidget();
        ASSERT_NE(preview, nullptr);
        for (int i = 0; i < 40; ++i) QApplication::processEvents();
        shot = preview->grab().save(QDir(dir).filePath("print-preview.png"));
        preview->close();
    });
    view->OnFilePrintPreview();
    EXPECT_TRUE(shot);
    app.DestroyToolWindows();
    app.MainFrame()->mdiArea()->closeAllSubWindows();
    for (int i = 0; i < 30; ++i) QApplication::processEvents();
}

}  // namespace
}  // namespace ostrel::gui::test
