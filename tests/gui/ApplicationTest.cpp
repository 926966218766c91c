// The application as a user drives it: start-up state, the enable rules of the Run
// commands through the wizard's outcomes, the jobs' effect on the state flags, the water
// model the Run menu keeps beside the project, the read-me, and the main window's menus,
// tool bar and status bar.
#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QPushButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <functional>
#include <vector>

#include "CloseNextProgress.h"
#include "ModalScript.h"
#include "ScriptedPlatform.h"
#include "WizardFixture.h"
#include "gui/app/AboutDlg.h"
#include "gui/app/CommandTable.h"
#include "gui/platform/ReadmeFile.h"
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "gui/app/MainFrame.h"
#include "gui/app/OstrelApp.h"
#include "jobs/JobSettingsCheck.h"
#include "gui/project/ProjectSettingsDlg1.h"
#include "gui/project/ProjectSettingsDlg1A.h"
#include "gui/project/ProjectSettingsDlg2.h"
#include "gui/project/SettingsWizard.h"
#include "project/OutputCatalogue.h"
#include "project/WaterModel.h"

namespace ostrel::gui::test {
namespace {

// What the user does on each page the wizard shows, in order.
std::vector<std::function<void(CProjectSettingsPage&)>> g_pageScripts;
// Page numbers in the order the wizard showed them, filled by DrivePage.
std::vector<int> g_pagesShown;

// Installed as the wizard page hook. It records each shown page, then hands it the next script in
// line; when no script is left, the page is not touched. The script is copied out before erase
// destroys its slot. It is deferred through WhenModal, whose callbacks in this file act on the
// active modal dialog, so it runs against the page while that page is modal.
void DrivePage(CProjectSettingsPage& page) {
    g_pagesShown.push_back(page.m_nPage);
    if (g_pageScripts.empty()) return;
    auto script = g_pageScripts.front();
    g_pageScripts.erase(g_pageScripts.begin());
    WhenModal([&page, script] { script(page); });
}

class Application : public ::testing::Test {
protected:
    // The globals outlive each test, so they are cleared before the hook is installed.
    // InitInstance gets only a program name and false, and must succeed before any test touches
    // the main frame.
    void SetUp() override {
        g_pageScripts.clear();
        g_pagesShown.clear();
        SetWizardPageHook(&DrivePage);
        ASSERT_TRUE(app.InitInstance({"ostrel"}, false));
    }
    // Removes the hook so that no later wizard reaches into this file's globals.
    void TearDown() override { SetWizardPageHook(nullptr); }

    // Refreshes the command states first, since an action's enabled flag is read as it was last
    // updated. The one check that skips this refresh shows that a finished job updates the flag
    // itself.
    bool Enabled(const char* action) {
        app.MainFrame()->UpdateCommandUI();
        return app.MainFrame()->Action(action)->isEnabled();
    }
    // The two Run commands rise and fall together, while project settings stay available in every
    // state.
    void ExpectRunCommands(bool enabled) {
        EXPECT_EQ(Enabled("runClimate"), enabled);
        EXPECT_EQ(Enabled("runModel"), enabled);
        EXPECT_TRUE(Enabled("projectSettings"));
    }

