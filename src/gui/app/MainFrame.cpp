#include "gui/app/MainFrame.h"

#include <utility>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "gui/app/MapCommands.h"
#include "gui/app/OstrelApp.h"
#include "gui/platform/Icons.h"
#include "gui/platform/MapIcons.h"
#include "gui/platform/Platform.h"
#include "gui/viewer/OstrelChildFrame.h"
#include "gui/viewer/OstrelDoc.h"
#include "gui/viewer/OstrelView.h"
#include "project/RasterConventions.h"
#include "viewer/Map.h"

#include <QFileInfo>
#include <QPageSetupDialog>
#include <QMdiSubWindow>

namespace ostrel::gui {

COstrelMFrame::COstrelMFrame(COstrelApp& app) : m_app(app) {
    setObjectName("COstrelMFrame");
    setWindowTitle(kProgramTitle);
    setWindowIcon(ProgramIcon());

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdiArea);

    CreateMenus();
    CreateMapMenus();
    CreateWindowMenu();
    CreateToolBar();
    CreateStatusBar();

    connect(&m_app, &COstrelApp::StateChanged, this, &COstrelMFrame::UpdateCommandUI);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, &m_app, &COstrelApp::OnChildFrameActivated);
    resize(1100, 760);
    UpdateCommandUI();
}

QAction* COstrelMFrame::MakeAction(const char* name, const QString& text, const QString& prompt,
                                   const QString& toolTip) {
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    action->setStatusTip(prompt);
    if (!toolTip.isEmpty()) action->setToolTip(toolTip);
    return action;
}

