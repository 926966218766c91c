// The sub-region dialog: two corners of a rectangle on one map window, each shown in data
// coordinates (1-based column and row, editable) and screen coordinates, one of them
// following the map cursor at a time; "Graph" computes the time series of the rectangle.
#pragma once

#include <QDialog>
#include <QList>
#include <functional>
#include <QPoint>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ostrel::gui {

class COstrelView;

class CAreaSelectDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAreaSelectDlg(QWidget* parent = nullptr);
    ~CAreaSelectDlg() override;

    enum Corner { kTopLeft = 0, kBottomRight = 1 };

    // Both corners take the view's cursor; the view shows the rectangle; the top-left corner
    // is active and the corners are tied.
    void Attach(COstrelView* view);
    // The map cursor moved (view click or arrow key, map data window, typed corner): the
    // active corner follows it, the other one too when tied or crossed.
    void OnCursorMoved();
    void OnFixPoint(int corner);
    void OnViewDataAtPoint(int corner);
    // Validates the edit (0 TL column, 1 TL row, 2 BR column, 3 BR row) the user left; true
    // when its value was taken.
    bool ValidateEdit(int edit);
    void OnGraph();
    void OnExit();
    // What "Graph" runs: the series of the view's columns x0..x1 and lines y0..y1
    // (zero-based); false when it failed.
    using GraphHandler = std::function<bool(COstrelView*, int x0, int y0, int x1, int y1)>;
    void SetGraphHandler(GraphHandler handler) { m_graph = std::move(handler); }

    COstrelView* View() const { return m_pView; }
    int ActiveCorner() const { return m_nActive; }
    bool IsTied() const { return m_bTied; }
    QPoint CornerData(int corner) const { return m_data[corner]; }
    QPoint CornerScreen(int corner) const { return m_screen[corner]; }
    QLineEdit* Edit(int edit) const { return m_edits[edit]; }
    QPushButton* ViewDataButton(int corner) const { return m_viewData[corner]; }
    QPushButton* FixButton(int corner) const { return m_fix[corner]; }
    QLabel* ScreenLabel(int corner, int axis) const { return m_screenLabels[corner][axis]; }

signals:
    // The dialog let its map window go (closed, or the window closing).
    void Released();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SetCorner(int corner, QPoint data, QPoint screen);
    void EnableCorners();
    void FieldsToControls();
    void UpdateRectangle();
    // Hides the view's rectangle and lets the map window go.
    void Release();

    QPointer<COstrelView> m_pView;
    QList<QMetaObject::Connection> m_connections;
    GraphHandler m_graph;
    QPoint m_data[2];    // 1-based column and row of each corner
    QPoint m_screen[2];  // position of each corner on the displayed image
    int m_nActive = kTopLeft;
    bool m_bTied = true;
    bool m_bValidating = false;

    QLineEdit* m_edits[4] = {};
    QPushButton* m_viewData[2] = {};
    QPushButton* m_fix[2] = {};
    QLabel* m_screenLabels[2][2] = {};
};

}  // namespace ostrel::gui
