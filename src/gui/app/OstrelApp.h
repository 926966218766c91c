// The application object: start-up, the current project (the application record and its
// settings file path), the project's state flags and the commands that define a project,
// run jobs on it, open the read-me and show the About box.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <string>

#include "gui/app/CommandTable.h"
#include "gui/app/RawFileStructures.h"
#include "jobs/Job.h"
#include "project/ProjectSettings.h"
#include "project/WaterModel.h"
#include "viewer/DeviceBitmap.h"
#include "viewer/Map.h"

namespace ostrel {
class CMap;
}

class QMdiSubWindow;

namespace ostrel::gui {

class COstrelMFrame;
class CProgressDlg;
class COstrelChildFrame;
class COstrelDoc;
class COstrelView;
class CColorTableDlg;
class CCursorControlDlg;
class CMapDataWnd;
class CAreaSelectDlg;
struct MapOpenRequest;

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

    // Which stages of the current project are done: its settings are defined, its climate
    // interpolated, its model run (the enable rules of the commands follow them).
    struct ProjectState {
        bool defined = false;
        bool climateReady = false;
        bool modelReady = false;
        static ProjectState AllReady() { return {true, true, true}; }
        bool operator==(const ProjectState&) const = default;
    };

    // The current project: its settings (the application record), the settings file they
    // were read from or saved to (empty when none) and its state.
    const ProjectSettings& Settings() const { return m_settings; }
    const std::string& SettingsPath() const { return m_strSettingsPath; }
    ProjectState State() const { return m_state; }
    bool IsProjectDefined() const { return m_state.defined; }
    bool IsClimateReady() const { return m_state.climateReady; }
    bool IsModelReady() const { return m_state.modelReady; }
    // Makes `settings` (from the settings file `path`, empty for none) the current project
    // in `state`; menus and tool bar re-evaluate. Another settings file brings the water
    // model kept beside it. The recent projects are left as they are (OpenProject is what a
    // user's choice of file goes through).
    void SetProject(const ProjectSettings& settings, const std::string& path, ProjectState state);
    // The project's stages changed (a job finished, the settings were dropped).
    void SetProjectState(ProjectState state);

    // The read-me file "View ReadMe File" and "Any Notes?" open.
    const QString& ReadmePath() const { return m_strReadmePath; }
    void SetReadmePath(const QString& path) { m_strReadmePath = path; }

    // Most recent first, at most kRecentFileCount / kRecentProjectCount.
    const QStringList& RecentFiles() const { return m_recentFiles; }
    const QStringList& RecentProjects() const { return m_recentProjects; }
    // The structure last given in the raw file dialog (its next proposal when nothing
    // better is known).
    const RawFileLayout& LastStructure() const { return m_lastStructure; }
    void SetLastStructure(const RawFileLayout& layout) { m_lastStructure = layout; }

    static constexpr int kRecentFileCount = 4;
    static constexpr int kRecentProjectCount = 4;

    // File > "Open Project...": a settings file chosen by the user becomes the project.
    void OnOpenProject();
    // Makes the settings file at `path` the project (the wizard's "Load" does the same);
    // false, with the user told and nothing changed, when it cannot be read. `quiet`
    // leaves the failure untold (the reopening at start).
    bool OpenProject(const QString& path, bool quiet = false);
    // Entry `index` of the recent projects (0 = most recent); one that no longer exists
    // is dropped from the list.
    void OpenRecentProject(int index);
    // Entry `index` of the recent files, opened with the structure it was last opened with.
    COstrelChildFrame* OpenRecentFile(int index);
    // The project's file name for the title; empty when the project has no file.
    QString ProjectTitle() const;