QAction* COstrelMFrame::Action(const char* name) const {
    return findChild<QAction*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

void COstrelMFrame::CreateMenus() {
    QAction* settings = MakeAction("projectSettings", "Project Settings...",
                                   "View or Modify Project Settings", "Project Settings");
    settings->setIcon(ProjectSettingsIcon());
    settings->setShortcut(QKeySequence("Ctrl+T"));
    connect(settings, &QAction::triggered, &m_app, &COstrelApp::OnProjectSettings);

    QAction* exit = MakeAction("exit", "E&xit", "Quit the application");
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QAction* climate = MakeAction("runClimate", "&Climate Interpolation",
                                  "Interpolate the base station's daily climate over the terrain");
    climate->setIcon(ClimateIcon());
    connect(climate, &QAction::triggered, &m_app, &COstrelApp::OnRunClimate);

    QAction* model = MakeAction("runModel", "&KOVA-Selvage V2.0. ",
                                "Run the KOVA-Selvage model for the project's days");
    model->setIcon(ModelRunIcon());
    connect(model, &QAction::triggered, &m_app, &COstrelApp::OnRunModel);

    QAction* sidecars = MakeAction("runSidecars", "Write .hdr &Sidecars",
                                   "Write an ESRI .hdr beside every raster the runs write, so "
                                   "that GIS tools open them directly");
    sidecars->setCheckable(true);
    connect(sidecars, &QAction::toggled, this, [this](bool on) { m_app.m_bWriteSidecars = on; });
    QAction* resume = MakeAction("resumeModel", "&Resume KOVA-Selvage V2.0. Run...",
                                 "Continue an interrupted run at a day from the state on disk");
    connect(resume, &QAction::triggered, &m_app, &COstrelApp::OnResumeModel);
    QAction* distributed = MakeAction("copyDistributedRun", "Copy &Distributed Run Command",
                                      "Copy the command line that runs the project on a "
                                      "cluster with MPI");
    connect(distributed, &QAction::triggered, &m_app, &COstrelApp::OnCopyDistributedRunCommand);

    QAction* readme = MakeAction("viewReadme", "View &ReadMe File", "Open the read-me file");
    connect(readme, &QAction::triggered, &m_app, &COstrelApp::OnViewReadme);

    QAction* about = MakeAction("about", "&About Varnholt Ostrel...",
                                "Display program information, version number and copyright",
                                "About");
    about->setIcon(AboutIcon());
    connect(about, &QAction::triggered, &m_app, &COstrelApp::OnAppAbout);

    // F6 and Shift+F6 move between the panes (map windows) of the frame.
    QAction* next = MakeAction("nextPane", "Next Pane", "Switch to the next window pane");
    next->setShortcut(QKeySequence(Qt::Key_F6));
    connect(next, &QAction::triggered, m_mdiArea, &QMdiArea::activateNextSubWindow);
    QAction* prev = MakeAction("prevPane", "Previous Pane",
                               "Switch back to the previous window pane");
    prev->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6));
    connect(prev, &QAction::triggered, m_mdiArea, &QMdiArea::activatePreviousSubWindow);
    addAction(next);
    addAction(prev);

    QAction* open = MakeAction("fileOpen", "&Open Binary File...\tCtrl+O",
                               "Open an existing document", "Open");
    open->setIcon(OpenIcon());
    open->setShortcut(QKeySequence("Ctrl+O"));
    connect(open, &QAction::triggered, &m_app, &COstrelApp::OnFileOpen);
    QAction* save = MakeAction("fileSave", "&Save\tCtrl+S", "Save the active document", "Save");
    save->setIcon(SaveIcon());
    save->setShortcut(QKeySequence("Ctrl+S"));
    connect(save, &QAction::triggered, &m_app, &COstrelApp::OnFileSave);
    QAction* print = ViewCommand("filePrint", "&Print...\tCtrl+P", "Print the active document",
                                 &COstrelView::OnFilePrint, "Print");
    print->setIcon(PrintIcon());
    print->setShortcut(QKeySequence("Ctrl+P"));
    QAction* preview = ViewCommand("filePrintPreview", "Print Pre&view",
                                   "Display full pages", &COstrelView::OnFilePrintPreview);
    QAction* printSetup = MakeAction("filePrintSetup", "P&rint Setup...",
                                     "Change the printer and printing options");
    connect(printSetup, &QAction::triggered, this, [this] {
        // The page set-up of the printer the map windows print on.
        QPageSetupDialog dialog(&SharedPrinter(), this);
        dialog.exec();
    });

    m_fileMenu = menuBar()->addMenu("&File");
    QMenu* file = m_fileMenu;
    file->addAction(settings);
    file->addSeparator();
    file->addAction(open);
    file->addAction(save);
    file->addSeparator();
    file->addAction(print);
    file->addAction(preview);
    file->addAction(printSetup);
    m_recentSeparator = file->addSeparator();
    for (int i = 0; i < COstrelApp::kRecentFileCount; ++i) {
        QAction* recent = file->addAction(QString());
        recent->setObjectName(QString("recentFile%1").arg(i + 1));
        recent->setVisible(false);
        connect(recent, &QAction::triggered, this, [this, i] {
            if (i < m_app.m_recentFiles.size()) m_app.OpenDocumentFile(m_app.m_recentFiles[i]);
        });
        m_recentActions << recent;
    }
    file->addSeparator();
    file->addAction(exit);
    connect(file, &QMenu::aboutToShow, this, &COstrelMFrame::UpdateRecentFileMenu);

    // Edit: the picture of the active map and its colours.
    QAction* copy = ViewCommand("editCopy", "&Copy To Clipboard\tCtrl+C",
                                "Copy the selection and put it on the Clipboard",
                                &COstrelView::OnEditCopy, "Copy");
    copy->setIcon(CopyIcon());
    copy->setShortcuts({QKeySequence("Ctrl+C"), QKeySequence("Ctrl+Insert")});
    QAction* exportImage = ViewCommand("exportImage", "&Export Image to File",
                                       "Save the map as a bitmap or PNG file",
                                       &COstrelView::OnExportImage);
    QAction* colorTable = MakeAction("colorTable", "Color &Table",
                                     "Edit the colour intervals of the active map");
    connect(colorTable, &QAction::triggered, &m_app, &COstrelApp::OnColorTable);
    QMenu* edit = menuBar()->addMenu("&Edit");
    edit->addAction(copy);
    edit->addAction(exportImage);
    edit->addSeparator();
    edit->addAction(colorTable);
    QMenu* legend = edit->addMenu("Legend");
    legend->setObjectName("Legend");
    legend->addAction(ViewCommand("legendShow", "Show", "Show the colour legend",
                                  &COstrelView::OnLegendShow));
    legend->addAction(ViewCommand("legendHide", "Hide", "Hide the colour legend",
                                  &COstrelView::OnLegendHide));
    legend->addAction(ViewCommand("legendEdit", "Edit Map", "Edit the rows of the colour legend",
                                  &COstrelView::OnLegendEdit));
    legend->addAction(ViewCommand("legendClear", "Clear", "Clear the colour legend",
                                  &COstrelView::OnLegendClear));

    // View: zoom, precision and the tool windows.
    QAction* zoomIn = ViewCommand("zoomIn", "Zoom &In", "Zoom In", &COstrelView::OnZoomIn,
                                  "Zoom In");
    zoomIn->setIcon(ZoomInIcon());
    QAction* zoomOut = ViewCommand("zoomOut", "Zoom &Out", "Zoom Out", &COstrelView::OnZoomOut,
                                   "Zoom Out");
    zoomOut->setIcon(ZoomOutIcon());
    QAction* increase = ViewCommand(
        "increaseDecimal", "Increase Decimal",
        "Reload and recolor map with increased decimal precision",
        &COstrelView::OnIncreaseDecimal, "Increase Decimal");
    increase->setIcon(IncreaseDecimalIcon());
    QAction* decrease = ViewCommand(
        "decreaseDecimal", "Decrease Decimal",
        "Reload and recolor map with decreased decimal precision",
        &COstrelView::OnDecreaseDecimal, "Decrease Decimal");
    decrease->setIcon(DecreaseDecimalIcon());
    QAction* mapData = ViewCommand("mapData", "&Map Data", "View Numeric Values",
                                   &COstrelView::OnMapData, "Numeric Values");
    mapData->setIcon(MapDataIcon());
    QAction* cursor = ViewCommand("cursorControl", "Couror&Control",
                                  "View or Modify Cursor Position",
                                  &COstrelView::OnCursorControl, "Cursor Control");
    cursor->setIcon(CursorControlIcon());
    QMenu* view = menuBar()->addMenu("&View");
    view->setObjectName("View");
    view->addAction(zoomIn);
    view->addAction(zoomOut);
    view->addSeparator();
    view->addAction(increase);
    view->addAction(decrease);
    view->addSeparator();
    view->addAction(mapData);
    view->addAction(cursor);
    view->addSeparator();
    // The analysis commands: offered for daily output maps once their windows exist.
    QMenu* series = view->addMenu("Time Series");
    series->setObjectName("Time Series");
    series->addAction(MakeAction("timeSeriesRegion", "Entire Region",
                                 "Time series of the region's average"));
    series->addAction(MakeAction("timeSeriesSubRegion", "Sub Region",
                                 "Time series of a sub-region's average"));
    series->addAction(MakeAction("timeSeriesPoint", "Point", "Time series of one point"));
    view->addAction(MakeAction("animation", "Animation", "Animate the daily maps"));
    view->addSeparator();
    m_viewMenu = view;

    file->menuAction()->setObjectName("File");
    m_runMenu = new QMenu("&Run", this);
    QMenu* run = m_runMenu;
    run->addAction(climate);
    run->addAction(model);
    run->addAction(resume);
    run->addAction(distributed);
    run->addSeparator();
    run->addAction(sidecars);

    m_helpMenu = new QMenu("&Help", this);
    QMenu* help = m_helpMenu;
    help->addAction(readme);
    help->addSeparator();
    help->addAction(about);

    // The enable rules are applied whenever a menu opens, as well as on state changes.
    for (QMenu* menu : {file, edit, view, run, help})
        connect(menu, &QMenu::aboutToShow, this, &COstrelMFrame::UpdateCommandUI);
}

