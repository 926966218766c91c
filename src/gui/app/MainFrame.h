// The main window: a multi-document frame with the menu bar, a dockable tool bar, a status
// bar (message pane and the CAP / NUM / SCRL indicators) and the area that holds the map
// windows.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <utility>
#include <vector>

#include "gui/app/CommandTable.h"

class QAction;
class QActionGroup;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;

namespace ostrel::gui {

class COstrelApp;
class COstrelView;

class COstrelMFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit COstrelMFrame(COstrelApp& app);

    QMdiArea* mdiArea() const { return m_mdiArea; }
    QToolBar* toolBar() const { return m_toolBar; }

    // Applies the commands' enable rules to menus and tool bar.
    void UpdateCommandUI();

    // The program's actions, by the names of the command table ("projectSettings", "zoomIn").
    QAction* Action(const char* name) const;
    // The action of a command of the table.
    QAction* CommandAction(CommandId id) const;
    // The action of a map command of the Input, Interim Outputs and Major Outputs menus.
    QAction* MapCommandAction(CommandId id) const;
    // The pop-up menus by title ("Soil Survey", "Carbon Fluxes", ...).
    QMenu* PopupMenu(const QString& title) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The menu at `path` ("&Input/Soil Survey"), created on first use.
    QMenu* MenuAt(const QString& path);
    QAction* MakeCommand(const CommandRow& row);
    void ConnectFrameCommand(CommandId id, QAction* action);
    void AddRecentFileEntries(QMenu* file);
    bool IsEnabled(const CommandRow& row) const;
    void CreateMenus();
    void CreateWindowMenu();
    void UpdateRecentFileMenu();
    // The entries of File > Recent Projects, rebuilt whenever it opens.
    void FillRecentProjectMenu(QMenu* menu);
    void UpdateWindowMenu();
    void CreateToolBar();
    void CreateStatusBar();
    void UpdateKeyIndicators();

    COstrelApp& m_app;
    QMdiArea* m_mdiArea = nullptr;
    QHash<QString, QMenu*> m_menus;  // by path
    std::vector<std::pair<const CommandRow*, QAction*>> m_commands;
    std::vector<std::pair<const CommandRow*, QMenu*>> m_popups;
    QMenu* m_viewMenu = nullptr;
    QMenu* m_windowMenu = nullptr;
    QActionGroup* m_waterModels = nullptr;  // Run menu: one water model of the two
    QAction* m_recentSeparator = nullptr;
    QList<QAction*> m_recentActions;
    QToolBar* m_toolBar = nullptr;
    QLabel* m_capsIndicator = nullptr;
    QLabel* m_numIndicator = nullptr;
    QLabel* m_scrollIndicator = nullptr;
};

}  // namespace ostrel::gui