    // Commands.
    void OnProjectSettings();   // "Project Settings..."
    void OnRunClimate();        // "&Climate Interpolation"
    void OnRunModel();          // "&KOVA-Selvage V2.0. "
    // Run menu: write ESRI .hdr sidecars beside the rasters of the next runs (a check box),
    // and continue an interrupted run at a day the user chooses.
    bool WritesSidecars() const { return m_bWriteSidecars; }
    void SetWriteSidecars(bool on) { m_bWriteSidecars = on; }
    // View > "Show No-Data As Background" (remembered): fill pixels of every map window drawn
    // in the background colour, outside the colour classes.
    bool IsNoDataBackground() const { return m_bNoDataBackground; }
    void SetNoDataBackground(bool on);
    static RgbQuad NoDataBackgroundColor();
    // Run menu: the water rules the model runs follow. The choice belongs to the project:
    // kept beside its settings file (read when the project is opened or loaded, written when
    // it changes), or in memory until a project without a file is saved.
    WaterModel GetWaterModel() const { return m_waterModel; }
    void SetWaterModel(WaterModel model);
    void OnResumeModel();       // asks for the day, then ResumeModelAt
    void ResumeModelAt(int day);
    // Run menu: copies the command line that runs the saved project on a cluster with MPI.
    void OnCopyDistributedRunCommand();
    void OnViewReadme();        // "View &ReadMe File", "Any Notes?"
    void OnAppAbout();          // "&About Varnholt Ostrel..."
    // Input menu analysis tools; both need a defined project (CanRunClimate's rule).
    void OnScalingModule();     // "**SCALING MODULE**" (id 32898)
    void OnSinglePoint();       // "Single Point" (id 32906)
    void OnTimeSeriesRegion();  // View > Time Series > "Entire Region" (id 32876)
    void OnTimeSeriesPoint();   // View > Time Series > "Point" (id 32877)
    // View > Time Series > "Sub Region" (id 32878): opens or reuses the sub-region dialog
    // on the active map window.
    void OnTimeSeriesSubRegion();
    // The series of `view`'s daily map over columns x0..x1 and lines y0..y1 (zero-based),
    // shown in the one time-series window; false when it failed (the caller tells).
    bool TimeSeriesOfView(COstrelView* view, int x0, int y0, int x1, int y1);
    void OnAnimation();         // View > "Animation" (id 32879)
    // View > "Compare With..." (id 33023): the active output map minus the same map of a
    // project the user chooses, in a new map window.
    void OnCompareWith();

    // Enable rules of the commands, applied whenever menus and tool bar refresh.
    bool CanRunClimate() const { return IsProjectDefined(); }
    bool CanRunModel() const { return IsProjectDefined() && IsClimateReady(); }

    // Replaces the workers of the two Run commands (tests).
    void SetJobWorkerOverride(JobWorker worker) { m_workerOverride = worker; }

    // Runs a job of `kind` on a copy of the application record behind the progress dialog;
    // returns the modal result (1 success, 2 failure or cancel), or 0 when it was not
    // started.
    int RunJob(int32_t kind, int resumeDay = 0);

    // ---- Map windows
    // Available size of the first map window activated while no other was; (0, 0) when no
    // map window is open. Setting it fixes the size the next known raster opens in.
    QSize RememberedAvailableSize() const { return m_rememberedAvail; }
    void SetRememberedAvailableSize(QSize size) { m_rememberedAvail = size; }

    // The modeless tool windows (null when closed). The analysis windows are typed by the
    // classes that own them.
    CColorTableDlg* ColorTableDialog() const { return m_pColorTableDlg; }
    CAreaSelectDlg* AreaSelectDialog() const { return m_pAreaSelectDlg; }
    QWidget* ListGraphWindow() const { return m_pListGraphDlg; }
    QWidget* AnimationWindow() const { return m_pAnimationDlg; }
    CCursorControlDlg* CursorControlDialog() const { return m_pCursorControlDlg; }
    CMapDataWnd* MapDataWindow() const { return m_pMapDataWnd; }

    // Opens `path` as a map window, or activates the window that shows it already. The map
    // commands pass what they know of the raster; without it the user is asked for its
    // structure. Null when the open failed (the user has been told).
    COstrelChildFrame* OpenDocumentFile(const QString& path,
                                        const MapOpenRequest* request = nullptr);
    void OnFileOpen();                    // "&Open Binary File...\tCtrl+O"
    void OnFileSave();                    // rewrites the active map's colour file
    // An input or output map command of the Input, Interim Outputs and Major Outputs menus.
    // `day` skips the day dialog (tests, scripts); -1 asks.
    bool OnMapCommand(CommandId id, int day = -1);
    // Whether an Input command's file is a raster of the project's size (sand, silt, clay,
    // organic matter are offered only then).
    bool IsInputFileValid(CommandId id) const;
    void OnColorTable();                  // "Color &Table"

