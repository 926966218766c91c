// The application object: start-up, the current project (the application record and its
// settings file path), the project's state flags and the commands that define a project,
// run jobs on it, open the read-me and show the About box.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>

#include "jobs/Job.h"
#include "project/ProjectSettings.h"

namespace ostrel::gui {

class COstrelMFrame;
class CProgressDlg;

class COstrelApp : public QObject {
    Q_OBJECT
public:
    COstrelApp();
    ~COstrelApp() override;

    // Start-up: per-user settings and recent files, the main window, the command line, the
    // read-me path, then the window is shown (unless `show` is false, for tests). False when
    // start-up failed; the program then ends without showing a window.
    bool InitInstance(const QStringList& arguments, bool show = true);

    COstrelMFrame* MainFrame() const { return m_pMainFrame; }

    // The current project.
    ProjectSettings m_settings;
    std::string m_strSettingsPath;
    QString m_strReadmePath;
    int32_t m_bProjectDefined = 0;
    int32_t m_bClimateReady = 0;
    int32_t m_bModelReady = 0;
    QStringList m_recentFiles;  // most recent first, at most kRecentFileCount

    static constexpr int kRecentFileCount = 4;

    // Commands.
    void OnProjectSettings();   // "Project Settings..."
    void OnRunClimate();        // "&Climate Interpolation"
    void OnRunModel();          // "&KOVA-Selvage V2.0. "
    void OnViewReadme();        // "View &ReadMe File", "Any Notes?"
    void OnAppAbout();          // "&About Varnholt Ostrel..."
    // Input menu analysis tools; both need a defined project (CanRunClimate's rule).
    void OnScalingModule();     // "**SCALING MODULE**" (id 32898)
    void OnSinglePoint();       // "Single Point" (id 32906)

    // Enable rules of the commands, applied whenever menus and tool bar refresh.
    bool CanRunClimate() const { return m_bProjectDefined != 0; }
    bool CanRunModel() const { return m_bProjectDefined != 0 && m_bClimateReady != 0; }

    // Replaces the workers of the two Run commands (tests).
    void SetJobWorkerOverride(JobWorker worker) { m_workerOverride = worker; }

    // Runs a job of `kind` on a copy of the application record behind the progress dialog;
    // returns the modal result (1 success, 2 failure or cancel), or 0 when it was not
    // started.
    int RunJob(int32_t kind);

signals:
    // The project or its state flags changed: menus and tool bar re-evaluate their rules.
    void StateChanged();

private:
    bool PrepareOutputDirectories(bool modelRun);
    void LoadRecentFiles();

    COstrelMFrame* m_pMainFrame = nullptr;
    JobWorker m_workerOverride = nullptr;
};

// The one application object (nullptr before it is constructed).
COstrelApp* TheApp();

}  // namespace ostrel::gui
