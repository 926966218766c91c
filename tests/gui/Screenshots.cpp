// Pictures of the main window, its Run menu, the wizard pages and a job at work, for the
// documentation.
// Runs only when OSTREL_SCREENSHOT_DIR names a directory (under a virtual X server).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QMdiArea>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "ScriptedPlatform.h"
#include "gui/app/AboutDlg.h"
#include "gui/app/MainFrame.h"
#include "gui/app/OstrelApp.h"
#include "gui/jobs/ProgressDlg.h"
#include "gui/project/ProjectSettingsDlg1.h"
#include "gui/project/ProjectSettingsDlg1A.h"
#include "gui/project/ProjectSettingsDlg2.h"
#include "gui/project/RawFileDlg.h"
#include "gui/viewer/AnimationDlg.h"
#include "gui/viewer/ColorTableDlg.h"
#include "gui/viewer/CursorControlDlg.h"
#include "gui/viewer/MapDataWnd.h"
#include "gui/viewer/OstrelChildFrame.h"
#include "gui/viewer/OstrelDoc.h"
#include "gui/viewer/OstrelView.h"
#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"

#include <QFileInfo>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTemporaryDir>
#include "project/DefaultTables.h"
#include "project/WaterModel.h"

namespace ostrel::gui::test {
namespace {

// Re-reads the environment on every call. Each test skips when this is empty, so nothing below
// ever saves into an unnamed directory.
QString ShotDir() { return qEnvironmentVariable("OSTREL_SCREENSHOT_DIR"); }

// Shows the widget, then pumps the event loop twenty times so that layout and painting are done
// before grab(). The picture is saved in the shot directory as the given name plus ".png".
void Save(QWidget& widget, const char* name) {
    widget.show();
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    widget.grab().save(QDir(ShotDir()).filePath(QString(name) + ".png"));
}

// Sends only a left-button press, with no release, straight to the viewport. sendEvent delivers it
// synchronously, so the view has handled it when this returns. p is in viewport coordinates, and
// the global position is that point mapped to the screen.
void Click(COstrelView* view, QPoint p) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), view->viewport()->mapToGlobal(QPointF(p)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &press);
}

// Starts from the startup settings and fills in a fixed 30-day project (days 152 to 181 inclusive)
// on a 200-line by 250-pixel grid. The wizard pages in the Windows test then have every field
// filled when no real project is named. The input paths all sit in one directory; the pages here
// only display them.
ProjectSettings SampleProject() {
    ProjectSettings s = MakeStartupSettings();
    s.startDay = 152;
    s.endDay = 181;
    s.nppFactor = 1000;
    s.lines = 200;
    s.pixels = 250;
    s.vertResolution = 30;
    s.horzResolution = 30;
    s.initSnowSwe = 0.0f;
    s.initSnowDensity = 250.0f;
    s.ulLatitude = 47.1f;
    s.ulLongitude = -122.3f;
    s.lrLatitude = 47.05f;
    s.lrLongitude = -122.2f;
    const char* dir = "/home/user/sample";
    // Joins the sample directory and a file name with "/" and stores the result in the fixed-size
    // field through SetPathField.
    auto set = [&](char (&field)[kPathSize], const char* name) {
        SetPathField(field, std::string(dir) + "/" + name);
    };
    set(s.landCoverFile, "landcover.bin");
    set(s.laiFile, "lai.bin");
    set(s.watershedFile, "mask.bin");
    set(s.demFile, "dem.bin");
    set(s.slopeFile, "slope.bin");
    set(s.aspectFile, "aspect.bin");
    set(s.climateFile, "station.txt");
    set(s.soilTextureFile, "texture.bin");
    set(s.initWaterTableFile, "wt0.bin");
    set(s.initSoilTempFile, "ts0.bin");
    set(s.soilDepthFile, "soildepth.bin");
    // Pool files are numbered from 1, so pools 0..kSoilCarbonPools-1 become pool1.bin, pool2.bin
    // and so on; the biomass loop below follows the same rule.
    for (int i = 0; i < kSoilCarbonPools; ++i)
        SetPathField(s.soilCarbonFiles[i], std::string(dir) + "/pool" + std::to_string(i + 1) + ".bin");
    for (int i = 0; i < kBiomassPools; ++i)
        SetPathField(s.biomassFiles[i], std::string(dir) + "/biomass" + std::to_string(i + 1) + ".bin");
    SetPathField(s.outputDir, "/home/user/sample/out");
    LoadDefaultSoilTable(s.soilTextures);
    LoadDefaultVegParams(s.vegParams);
    // The 16 ints are copied byte for byte, so landCoverRanges must hold at least 16 ints laid out
    // in the same order.
    const int ranges[16] = {1, 4, 5, 8, 9, 12, 28, 23, 34, 29, 40, 35, 50, 45, 60, 60};
    std::memcpy(s.landCoverRanges, ranges, sizeof ranges);
    // Both totals are switched on so that their boxes show as checked on the step 2 picture.
    s.saveTotalNpp = 1;
    s.saveTotalEt = 1;
    return s;
}

