#include "gui/app/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "gui/app/OstrelApp.h"
#include "gui/platform/Icons.h"
#include "gui/platform/Platform.h"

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
    CreateToolBar();
    CreateStatusBar();

    connect(&m_app, &COstrelApp::StateChanged, this, &COstrelMFrame::UpdateCommandUI);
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

    QMenu* file = menuBar()->addMenu("&File");
    file->addAction(settings);
    file->addSeparator();
    file->addAction(exit);

    QMenu* run = menuBar()->addMenu("&Run");
    run->addAction(climate);
    run->addAction(model);
    run->addAction(resume);
    run->addSeparator();
    run->addAction(sidecars);

    QMenu* help = menuBar()->addMenu("&Help");
    help->addAction(readme);
    help->addSeparator();
    help->addAction(about);

    // The enable rules are applied whenever a menu opens, as well as on state changes.
    for (QMenu* menu : {file, run, help})
        connect(menu, &QMenu::aboutToShow, this, &COstrelMFrame::UpdateCommandUI);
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
    m_toolBar->addAction(Action("about"));
    // The last button belongs to a command that nothing serves: always disabled, with
    // neither a tool tip nor a prompt.
    QAction* unassigned = MakeAction("unassigned", QString(), QString());
    unassigned->setIcon(UnassignedIcon());
    unassigned->setEnabled(false);
    m_toolBar->addAction(unassigned);
    addToolBar(Qt::TopToolBarArea, m_toolBar);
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
    Action("runClimate")->setEnabled(m_app.CanRunClimate());
    Action("runModel")->setEnabled(m_app.CanRunModel());
    Action("resumeModel")->setEnabled(m_app.CanRunModel());
}

void COstrelMFrame::closeEvent(QCloseEvent* event) {
    // The modeless tool windows close before the map windows; none exists yet in this
    // program, so the map windows are closed and the frame goes.
    m_mdiArea->closeAllSubWindows();
    if (!m_mdiArea->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace ostrel::gui