QAction* COstrelMFrame::ViewCommand(const char* name, const QString& text, const QString& prompt,
                                    void (COstrelView::*handler)(), const QString& toolTip) {
    QAction* action = MakeAction(name, text, prompt, toolTip);
    connect(action, &QAction::triggered, this, [this, handler] {
        if (COstrelView* view = m_app.ActiveView()) (view->*handler)();
    });
    return action;
}

QAction* COstrelMFrame::MapCommand(QMenu* menu, int commandId, const QString& text) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QString("map%1").arg(commandId));
    action->setProperty("commandId", commandId);
    MapCommandInfo info;
    if (FindMapCommand(commandId, info)) {
        connect(action, &QAction::triggered, this, [this, commandId] { m_app.OnMapCommand(commandId); });
        m_mapCommands << action;
    } else {
        // A menu entry without a command behind it.
        action->setEnabled(false);
    }
    return action;
}

QAction* COstrelMFrame::MapCommandAction(int commandId) const {
    return findChild<QAction*>(QString("map%1").arg(commandId));
}

QMenu* COstrelMFrame::PopupMenu(const QString& title) const {
    return findChild<QMenu*>(title);
}

void COstrelMFrame::CreateMapMenus() {
    auto popup = [this](QMenu* parent, const char* title) {
        QMenu* menu = parent->addMenu(title);
        menu->setObjectName(title);
        return menu;
    };
    QMenu* input = menuBar()->addMenu("&Input");
    input->setObjectName("Input");
    MapCommand(input, 32809, "Land Cover");
    MapCommand(input, 32810, "LAI");
    MapCommand(input, 32811, "Watershed");
    MapCommand(input, 32812, "DEM");
    MapCommand(input, 32814, "Slope");
    MapCommand(input, 32815, "Aspect");
    QMenu* survey = popup(input, "Soil Survey");
    MapCommand(survey, 32824, "Texture Name");
    MapCommand(survey, 32827, "Initial Z");
    MapCommand(survey, 32828, "Soil Depth");
    MapCommand(survey, kSurfacePorosityId, "Surface Porosity");
    MapCommand(survey, kSurfaceK0Id, "Surface K0");
    MapCommand(survey, kAwcId, "AWC");
    input->addSeparator();
    MapCommand(input, 32899, "Sand");
    MapCommand(input, 32900, "Silt");
    MapCommand(input, 32901, "Clay");
    MapCommand(input, 32902, "Organic Matter");
    input->addSeparator();
    input->addAction(MakeAction("singlePoint", "Single Point",
                                "Record every daily value of one point"));
    // Analysis tools: the time series of a whole map or its cursor point, the animation, the
    // single point record and the scaling module.
    QAction* scaling = MakeAction("scalingModule", "**SCALING MODULE**",
                                  "Scale the project's inputs to a coarser grid");
    input->addAction(scaling);
    connect(scaling, &QAction::triggered, &m_app, &COstrelApp::OnScalingModule);
    const std::pair<const char*, void (COstrelApp::*)()> analysis[] = {
        {"timeSeriesRegion", &COstrelApp::OnTimeSeriesRegion},
        {"timeSeriesPoint", &COstrelApp::OnTimeSeriesPoint},
        {"timeSeriesSubRegion", &COstrelApp::OnTimeSeriesSubRegion},
        {"animation", &COstrelApp::OnAnimation},
        {"singlePoint", &COstrelApp::OnSinglePoint},
    };
    for (const auto& [name, handler] : analysis) {
        QAction* action = Action(name);
        action->setProperty("handled", true);
        connect(action, &QAction::triggered, &m_app, handler);
    }

    QMenu* interim = menuBar()->addMenu("I&nterim Outputs");
    interim->setObjectName("Interim Outputs");
    QMenu* soilParams = popup(interim, "Soil Param..");
    MapCommand(soilParams, 32855, "Soil B");
    MapCommand(soilParams, 32859, "Saturation Deficit");
    MapCommand(soilParams, 32862, "Max Depth Z");
    QMenu* climate = popup(interim, "Climate Params..");
    MapCommand(climate, 32939, "Direct Radiation");
    MapCommand(climate, 32941, "Diffused Radiation");
    MapCommand(climate, 32864, "TI");
    MapCommand(climate, 32865, "TM");
    MapCommand(climate, 32866, "PREC x10");
    MapCommand(climate, 32867, "DEW");

    QMenu* major = menuBar()->addMenu("&Major Outputs");
    major->setObjectName("Major Outputs");
    QMenu* carbon = popup(major, "Carbon Fluxes");
    MapCommand(carbon, 32908, "Daily GPP (gC/day)");
    MapCommand(carbon, 32846, "Daily NPP (gC/day)");
    MapCommand(carbon, 32919, "Daily NEP (gC/day)");
    MapCommand(carbon, 32910, "Daily Ra  (gC/day)");
    MapCommand(carbon, 32911, "Daily Rh  (gC/day)");
    carbon->addSeparator();
    MapCommand(carbon, 32931, "Total GPP (gC/year)");
    MapCommand(carbon, 32932, "Total NPP (gC/year)");
    MapCommand(carbon, 32933, "Total NEP (gC/year)");
    QMenu* energy = popup(major, "Energy Fluxes");
    MapCommand(energy, 32913, "Net Radiation");
    MapCommand(energy, 32914, "Sensible Heat");
    MapCommand(energy, 32915, "latent Heat");
    QMenu* snow = popup(major, "Snow");
    MapCommand(snow, 32916, "Snow Water Equivalent");
    MapCommand(snow, 32917, "Snow Density");
    MapCommand(snow, 32918, "Snow Depth");
    QMenu* et = popup(major, "Evapotranspiration");
    MapCommand(et, 32847, "Daily ET(mm/day)");
    MapCommand(et, 32935, "Total ET(mm/year)");
    QMenu* runoff = popup(major, "Runoff");
    MapCommand(runoff, 32849, "Net Surface Water Runoff (m/day)");
    MapCommand(runoff, 32891, "Subsurface Inflow (m3/day)");
    MapCommand(runoff, 32892, "Subsurface Outflow (m3/day)");
    MapCommand(runoff, 32887, "Subsurface Base Flow (m/day)");
    QMenu* soil = popup(major, "Soil");
    MapCommand(soil, 32860, "Unsaturated Storage ");
    MapCommand(soil, 32861, "Water Table (m/day)");
    MapCommand(soil, 32890, "Percolation");
    MapCommand(soil, 32875, "Soil Evaporation");
    QMenu* overstory = popup(major, "Overstory");
    MapCommand(overstory, 32869, "Evaporation");
    MapCommand(overstory, 32870, "Transpiration Unsaturated ");
    MapCommand(overstory, 32871, "Transpiration Saturated ");
    QMenu* understory = popup(major, "Understory");
    MapCommand(understory, 32873, "Under-Evap");
    // Daily output commands without a menu entry; reachable as actions of the window.
    for (int id : {32848, 32888, 32872, 32874}) {
        auto* hidden = new QAction(this);
        hidden->setObjectName(QString("map%1").arg(id));
        hidden->setProperty("commandId", id);
        connect(hidden, &QAction::triggered, this, [this, id] { m_app.OnMapCommand(id); });
        m_mapCommands << hidden;
    }
    m_outputPopups = {carbon, energy, snow, et, runoff, soil, overstory, understory, climate};

    for (QMenu* menu : {input, interim, major})
        connect(menu, &QMenu::aboutToShow, this, &COstrelMFrame::UpdateCommandUI);
    menuBar()->addMenu(m_runMenu);
}

