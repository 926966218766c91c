#include "gui/app/OstrelApp.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QPalette>
#include <QSettings>
#include <QSignalBlocker>
#include <algorithm>
#include <clocale>
#include <cstring>
#include <cstdio>

#include "gui/app/AboutDlg.h"
#include "gui/app/DistributedRunCommand.h"
#include "gui/app/MainFrame.h"
#include "gui/jobs/ProgressDlg.h"
#include "gui/jobs/ScaleInputDlg.h"
#include "gui/viewer/AnimationCommand.h"
#include "gui/viewer/AreaSelectDlg.h"
#include "gui/viewer/ColorTableDlg.h"
#include "gui/viewer/GetPointDlg.h"
#include "gui/viewer/OstrelChildFrame.h"
#include "gui/viewer/OstrelDoc.h"
#include "gui/viewer/OstrelView.h"
#include "gui/viewer/TimeSeriesCommand.h"
#include "gui/platform/Platform.h"
#include "gui/platform/ReadmeFile.h"
#include "gui/project/ProjectWaterModel.h"
#include "gui/project/SettingsWizard.h"
#include "jobs/JobSettingsCheck.h"

namespace ostrel::gui {

namespace {
COstrelApp* g_app = nullptr;
}

COstrelApp* TheApp() { return g_app; }

COstrelApp::COstrelApp() : m_settings(MakeStartupSettings()) { g_app = this; }

COstrelApp::~COstrelApp() {
    DestroyToolWindows();
    delete m_pMainFrame;
    if (g_app == this) g_app = nullptr;
}

namespace {
const char* const kNoDataBackgroundKey = "View/No-Data As Background";
const char* const kLastProjectKey = "Project/Last";
const char* const kLastStructureGroup = "Raw File/Last Structure";
}  // namespace

RgbQuad COstrelApp::NoDataBackgroundColor() {
    const QColor c = QApplication::palette().color(QPalette::Button);
    return {static_cast<uint8_t>(c.blue()), static_cast<uint8_t>(c.green()),
            static_cast<uint8_t>(c.red()), 0};
}

void COstrelApp::SetNoDataBackground(bool on) {
    QAction* action = m_pMainFrame ? m_pMainFrame->CommandAction(CommandId::NoDataBackground)
                                   : nullptr;
    // The colour table edits the present classes; they would no longer match.
    if (on != m_bNoDataBackground && CColorTableDlg::IsOpen()) {
        CurrentPlatform().MessageBox(m_pMainFrame,
                                     "Cannot change how no-data is shown while Color Table is "
                                     "being edited.\nYou must finish Color Table editing first.",
                                     kProgramTitle, Buttons::Ok, Icon::None);
        on = m_bNoDataBackground;
    }
    if (action) {
        const QSignalBlocker quiet(action);
        action->setChecked(on);
    }
    if (on == m_bNoDataBackground) return;
    m_bNoDataBackground = on;
    QSettings& settings = CurrentPlatform().UserSettings();
    settings.setValue(kNoDataBackgroundKey, on);
    settings.sync();
    for (COstrelChildFrame* frame : ChildFrames())
        frame->GetActiveView()->ShowNoDataAsBackground(on, NoDataBackgroundColor());
}

void COstrelApp::LoadRecentFiles() {
    QSettings& settings = CurrentPlatform().UserSettings();
    m_bNoDataBackground = settings.value(kNoDataBackgroundKey, false).toBool();
    m_recentFiles.clear();
    m_recentStructures.clear();
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString file = settings.value(QString("Recent File List/File%1").arg(i)).toString();
        if (file.isEmpty()) continue;
        m_recentFiles << file;
        if (const auto kept = ReadStructure(settings, QString("Recent File Structures/File%1").arg(i)))
            m_recentStructures.insert(file, *kept);
    }
    if (const auto last = ReadStructure(settings, kLastStructureGroup)) m_lastStructure = last->layout;
    m_recentProjects.clear();
    for (int i = 1; i <= kRecentProjectCount; ++i) {
        const QString file =
            settings.value(QString("Recent Project List/Project%1").arg(i)).toString();
        if (!file.isEmpty()) m_recentProjects << file;
    }
}

void COstrelApp::SaveRecentFiles() {
    QSettings& settings = CurrentPlatform().UserSettings();
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString key = QString("Recent File List/File%1").arg(i);
        const QString group = QString("Recent File Structures/File%1").arg(i);
        const QString file = i <= m_recentFiles.size() ? m_recentFiles[i - 1] : QString();
        if (file.isEmpty()) {
            settings.remove(key);
            settings.remove(group);
            continue;
        }
        settings.setValue(key, file);
        if (const auto kept = m_recentStructures.constFind(file); kept != m_recentStructures.cend())
            WriteStructure(settings, group, *kept);
        else
            settings.remove(group);
    }
    settings.sync();
}