// Reports three days of 100 progress steps each, from 0.01 up to 1.0, sleeping 3 ms per step. A
// run lasts roughly 0.9 s, and the bar refills each day, which gives the 1 ms poll in the Windows
// test several chances to see it at 40 or more. Finish(true) ends the job as a success, which the
// poll detects as the button reading "OK".
int SlowWorker(Job& job) {
    for (int day = 1; day <= 3; ++day) {
        job.SetStatusText("Running Climate Calculation (day " + std::to_string(day) + " of 3)..");
        for (int i = 0; i < 100; ++i) {
            job.SetProgress(float(i + 1) / 100.0f, true);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    }
    job.Finish(true);
    return 0;
}

// What a model run started before the climate interpolation reports (the real run's words).
int RunBeforeClimateWorker(Job& job) {
    // Fails at once, without any progress. Fail records the reason before Finish(false) ends the
    // job unsuccessfully, and the nonzero return agrees with that outcome.
    job.SetStatusText("Running Model (day 166)..");
    job.Fail("day 166, opening the day's rasters: cannot open the climate raster (run the "
             "climate interpolation for day 166 first) '/home/user/sample/output/climate/"
             "Climate_Rad_r166.bin' for reading (No such file or directory)");
    job.Finish(false);
    return 1;
}

TEST(Screenshots, Windows) {
    if (ShotDir().isEmpty()) GTEST_SKIP() << "OSTREL_SCREENSHOT_DIR not set";
    QDir().mkpath(ShotDir());
    // Installs itself as the platform on construction and restores the previous one on
    // destruction. Declared before app, it is destroyed after app, so every message box the app
    // raises is answered from its queues.
    ScriptedPlatform platform;

    COstrelApp app;
    // Must succeed before MainFrame() is used; the assertion stops the test otherwise.
    ASSERT_TRUE(app.InitInstance({"ostrel"}, false));
    app.MainFrame()->resize(1000, 640);
    app.MainFrame()->show();
    // Twenty rounds of events let the resized window lay out and paint before it is grabbed.
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    app.MainFrame()->grab().save(QDir(ShotDir()).filePath("main-window.png"));

    // A real project when one is named (for example one written by "ostrel-cli sample").
    ProjectSettings settings = SampleProject();
    const QString projectFile = qEnvironmentVariable("OSTREL_SCREENSHOT_PROJECT");
    // True only when a file is named and reads successfully. It decides below whether the progress
    // dialog gets SlowWorker.
    const bool realProject =
        !projectFile.isEmpty() && ReadSettingsFile(projectFile.toStdString(), settings);
    {
        CProjectSettingsDlg1 page;
        // Each page gets the settings pointer and its page number before it is shown; the wizard
        // tests check that the number sets the "Step n of 3" window title.
        page.m_pSettings = &settings;
        page.m_nPage = 1;
        page.show();
        // Selecting a row fills the edits under the soil list with that row's values, so the
        // picture shows them filled.
        page.SelectRow(3);
        Save(page, "wizard-step1");
    }
    {
        CProjectSettingsDlg1A page;
        page.m_pSettings = &settings;
        page.m_nPage = 2;
        Save(page, "wizard-step2");
    }
    {
        CProjectSettingsDlg2 page;
        page.m_pSettings = &settings;
        page.m_nPage = 3;
        page.show();
        // Row 8 is the "Vmax at 25 0^C" row of the parameter list, as the page 3 tests check.
        page.SelectRow(8);
        Save(page, "wizard-step3");
    }
    {
        CRawFileDlg dialog("NPP_180.bin", RawFileLayout());
        Save(dialog, "raw-file-structure");
    }
    {
        CAboutDlg about;
        Save(about, "about");
    }
    {
        // The climate interpolation of the project at work, or a stand-in job.
        CProgressDlg dialog;
        // The job gets its own copy of the settings. With a real project no worker is set, so the
        // dialog keeps the worker it has for kJobClimate.
        dialog.job().settings = settings;
        dialog.job().jobKind = kJobClimate;
        if (!realProject) dialog.SetWorker(&SlowWorker);
        // Parented to the dialog, so it is deleted with the dialog. It fires every 1 ms while
        // exec() below runs the event loop.
        auto* poll = new QTimer(&dialog);
        bool runningTaken = false;
        // runningTaken makes the running picture a one-off: the first tick with the bar at 40 or
        // more and the button not yet "OK". When the button reads "OK", the timer is stopped first
        // so the lambda cannot fire again. The done picture is then taken and OnButton is pressed
        // in code so that exec() can return.
        QObject::connect(poll, &QTimer::timeout, [&] {
            const int bar = dialog.findChild<QProgressBar*>("progressBar")->value();
            const bool done = dialog.findChild<QPushButton*>("button")->text() == "OK";
            if (!runningTaken && bar >= 40 && !done) {
                runningTaken = true;
                dialog.grab().save(QDir(ShotDir()).filePath("progress-running.png"));
            }
            if (done) {
                poll->stop();
                dialog.grab().save(QDir(ShotDir()).filePath("progress-done.png"));
                dialog.OnButton();
            }
        });
        poll->start(1);
        // Blocks in the dialog's modal loop; all the pictures are taken by the timer's lambda.
        dialog.exec();
    }
    {
        // A model run that fails says why under its outcome line.
        CProgressDlg dialog;
        dialog.job().settings = settings;
        dialog.job().jobKind = kJobModelRun;
        dialog.SetWorker(&RunBeforeClimateWorker);
        // Fires 300 ms after exec() starts, relying on the failing worker having finished by then.
        // It grabs the failure, then presses the button so that exec() returns.
        QTimer::singleShot(300, &dialog, [&] {
            dialog.grab().save(QDir(ShotDir()).filePath("progress-failed.png"));
            dialog.OnButton();
        });
        dialog.exec();
    }
}

// The Run menu open on a saved project that keeps the conserving water model, the pointer
// on that choice so that the status bar says what it means.
TEST(Screenshots, RunMenu) {
    if (ShotDir().isEmpty()) GTEST_SKIP() << "OSTREL_SCREENSHOT_DIR not set";
    QDir().mkpath(ShotDir());
    ScriptedPlatform platform;
    // The temporary directory and the project file in it are removed when dir goes out of scope at
    // the end of the test.
    QTemporaryDir dir;
    const std::string project = dir.filePath("sample.qxps").toStdString();
    ASSERT_TRUE(WriteSettingsFile(project, SampleProject()));
    // The assertion treats std::nullopt from KeepWaterModel as success, so the saved project
    // records the conserving model before it is opened.
    ASSERT_EQ(KeepWaterModel(project, WaterModel::Conserving), std::nullopt);

    COstrelApp app;
    ASSERT_TRUE(app.InitInstance({"ostrel"}, false));
    ASSERT_TRUE(app.OpenProject(QString::fromStdString(project)));
    COstrelMFrame& frame = *app.MainFrame();
    frame.move(0, 0);
    frame.resize(1000, 640);
    frame.show();
    // Thirty rounds of events, used after every step that opens, moves or highlights something.
    auto settle = [] {
        for (int i = 0; i < 30; ++i) QApplication::processEvents();
    };
    settle();
    // Looked up by object name; the assertion guards the dereferences below.
    auto* run = frame.findChild<QMenu*>("Run");
    ASSERT_NE(run, nullptr);
    // Making the Run action active on the menu bar pops the menu open as a click would; the
    // visibility check confirms it opened.
    frame.menuBar()->setActiveAction(run->menuAction());
    settle();
    ASSERT_TRUE(run->isVisible());
    // frame.Action looks the action up by name. Highlighting it is what makes the status bar show
    // its text.
    run->setActiveAction(frame.Action("waterConserving"));
    settle();
    // The menu is a window of its own: drawn onto the main window where it opened, under a
    // title bar naming the project (the virtual server runs no window manager to draw one).
    const int caption = 24;
    // The picture is 24 pixels taller than the main window: the drawn title bar takes that strip
    // and the window is drawn below it.
    QPixmap picture(frame.size() + QSize(0, caption));
    QPainter painter(&picture);
    painter.fillRect(0, 0, frame.width(), caption, QColor(40, 70, 120));
    painter.setPen(Qt::white);
    painter.drawText(QRect(8, 0, frame.width() - 8, caption), Qt::AlignVCenter | Qt::AlignLeft,
                     frame.windowTitle());
    painter.drawPixmap(0, caption, frame.grab());
    // The menu's global position minus the window's global origin gives its offset inside the
    // window, and the extra 24 in y moves it below the title bar. Example: menu at global (10,
    // 60), window at (0, 0), drawn at (10, 84).
    painter.drawPixmap(run->mapToGlobal(QPoint(0, caption)) - frame.mapToGlobal(QPoint(0, 0)),
                       run->grab());
    // Ends painting before the pixmap is saved, so the pixmap holds every stroke.
    painter.end();
    picture.save(QDir(ShotDir()).filePath("run-menu-water-model.png"));
    // Closes the popup and lets it go away before the app is torn down.
    run->close();
    settle();
}

// The map windows on the sample project's run: needs OSTREL_SCREENSHOT_PROJECT naming a
// project whose climate interpolation and model run have been done.
TEST(Screenshots, MapWindows) {
    const QString projectFile = qEnvironmentVariable("OSTREL_SCREENSHOT_PROJECT");
    if (ShotDir().isEmpty() || projectFile.isEmpty()) GTEST_SKIP() << "no project to show";
    QDir().mkpath(ShotDir());
    ScriptedPlatform platform;
    COstrelApp app;
    ASSERT_TRUE(app.InitInstance({"ostrel"}, false));
    // Zero-initialised before the read. The assertion stops the test when the project file cannot
    // be read.
    ProjectSettings settings{};
    ASSERT_TRUE(ReadSettingsFile(projectFile.toStdString(), settings));
    // AllReady() is passed as the project state, so the map commands below are issued as on a
    // project whose runs are done.
    app.SetProject(settings, projectFile.toStdString(), COstrelApp::ProjectState::AllReady());
    COstrelMFrame& frame = *app.MainFrame();
    frame.move(0, 0);
    frame.resize(1040, 760);
    frame.show();
    auto settle = [] {
        for (int i = 0; i < 30; ++i) QApplication::processEvents();
    };
    settle();
    // Settles before each grab so the last change is painted.
    auto shot = [&](QWidget& widget, const char* name) {
        settle();
        widget.grab().save(QDir(ShotDir()).filePath(QString(name) + ".png"));
    };
    // The main window with tool windows beside it, on a plain desktop. The virtual server
    // runs no window manager, so their title bars are drawn here.
    auto composed = [&](const QList<QWidget*>& tools, const char* name) {
        // The canvas must cover the main window and every tool window together with the 24-pixel
        // bar drawn above it. Example: window at (0,0) 1040x760, tool at (1050,30) 300x400 gives
        // an area up to x 1349, y 759. With the top-left forced to (0,0) and 12 pixels of margin
        // added, the canvas is 1362x772.
        settle();
        const int caption = 24;
        QRect area = frame.geometry();
        for (QWidget* tool : tools) area |= tool->geometry().adjusted(0, -caption, 0, 0);
        area.setTopLeft(QPoint(0, 0));
        QPixmap canvas(area.size() + QSize(12, 12));
        canvas.fill(QColor(58, 110, 165));
        QPainter p(&canvas);
        p.drawPixmap(frame.pos(), frame.grab());
        for (QWidget* tool : tools) {
            // The bar sits just above the tool's geometry, because the grab covers only the tool's
            // own widget.
            const QRect bar(tool->x(), tool->y() - caption, tool->width(), caption);
            p.fillRect(bar, QColor(40, 70, 120));
            p.setPen(Qt::white);
            p.drawText(bar.adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, tool->windowTitle());
            p.drawPixmap(tool->pos(), tool->grab());
            p.setPen(QColor(30, 50, 90));
            // The outline goes round bar and tool together, shrunk by one pixel so its right and
            // bottom edges fall inside the united rectangle.
            p.drawRect(bar.united(tool->geometry()).adjusted(0, 0, -1, -1));
        }
        p.end();
        canvas.save(QDir(ShotDir()).filePath(QString(name) + ".png"));
    };

    // The last simulated day that has a file of an output.
    const auto lastDayOf = [&](int slot) {
        // Walks back from the last day to the first day whose file exists, stopping at the start
        // day even when that file is missing too. BuildNumberedPath puts the day into the slot's
        // template, as in the failure text where Climate_Rad_r.bin became Climate_Rad_r166.bin.
        // Example: days 152 to 181 with files up to 175 gives 175.
        int last = app.Settings().endDay;
        while (last > app.Settings().startDay &&
               !QFileInfo::exists(QString::fromStdString(
                   BuildNumberedPath(PathField(app.Settings().outputPaths[slot]), last))))
            --last;
        return last;
    };
    // day is reused later, for the animation's first frame and for the last map beside the DEM.
    const int day = lastDayOf(kSlotNpp);
    ASSERT_TRUE(app.OnMapCommand(CommandId::DailyNpp, day));
    COstrelView* npp = app.ActiveView();
    ASSERT_NE(npp, nullptr);
    // A step out, two steps in, then the whole map again.
    npp->OnZoomOut();
    shot(frame, "map-npp-zoom-out");
    npp->OnZoomIn();
    npp->OnZoomIn();
    shot(frame, "map-npp-zoom-in");
    // Back to the whole map before the legend picture.
    npp->OnZoomToFit();
    // Twelve colour intervals, kept: a legend a reader takes in at a glance.
    app.OnColorTable();
    ASSERT_NE(app.ColorTableDialog(), nullptr);
    // The interval count is typed, OnReset is pressed, and accept() closes the dialog keeping the
    // result.
    app.ColorTableDialog()->IntervalsEdit()->setText("12");
    app.ColorTableDialog()->OnReset();
    app.ColorTableDialog()->accept();
    settle();
    npp->OnLegendShow();
    // Clicks the middle of the displayed map, for example (125, 100) for a 250x200 display.
    Click(npp, QPoint(npp->GetDocument()->m_map.GetDisplaySize().width / 2,
                      npp->GetDocument()->m_map.GetDisplaySize().height / 2));
    shot(frame, "map-npp-legend");

    app.OnColorTable();
    ASSERT_NE(app.ColorTableDialog(), nullptr);
    // x 1050 is just right of the 1040-pixel main window, so composed places the dialog beside it.
    app.ColorTableDialog()->move(1050, 30);
    app.ColorTableDialog()->ShowSelection(3);
    shot(*app.ColorTableDialog(), "color-table");
    composed({app.ColorTableDialog()}, "color-table-with-map");
    // reject() closes the dialog without taking over anything from this second opening.
    app.ColorTableDialog()->reject();
    settle();

    npp->OnCursorControl();
    npp->OnMapData();
    ASSERT_NE(app.CursorControlDialog(), nullptr);
    ASSERT_NE(app.MapDataWindow(), nullptr);
    app.CursorControlDialog()->move(1050, 30);
    // Placed below the cursor control with a 40-pixel gap (70 minus the 30 of its top). That
    // leaves room for the 24-pixel bar composed draws above the map data window.
    app.MapDataWindow()->move(1050, app.CursorControlDialog()->height() + 70);
    // The window is sized to exactly 7 cells across and 9 cells down.
    app.MapDataWindow()->resize(7 * app.MapDataWindow()->m_nCellWidth,
                              9 * app.MapDataWindow()->m_nCellHeight);
    composed({app.CursorControlDialog(), app.MapDataWindow()}, "cursor-control-map-data");
    // Tool windows and map windows are closed so the next map opens alone.
    app.DestroyToolWindows();
    frame.mdiArea()->closeAllSubWindows();
    settle();

    // The subsurface base flow (8 decimals) with its legend: the -999 fill listed as itself.
    ASSERT_TRUE(app.OnMapCommand(CommandId::BaseFlow, lastDayOf(kSlotBaseflow)));
    COstrelView* flow = app.ActiveView();
    ASSERT_NE(flow, nullptr);
    flow->OnLegendShow();
    shot(frame, "map-baseflow-legend");
    frame.mdiArea()->closeAllSubWindows();
    settle();

    // Three consecutive frames of an animation, as the map window shows them on the screen.
    const int firstFrame = std::clamp(160, app.Settings().startDay, day);
    ASSERT_TRUE(app.OnMapCommand(CommandId::DailyNpp, firstFrame));
    COstrelView* film = app.ActiveView();
    ASSERT_NE(film, nullptr);
    // Polls every 5 ms for a modal CProgressDlg whose button reads "OK", clicks it once and stops.
    // It is started before app.OnAnimation() so it is already running while that call shows the
    // dialog.
    QTimer closer;  // presses OK on the frames' progress dialog
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&closer] {
        auto* progress = qobject_cast<CProgressDlg*>(QApplication::activeModalWidget());
        auto* button = progress ? progress->findChild<QPushButton*>("button") : nullptr;
        if (!button || button->text() != "OK") return;
        closer.stop();
        button->click();
    });
    closer.start();
    app.OnAnimation();
    // qobject_cast yields null when the window is not a CAnimationDlg, and the assertion catches
    // that.
    auto* animation = qobject_cast<CAnimationDlg*>(app.AnimationWindow());
    ASSERT_NE(animation, nullptr);
    settle();
    QList<QPair<QString, QImage>> strip;
    // Reads the pixels from the screen rather than with widget grab(), so the picture is what the
    // window shows. The region is the map's display size clipped to the viewport. Example: a
    // 250x200 map in a 600x400 viewport gives 250x200.
    auto onScreen = [film] {
        QWidget* viewport = film->viewport();
        const QPoint at = viewport->mapTo(viewport->window(), QPoint(0, 0));
        const MapSize size = film->GetDocument()->m_map.GetDisplaySize();
        return viewport->screen()
            ->grabWindow(viewport->window()->winId(), at.x(), at.y(),
                         std::min(size.width, viewport->width()),
                         std::min(size.height, viewport->height()))
            .toImage();
    };
    // The first frame is taken before playing starts; each MapChanged then adds one until there
    // are three.
    strip << qMakePair(QString::fromStdString(film->GetDocument()->m_map.m_strName), onScreen());
    QObject::connect(animation, &CAnimationDlg::MapChanged, animation, [&] {
        if (strip.size() < 3)
            strip << qMakePair(QString::fromStdString(film->GetDocument()->m_map.m_strName),
                               onScreen());
    });
    animation->SetWaitMs(300);
    animation->OnPlayForward();
    // Waits at most 400 rounds of 5 ms, about 2 s plus event time, for the two further frames that
    // the 300 ms wait should produce.
    for (int i = 0; i < 400 && strip.size() < 3; ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    animation->OnPause();
    ASSERT_EQ(strip.size(), 3);
    {
        const int bar = 22, gap = 8;
        const QSize one = strip[0].second.size();
        // Three frames side by side with two 8-pixel gaps and a 22-pixel label bar on top. The
        // frames are taken to be the size of the first. Example: 250-wide frames start at x 0, 258
        // and 516 in a 766-pixel image.
        QImage picture(3 * one.width() + 2 * gap, one.height() + bar, QImage::Format_RGB32);
        picture.fill(QColor(240, 240, 240));
        QPainter painter(&picture);
        for (int i = 0; i < 3; ++i) {
            const int x = i * (one.width() + gap);
            painter.fillRect(x, 0, one.width(), bar, QColor(200, 210, 225));
            painter.drawText(x + 6, 16, strip[i].first);
            painter.drawImage(x, bar, strip[i].second);
        }
        painter.end();
        picture.save(QDir(ShotDir()).filePath("animation-strip.png"));
    }
    app.DestroyToolWindows();
    frame.mdiArea()->closeAllSubWindows();
    settle();

    // An input map at a reduced zoom, beside the output map: opened into a small area, it
    // is reduced to fit, then reduced once more.
    ASSERT_TRUE(app.OnMapCommand(CommandId::DailyNpp, day));
    // The remembered size is set before the DEM opens, so the DEM window opens into 240x200 and is
    // reduced to fit there.
    app.SetRememberedAvailableSize(QSize(240, 200));
    ASSERT_TRUE(app.OnMapCommand(CommandId::Dem));
    COstrelChildFrame* demFrame = app.ActiveChildFrame();
    // Moves the DEM window to the top-right corner of the MDI viewport, 10 pixels in from the
    // right and the top.
    demFrame->move(frame.mdiArea()->viewport()->width() - demFrame->width() - 10, 10);
    shot(frame, "map-dem-reduced");
    app.DestroyToolWindows();
    frame.mdiArea()->closeAllSubWindows();
    settle();
}

}  // namespace
}  // namespace ostrel::gui::test
