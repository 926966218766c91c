/*
 * Holds every command of the main window in one table of rows, each with an id, an action name, a
 * menu path, a label, a prompt, a tool tip, shortcut keys, an icon, a kind, an enable rule and at
 * most one handler: a COstrelApp member for App rows, a COstrelView member for View rows, none for
 * the rest. Small builders fill just the fields each kind uses and leave the others empty or null.
 * The table is built once, on first use; callers read it through CommandTable, look a row up by id
 * with FindCommand, and take the tool bar's button order and the top-level menu titles from two
 * constant arrays.
 */
#include "gui/app/CommandTable.h"

#include <vector>

#include "gui/app/OstrelApp.h"
#include "gui/platform/Icons.h"
#include "gui/platform/MapIcons.h"
#include "gui/viewer/OstrelView.h"

namespace ostrel::gui {

namespace {

using Id = CommandId;
using Kind = CommandKind;
using Rule = EnableRule;
using AppHandler = void (COstrelApp::*)();
using ViewHandler = void (COstrelView::*)();

// Optional tail of a builder call, an aggregate, so {"Ctrl+T", ProjectSettingsIcon} sets both
// fields in order and {"F6"} sets only the keys; the defaults, an empty key string and a null icon
// function, give a row no shortcut and no icon.
struct Extra {
    const char* keys = "";
    // A pointer to a function that makes the icon, stored in the row as it is, so no QIcon is
    // built while the table is initialized.
    QIcon (*icon)() = nullptr;
};

// Row for a command served by the application object: the handler goes in the application slot and
// the view slot stays null, and Kind::App tells a caller which of the two pointers holds the
// handler and on what kind of object to call it.
CommandRow App(Id id, const char* name, const char* path, const char* label, const char* prompt,
               const char* toolTip, Rule rule, AppHandler handler, Extra extra = {}) {
    // The braces fill CommandRow in declaration order, so every builder lists id, name, path,
    // label, prompt, tool tip, keys, icon, kind, rule, application handler and view handler in
    // exactly that order.
    return {id, name, path, label, prompt, toolTip, extra.keys, extra.icon, Kind::App, rule,
            handler, nullptr};
}

// Counterpart of App for commands served by the map view: the view slot gets the handler and the
// application slot stays null, so calling it needs a COstrelView rather than the application.
CommandRow View(Id id, const char* name, const char* path, const char* label, const char* prompt,
                const char* toolTip, Rule rule, ViewHandler handler, Extra extra = {}) {
    return {id, name, path, label, prompt, toolTip, extra.keys, extra.icon, Kind::View, rule,
            nullptr, handler};
}

// Row with neither handler, an empty tool tip and Rule::Always, marked Kind::Frame; the row says
// only how the command is shown, not what runs it.
CommandRow Frame(Id id, const char* name, const char* path, const char* label, const char* prompt,
                 Extra extra = {}) {
    return {id, name, path, label, prompt, "", extra.keys, extra.icon, Kind::Frame, Rule::Always,
            nullptr, nullptr};
}

// A map command: its action is named "map<id>" by the main window.
CommandRow Map(Id id, const char* path, const char* label, Rule rule) {
    // A map row has no name, prompt, tool tip, keys or icon of its own, so within the table such
    // rows are told apart only by id, path, label and rule.
    return {id, "", path, label, "", "", "", nullptr, Kind::MapOpen, rule, nullptr, nullptr};
}

// Row that carries no handler, prompt or tool tip and has Rule::Always; the soil survey entries
// pass an empty name, while Unassigned passes a name and an icon, which is how it can appear in
// the tool bar list.
CommandRow Inert(Id id, const char* name, const char* path, const char* label,
                 Extra extra = {}) {
    return {id, name, path, label, "", "", extra.keys, extra.icon, Kind::Inert, Rule::Always,
            nullptr, nullptr};
}

// Pop-up row: the title serves as both name and label and the id is None, so FindCommand never
// returns it; the rows under a pop-up carry its path and title joined by '/', as "&Edit" with
// "Legend" gives "&Edit/Legend". The rule defaults to Always.
CommandRow Popup(const char* path, const char* title, Rule rule = Rule::Always) {
    return {Id::None, title, path, title, "", "", "", nullptr, Kind::Popup, rule, nullptr, nullptr};
}

// Separator row: only the path matters, placing it within a menu or pop-up; like a pop-up it has
// id None.
CommandRow Separator(const char* path) {
    return {Id::None, "", path, "", "", "", "", nullptr, Kind::Separator, Rule::Always, nullptr,
            nullptr};
}

// The table lives in a function-local static, so it is built on the first call and only once, with
// the language guarding that first initialization against concurrent callers, and it lasts until
// the program ends, which keeps every pointer and span handed out over it valid.
const std::vector<CommandRow>& Rows() {
    // Rows that share a path are listed in the order written here. Seven rows have an empty path:
    // NextPane, PrevPane, Unassigned and the four map rows at the end of the outputs. The
    // Kind::RecentFiles row is written out in full because none of the builders produces that
    // kind.
    static const std::vector<CommandRow> rows = {
        // File
        App(Id::ProjectSettings, "projectSettings", "&File", "Project Settings...",
            "View or Modify Project Settings", "Project Settings", Rule::Always,
            &COstrelApp::OnProjectSettings, {"Ctrl+T", ProjectSettingsIcon}),
        App(Id::OpenProject, "openProject", "&File", "Open Pro&ject...",
            "Open a saved project settings file", "", Rule::Always, &COstrelApp::OnOpenProject),
        Popup("&File", "Recent Projects", Rule::RecentProjects),
        Separator("&File"),
        App(Id::FileOpen, "fileOpen", "&File", "&Open Binary File...\tCtrl+O",
            "Open an existing document", "Open", Rule::Always, &COstrelApp::OnFileOpen,
            {"Ctrl+O", OpenIcon}),
        App(Id::FileSave, "fileSave", "&File", "&Save\tCtrl+S", "Save the active document", "Save",
            Rule::MapWindow, &COstrelApp::OnFileSave, {"Ctrl+S", SaveIcon}),
        Separator("&File"),
        View(Id::FilePrint, "filePrint", "&File", "&Print...\tCtrl+P", "Print the active document",
             "Print", Rule::MapWindow, &COstrelView::OnFilePrint, {"Ctrl+P", PrintIcon}),
        View(Id::FilePrintPreview, "filePrintPreview", "&File", "Print Pre&view",
             "Display full pages", "", Rule::MapWindow, &COstrelView::OnFilePrintPreview),
        Frame(Id::FilePrintSetup, "filePrintSetup", "&File", "P&rint Setup...",
              "Change the printer and printing options"),
        {Id::None, "", "&File", "", "", "", "", nullptr, Kind::RecentFiles, Rule::Always, nullptr,
         nullptr},
        Separator("&File"),
        Frame(Id::Exit, "exit", "&File", "E&xit", "Quit the application"),
        // Edit
        View(Id::EditCopy, "editCopy", "&Edit", "&Copy To Clipboard\tCtrl+C",
             "Copy the selection and put it on the Clipboard", "Copy", Rule::MapWindow,
             &COstrelView::OnEditCopy, {"Ctrl+C; Ctrl+Ins", CopyIcon}),
        View(Id::ExportImage, "exportImage", "&Edit", "&Export Image to File",
             "Save the map as a bitmap or PNG file", "", Rule::MapWindow,
             &COstrelView::OnExportImage),
        Separator("&Edit"),
        App(Id::ColorTable, "colorTable", "&Edit", "Color &Table",
            "Edit the colour intervals of the active map", "", Rule::MapWindow,
            &COstrelApp::OnColorTable),
        Popup("&Edit", "Legend"),
        View(Id::LegendShow, "legendShow", "&Edit/Legend", "Show", "Show the colour legend", "",
             Rule::MapWindow, &COstrelView::OnLegendShow),
        View(Id::LegendHide, "legendHide", "&Edit/Legend", "Hide", "Hide the colour legend", "",
             Rule::MapWindow, &COstrelView::OnLegendHide),
        View(Id::LegendEdit, "legendEdit", "&Edit/Legend", "Edit Map",
             "Edit the rows of the colour legend", "", Rule::MapWindow,
             &COstrelView::OnLegendEdit),
        View(Id::LegendClear, "legendClear", "&Edit/Legend", "Clear", "Clear the colour legend",
             "", Rule::MapWindow, &COstrelView::OnLegendClear),
        // View
        View(Id::ZoomIn, "zoomIn", "&View", "Zoom &In", "Zoom In", "Zoom In", Rule::MapWindow,
             &COstrelView::OnZoomIn, {"", ZoomInIcon}),
        View(Id::ZoomOut, "zoomOut", "&View", "Zoom &Out", "Zoom Out", "Zoom Out", Rule::MapWindow,
             &COstrelView::OnZoomOut, {"", ZoomOutIcon}),
        View(Id::ZoomToFit, "zoomToFit", "&View", "Zoom to &Fit\tCtrl+0",
             "Show the whole map in the window", "", Rule::MapWindow, &COstrelView::OnZoomToFit,
             {"Ctrl+0"}),
        Separator("&View"),
        View(Id::IncreaseDecimal, "increaseDecimal", "&View", "Increase Decimal",
             "Reload and recolor map with increased decimal precision", "Increase Decimal",
             Rule::FloatMap, &COstrelView::OnIncreaseDecimal, {"", IncreaseDecimalIcon}),
        View(Id::DecreaseDecimal, "decreaseDecimal", "&View", "Decrease Decimal",
             "Reload and recolor map with decreased decimal precision", "Decrease Decimal",
             Rule::FloatMap, &COstrelView::OnDecreaseDecimal, {"", DecreaseDecimalIcon}),
        Frame(Id::NoDataBackground, "noDataBackground", "&View", "Show No-Data As Background",
              "Draw fill pixels in the background colour and leave them out of the colours"),
        Separator("&View"),
        View(Id::MapData, "mapData", "&View", "&Map Data", "View Numeric Values", "Numeric Values",
             Rule::MapWindow, &COstrelView::OnMapData, {"", MapDataIcon}),
        View(Id::CursorControl, "cursorControl", "&View", "Couror&Control",
             "View or Modify Cursor Position", "Cursor Control", Rule::MapWindow,
             &COstrelView::OnCursorControl, {"", CursorControlIcon}),
        Separator("&View"),
        Popup("&View", "Time Series"),
        App(Id::TimeSeriesRegion, "timeSeriesRegion", "&View/Time Series", "Entire Region",
            "Time series of the region's average", "", Rule::DailyMap,
            &COstrelApp::OnTimeSeriesRegion),
        App(Id::TimeSeriesSubRegion, "timeSeriesSubRegion", "&View/Time Series", "Sub Region",
            "Time series of a sub-region's average", "", Rule::DailyMap,
            &COstrelApp::OnTimeSeriesSubRegion),
        App(Id::TimeSeriesPoint, "timeSeriesPoint", "&View/Time Series", "Point",
            "Time series of one point", "", Rule::DailyMap, &COstrelApp::OnTimeSeriesPoint),
        App(Id::Animation, "animation", "&View", "Animation",
            "Animate total output area changes over time", "Animate", Rule::DailyMap,
            &COstrelApp::OnAnimation),
        App(Id::CompareWith, "compareWith", "&View", "Compare With...",
            "Open this map minus the same map of another project", "", Rule::MapWindow,
            &COstrelApp::OnCompareWith),
        Separator("&View"),
        // Input
        Map(Id::LandCover, "&Input", "Land Cover", Rule::ProjectDefined),
        Map(Id::Lai, "&Input", "LAI", Rule::ProjectDefined),
        Map(Id::Watershed, "&Input", "Watershed", Rule::ProjectDefined),
        Map(Id::Dem, "&Input", "DEM", Rule::ProjectDefined),
        Map(Id::Slope, "&Input", "Slope", Rule::ProjectDefined),
        Map(Id::Aspect, "&Input", "Aspect", Rule::ProjectDefined),
        Popup("&Input", "Soil Survey", Rule::ProjectDefined),
        Map(Id::TextureName, "&Input/Soil Survey", "Texture Name", Rule::ProjectDefined),
        Map(Id::InitialZ, "&Input/Soil Survey", "Initial Z", Rule::ProjectDefined),
        Map(Id::SoilDepth, "&Input/Soil Survey", "Soil Depth", Rule::ProjectDefined),
        Inert(Id::SurfacePorosity, "", "&Input/Soil Survey", "Surface Porosity"),
        Inert(Id::SurfaceK0, "", "&Input/Soil Survey", "Surface K0"),
        Inert(Id::Awc, "", "&Input/Soil Survey", "AWC"),
        Separator("&Input"),
        Map(Id::Sand, "&Input", "Sand", Rule::InputFileValid),
        Map(Id::Silt, "&Input", "Silt", Rule::InputFileValid),
        Map(Id::Clay, "&Input", "Clay", Rule::InputFileValid),
        Map(Id::OrganicMatter, "&Input", "Organic Matter", Rule::InputFileValid),
        Separator("&Input"),
        App(Id::SinglePoint, "singlePoint", "&Input", "Single Point",
            "Record all data for a Single Point", "", Rule::ProjectDefined,
            &COstrelApp::OnSinglePoint),
        App(Id::ScalingModule, "scalingModule", "&Input", "**SCALING MODULE**",
            "Scale the project's inputs to a coarser grid", "", Rule::ProjectDefined,
            &COstrelApp::OnScalingModule),
        // Interim outputs: written by the model run, so offered with its outputs.
        Popup("I&nterim Outputs", "Soil Param..", Rule::ModelReady),
        Map(Id::SoilB, "I&nterim Outputs/Soil Param..", "Soil B", Rule::ModelReady),
        Map(Id::SaturationDeficit, "I&nterim Outputs/Soil Param..", "Saturation Deficit",
            Rule::ModelReady),
        Map(Id::MaxDepthZ, "I&nterim Outputs/Soil Param..", "Max Depth Z", Rule::ModelReady),
        Popup("I&nterim Outputs", "Climate Params..", Rule::ModelReady),
        Map(Id::DirectRadiation, "I&nterim Outputs/Climate Params..", "Direct Radiation",
            Rule::Always),
        Map(Id::DiffusedRadiation, "I&nterim Outputs/Climate Params..", "Diffused Radiation",
            Rule::Always),
        Map(Id::MinTemperature, "I&nterim Outputs/Climate Params..", "TI", Rule::Always),
        Map(Id::MaxTemperature, "I&nterim Outputs/Climate Params..", "TM", Rule::Always),
        Map(Id::Precipitation, "I&nterim Outputs/Climate Params..", "PREC x10", Rule::Always),
        Map(Id::DewPoint, "I&nterim Outputs/Climate Params..", "DEW", Rule::Always),
        // Major outputs: each pop-up as a whole follows the model's outputs; inside them only
        // the daily carbon commands carry a rule of their own.
        Popup("&Major Outputs", "Carbon Fluxes", Rule::ModelReady),
        Map(Id::DailyGpp, "&Major Outputs/Carbon Fluxes", "Daily GPP (gC/day)", Rule::ModelReady),
        Map(Id::DailyNpp, "&Major Outputs/Carbon Fluxes", "Daily NPP (gC/day)", Rule::ModelReady),
        Map(Id::DailyNep, "&Major Outputs/Carbon Fluxes", "Daily NEP (gC/day)", Rule::ModelReady),
        Map(Id::DailyRa, "&Major Outputs/Carbon Fluxes", "Daily Ra  (gC/day)", Rule::ModelReady),
        Map(Id::DailyRh, "&Major Outputs/Carbon Fluxes", "Daily Rh  (gC/day)", Rule::ModelReady),
        Separator("&Major Outputs/Carbon Fluxes"),
        Map(Id::TotalGpp, "&Major Outputs/Carbon Fluxes", "Total GPP (gC/year)", Rule::Always),
        Map(Id::TotalNpp, "&Major Outputs/Carbon Fluxes", "Total NPP (gC/year)", Rule::Always),
        Map(Id::TotalNep, "&Major Outputs/Carbon Fluxes", "Total NEP (gC/year)", Rule::Always),
        Popup("&Major Outputs", "Energy Fluxes", Rule::ModelReady),
        Map(Id::NetRadiation, "&Major Outputs/Energy Fluxes", "Net Radiation", Rule::Always),
        Map(Id::SensibleHeat, "&Major Outputs/Energy Fluxes", "Sensible Heat", Rule::Always),
        Map(Id::LatentHeat, "&Major Outputs/Energy Fluxes", "latent Heat", Rule::Always),
        Popup("&Major Outputs", "Snow", Rule::ModelReady),
        Map(Id::SnowWaterEquivalent, "&Major Outputs/Snow", "Snow Water Equivalent", Rule::Always),
        Map(Id::SnowDensity, "&Major Outputs/Snow", "Snow Density", Rule::Always),
        Map(Id::SnowDepth, "&Major Outputs/Snow", "Snow Depth", Rule::Always),
        Popup("&Major Outputs", "Evapotranspiration", Rule::ModelReady),
        Map(Id::DailyEt, "&Major Outputs/Evapotranspiration", "Daily ET(mm/day)", Rule::Always),
        Map(Id::TotalEt, "&Major Outputs/Evapotranspiration", "Total ET(mm/year)", Rule::Always),
        Popup("&Major Outputs", "Runoff", Rule::ModelReady),
        Map(Id::SurfaceRunoff, "&Major Outputs/Runoff", "Net Surface Water Runoff (m/day)",
            Rule::Always),
        Map(Id::SubsurfaceInflow, "&Major Outputs/Runoff", "Subsurface Inflow (m3/day)",
            Rule::Always),
        Map(Id::SubsurfaceOutflow, "&Major Outputs/Runoff", "Subsurface Outflow (m3/day)",
            Rule::Always),
        Map(Id::BaseFlow, "&Major Outputs/Runoff", "Subsurface Base Flow (m/day)", Rule::Always),
        Popup("&Major Outputs", "Soil", Rule::ModelReady),
        Map(Id::UnsaturatedStorage, "&Major Outputs/Soil", "Unsaturated Storage ", Rule::Always),
        Map(Id::WaterTable, "&Major Outputs/Soil", "Water Table (m/day)", Rule::Always),
        Map(Id::Percolation, "&Major Outputs/Soil", "Percolation", Rule::Always),
        Map(Id::SoilEvaporation, "&Major Outputs/Soil", "Soil Evaporation", Rule::Always),
        Popup("&Major Outputs", "Overstory", Rule::ModelReady),
        Map(Id::CanopyEvaporation, "&Major Outputs/Overstory", "Evaporation", Rule::Always),
        Map(Id::TranspirationUnsaturated, "&Major Outputs/Overstory", "Transpiration Unsaturated ",
            Rule::Always),
        Map(Id::TranspirationSaturated, "&Major Outputs/Overstory", "Transpiration Saturated ",
            Rule::Always),
        Popup("&Major Outputs", "Understory", Rule::ModelReady),
        Map(Id::UnderEvaporation, "&Major Outputs/Understory", "Under-Evap", Rule::Always),
        // Daily output commands without a menu entry; reachable as actions of the window.
        Map(Id::UnderstoryTranspiration, "", "", Rule::ModelReady),
        Map(Id::CapillaryRise, "", "", Rule::Always),
        Map(Id::Interception, "", "", Rule::Always),
        Map(Id::MossTranspiration, "", "", Rule::Always),
        // Run
        App(Id::RunClimate, "runClimate", "&Run", "&Climate Interpolation",
            "Interpolate the base station's daily climate over the terrain", "",
            Rule::ProjectDefined, &COstrelApp::OnRunClimate, {"", ClimateIcon}),
        App(Id::RunModel, "runModel", "&Run", "&KOVA-Selvage V2.0. ",
            "Run the KOVA-Selvage model for the project's days", "", Rule::ClimateReady,
            &COstrelApp::OnRunModel, {"", ModelRunIcon}),
        App(Id::ResumeModel, "resumeModel", "&Run", "&Resume KOVA-Selvage V2.0. Run...",
            "Continue an interrupted run at a day from the state on disk", "", Rule::ClimateReady,
            &COstrelApp::OnResumeModel),
        App(Id::CopyDistributedRun, "copyDistributedRun", "&Run", "Copy &Distributed Run Command",
            "Copy the command line that runs the project on a cluster with MPI", "", Rule::Always,
            &COstrelApp::OnCopyDistributedRunCommand),
        Separator("&Run"),
        // The water rules of the next model runs, kept beside the project's settings file:
        // shown in the menu itself, so the rules a run will follow are seen before it starts.
        Frame(Id::WaterConserving, "waterConserving", "&Run", "Water Model: C&onserving",
              "Every flux moves water between stores, so a run's water books close (kept with "
              "the project)"),
        Frame(Id::WaterDescribed, "waterDescribed", "&Run", "Water Model: D&escribed",
              "The original rules, to compare with earlier studies; the water books need not "
              "close (kept with the project)"),
        Separator("&Run"),
        Frame(Id::WriteSidecars, "runSidecars", "&Run", "Write .hdr &Sidecars",
              "Write an ESRI .hdr beside every raster the runs write, so that GIS tools open "
              "them directly"),
        // Help
        App(Id::ViewReadme, "viewReadme", "&Help", "View &ReadMe File", "Open the read-me file",
            "", Rule::Always, &COstrelApp::OnViewReadme),
        Separator("&Help"),
        App(Id::About, "about", "&Help", "&About Varnholt Ostrel...",
            "Display program information, version number and copyright", "About", Rule::Always,
            &COstrelApp::OnAppAbout, {"", AboutIcon}),
        // Outside the menus: F6 and Shift+F6 move between the map windows; the tool bar's
        // last button belongs to a command that nothing serves.
        Frame(Id::NextPane, "nextPane", "", "Next Pane", "Switch to the next window pane",
              {"F6"}),
        Frame(Id::PrevPane, "prevPane", "", "Previous Pane",
              "Switch back to the previous window pane", {"Shift+F6"}),
        Inert(Id::Unassigned, "unassigned", "", "", {"", UnassignedIcon}),
    };
    // A reference to the static, never a copy, so FindCommand can return addresses that point into
    // it.
    return rows;
}

// Tool bar buttons from left to right, 17 entries of which four are Id::None between groups of
// buttons; None has no row (FindCommand returns null for it), and every other id here has a row
// with an icon.
constexpr CommandId kToolBar[] = {
    Id::ProjectSettings, Id::None,    Id::FileOpen,        Id::FileSave,
    Id::FilePrint,       Id::EditCopy, Id::None,           Id::MapData,
    Id::CursorControl,   Id::None,    Id::ZoomOut,         Id::ZoomIn,
    Id::IncreaseDecimal, Id::DecreaseDecimal, Id::None,    Id::About,
    Id::Unassigned,
};

// Titles of the top-level menus in menu-bar order; every row path is either empty or starts with
// one of these, and "&Window" is the only title no row's path starts with, so the table puts
// nothing under it.
constexpr const char* kMenuBar[] = {"&File",  "&Edit", "&View",   "&Input", "I&nterim Outputs",
                                    "&Major Outputs", "&Run", "&Window", "&Help"};

}  // namespace

// The whole table as a read-only view over the static vector, converted from the const reference;
// it stays valid for the program's whole run.
std::span<const CommandRow> CommandTable() { return Rows(); }

// Linear search that returns the first row carrying the id, or null when no row has it.
const CommandRow* FindCommand(CommandId id) {
    // Pop-ups, separators and the recent-files row all carry None, so without this check None
    // would match the first of them, the "Recent Projects" pop-up, instead of meaning no command.
    if (id == CommandId::None) return nullptr;
    for (const CommandRow& row : Rows())
        if (row.id == id) return &row;
    return nullptr;
}

// A view over a constexpr array with static storage, so it never dangles; its order is the
// buttons' order.
std::span<const CommandId> ToolBarCommands() { return kToolBar; }

// Also a view over a static constexpr array, in the menu bar's order.
std::span<const char* const> MenuBarMenus() { return kMenuBar; }

}  // namespace ostrel::gui