    // Declared before app, so it is constructed before the app and destroyed after it; the tests
    // read from it what the app said, asked and opened.
    ScriptedPlatform platform;
    COstrelApp app;
};

TEST_F(Application, StartsWithoutProjectOrWindowAndFixesTheReadmePath) {
    ExpectRunCommands(false);
    // A fresh start has the default project state, the startup settings, no settings path and no
    // child windows.
    EXPECT_EQ(app.State(), COstrelApp::ProjectState{});
    EXPECT_TRUE(SettingsEqual(app.Settings(), MakeStartupSettings()));
    EXPECT_EQ(app.SettingsPath(), "");
    EXPECT_TRUE(app.MainFrame()->mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(app.MainFrame()->windowTitle(), "KOVA-Selvage V2.0.");
    // Before any search has found the file, the path is the readme name in the current directory.
    EXPECT_EQ(app.ReadmePath(), QDir::current().filePath("OSTREL Readme.txt"));

    // Not in the start folder, beside the executable or in the installed documentation:
    // the user is told where the program looked.
    app.MainFrame()->Action("viewReadme")->trigger();
    // Nothing is opened. The single message names all three places searched: the cleaned current
    // directory, the executable's directory and a share/doc/ostrel folder.
    EXPECT_TRUE(platform.opened.isEmpty());
    ASSERT_EQ(platform.messages.size(), 1);
    EXPECT_TRUE(platform.messages[0].contains(QDir::cleanPath(QDir::currentPath())));
    EXPECT_TRUE(platform.messages[0].contains(QCoreApplication::applicationDirPath()));
    EXPECT_TRUE(platform.messages[0].contains("share/doc/ostrel"));

    // Found in a folder: the path is fixed at start and the desktop opens it, wherever the
    // program has moved since.
    QTemporaryDir folder;
    // Opening for writing creates an empty file, which is enough for the search; the temporary
    // QFile closes at the end of the statement.
    QFile(folder.filePath("OSTREL Readme.txt")).open(QIODevice::WriteOnly);
    EXPECT_EQ(FindReadme(folder.path()), folder.filePath("OSTREL Readme.txt"));
    app.SetReadmePath(FindReadme(folder.path()));
    const QString cwd = QDir::currentPath();
    // The current directory is moved away before the trigger, so opening the right file shows that
    // the stored absolute path is used rather than a lookup from the current directory. It is
    // restored before the check so later tests start where they did.
    QDir::setCurrent(QDir::tempPath());
    app.MainFrame()->Action("viewReadme")->trigger();
    QDir::setCurrent(cwd);
    EXPECT_EQ(platform.opened, QStringList{folder.filePath("OSTREL Readme.txt")});
}

TEST_F(Application, CancelYesOnFreshFirstPageDefinesTheProjectUnvalidated) {
    // Types 999 as the start day on the first page, then cancels.
    g_pageScripts = {[](CProjectSettingsPage& page) {
        page.findChild<QLineEdit*>("startDay")->setText("999");
        page.OnCancel();
    }};
    // The reply to the question asked on cancel. With Yes the edited record is kept unvalidated,
    // so 999 stands and the project becomes fully ready.
    platform.answers = {kYes};
    app.OnProjectSettings();
    EXPECT_EQ(g_pagesShown, std::vector<int>{1});
    EXPECT_EQ(app.Settings().startDay, 999);
    EXPECT_EQ(app.State(), COstrelApp::ProjectState::AllReady());
    ExpectRunCommands(true);

    // Discarding the project afterwards disables the commands and zeroes the record.
    g_pageScripts = {[](CProjectSettingsPage& page) { page.OnCancel(); }};
    // No here drops the project: the settings become the zero record and the path becomes empty.
    platform.answers = {kNo};
    app.OnProjectSettings();
    ExpectRunCommands(false);
    EXPECT_TRUE(SettingsEqual(app.Settings(), ZeroRecord()));
    EXPECT_EQ(app.SettingsPath(), "");
}

TEST_F(Application, LoadedProjectPassesAllPagesAndFinishesWithoutAsking) {
    ProjectOnDisk project;
    const std::string file = project.Path("sample.qxps");
    // A real settings file for page 1 to load; platform.files supplies it as the user's pick in
    // the file dialog.
    ASSERT_TRUE(WriteSettingsFile(file, project.settings));
    platform.files = {QString::fromStdString(file)};
    // One script per page: load and go on from page 1, go on from page 2, finish on page 3.
    g_pageScripts = {
        [](CProjectSettingsPage& page) {
            auto& first = static_cast<CProjectSettingsDlg1&>(page);
            first.OnLoadSettingsFile();
            first.OnNext();
        },
        [](CProjectSettingsPage& page) { static_cast<CProjectSettingsDlg1A&>(page).OnNext(); },
        [](CProjectSettingsPage& page) { static_cast<CProjectSettingsDlg2&>(page).OnFinish(); },
    };
    app.OnProjectSettings();
    EXPECT_EQ(g_pagesShown, (std::vector<int>{1, 2, 3}));
    // Finishing a loaded, unchanged project asks nothing; on failure the joined messages show what
    // was said.
    EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join("|").toStdString();
    EXPECT_EQ(app.SettingsPath(), file);
    EXPECT_TRUE(SettingsEqual(app.Settings(), project.settings));
    // Both Run commands at once, before any climate interpolation has run.
    ExpectRunCommands(true);
    // The loaded project is remembered, reopens at the next start and names the title.
    EXPECT_EQ(app.RecentProjects(), QStringList{QString::fromStdString(file)});
    // Project/Last in the user settings holds the path that is reopened at the next start.
    EXPECT_EQ(platform.UserSettings().value("Project/Last").toString().toStdString(), file);
    app.MainFrame()->UpdateCommandUI();
    // UpdateCommandUI is needed before the title shows the file name.
    EXPECT_EQ(app.MainFrame()->windowTitle(), "KOVA-Selvage V2.0. - sample.qxps");

    // A project cleared in the wizard is not reopened; it stays among the recent ones.
    g_pageScripts = {[](CProjectSettingsPage& page) { page.OnCancel(); }};
    // Two replies for the cancel, No then Yes. Afterwards no project is defined and Project/Last
    // is gone, while the recent list is unchanged.
    platform.answers = {kNo, kYes};
    app.OnProjectSettings();
    EXPECT_FALSE(app.IsProjectDefined());
    EXPECT_FALSE(platform.UserSettings().contains("Project/Last"));
    EXPECT_EQ(app.RecentProjects(), QStringList{QString::fromStdString(file)});
}

TEST_F(Application, SixDecimalRoundTripOfASnowValueOffersTheSave) {
    ProjectOnDisk project;
    // Seven significant digits, more than the six decimals the pages keep.
    project.settings.initSnowSwe = 0.0012345f;
    const std::string file = project.Path("snow.qxps");
    ASSERT_TRUE(WriteSettingsFile(file, project.settings));
    // Set as if opened from that file, with the current state left as it was.
    app.SetProject(project.settings, file, app.State());
    g_pageScripts = {
        [](CProjectSettingsPage& page) { static_cast<CProjectSettingsDlg1&>(page).OnNext(); },
        [](CProjectSettingsPage& page) { static_cast<CProjectSettingsDlg1A&>(page).OnNext(); },
        [](CProjectSettingsPage& page) { static_cast<CProjectSettingsDlg2&>(page).OnFinish(); },
    };
    // The test expects the pages to return 0.001234, which no longer matches the file, so the
    // wizard asks to save. With No, the record keeps the rounded value but loses its path, and the
    // Run commands stay on.
    platform.answers = {kNo};
    app.OnProjectSettings();
    EXPECT_EQ(platform.messages, QStringList{"Save Ostrel Project Settings?"});
    EXPECT_FLOAT_EQ(app.Settings().initSnowSwe, 0.001234f);
    EXPECT_EQ(app.SettingsPath(), "");
    ExpectRunCommands(true);
}

TEST_F(Application, BackAndForthKeepsThePathCopyAndReopensPagesFromTheRecord) {
    ProjectOnDisk project;
    // The path is never read or written here; only its survival through the wizard is checked.
    app.SetProject(project.settings, "/projects/a.qxps", app.State());
    g_pageScripts = {
        [](CProjectSettingsPage& page) { static_cast<CProjectSettingsDlg1&>(page).OnNext(); },
        [](CProjectSettingsPage& page) {
            // interval0 is the field the test expects to end up as etInterval.
            page.findChild<QLineEdit*>("interval0")->setText("3");
            static_cast<CProjectSettingsDlg1A&>(page).OnBack();
        },
        [](CProjectSettingsPage& page) { static_cast<CProjectSettingsDlg1&>(page).OnNext(); },
        [](CProjectSettingsPage& page) {
            // The page shows what "< Back" stored.
            EXPECT_EQ(page.findChild<QLineEdit*>("interval0")->text(), "3");
            static_cast<CProjectSettingsDlg1A&>(page).OnNext();
        },
        [](CProjectSettingsPage& page) { static_cast<CProjectSettingsDlg2&>(page).OnBack(); },
        [](CProjectSettingsPage& page) { page.OnCancel(); },
    };
    platform.answers = {kYes};
    app.OnProjectSettings();
    // Trace: page 1 Next; page 2 Back after typing 3; page 1 Next; page 2 shows 3, then Next; page
    // 3 Back; page 2 Cancel with Yes. That is six pages, and the record keeps 3 with the original
    // path.
    EXPECT_EQ(g_pagesShown, (std::vector<int>{1, 2, 1, 2, 3, 2}));
    EXPECT_EQ(app.Settings().etInterval, 3);
    EXPECT_EQ(app.SettingsPath(), "/projects/a.qxps");
}

int FailingJob(Job& job) {
    job.Fail("no climate");
    job.Finish(false);
    return 1;
}

TEST_F(Application, JobsKeepTheProjectDefinedWhateverTheirOutcome) {
    ProjectOnDisk project;
    ProjectSettings settings = project.settings;
    // The templates are built so the project names its output directories.
    BuildOutputTemplates(settings);
    // With only the defined flag set, the climate run is offered and the model run is not yet.
    app.SetProject(settings, app.SettingsPath(), {.defined = true});
    EXPECT_TRUE(Enabled("runClimate"));
    EXPECT_FALSE(Enabled("runModel"));

    app.SetJobWorkerOverride(&FailingJob);
    // The output tree does not exist yet: the program offers to create it first.
    platform.answers = {kYes};
    // Runs once the progress dialog is modal. It spins the event loop until the end of the worker
    // turns the button text into OK, then clicks it so the run can go on.
    WhenModal([] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        while (dialog->findChild<QPushButton*>("button")->text() != "OK")
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        dialog->findChild<QPushButton*>("button")->click();
    });
    app.OnRunClimate();
    ASSERT_EQ(platform.messages.size(), 1);
    // Exactly one message, the offer to create directories; the job's own failure adds none.
    EXPECT_TRUE(platform.messages[0].endsWith("Create the missing output directories now?"));
    // Created by the Yes above even though the job failed afterwards.
    EXPECT_TRUE(QDir(project.dir.filePath("climate")).exists());
    // Both flags are set despite the failure, the rule the test name states.
    EXPECT_TRUE(app.IsClimateReady());
    EXPECT_TRUE(app.IsModelReady());
    // The finished job tells the menus itself: no refresh needed to offer the model run.
    EXPECT_TRUE(app.MainFrame()->Action("runModel")->isEnabled());
    EXPECT_TRUE(Enabled("runModel"));
}

// What the last job started by a Run command was asked to do.
Job g_lastJob;
int RecordingJob(Job& job) {
    g_lastJob.sidecars = job.sidecars;
    g_lastJob.resumeDay = job.resumeDay;
    g_lastJob.jobKind = job.jobKind;
    g_lastJob.waterModel = job.waterModel;
    job.Finish(true);
    return 0;
}

TEST_F(Application, SidecarsCheckBoxAndResumeReachTheJob) {
    ProjectOnDisk project;
    ProjectSettings settings = project.settings;
    BuildOutputTemplates(settings);
    // The directories already exist, so no question about creating them is asked.
    CreateOutputDirectories(settings, true);
    app.SetProject(settings, app.SettingsPath(), {});
    // Resume needs the climate to be ready as well as a defined project.
    EXPECT_FALSE(Enabled("resumeModel"));
    app.SetProjectState({.defined = true, .climateReady = true});
    EXPECT_TRUE(Enabled("resumeModel"));
    app.SetJobWorkerOverride(&RecordingJob);
    // Called again before each run, so each run's modal dialog has a callback waiting for it.
    auto closeProgress = [] {
        WhenModal([] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            while (dialog->findChild<QPushButton*>("button")->text() != "OK")
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            dialog->findChild<QPushButton*>("button")->click();
        });
    };

