// Pictures of the main window, the wizard pages and a job at work, for the documentation.
// Runs only when OSTREL_SCREENSHOT_DIR names a directory (under a virtual X server).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QMdiArea>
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
#include "project/DefaultTables.h"

namespace ostrel::gui::test {
namespace {

QString ShotDir() { return qEnvironmentVariable("OSTREL_SCREENSHOT_DIR"); }

void Save(QWidget& widget, const char* name) {
    widget.show();
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    widget.grab().save(QDir(ShotDir()).filePath(QString(name) + ".png"));
}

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
    for (int i = 0; i < kSoilCarbonPools; ++i)
        SetPathField(s.soilCarbonFiles[i], std::string(dir) + "/pool" + std::to_string(i + 1) + ".bin");
    for (int i = 0; i < kBiomassPools; ++i)
        SetPathField(s.biomassFiles[i], std::string(dir) + "/biomass" + std::to_string(i + 1) + ".bin");
    SetPathField(s.outputDir, "/home/user/sample/out");
    LoadDefaultSoilTable(s.soilTextures);
    LoadDefaultVegParams(s.vegParams);
    const int ranges[16] = {1, 4, 5, 8, 9, 12, 28, 23, 34, 29, 40, 35, 50, 45, 60, 60};
    std::memcpy(s.landCoverRanges, ranges, sizeof ranges);
    s.saveTotalNpp = 1;
    s.saveTotalEt = 1;
    return s;
}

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
    ScriptedPlatform platform;

    COstrelApp app;
    ASSERT_TRUE(app.InitInstance({"ostrel"}, false));
    app.MainFrame()->resize(1000, 640);
    app.MainFrame()->show();
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    app.MainFrame()->grab().save(QDir(ShotDir()).filePath("main-window.png"));

    // A real project when one is named (for example one written by "ostrel-cli sample").
    ProjectSettings settings = SampleProject();
    const QString projectFile = qEnvironmentVariable("OSTREL_SCREENSHOT_PROJECT");
    const bool realProject =
        !projectFile.isEmpty() && ReadSettingsFile(projectFile.toStdString(), settings);
    {
        CProjectSettingsDlg1 page;
        page.m_pSettings = &settings;
        page.m_nPage = 1;
        page.show();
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
        page.SelectRow(8);
        Save(page, "wizard-step3");
    }
    {
        CRawFileDlg dialog("NPP_180.bin", RawFileSpec());
        Save(dialog, "raw-file-structure");
    }
    {
        CAboutDlg about;
        Save(about, "about");
    }
    {
        // The climate interpolation of the project at work, or a stand-in job.
        CProgressDlg dialog;
        dialog.job().settings = settings;
        dialog.job().jobKind = kJobClimate;
        if (!realProject) dialog.SetWorker(&SlowWorker);
        auto* poll = new QTimer(&dialog);
        bool runningTaken = false;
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
        dialog.exec();
    }
    {
        // A model run that fails says why under its outcome line.
        CProgressDlg dialog;
        dialog.job().settings = settings;
        dialog.job().jobKind = kJobModelRun;
        dialog.SetWorker(&RunBeforeClimateWorker);
        QTimer::singleShot(300, &dialog, [&] {
            dialog.grab().save(QDir(ShotDir()).filePath("progress-failed.png"));
            dialog.OnButton();
        });
        dialog.exec();
    }
}

}  // namespace
}  // namespace ostrel::gui::test