    COstrelChildFrame* ActiveChildFrame() const;
    COstrelView* ActiveView() const;
    COstrelDoc* ActiveDocument() const;
    QList<COstrelChildFrame*> ChildFrames() const;

    void SetMapDataOn(bool on) { m_bMapDataOn = on ? 1 : 0; }
    bool IsMapDataOn() const { return m_bMapDataOn != 0; }
    void UpdateMapData();
    void UpdateCursorControl();
    // Closes every modeless tool window (the main window closing, the last map closed).
    void DestroyToolWindows();
    // Called by the child frame and the main window's area.
    void OnChildFrameClosing(COstrelChildFrame* frame);
    // Follows the session of a new map window: its closing, and the tool windows its view
    // asks for.
    void FollowSession(COstrelChildFrame* frame);
    void OnChildFrameActivated(QMdiSubWindow* window);
    void AddToRecentFileList(const QString& path);
    // Keeps what `path` was opened with, so that its recent entry reopens it the same way.
    void RememberRecentStructure(const QString& path, const RememberedStructure& structure);
    // A day map just opened: when another day of the same output had its colours edited
    // (a window open now, else the last one closed), offers that colour table so that the
    // days compare.
    void OfferPreviousDayColours(COstrelChildFrame* frame, CommandId id);

signals:
    // The project or its state flags changed: menus and tool bar re-evaluate their rules.
    void StateChanged();

private:
    // Clears `pointer` when `window` is destroyed.
    template <typename Window>
    void ForgetWhenGone(Window* window, Window*& pointer) {
        connect(window, &QObject::destroyed, this, [&pointer, window] {
            if (pointer == window) pointer = nullptr;
        });
    }
    void TimeSeriesOfActiveMap(bool point);
    bool PrepareOutputDirectories(bool modelRun);
    void LoadRecentFiles();
    void SaveRecentFiles();
    // Puts the project's settings file first among the recent projects and remembers it as
    // the one to reopen at start; an empty path forgets that.
    void RememberProject(const std::string& path);
    void SaveRecentProjects();
    QSize AvailableSizeForNewWindow() const;

    // The current project.
    ProjectSettings m_settings;
    std::string m_strSettingsPath;
    ProjectState m_state;
    WaterModel m_waterModel = kDefaultWaterModel;
    QString m_strReadmePath;

    QStringList m_recentFiles;
    // The structure each recent file reopens with, by path.
    QHash<QString, RememberedStructure> m_recentStructures;
    RawFileLayout m_lastStructure;
    QStringList m_recentProjects;  // settings files

    bool m_bWriteSidecars = false;
    bool m_bNoDataBackground = false;

    QSize m_rememberedAvail{0, 0};
    // The edited colour table of the last closed day map of each output, by command.
    struct DayColours {
        std::string name;
        MapColorTable table;
    };
    std::map<int, DayColours> m_closedDayColours;
    CColorTableDlg* m_pColorTableDlg = nullptr;
    CAreaSelectDlg* m_pAreaSelectDlg = nullptr;
    QWidget* m_pListGraphDlg = nullptr;
    QWidget* m_pAnimationDlg = nullptr;
    CCursorControlDlg* m_pCursorControlDlg = nullptr;
    CMapDataWnd* m_pMapDataWnd = nullptr;
    int32_t m_bMapDataOn = 0;

    COstrelMFrame* m_pMainFrame = nullptr;
    // The map window activated last: still the active one while a tool window has the
    // focus (the area then may report none).
    QPointer<COstrelChildFrame> m_pLastActiveFrame;
    JobWorker m_workerOverride = nullptr;
};

// The one application object (nullptr before it is constructed).
COstrelApp* TheApp();

}  // namespace ostrel::gui