    QAction* sidecars = app.MainFrame()->Action("runSidecars");
    ASSERT_TRUE(sidecars->isCheckable());
    // The checkable Run menu item whose state travels into job.sidecars.
    sidecars->setChecked(true);
    closeProgress();
    app.OnRunModel();
    EXPECT_TRUE(g_lastJob.sidecars);
    // A plain run starts from the beginning, with resumeDay 0.
    EXPECT_EQ(g_lastJob.resumeDay, 0);

    sidecars->setChecked(false);
    closeProgress();
    // Resumes one day after the start. It is still a model run, carrying that day, with sidecars
    // now off.
    app.ResumeModelAt(app.Settings().startDay + 1);
    EXPECT_EQ(g_lastJob.jobKind, kJobModelRun);
    EXPECT_FALSE(g_lastJob.sidecars);
    EXPECT_EQ(g_lastJob.resumeDay, app.Settings().startDay + 1);
}

// The water model that is not the default, so that reading or writing it shows.
constexpr WaterModel kOtherWaterModel =
    kDefaultWaterModel == WaterModel::Conserving ? WaterModel::Described : WaterModel::Conserving;

// The menu item for a model: "waterConserving" for Conserving and "waterDescribed" for any other.
QAction* WaterModelAction(COstrelApp& app, WaterModel model) {
    return app.MainFrame()->Action(model == WaterModel::Conserving ? "waterConserving"
                                                                   : "waterDescribed");
}

// The model the Run menu shows checked: "conserving", "described", "none" or "both".
std::string CheckedWaterModel(COstrelApp& app) {
    // Equal flags give "both" or "none"; otherwise the result is the checked one. These strings
    // are compared with WaterModelName.
    const bool conserving = WaterModelAction(app, WaterModel::Conserving)->isChecked();
    const bool described = WaterModelAction(app, WaterModel::Described)->isChecked();
    if (conserving == described) return conserving ? "both" : "none";
    return conserving ? "conserving" : "described";
}

// The text of the side file beside `project`; "missing" when there is none.
std::string SideFileText(const std::string& project) {
    // Any file that cannot be opened for reading, an absent one included, reads as "missing".
    QFile side(QString::fromStdString(WaterModelSidePath(project)));
    if (!side.open(QIODevice::ReadOnly)) return "missing";
    return side.readAll().toStdString();
}

TEST_F(Application, WaterModelMenuShowsTheKeptChoiceOfTheOpenedProject) {
    QAction* conserving = WaterModelAction(app, WaterModel::Conserving);
    QAction* described = WaterModelAction(app, WaterModel::Described);
    ASSERT_NE(conserving, nullptr);
    ASSERT_NE(described, nullptr);
    // Both items share one exclusive action group, so checking one unchecks the other.
    ASSERT_NE(conserving->actionGroup(), nullptr);
    EXPECT_EQ(conserving->actionGroup(), described->actionGroup());
    EXPECT_TRUE(conserving->actionGroup()->isExclusive());
    EXPECT_TRUE(conserving->isEnabled() && described->isEnabled());
    // Before any project is opened, the default model is the one checked.
    EXPECT_EQ(CheckedWaterModel(app), WaterModelName(kDefaultWaterModel));

    ProjectOnDisk project;
    const std::string kept = project.Path("kept.qxps");
    const std::string plain = project.Path("plain.qxps");
    const std::string unreadable = project.Path("unreadable.qxps");
    for (const std::string& file : {kept, plain, unreadable})
        ASSERT_TRUE(WriteSettingsFile(file, project.settings));
    // nullopt means the side file was written; kept now holds the non-default model.
    ASSERT_EQ(KeepWaterModel(kept, kOtherWaterModel), std::nullopt);
    {
        // A side file whose text names no model.
        QFile side(QString::fromStdString(WaterModelSidePath(unreadable)));
        ASSERT_TRUE(side.open(QIODevice::WriteOnly));
        side.write("leaky\n");
    }

    // The menu follows the project's side file at once, without a refresh.
    ASSERT_TRUE(app.OpenProject(QString::fromStdString(kept)));
    // The checked item follows at once, with no UpdateCommandUI.
    EXPECT_EQ(CheckedWaterModel(app), WaterModelName(kOtherWaterModel));
    // No side file: the default, not the previous project's choice.
    ASSERT_TRUE(app.OpenProject(QString::fromStdString(plain)));
    // plain has no side file, so opening it must reset the menu rather than keep the choice from
    // kept.
    EXPECT_EQ(CheckedWaterModel(app), WaterModelName(kDefaultWaterModel));
    EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join("|").toStdString();

    // A side file naming no water model: the user is told which file and what it holds,
    // and the default is shown.
    ASSERT_TRUE(app.OpenProject(QString::fromStdString(kept)));
    ASSERT_TRUE(app.OpenProject(QString::fromStdString(unreadable)));
    // Exactly one message; it names the side file and quotes its text.
    ASSERT_EQ(platform.messages.size(), 1);
    EXPECT_TRUE(platform.messages[0].contains(
        QString::fromStdString(WaterModelSidePath(unreadable))));
    EXPECT_TRUE(platform.messages[0].contains("leaky"));
    EXPECT_EQ(CheckedWaterModel(app), WaterModelName(kDefaultWaterModel));
}

TEST_F(Application, ChoosingAWaterModelWritesItBesideTheProject) {
    ProjectOnDisk project;
    const std::string file = project.Path("p.qxps");
    ASSERT_TRUE(WriteSettingsFile(file, project.settings));
    ASSERT_TRUE(app.OpenProject(QString::fromStdString(file)));

    WaterModelAction(app, kOtherWaterModel)->trigger();
    // Written as the model's name followed by one newline.
    EXPECT_EQ(SideFileText(file), std::string(WaterModelName(kOtherWaterModel)) + "\n");
    EXPECT_EQ(CheckedWaterModel(app), WaterModelName(kOtherWaterModel));
    WaterModelAction(app, kDefaultWaterModel)->trigger();
    EXPECT_EQ(SideFileText(file), std::string(WaterModelName(kDefaultWaterModel)) + "\n");
    // The settings file itself is left as it was.
    ProjectSettings onDisk = ZeroRecord();
    ASSERT_TRUE(ReadSettingsFile(file, onDisk));
    EXPECT_TRUE(SettingsEqual(onDisk, project.settings));
    // The settings file stays the bare record of sizeof(ProjectSettings) bytes, with nothing
    // appended.
    EXPECT_EQ(QFileInfo(QString::fromStdString(file)).size(), qint64(sizeof(ProjectSettings)));
    EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join("|").toStdString();

    // A side file that cannot be written: the user is told why, and the choice still holds
    // for this session.
    const QString side = QString::fromStdString(WaterModelSidePath(file));
    ASSERT_TRUE(QFile::remove(side));
    // A directory in place of the side file makes the next write fail.
    ASSERT_TRUE(QDir().mkpath(side));
    WaterModelAction(app, kOtherWaterModel)->trigger();
    ASSERT_EQ(platform.messages.size(), 1);
    EXPECT_TRUE(platform.messages[0].startsWith("Cannot keep the water model"));
    EXPECT_TRUE(platform.messages[0].contains(side));
    // The failure is reported, but the session keeps the new choice.
    EXPECT_EQ(app.GetWaterModel(), kOtherWaterModel);
    EXPECT_EQ(CheckedWaterModel(app), WaterModelName(kOtherWaterModel));
}

TEST_F(Application, AProjectWithoutFileKeepsItsWaterModelUntilTheWizardSavesIt) {
    ProjectOnDisk project;
    // With no path, there is nowhere to put a side file.
    app.SetProject(project.settings, "", COstrelApp::ProjectState::AllReady());
    WaterModelAction(app, kOtherWaterModel)->trigger();
    EXPECT_EQ(app.GetWaterModel(), kOtherWaterModel);
    // No .water file appears in the project directory while the project has no file.
    EXPECT_TRUE(QDir(project.dir.path()).entryList({"*.water"}).isEmpty());

    // Builds the three page scripts; first, when given, acts on page 1 before Next.
    const auto throughThePages = [](std::function<void(CProjectSettingsDlg1&)> first) {
        g_pageScripts = {
            [first](CProjectSettingsPage& page) {
                auto& one = static_cast<CProjectSettingsDlg1&>(page);
                if (first) first(one);
                one.OnNext();
            },
            [](CProjectSettingsPage& page) { static_cast<CProjectSettingsDlg1A&>(page).OnNext(); },
            [](CProjectSettingsPage& page) { static_cast<CProjectSettingsDlg2&>(page).OnFinish(); },
        };
    };
    // Saved at the end of the wizard: the choice goes beside the new settings file.
    const std::string saved = project.Path("saved.qxps");
    throughThePages(nullptr);
    // Yes to saving, with saved as the file picked, so the side file can be written beside it.
    platform.answers = {kYes};
    platform.files = {QString::fromStdString(saved)};
    app.OnProjectSettings();
    EXPECT_EQ(platform.messages, QStringList{"Save Ostrel Project Settings?"});
    EXPECT_EQ(app.SettingsPath(), saved);
    // The choice made before the save ends up beside the new settings file.
    EXPECT_EQ(SideFileText(saved), std::string(WaterModelName(kOtherWaterModel)) + "\n");
    EXPECT_EQ(CheckedWaterModel(app), WaterModelName(kOtherWaterModel));

    // Loading another project in the wizard brings that project's choice (none kept: the
    // default).
    const std::string other = project.Path("other.qxps");
    ASSERT_TRUE(WriteSettingsFile(other, project.settings));
    // Page 1 loads other.qxps, which has no side file.
    throughThePages([](CProjectSettingsDlg1& page) { page.OnLoadSettingsFile(); });
    platform.files = {QString::fromStdString(other)};
    app.OnProjectSettings();
    EXPECT_EQ(app.SettingsPath(), other);
    EXPECT_EQ(CheckedWaterModel(app), WaterModelName(kDefaultWaterModel));
    // Loading only reads; no side file is created for other.
    EXPECT_EQ(SideFileText(other), "missing");

    // A discarded project takes its choice with it; its side file stays on disk.
    WaterModelAction(app, kOtherWaterModel)->trigger();
    g_pageScripts = {[](CProjectSettingsPage& page) { page.OnCancel(); }};
    // No then Yes discard the project. The menu falls back to the default, while the side file
    // written by the trigger above keeps the non-default model.
    platform.answers = {kNo, kYes};
    app.OnProjectSettings();
    EXPECT_FALSE(app.IsProjectDefined());
    EXPECT_EQ(CheckedWaterModel(app), WaterModelName(kDefaultWaterModel));
    EXPECT_EQ(SideFileText(other), std::string(WaterModelName(kOtherWaterModel)) + "\n");
}

TEST_F(Application, RunCommandsGiveTheJobTheChosenWaterModel) {
    ProjectOnDisk project;
    ProjectSettings settings = project.settings;
    BuildOutputTemplates(settings);
    CreateOutputDirectories(settings, true);
    app.SetProject(settings, "", COstrelApp::ProjectState::AllReady());
    app.SetJobWorkerOverride(&RecordingJob);
    // The non-default model first and the default second, so each run has to follow a change of
    // the menu.
    for (WaterModel model : {kOtherWaterModel, kDefaultWaterModel}) {
        WaterModelAction(app, model)->trigger();
        // One close is armed for each run's progress dialog.
        CloseNextProgress();
        app.MainFrame()->Action("runModel")->trigger();
        EXPECT_EQ(g_lastJob.jobKind, kJobModelRun);
        EXPECT_EQ(g_lastJob.waterModel, model) << WaterModelName(model);
    }
    // A resumed run follows the same rules.
    WaterModelAction(app, kOtherWaterModel)->trigger();
    CloseNextProgress();
    app.ResumeModelAt(settings.startDay + 1);
    EXPECT_EQ(g_lastJob.resumeDay, settings.startDay + 1);
    EXPECT_EQ(g_lastJob.waterModel, kOtherWaterModel);

    // An opened project's kept choice reaches the job without the menu being touched.
    const std::string file = project.Path("kept.qxps");
    ASSERT_TRUE(WriteSettingsFile(file, settings));
    // The kept file names the default while the menu still shows the other model from the last
    // trigger, so a default in the job can only come from opening the project.
    ASSERT_EQ(KeepWaterModel(file, kDefaultWaterModel), std::nullopt);
    ASSERT_TRUE(app.OpenProject(QString::fromStdString(file)));
    CloseNextProgress();
    app.MainFrame()->Action("runModel")->trigger();
    EXPECT_EQ(g_lastJob.waterModel, kDefaultWaterModel);
}

TEST_F(Application, MainWindowCommandsToolBarAndStatusBar) {
    COstrelMFrame& frame = *app.MainFrame();
    QStringList menus;
    // The top-level menus in order, with their & mnemonics.
    for (QAction* menu : frame.menuBar()->actions()) menus << menu->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&View", "&Input", "I&nterim Outputs",
                                  "&Major Outputs", "&Run", "&Window", "&Help"}));

    QAction* settings = frame.Action("projectSettings");
    EXPECT_EQ(settings->text(), "Project Settings...");
    EXPECT_EQ(settings->shortcut(), QKeySequence("Ctrl+T"));
    EXPECT_EQ(settings->statusTip(), "View or Modify Project Settings");
    EXPECT_EQ(settings->toolTip(), "Project Settings");
    EXPECT_EQ(frame.Action("runModel")->text(), "&KOVA-Selvage V2.0. ");
    EXPECT_EQ(frame.Action("runClimate")->text(), "&Climate Interpolation");
    EXPECT_EQ(frame.Action("viewReadme")->text(), "View &ReadMe File");
    EXPECT_EQ(frame.Action("about")->text(), "&About Varnholt Ostrel...");
    EXPECT_EQ(frame.Action("exit")->text(), "E&xit");
    // Next pane is bound to F6.
    EXPECT_EQ(frame.Action("nextPane")->shortcut(), QKeySequence(Qt::Key_F6));

    // Separators are left out, giving 13 buttons: index 0 is project settings, 1 to 11 are the
    // named commands and 12 is the unassigned button.
    QList<QAction*> buttons;
    for (QAction* action : frame.toolBar()->actions())
        if (!action->isSeparator()) buttons << action;
    QAction* unassigned = frame.Action("unassigned");
    QList<QAction*> expected{settings};
    for (const char* name : {"fileOpen", "fileSave", "filePrint", "editCopy", "mapData",
                             "cursorControl", "zoomOut", "zoomIn", "increaseDecimal",
                             "decreaseDecimal", "about"})
        expected << frame.Action(name);
    expected << unassigned;
    EXPECT_EQ(buttons, expected);
    // Without a map window the map commands (buttons 3 to 11) are disabled.
    for (int i = 2; i <= 10; ++i) {
        frame.UpdateCommandUI();
        EXPECT_FALSE(buttons[i]->isEnabled()) << buttons[i]->objectName().toStdString();
    }
    EXPECT_TRUE(buttons[1]->isEnabled());
    // The last button: no command serves it, so it stays disabled whatever the state,
    // and it has neither tool tip nor prompt.
    app.SetProjectState(COstrelApp::ProjectState::AllReady());
    EXPECT_FALSE(Enabled("unassigned"));
    EXPECT_TRUE(Enabled("projectSettings"));
    EXPECT_TRUE(Enabled("about"));
    EXPECT_EQ(unassigned->toolTip(), "");
    EXPECT_EQ(unassigned->statusTip(), "");
    EXPECT_EQ(frame.Action("about")->statusTip(),
              "Display program information, version number and copyright");

    // The status-bar indicator labels are found by object name.
    QStringList panes;
    for (const char* name : {"indicatorCAP", "indicatorNUM", "indicatorSCRL"})
        panes << frame.statusBar()->findChild<QLabel*>(name)->text();
    EXPECT_EQ(panes, (QStringList{"CAP", "NUM", "SCRL"}));
}

