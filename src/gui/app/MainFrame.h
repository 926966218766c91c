// The main window: a multi-document frame with the menu bar, a dockable tool bar, a status
// bar (message pane and the CAP / NUM / SCRL indicators) and the area that holds the map
// windows.
#pragma once

#include <QMainWindow>

class QAction;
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

    // The program's actions, by name ("projectSettings", "runClimate", "runModel",
    // "viewReadme", "about", "exit", "nextPane", "prevPane", "unassigned", "fileOpen",
    // "fileSave", "filePrint", "filePrintPreview", "editCopy", "exportImage", "colorTable",
    // "legendShow", "legendHide", "legendEdit", "legendClear", "zoomIn", "zoomOut",
    // "increaseDecimal", "decreaseDecimal", "mapData", "cursorControl", "timeSeriesRegion",
    // "timeSeriesSubRegion", "timeSeriesPoint", "animation", "singlePoint").
    QAction* Action(const char* name) const;
    // The action of a map command of the Input, Interim Outputs and Major Outputs menus.
    QAction* MapCommandAction(int commandId) const;
    // The pop-up menus by title ("Soil Survey", "Carbon Fluxes", ...).
    QMenu* PopupMenu(const QString& title) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    QAction* MakeAction(const char* name, const QString& text, const QString& prompt,
                        const QString& toolTip = QString());
    void CreateMenus();
    void CreateMapMenus();
    void CreateWindowMenu();
    void UpdateRecentFileMenu();
    void UpdateWindowMenu();
    QAction* MapCommand(QMenu* menu, int commandId, const QString& text);
    QAction* ViewCommand(const char* name, const QString& text, const QString& prompt,
                         void (COstrelView::*handler)(), const QString& toolTip = QString());
    void CreateToolBar();
    void CreateStatusBar();
    void UpdateKeyIndicators();

    COstrelApp& m_app;
    QMdiArea* m_mdiArea = nullptr;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_viewMenu = nullptr;
    QMenu* m_runMenu = nullptr;
    QMenu* m_helpMenu = nullptr;
    QMenu* m_windowMenu = nullptr;
    QAction* m_recentSeparator = nullptr;
    QList<QAction*> m_recentActions;
    QList<QAction*> m_mapCommands;
    QList<QMenu*> m_outputPopups;  // enabled with the model's outputs
    QToolBar* m_toolBar = nullptr;
    QLabel* m_capsIndicator = nullptr;
    QLabel* m_numIndicator = nullptr;
    QLabel* m_scrollIndicator = nullptr;
};

}  // namespace ostrel::gui
