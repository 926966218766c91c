/*
 * The desktop program's main window: it turns the command table into menus, a tool bar and
 * actions, hosts the map windows in an MDI area, and keeps each command's enabled and checked
 * state in step with the application. m_commands pairs every table row that got an action with
 * that action; UpdateCommandUI walks it to apply the rows' enable rules on the application's
 * StateChanged, on window activation and whenever a menu other than Window opens. Closing tears
 * down the tool windows, then the map windows, and is refused while any map window stays open.
 */
#include "gui/app/MainFrame.h"

#include <utility>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "gui/app/CommandTable.h"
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

    // The order matters: CreateWindowMenu uses m_windowMenu and CreateToolBar uses m_viewMenu and
    // the actions, all set up by CreateMenus.
    CreateMenus();
    CreateWindowMenu();
    CreateToolBar();
    CreateStatusBar();

    connect(&m_app, &COstrelApp::StateChanged, this, &COstrelMFrame::UpdateCommandUI);
    // Each change of the active map window is passed on to the application.
    connect(m_mdiArea, &QMdiArea::subWindowActivated, &m_app, &COstrelApp::OnChildFrameActivated);
    resize(1100, 760);
    // Applies the enable rules once so the window starts out matching the application's state.
    UpdateCommandUI();
}

QAction* COstrelMFrame::Action(const char* name) const {
    return findChild<QAction*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

// A linear search; null for an id that got no action, such as one missing from the table or a
// separator, pop-up or recent-files row.
QAction* COstrelMFrame::CommandAction(CommandId id) const {
    for (const auto& [row, action] : m_commands)
        if (row->id == id) return action;
    return nullptr;
}

QAction* COstrelMFrame::MapCommandAction(CommandId id) const { return CommandAction(id); }

// findChild searches recursively by object name, which MenuAt sets to the title without its '&'.
QMenu* COstrelMFrame::PopupMenu(const QString& title) const {
    return findChild<QMenu*>(title);
}

// Menus are made on demand, parents first, and cached by full path. For "&View/Time Series" it
// finds or makes "&View", then adds the submenu "Time Series" to it. A path without a slash makes
// a menu owned by the window but not placed in the menu bar; CreateMenus adds those.
QMenu* COstrelMFrame::MenuAt(const QString& path) {
    if (QMenu* menu = m_menus.value(path)) return menu;
    const int slash = path.lastIndexOf('/');
    const QString title = path.mid(slash + 1);
    QMenu* menu = slash < 0 ? new QMenu(title, this) : MenuAt(path.left(slash))->addMenu(title);
    menu->setObjectName(QString(title).remove('&'));
    m_menus.insert(path, menu);
    return menu;
}

QAction* COstrelMFrame::MakeCommand(const CommandRow& row) {
    auto* action = new QAction(QString::fromLatin1(row.label), this);
    // A row with an empty name gets "map" and its id, e.g. Lai (32809) becomes "map32809".
    action->setObjectName(*row.name ? QString::fromLatin1(row.name)
                                    : QString("map%1").arg(static_cast<int>(row.id)));
    action->setStatusTip(QString::fromLatin1(row.prompt));
    if (*row.toolTip) action->setToolTip(QString::fromLatin1(row.toolTip));
    // listFromString splits on "; ", the separator the table's keys use.
    if (*row.keys) action->setShortcuts(QKeySequence::listFromString(row.keys));
    if (row.icon) action->setIcon(row.icon());
    switch (row.kind) {
        case CommandKind::App:
            connect(action, &QAction::triggered, &m_app, row.appHandler);
            break;
        case CommandKind::View:
            // The handler goes to whichever view is active when the action fires, and nothing
            // happens when there is none.
            connect(action, &QAction::triggered, this, [this, handler = row.viewHandler] {
                if (COstrelView* view = m_app.ActiveView()) (view->*handler)();
            });
            break;
        case CommandKind::MapOpen:
            connect(action, &QAction::triggered, this, [this, id = row.id] { m_app.OnMapCommand(id); });
            break;
        case CommandKind::Frame:
            ConnectFrameCommand(row.id, action);
            break;
        // Inert rows land here and stay disabled, since UpdateCommandUI skips them.
        default:
            action->setEnabled(false);
            break;
    }
    m_commands.push_back({&row, action});
    return action;
}

void COstrelMFrame::ConnectFrameCommand(CommandId id, QAction* action) {
    switch (id) {
        case CommandId::Exit:
            connect(action, &QAction::triggered, this, &QWidget::close);
            break;
        case CommandId::NextPane:
            connect(action, &QAction::triggered, m_mdiArea, &QMdiArea::activateNextSubWindow);
            // Added to the window as well, so their shortcuts work through the main window itself.
            addAction(action);
            break;
        case CommandId::PrevPane:
            connect(action, &QAction::triggered, m_mdiArea, &QMdiArea::activatePreviousSubWindow);
            addAction(action);
            break;
        case CommandId::FilePrintSetup:
            connect(action, &QAction::triggered, this, [this] {
                // The page set-up of the printer the map windows print on.
                QPageSetupDialog dialog(&SharedPrinter(), this);
                dialog.exec();
            });
            break;
        case CommandId::WriteSidecars:
            action->setCheckable(true);
            // toggled fires on changes made from code as well as clicks, so the application hears
            // each change of the check.
            connect(action, &QAction::toggled, this, [this](bool on) { m_app.SetWriteSidecars(on); });
            break;
        case CommandId::WaterConserving:
        case CommandId::WaterDescribed: {
            // Both water-model rows share one exclusive group, made by whichever row comes first.
            if (!m_waterModels) m_waterModels = new QActionGroup(this);  // exclusive
            m_waterModels->addAction(action);
            action->setCheckable(true);
            const WaterModel model = id == CommandId::WaterConserving ? WaterModel::Conserving
                                                                      : WaterModel::Described;
            // Connected to triggered, not toggled, so the setChecked in UpdateCommandUI does not
            // call SetWaterModel back.
            connect(action, &QAction::triggered, this, [this, model] { m_app.SetWaterModel(model); });
            break;
        }
        case CommandId::NoDataBackground:
            action->setCheckable(true);
            // The check is set before connecting, so the initial value does not call
            // SetNoDataBackground.
            action->setChecked(m_app.IsNoDataBackground());
            connect(action, &QAction::toggled, &m_app, &COstrelApp::SetNoDataBackground);
            break;
        default:
            break;
    }
}

void COstrelMFrame::CreateMenus() {
    // The top-level menus are added in MenuBarMenus order before any row fills them, so the menu
    // bar follows that list rather than the table's row order.
    for (const char* path : MenuBarMenus()) menuBar()->addMenu(MenuAt(path));
    m_windowMenu = MenuAt("&Window");
    m_viewMenu = MenuAt("&View");
    for (const CommandRow& row : CommandTable()) {
        const QString path = QString::fromLatin1(row.menuPath);
        switch (row.kind) {
            case CommandKind::Separator:
                MenuAt(path)->addSeparator();
                break;
            case CommandKind::Popup:
                // The pop-up's menu lives at path plus label; it is kept in m_popups so its own
                // rule can grey it as a whole.
                m_popups.push_back({&row, MenuAt(path + '/' + row.label)});
                break;
            case CommandKind::RecentFiles:
                AddRecentFileEntries(MenuAt(path));
                break;
            default: {
                QAction* action = MakeCommand(row);
                // A row with an empty path still gets an action, reachable by the tool bar or its
                // keys, but no menu entry.
                if (!path.isEmpty()) MenuAt(path)->addAction(action);
                break;
            }
        }
    }
    connect(MenuAt("&File"), &QMenu::aboutToShow, this, &COstrelMFrame::UpdateRecentFileMenu);
    QMenu* projects = MenuAt("&File/Recent Projects");
    connect(projects, &QMenu::aboutToShow, this, [this, projects] { FillRecentProjectMenu(projects); });
    // Filled now and again each time it opens, so it follows the application's list.
    FillRecentProjectMenu(projects);
    // The enable rules are applied whenever a menu opens, as well as on state changes.
    for (QMenu* menu : m_menus)
        if (menu != m_windowMenu)
            connect(menu, &QMenu::aboutToShow, this, &COstrelMFrame::UpdateCommandUI);
}

void COstrelMFrame::AddRecentFileEntries(QMenu* file) {
    // Kept so UpdateRecentFileMenu can hide the separator when there are no recent files.
    m_recentSeparator = file->addSeparator();
    // A fixed pool of hidden entries; their texts and visibility are set each time File opens.
    for (int i = 0; i < COstrelApp::kRecentFileCount; ++i) {
        QAction* recent = file->addAction(QString());
        recent->setObjectName(QString("recentFile%1").arg(i + 1));
        recent->setVisible(false);
        connect(recent, &QAction::triggered, this, [this, i] {
            // The index is captured, not the path, so it opens whatever file sits at position i
            // when triggered.
            m_app.OpenRecentFile(i);
        });
        m_recentActions << recent;
    }
}

void COstrelMFrame::FillRecentProjectMenu(QMenu* menu) {
    menu->clear();
    for (int i = 0; i < m_app.RecentProjects().size(); ++i) {
        const QString& path = m_app.RecentProjects()[i];
        // E.g. a second project at /data/a.qxps shows "&2 a.qxps", with the full path as its
        // status tip.
        QAction* entry = menu->addAction(QString("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()));
        entry->setObjectName(QString("recentProject%1").arg(i + 1));
        entry->setStatusTip(path);
        connect(entry, &QAction::triggered, this, [this, i] { m_app.OpenRecentProject(i); });
    }
}

void COstrelMFrame::CreateWindowMenu() {
    connect(m_windowMenu, &QMenu::aboutToShow, this, &COstrelMFrame::UpdateWindowMenu);
    UpdateWindowMenu();
}

void COstrelMFrame::UpdateWindowMenu() {
    // Rebuilt on each opening so it lists the sub windows that exist at that moment.
    m_windowMenu->clear();
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList();
    QAction* cascade = m_windowMenu->addAction("&Cascade", m_mdiArea, &QMdiArea::cascadeSubWindows);
    cascade->setStatusTip("Arrange windows so they overlap");
    QAction* tile = m_windowMenu->addAction("&Tile", this, [this] {
        // Tiled windows are small: each shows its whole map again.
        m_mdiArea->tileSubWindows();
        // The windows' insides take their new sizes once the layouts ran.
        QTimer::singleShot(0, this, [this] {
            for (COstrelChildFrame* frame : m_app.ChildFrames())
                frame->GetActiveView()->OnZoomToFit();
        });
    });
    tile->setStatusTip("Arrange windows as non-overlapping tiles");
    QAction* close = m_windowMenu->addAction("C&lose", m_mdiArea, &QMdiArea::closeActiveSubWindow);
    close->setStatusTip("Close the active map window");
    QAction* closeAll = m_windowMenu->addAction("Close &All", m_mdiArea, &QMdiArea::closeAllSubWindows);
    closeAll->setStatusTip("Close every map window");
    // The arrange and close entries are greyed when there is no map window.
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
    const QStringList& files = m_app.RecentFiles();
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
    // Each non-separator id must have a row that made an action, or CommandAction gives null here.
    for (CommandId id : ToolBarCommands()) {
        if (id == CommandId::None)
            m_toolBar->addSeparator();
        else
            m_toolBar->addAction(CommandAction(id));
    }
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    // The show/hide action goes after the table's View rows, so it ends the View menu.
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
        // Each indicator gets the width of "SCRL" plus 14 pixels, so all three panes match.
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
    // The enable rules are applied again each time the main window becomes active, before
    // QMainWindow handles the event as usual.
    if (event->type() == QEvent::WindowActivate) UpdateCommandUI();
    return QMainWindow::event(event);
}

void COstrelMFrame::UpdateCommandUI() {
    // The title names the project's settings file and the active map.
    QString title = kProgramTitle;
    if (const QString project = m_app.ProjectTitle(); !project.isEmpty()) title += " - " + project;
    if (COstrelChildFrame* active = m_app.ActiveChildFrame()) title += " - " + active->windowTitle();
    setWindowTitle(title);

    // Inert rows are skipped, so they stay disabled.
    for (const auto& [row, action] : m_commands)
        if (row->kind != CommandKind::Inert) action->setEnabled(IsEnabled(*row));
    // The project's water model (the group unchecks the other).
    CommandAction(m_app.GetWaterModel() == WaterModel::Conserving ? CommandId::WaterConserving
                                                                  : CommandId::WaterDescribed)
        ->setChecked(true);
    // A pop-up is greyed as a whole by its own rule.
    for (const auto& [row, menu] : m_popups) menu->menuAction()->setEnabled(IsEnabled(*row));
}

bool COstrelMFrame::IsEnabled(const CommandRow& row) const {
    // view is null when no map window is active; MapWindow, FloatMap and DailyMap then give false.
    const COstrelView* view = m_app.ActiveView();
    const bool project = m_app.IsProjectDefined();
    switch (row.rule) {
        case EnableRule::Always: return true;
        case EnableRule::ProjectDefined: return project;
        case EnableRule::ClimateReady: return m_app.CanRunModel();
        case EnableRule::ModelReady: return project && m_app.IsModelReady();
        case EnableRule::InputFileValid: return m_app.IsInputFileValid(row.id);
        case EnableRule::MapWindow: return view != nullptr;
        case EnableRule::FloatMap: {
            // -1 stands for no view and matches neither float type.
            const int type = view ? view->GetDocument()->m_map.GetDataType() : -1;
            return type == kFloat32 || type == kFloat64;
        }
        // m_nDay is -1 for a map that is not one day of a daily output.
        case EnableRule::DailyMap: return view && view->GetDocument()->m_nDay != -1;
        case EnableRule::RecentProjects: return !m_app.RecentProjects().isEmpty();
    }
    // Reached only by a value outside the EnableRule cases, which is then disabled.
    return false;
}

void COstrelMFrame::closeEvent(QCloseEvent* event) {
    // The tool windows close first, so none outlives the map windows it refers to; then
    // the map windows.
    m_app.DestroyToolWindows();
    m_mdiArea->closeAllSubWindows();
    // A map window may refuse to close; if any stays open, the close is ignored and the program
    // keeps running.
    if (!m_mdiArea->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace ostrel::gui