void COstrelMFrame::CreateWindowMenu() {
    m_windowMenu = menuBar()->addMenu("&Window");
    m_windowMenu->setObjectName("Window");
    connect(m_windowMenu, &QMenu::aboutToShow, this, &COstrelMFrame::UpdateWindowMenu);
    UpdateWindowMenu();
    menuBar()->addMenu(m_helpMenu);
}

void COstrelMFrame::UpdateWindowMenu() {
    m_windowMenu->clear();
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList();
    QAction* cascade = m_windowMenu->addAction("&Cascade", m_mdiArea, &QMdiArea::cascadeSubWindows);
    cascade->setStatusTip("Arrange windows so they overlap");
    QAction* tile = m_windowMenu->addAction("&Tile", m_mdiArea, &QMdiArea::tileSubWindows);
    tile->setStatusTip("Arrange windows as non-overlapping tiles");
    QAction* close = m_windowMenu->addAction("C&lose", m_mdiArea, &QMdiArea::closeActiveSubWindow);
    close->setStatusTip("Close the active map window");
    QAction* closeAll = m_windowMenu->addAction("Close &All", m_mdiArea, &QMdiArea::closeAllSubWindows);
    closeAll->setStatusTip("Close every map window");
    for (QAction* a : {cascade, tile, close, closeAll}) a->setEnabled(!windows.isEmpty());
    if (windows.isEmpty()) return;
    m_windowMenu->addSeparator();
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* window = windows[i];
        QAction* item = m_windowMenu->addAction(
            QString(i < 9 ? "&%1 %2" : "%1 %2").arg(i + 1).arg(window->windowTitle()));
        item->setCheckable(true);
        item->setChecked(window == m_mdiArea->currentSubWindow());
        connect(item, &QAction::triggered, this,
                [this, window] { m_mdiArea->setActiveSubWindow(window); });
    }
}