void COstrelApp::SaveRecentProjects() {
    QSettings& settings = CurrentPlatform().UserSettings();
    for (int i = 1; i <= kRecentProjectCount; ++i) {
        const QString key = QString("Recent Project List/Project%1").arg(i);
        if (i <= m_recentProjects.size())
            settings.setValue(key, m_recentProjects[i - 1]);
        else
            settings.remove(key);
    }
    settings.sync();
}

void COstrelApp::RememberProject(const std::string& path) {
    QSettings& settings = CurrentPlatform().UserSettings();
    if (path.empty()) {
        settings.remove(kLastProjectKey);
        settings.sync();
        return;
    }
    const QString file = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
    m_recentProjects.removeAll(file);
    m_recentProjects.prepend(file);
    while (m_recentProjects.size() > kRecentProjectCount) m_recentProjects.removeLast();
    settings.setValue(kLastProjectKey, file);
    SaveRecentProjects();
}

void COstrelApp::SetProject(const ProjectSettings& settings, const std::string& path,
                            ProjectState state) {
    m_settings = settings;
    if (!path.empty() && path != m_strSettingsPath)
        m_waterModel = ReadProjectWaterModel(m_pMainFrame, path, false);
    m_strSettingsPath = path;
    SetProjectState(state);
}

void COstrelApp::SetProjectState(ProjectState state) {
    m_state = state;
    emit StateChanged();
}

QString COstrelApp::ProjectTitle() const {
    if (!m_state.defined || m_strSettingsPath.empty()) return {};
    return QFileInfo(QString::fromStdString(m_strSettingsPath)).fileName();
}

bool COstrelApp::OpenProject(const QString& path, bool quiet) {
    ProjectSettings loaded;
    std::memset(static_cast<void*>(&loaded), 0, sizeof loaded);
    const QFileInfo info(path);
    if (!info.isFile() || !ReadSettingsFile(path.toStdString(), loaded)) {
        if (!quiet)
            CurrentPlatform().MessageBox(
                m_pMainFrame,
                "Error Reading Ostrel Project Settings File.\n\n" + path +
                    (info.exists() ? "" : " does not exist."),
                kProgramTitle, Buttons::Ok, Icon::Warning);
        return false;
    }
    // As the wizard leaves a loaded project: defined, and every job may be offered.
    m_settings = loaded;
    m_strSettingsPath = info.absoluteFilePath().toStdString();
    m_waterModel = ReadProjectWaterModel(m_pMainFrame, m_strSettingsPath, quiet);
    RememberProject(m_strSettingsPath);
    SetProjectState(ProjectState::AllReady());
    return true;
}

void COstrelApp::OnOpenProject() {
    const std::optional<QString> path = CurrentPlatform().GetOpenFileName(
        m_pMainFrame, "Open Project",
        {"Ostrel Project Settings File (*.qxps);;All Files (*.*)", "*.qxps"});
    if (path) OpenProject(*path);
}

void COstrelApp::OpenRecentProject(int index) {
    if (index < 0 || index >= m_recentProjects.size()) return;
    const QString path = m_recentProjects[index];
    if (OpenProject(path)) return;
    // A settings file that is gone stays out of the list; one that cannot be read stays,
    // the user may mend it.
    if (!QFileInfo::exists(path)) {
        m_recentProjects.removeAt(index);
        SaveRecentProjects();
    }
}

bool COstrelApp::InitInstance(const QStringList& arguments, bool show) {
    // The dialogs read and write numbers as the C library does; keep its decimal point
    // whatever the desktop's language.
    std::setlocale(LC_NUMERIC, "C");

    // Per-user settings under "Varnholt Ostrel", with a recent-file list of four entries.
    LoadRecentFiles();

    m_pMainFrame = new COstrelMFrame(*this);

    // The read-me is looked for in the directory the program was started in, beside the
    // executable and in the installed documentation; the path is fixed now.
    const QString cwd = QDir::currentPath();
    if (cwd.isEmpty()) return false;
    m_strReadmePath = FindReadme(cwd);

    // The project of the last session comes back when its settings file is still there.
    const QString lastProject = CurrentPlatform().UserSettings().value(kLastProjectKey).toString();
    if (!lastProject.isEmpty() && QFileInfo(lastProject).isFile()) OpenProject(lastProject, true);

    if (show) {
        m_pMainFrame->show();
        m_pMainFrame->UpdateCommandUI();
    }
    // A plain start opens no document window; each file named on the command line opens
    // as a map window (its structure is asked for, as for "Open Binary File").
    for (int i = 1; i < arguments.size(); ++i) OpenDocumentFile(arguments[i]);
    return true;
}

