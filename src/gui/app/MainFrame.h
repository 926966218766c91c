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

class COstrelMFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit COstrelMFrame(COstrelApp& app);

    QMdiArea* mdiArea() const { return m_mdiArea; }
    QToolBar* toolBar() const { return m_toolBar; }

    // Applies the commands' enable rules to menus and tool bar.
    void UpdateCommandUI();

    // The program's actions, by name ("projectSettings", "runClimate", "runModel",
    // "viewReadme", "about", "exit", "nextPane", "prevPane", "unassigned").
    QAction* Action(const char* name) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    QAction* MakeAction(const char* name, const QString& text, const QString& prompt,
                        const QString& toolTip = QString());
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void UpdateKeyIndicators();

    COstrelApp& m_app;
    QMdiArea* m_mdiArea = nullptr;
    QToolBar* m_toolBar = nullptr;
    QLabel* m_capsIndicator = nullptr;
    QLabel* m_numIndicator = nullptr;
    QLabel* m_scrollIndicator = nullptr;
};

}  // namespace ostrel::gui