// The status-bar prompt and tool tip of every command that documents them, as documented
// (a null tool tip: the command documents none of its own).
TEST_F(Application, PromptsAndToolTipsAreTheDocumentedTexts) {
    // One row per command. An empty prompt is compared too, but a null tool tip skips that check.
    struct Documented {
        CommandId id;
        const char* prompt;
        const char* toolTip;
    };
    const Documented rows[] = {
        {CommandId::ProjectSettings, "View or Modify Project Settings", "Project Settings"},
        {CommandId::FileOpen, "Open an existing document", "Open"},
        {CommandId::FileSave, "Save the active document", "Save"},
        {CommandId::FilePrint, "Print the active document", "Print"},
        {CommandId::EditCopy, "Copy the selection and put it on the Clipboard", "Copy"},
        {CommandId::MapData, "View Numeric Values", "Numeric Values"},
        {CommandId::CursorControl, "View or Modify Cursor Position", "Cursor Control"},
        {CommandId::ZoomOut, "Zoom Out", "Zoom Out"},
        {CommandId::ZoomIn, "Zoom In", "Zoom In"},
        {CommandId::IncreaseDecimal, "Reload and recolor map with increased decimal precision",
         "Increase Decimal"},
        {CommandId::DecreaseDecimal, "Reload and recolor map with decreased decimal precision",
         "Decrease Decimal"},
        {CommandId::About, "Display program information, version number and copyright",
         "About"},
        {CommandId::Unassigned, "", ""},
        {CommandId::Animation, "Animate total output area changes over time", "Animate"},
        {CommandId::SinglePoint, "Record all data for a Single Point", nullptr},
    };
    for (const Documented& row : rows) {
        QAction* action = app.MainFrame()->CommandAction(row.id);
        // Stops on a missing action and prints the command's number.
        ASSERT_NE(action, nullptr) << static_cast<int>(row.id);
        EXPECT_EQ(action->statusTip(), row.prompt) << static_cast<int>(row.id);
        if (row.toolTip) EXPECT_EQ(action->toolTip(), row.toolTip) << static_cast<int>(row.id);
    }
}

TEST(AboutBox, CaptionTextAndOkButtonOnly) {
    CAboutDlg about;
    EXPECT_EQ(about.windowTitle(), "About KOVA-Selvage V2.0.");
    // Room for the whole caption beside the title bar's buttons.
    QFont titleFont = about.font();
    titleFont.setBold(true);
    // The dialog must be at least 100 pixels wider than the caption in bold.
    EXPECT_GE(about.width(), QFontMetrics(titleFont).horizontalAdvance(about.windowTitle()) + 100);
    QStringList texts;
    // Labels with empty text are ignored; exactly one label with text is expected.
    for (QLabel* label : about.findChildren<QLabel*>())
        if (!label->text().isEmpty()) texts << label->text();
    EXPECT_EQ(texts, QStringList{"KOVA-Selvage V2.0 "});
    QStringList buttons;
    // OK is the only push button.
    for (QPushButton* button : about.findChildren<QPushButton*>()) buttons << button->text();
    EXPECT_EQ(buttons, QStringList{"OK"});
}

}  // namespace
}  // namespace ostrel::gui::test