void COstrelApp::OnProjectSettings() {
    const int page = RunSettingsWizard(m_pMainFrame, m_settings, m_strSettingsPath,
                                       m_waterModel, m_strReadmePath);
    const bool defined = page != -1;
    // A project saved or loaded in the wizard is the one to reopen; a cleared one is not.
    RememberProject(defined ? m_strSettingsPath : std::string());
    SetProjectState({defined, defined, defined});
}

bool COstrelApp::PrepareOutputDirectories(bool modelRun) {
    // A job checks its settings before it touches a file. When only the output tree is in
    // the way, offer to create it; every other reason is left to the job, which fails with
    // it.
    const std::optional<std::string> reason = CheckJobSettings(m_settings, modelRun);
    if (!reason || CheckJobRecordValues(m_settings)) return true;
    const QString text = QString::fromStdString(*reason) +
                         "\n\nCreate the missing output directories now?";
    if (CurrentPlatform().MessageBox(m_pMainFrame, text, kProgramTitle, Buttons::YesNo,
                                     Icon::Question) != kYes)
        return false;
    if (const std::optional<std::string> failed = CreateOutputDirectories(m_settings, modelRun)) {
        CurrentPlatform().MessageBox(m_pMainFrame, QString::fromStdString(*failed),
                                     kProgramTitle, Buttons::Ok, Icon::Error);
        return false;
    }
    return true;
}

int COstrelApp::RunJob(int32_t kind, int resumeDay) {
    if (!PrepareOutputDirectories(kind == kJobModelRun)) return 0;
    CProgressDlg dialog(m_pMainFrame);
    dialog.job().settings = m_settings;  // the job's own byte copy
    dialog.job().jobKind = kind;
    dialog.job().sidecars = m_bWriteSidecars;
    dialog.job().resumeDay = resumeDay;
    dialog.job().waterModel = m_waterModel;
    dialog.job().projectFile = m_strSettingsPath;  // for the run's record; empty when unsaved
    if (m_workerOverride) dialog.SetWorker(m_workerOverride);
    return dialog.exec();
}

void COstrelApp::OnRunClimate() {
    if (!CanRunClimate()) return;
    if (RunJob(kJobClimate) == 0) return;
    SetProjectState(ProjectState::AllReady());
}

void COstrelApp::OnRunModel() {
    if (!CanRunModel()) return;
    if (RunJob(kJobModelRun) == 0) return;
    SetProjectState({m_state.defined, m_state.climateReady, true});
}

void COstrelApp::SetWaterModel(WaterModel model) {
    m_waterModel = model;
    // A project without a settings file keeps it until it is saved. When the side file
    // cannot be written the choice still holds for this session; the user has been told.
    if (!m_strSettingsPath.empty()) KeepProjectWaterModel(m_pMainFrame, m_strSettingsPath, model);
    emit StateChanged();
}

void COstrelApp::OnResumeModel() {
    if (!CanRunModel()) return;
    bool ok = false;
    const int day = QInputDialog::getInt(
        m_pMainFrame, kProgramTitle,
        "Continue the run at day (the state of the day before must be on disk):",
        m_settings.startDay, m_settings.startDay, std::max(m_settings.startDay, m_settings.endDay),
        1, &ok);
    if (ok) ResumeModelAt(day);
}

void COstrelApp::ResumeModelAt(int day) {
    if (!CanRunModel()) return;
    if (RunJob(kJobModelRun, day) == 0) return;
    SetProjectState({m_state.defined, m_state.climateReady, true});
}

void COstrelApp::OnCopyDistributedRunCommand() {
    // A cluster reads the project from its file, so the command names the saved file.
    if (!m_state.defined || m_strSettingsPath.empty()) {
        CurrentPlatform().MessageBox(m_pMainFrame,
                                     "Save the project settings to a file first: a distributed "
                                     "run reads the project from its file.",
                                     kProgramTitle, Buttons::Ok, Icon::Information);
        return;
    }
    const QString command = QString::fromStdString(DistributedRunCommand(m_strSettingsPath, 2));
    CurrentPlatform().SetClipboardText(command);
    CurrentPlatform().MessageBox(m_pMainFrame,
                                 "Copied to the clipboard (run it where the project's files are "
                                 "shared; choose the ranks with -np):\n\n" + command,
                                 kProgramTitle, Buttons::Ok, Icon::Information);
}