void COstrelMFrame::UpdateRecentFileMenu() {
    const QStringList& files = m_app.m_recentFiles;
    for (int i = 0; i < m_recentActions.size(); ++i) {
        QAction* action = m_recentActions[i];
        if (i < files.size()) {
            action->setText(QString("&%1 %2").arg(i + 1).arg(QFileInfo(files[i]).fileName()));
            action->setStatusTip(files[i]);
            action->setVisible(true);
        } else {
            action->setVisible(false);
        }
    }
    m_recentSeparator->setVisible(!files.isEmpty());
}

void COstrelMFrame::CreateToolBar() {
    m_toolBar = new QToolBar("Standard", this);
    m_toolBar->setObjectName("toolBar");
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setMovable(true);
    m_toolBar->setFloatable(true);
    m_toolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolBar->addAction(Action("projectSettings"));
    m_toolBar->addSeparator();
    m_toolBar->addAction(Action("fileOpen"));
    m_toolBar->addAction(Action("fileSave"));
    m_toolBar->addAction(Action("filePrint"));
    m_toolBar->addAction(Action("editCopy"));
    m_toolBar->addSeparator();
    m_toolBar->addAction(Action("mapData"));
    m_toolBar->addAction(Action("cursorControl"));
    m_toolBar->addSeparator();
    m_toolBar->addAction(Action("zoomOut"));
    m_toolBar->addAction(Action("zoomIn"));
    m_toolBar->addAction(Action("increaseDecimal"));
    m_toolBar->addAction(Action("decreaseDecimal"));
    m_toolBar->addSeparator();
    m_toolBar->addAction(Action("about"));
    // The last button belongs to a command that nothing serves: always disabled, with
    // neither a tool tip nor a prompt.
    QAction* unassigned = MakeAction("unassigned", QString(), QString());
    unassigned->setIcon(UnassignedIcon());
    unassigned->setEnabled(false);
    m_toolBar->addAction(unassigned);
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    m_viewMenu->addAction(m_toolBar->toggleViewAction());
    m_toolBar->toggleViewAction()->setText("&Toolbar");
}

void COstrelMFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    auto* ready = new QLabel("Ready", bar);
    ready->setObjectName("messagePane");
    bar->addWidget(ready, 1);
    auto indicator = [bar](const char* text) {
        auto* label = new QLabel(text, bar);
        label->setObjectName(QString("indicator") + text);
        label->setAlignment(Qt::AlignCenter);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance("SCRL") + 14);
        bar->addPermanentWidget(label);
        return label;
    };
    m_capsIndicator = indicator("CAP");
    m_numIndicator = indicator("NUM");
    m_scrollIndicator = indicator("SCRL");
    UpdateKeyIndicators();
}

void COstrelMFrame::UpdateKeyIndicators() {
    // The lock-key states cannot be read portably; the indicators are shown, greyed, so
    // the pane layout is the familiar one.
    for (QLabel* label : {m_capsIndicator, m_numIndicator, m_scrollIndicator})
        label->setEnabled(false);
}

bool COstrelMFrame::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) UpdateCommandUI();
    return QMainWindow::event(event);
}

void COstrelMFrame::UpdateCommandUI() {
    // The title names the active map, as the frame of a multi-document program does.
    if (COstrelChildFrame* active = m_app.ActiveChildFrame())
        setWindowTitle(QString("%1 - %2").arg(kProgramTitle, active->windowTitle()));
    else
        setWindowTitle(kProgramTitle);

    Action("runClimate")->setEnabled(m_app.CanRunClimate());
    Action("runModel")->setEnabled(m_app.CanRunModel());
    Action("resumeModel")->setEnabled(m_app.CanRunModel());

    // Map window commands: only while a map window is active.
    COstrelView* view = m_app.ActiveView();
    const bool active = view != nullptr;
    for (const char* name : {"fileSave", "filePrint", "filePrintPreview", "editCopy",
                             "exportImage", "colorTable", "legendShow", "legendHide",
                             "legendEdit", "legendClear", "zoomIn", "zoomOut", "mapData",
                             "cursorControl"})
        Action(name)->setEnabled(active);
    const int type = active ? view->GetDocument()->m_map.GetDataType() : -1;
    Action("increaseDecimal")->setEnabled(type == kFloat32 || type == kFloat64);
    Action("decreaseDecimal")->setEnabled(type == kFloat32 || type == kFloat64);
    // Time series, animation and the point record are offered once a handler is connected
    // to them (the action's "handled" property); time series and animation need a daily
    // output map.
    const bool daily = active && view->GetDocument()->m_nDay != -1;
    for (const char* name : {"timeSeriesRegion", "timeSeriesSubRegion", "timeSeriesPoint",
                             "animation"}) {
        QAction* action = Action(name);
        action->setEnabled(daily && action->property("handled").toBool());
    }
    QAction* point = Action("singlePoint");
    point->setEnabled(m_app.m_bProjectDefined && point->property("handled").toBool());
    Action("scalingModule")->setEnabled(m_app.m_bProjectDefined != 0);

    for (QAction* action : m_mapCommands) {
        const int id = action->property("commandId").toInt();
        MapCommandInfo info;
        FindMapCommand(id, info);
        // Inside the output pop-ups only the daily carbon commands carry a rule of their own;
        // the pop-up as a whole follows the model's outputs.
        const bool carbonDaily = id == 32908 || id == 32846 || id == 32919 || id == 32910 ||
                                 id == 32911 || id == 32848;
        if (info.kind == MapCommandKind::Input || carbonDaily)
            action->setEnabled(m_app.IsMapCommandEnabled(id));
        else
            action->setEnabled(true);
    }
    const bool outputs = m_app.m_bProjectDefined && m_app.m_bModelReady;
    for (QMenu* popup : m_outputPopups) popup->menuAction()->setEnabled(outputs);
    if (QMenu* survey = PopupMenu("Soil Survey"))
        survey->menuAction()->setEnabled(m_app.m_bProjectDefined != 0);
}

void COstrelMFrame::closeEvent(QCloseEvent* event) {
    // The tool windows close first, so none outlives the map windows it refers to; then
    // the map windows.
    m_app.DestroyToolWindows();
    m_mdiArea->closeAllSubWindows();
    if (!m_mdiArea->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace ostrel::gui
