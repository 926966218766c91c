// The desktop program's commands in one table: for each its id, where it sits in the menus,
// its label, status-bar prompt and tool tip, keys and icon, who handles it and when it is
// offered. The main window builds its menus, tool bar and enable rules from this table, and
// the tests walk the same rows.
#pragma once

#include <QIcon>
#include <span>

namespace ostrel::gui {

class COstrelApp;
class COstrelView;

enum class CommandId : int {
    None = 0,
    // Application
    ProjectSettings = 32802,
    RunClimate = 32784,
    RunModel = 32804,
    ResumeModel = 33001,
    CopyDistributedRun = 33002,
    WriteSidecars = 33003,
    NoDataBackground = 33004,
    ZoomToFit = 33005,
    WaterConserving = 33006,
    WaterDescribed = 33007,
    OpenProject = 33020,
    ScalingModule = 32898,
    SinglePoint = 32906,
    ViewReadme = 32799,
    About = 57664,
    Exit = 57665,
    NextPane = 57680,
    PrevPane = 57681,
    Unassigned = 32942,
    // Map files
    FileOpen = 57601,
    FileSave = 57603,
    FilePrint = 57607,
    FilePrintPreview = 57609,
    FilePrintSetup = 57606,
    // Map view
    EditCopy = 57634,
    ExportImage = 32801,
    ColorTable = 32775,
    LegendShow = 32776,
    LegendHide = 32779,
    LegendEdit = 32778,
    LegendClear = 32903,
    ZoomIn = 32885,
    ZoomOut = 32886,
    IncreaseDecimal = 32894,
    DecreaseDecimal = 32895,
    MapData = 32816,
    CursorControl = 32820,
    TimeSeriesRegion = 32876,
    TimeSeriesPoint = 32877,
    TimeSeriesSubRegion = 32878,
    Animation = 32879,
    CompareWith = 33023,
    // Input maps
    LandCover = 32809,
    Lai = 32810,
    Watershed = 32811,
    Dem = 32812,
    Slope = 32814,
    Aspect = 32815,
    TextureName = 32824,
    InitialZ = 32827,
    SoilDepth = 32828,
    SurfacePorosity = 32825,
    SurfaceK0 = 32826,
    Awc = 32808,
    Sand = 32899,
    Silt = 32900,
    Clay = 32901,
    OrganicMatter = 32902,
    // Interim outputs
    SoilB = 32855,
    SaturationDeficit = 32859,
    MaxDepthZ = 32862,
    DirectRadiation = 32939,
    DiffusedRadiation = 32941,
    MinTemperature = 32864,
    MaxTemperature = 32865,
    Precipitation = 32866,
    DewPoint = 32867,
    // Major outputs
    DailyGpp = 32908,
    DailyNpp = 32846,
    DailyNep = 32919,
    DailyRa = 32910,
    DailyRh = 32911,
    TotalGpp = 32931,
    TotalNpp = 32932,
    TotalNep = 32933,
    NetRadiation = 32913,
    SensibleHeat = 32914,
    LatentHeat = 32915,
    SnowWaterEquivalent = 32916,
    SnowDensity = 32917,
    SnowDepth = 32918,
    DailyEt = 32847,
    TotalEt = 32935,
    SurfaceRunoff = 32849,
    SubsurfaceInflow = 32891,
    SubsurfaceOutflow = 32892,
    BaseFlow = 32887,
    UnsaturatedStorage = 32860,
    WaterTable = 32861,
    Percolation = 32890,
    SoilEvaporation = 32875,
    CanopyEvaporation = 32869,
    TranspirationUnsaturated = 32870,
    TranspirationSaturated = 32871,
    UnderEvaporation = 32873,
    // Daily outputs without a menu entry
    UnderstoryTranspiration = 32848,
    CapillaryRise = 32888,
    Interception = 32872,
    MossTranspiration = 32874,
};

enum class CommandKind {
    App,        // a command of the application object
    View,       // a command of the active map view
    Frame,      // handled by the main window itself (exit, panes, print set-up, check boxes)
    MapOpen,    // opens an input or output map (`COstrelApp::OnMapCommand`)
    Inert,      // shown, served by nothing: always disabled
    Popup,      // a pop-up menu: the row's label is its title
    Separator,  // a line between menu items
    RecentFiles,  // where the recent-file entries go
};

enum class EnableRule {
    Always,
    ProjectDefined,      // a project is defined
    ClimateReady,        // a project is defined and the model run may be offered
    ModelReady,          // a project is defined and its outputs may be shown
    InputFileValid,      // a project is defined and the command's file is a float raster of its size
    MapWindow,           // a map window is active
    FloatMap,            // the active map holds float values
    DailyMap,            // the active map is one day of a daily output
    RecentProjects,      // a project has been opened or saved before
};

struct CommandRow {
    CommandId id;
    const char* name;      // the action's object name ("zoomIn"); map commands "map<id>"
    const char* menuPath;  // "&View/Time Series"; empty for commands outside the menus
    const char* label;
    const char* prompt;    // status-bar prompt; empty for none
    const char* toolTip;   // empty for none
    const char* keys;      // shortcuts, "; " between several; empty for none
    QIcon (*icon)();       // null for none
    CommandKind kind;
    EnableRule rule;
    void (COstrelApp::*appHandler)();
    void (COstrelView::*viewHandler)();
};

// Every row, in menu order.
std::span<const CommandRow> CommandTable();
// The row of `id`; null for an id the table does not hold.
const CommandRow* FindCommand(CommandId id);
// The tool bar's commands in order; CommandId::None is a separator.
std::span<const CommandId> ToolBarCommands();
// The menu bar's menus in order (their paths).
std::span<const char* const> MenuBarMenus();

}  // namespace ostrel::gui