void COstrelApp::OnViewReadme() {
    OpenReadme(m_pMainFrame, m_strReadmePath);
}

void COstrelApp::OnAppAbout() {
    CAboutDlg about(m_pMainFrame);
    about.exec();
}

// Input menu analysis tools: the scaling module works on a copy of the project and never
// changes it; the single point record writes PointData.txt into the output directory.
void COstrelApp::OnScalingModule() {
    if (m_state.defined) RunScalingModule(m_settings, m_pMainFrame);
}

void COstrelApp::OnSinglePoint() {
    if (m_state.defined) CGetPointDlg::Run(m_settings, m_pMainFrame);
}

// The time series of the active daily map over the whole grid or at its cursor; the one
// time-series window is reused.
void COstrelApp::OnTimeSeriesRegion() { TimeSeriesOfActiveMap(false); }
void COstrelApp::OnTimeSeriesPoint() { TimeSeriesOfActiveMap(true); }

void COstrelApp::TimeSeriesOfActiveMap(bool point) {
    COstrelView* view = ActiveView();
    if (!view || view->GetDocument()->m_nDay == -1) return;
    const CMap& map = view->GetDocument()->m_map;
    int x0 = 0, y0 = 0, x1 = map.GetPixels() - 1, y1 = map.GetLines() - 1;
    if (point) {
        const MapPoint cursor = map.GetCursor();
        x0 = x1 = cursor.x - 1;
        y0 = y1 = cursor.y - 1;
    }
    if (!TimeSeriesOfView(view, x0, y0, x1, y1))
        CurrentPlatform().MessageBox(m_pMainFrame, point ? kPointFailed : kEntireRegionFailed,
                                     kProgramTitle, Buttons::Ok, Icon::Warning);
}

bool COstrelApp::TimeSeriesOfView(COstrelView* view, int x0, int y0, int x1, int y1) {
    if (!view || view->GetDocument()->m_nDay == -1) return false;
    COstrelDoc* doc = view->GetDocument();
    QPointer<CListGraphDlg> window = qobject_cast<CListGraphDlg*>(m_pListGraphDlg);
    const SeriesSource source{&doc->m_map, doc->GetPathName().toStdString(), doc->m_nDay};
    if (!TimeSeries(m_settings, source, x0, y0, x1, y1, window, m_pMainFrame)) return false;
    if (window && window.data() != m_pListGraphDlg) {
        m_pListGraphDlg = window;
        connect(window, &QObject::destroyed, this, [this] { m_pListGraphDlg = nullptr; });
    }
    return true;
}

void COstrelApp::OnTimeSeriesSubRegion() {
    COstrelView* view = ActiveView();
    if (!view || view->GetDocument()->m_nDay == -1) return;
    if (!m_pAreaSelectDlg) {
        m_pAreaSelectDlg = new CAreaSelectDlg(m_pMainFrame);
        m_pAreaSelectDlg->SetGraphHandler([this](COstrelView* target, int x0, int y0, int x1,
                                                 int y1) {
            return TimeSeriesOfView(target, x0, y0, x1, y1);
        });
        ForgetWhenGone(m_pAreaSelectDlg, m_pAreaSelectDlg);
        connect(m_pAreaSelectDlg, &CAreaSelectDlg::Released, this,
                [this] { m_pAreaSelectDlg = nullptr; });
        m_pAreaSelectDlg->show();
    }
    m_pAreaSelectDlg->Attach(view);
}

void COstrelApp::OnAnimation() {
    if (m_pColorTableDlg) {
        CurrentPlatform().MessageBox(m_pMainFrame, kColorTableOpenForAnimation, kProgramTitle,
                                     Buttons::Ok, Icon::Information);
        return;
    }
    COstrelChildFrame* frame = ActiveChildFrame();
    COstrelView* view = ActiveView();
    if (!frame || !view || view->GetDocument()->m_nDay == -1) return;
    COstrelDoc* doc = view->GetDocument();
    QPointer<CAnimationDlg> dialog = qobject_cast<CAnimationDlg*>(m_pAnimationDlg);
    if (!RunAnimation(m_settings, &doc->m_map, frame, doc->GetPathName().toStdString(),
                      doc->m_nDay, dialog, m_pMainFrame))
        return;
    if (dialog && dialog.data() != m_pAnimationDlg) {
        m_pAnimationDlg = dialog;
        connect(dialog, &QObject::destroyed, this, [this] { m_pAnimationDlg = nullptr; });
        connect(dialog, &CAnimationDlg::MapChanged, this, [this] {
            if (IsMapDataOn()) UpdateMapData();
        });
    }
}

}  // namespace ostrel::gui
