/*
 * A non-modal tool window for choosing a rectangle of data cells on one map view by its two
 * corners. Only one corner is active at a time: it follows the map's cursor, and its edits take
 * typed values, which are checked when focus leaves them and then move the cursor. Fix Point
 * freezes the active corner and makes the other one active. The screen rectangle is written to the
 * view for drawing, and Graph passes the data corners to m_graph. Release removes the rectangle
 * from the view and drops every connection to its session.
 */
#include "gui/viewer/AreaSelectDlg.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "gui/platform/Platform.h"
#include "gui/viewer/MapSession.h"
#include "gui/viewer/OstrelDoc.h"
#include "gui/viewer/OstrelView.h"
#include "gui/viewer/TimeSeriesCommand.h"
#include "viewer/Map.h"

namespace ostrel::gui {

namespace {

// Indexed by edit number: top-left column, top-left row, bottom-right column, bottom-right row,
// the same order as m_edits.
const char* const kRangeMessages[4] = {
    "Top-left data column is out of range!\n",
    "Top-left data row is out of range!\n",
    "Bottom-right data column is out of range!\n",
    "Bottom-right data row is out of range!\n",
};

}  // namespace

CAreaSelectDlg::CAreaSelectDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("CAreaSelectDlg");
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    // Edit index is 2 * corner + axis, where axis 0 is the column and axis 1 is the row.
    const char* editNames[4] = {"topLeftCol", "topLeftRow", "bottomRightCol", "bottomRightRow"};
    const char* cornerNames[2] = {"topLeft", "bottomRight"};
    const char* titles[2] = {"Top Left ", "Bottom Right"};
    auto* layout = new QGridLayout(this);
    for (int c = 0; c < 2; ++c) {
        auto* box = new QGroupBox(titles[c], this);
        auto* grid = new QGridLayout(box);
        for (int axis = 0; axis < 2; ++axis) {
            QLineEdit*& edit = m_edits[2 * c + axis];
            edit = new QLineEdit(box);
            edit->setObjectName(editNames[2 * c + axis]);
            edit->setValidator(
                new QRegularExpressionValidator(QRegularExpression("[0-9]{0,9}"), edit));
            edit->setAlignment(Qt::AlignRight);
            // The filter catches focus leaving an edit, which is when a typed value is checked.
            edit->installEventFilter(this);
            grid->addWidget(new QLabel(axis == 0 ? "Col:" : "Row:", box), axis, 0);
            grid->addWidget(edit, axis, 1);
            m_screenLabels[c][axis] = new QLabel(box);
            m_screenLabels[c][axis]->setObjectName(QString(cornerNames[c]) +
                                                   (axis == 0 ? "X" : "Y"));
            m_screenLabels[c][axis]->setMinimumWidth(
                m_screenLabels[c][axis]->fontMetrics().horizontalAdvance("X: 000000"));
            grid->addWidget(m_screenLabels[c][axis], axis, 2);
        }
        m_viewData[c] = new QPushButton("View Data At Point", box);
        m_viewData[c]->setObjectName(QString(cornerNames[c]) + "ViewData");
        m_fix[c] = new QPushButton("Fix Point", box);
        m_fix[c]->setObjectName(QString(cornerNames[c]) + "Fix");
        grid->addWidget(m_viewData[c], 2, 0, 1, 2);
        grid->addWidget(m_fix[c], 2, 2);
        layout->addWidget(box, 0, c);
        // Each box's buttons act on their own corner through the captured index.
        connect(m_viewData[c], &QPushButton::clicked, this, [this, c] { OnViewDataAtPoint(c); });
        connect(m_fix[c], &QPushButton::clicked, this, [this, c] { OnFixPoint(c); });
    }
    auto* graph = new QPushButton("Graph", this);
    graph->setObjectName("graph");
    auto* exit = new QPushButton("Exit", this);
    exit->setObjectName("exit");
    layout->addWidget(graph, 1, 0);
    layout->addWidget(exit, 1, 1);
    connect(graph, &QPushButton::clicked, this, &CAreaSelectDlg::OnGraph);
    connect(exit, &QPushButton::clicked, this, &CAreaSelectDlg::OnExit);
    // No default button: Enter must not press one.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // Sets the enabled and read-only states and fills the controls from the fields before any view
    // is attached.
    EnableCorners();
    FieldsToControls();
}

// Release also runs here, so a dialog destroyed without a close still takes the rectangle off the
// view.
CAreaSelectDlg::~CAreaSelectDlg() { Release(); }

void CAreaSelectDlg::Release() {
    if (m_pView) {
        m_pView->m_bShowSubRegion = false;
        m_pView->Repaint();
    }
    m_pView = nullptr;
    for (QMetaObject::Connection& c : m_connections) QObject::disconnect(c);
    m_connections.clear();
    emit Released();
}

void CAreaSelectDlg::closeEvent(QCloseEvent* event) {
    // The window is deleted later; the rectangle goes now.
    Release();
    QDialog::closeEvent(event);
}

void CAreaSelectDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape never close the tool window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

bool CAreaSelectDlg::eventFilter(QObject* watched, QEvent* event) {
    // The warning box takes focus from the edit, and setFocus moves it back; m_bValidating keeps
    // those focus changes from starting a second check and a second box.
    if (event->type() == QEvent::FocusOut && !m_bValidating) {
        for (int i = 0; i < 4; ++i)
            if (watched == m_edits[i]) ValidateEdit(i);
    }
    return QDialog::eventFilter(watched, event);
}

void CAreaSelectDlg::Attach(COstrelView* view) {
    // Moving to another view first hides the rectangle on the old one; attaching the same view
    // again keeps it shown.
    if (m_pView && m_pView != view) {
        m_pView->m_bShowSubRegion = false;
        m_pView->Repaint();
    }
    for (QMetaObject::Connection& c : m_connections) QObject::disconnect(c);
    m_connections.clear();
    m_pView = view;
    if (!view) return;
    // The dialog works on this map window only: it follows its cursor and goes with it.
    m_connections << connect(&view->Session(), &CMapSession::CursorMoved, this,
                             [this](QObject* source) {
                                 // Moves this dialog announces itself have already been applied
                                 // through its own OnCursorMoved call, so they are skipped here.
                                 if (source != this) OnCursorMoved();
                             });
    m_connections << connect(&view->Session(), &CMapSession::Closing, this, [this] {
        Release();
        deleteLater();
    });
    const CMap& map = view->Map();
    setWindowTitle(QString::fromStdString(map.m_strName));
    const MapPoint cursor = map.GetCursor();
    // Both corners start on the cursor, tied together, with the top-left corner active.
    for (int c = 0; c < 2; ++c) SetCorner(c, QPoint(cursor.x, cursor.y), view->m_cursorPoint);
    m_nActive = kTopLeft;
    m_bTied = true;
    view->m_bShowSubRegion = true;
    UpdateRectangle();
    EnableCorners();
    FieldsToControls();
}

void CAreaSelectDlg::SetCorner(int corner, QPoint data, QPoint screen) {
    m_data[corner] = data;
    m_screen[corner] = screen;
}

void CAreaSelectDlg::OnCursorMoved() {
    if (!m_pView) return;
    const MapPoint cursor = m_pView->Map().GetCursor();
    const QPoint data(cursor.x, cursor.y);
    const int other = 1 - m_nActive;
    SetCorner(m_nActive, data, m_pView->m_cursorPoint);
    // A top-left corner may not pass the bottom-right one (nor the reverse): the other
    // corner is then pulled along and the two stay together until one is fixed.
    const QPoint tl = m_data[kTopLeft], br = m_data[kBottomRight];
    // Example: bottom-right fixed at (10,10) and top-left moved to (12,5) gives 12 > 10, so
    // bottom-right jumps to (12,5) and the two move together again.
    const bool crossed = tl.x() > br.x() || tl.y() > br.y();
    if (m_bTied || crossed) {
        SetCorner(other, data, m_pView->m_cursorPoint);
        m_bTied = true;
    }
    UpdateRectangle();
    FieldsToControls();
}

void CAreaSelectDlg::OnFixPoint(int corner) {
    // Fixing leaves the corner where it is, gives control to the other corner, and unties them, so
    // presses alternate between the two corners.
    if (corner != m_nActive) return;
    m_nActive = 1 - corner;
    m_bTied = false;
    EnableCorners();
}

void CAreaSelectDlg::OnViewDataAtPoint(int corner) {
    if (!m_pView) return;
    // The map data window shows the map's cursor: put it on the corner first.
    CMap& map = m_pView->Map();
    const MapPoint cursor = map.GetCursor();
    // The cursor is moved only when it is elsewhere; its screen point is then recomputed, the
    // corners are updated, and other listeners are told with this dialog as the source.
    if (cursor.x != m_data[corner].x() || cursor.y != m_data[corner].y()) {
        map.SetCursor(m_data[corner].x(), m_data[corner].y());
        const MapPoint d = map.CursorToDisplay();
        m_pView->m_cursorPoint = QPoint(d.x, d.y);
        m_pView->Repaint();
        OnCursorMoved();
        emit m_pView->Session().CursorMoved(this);
    }
    // The request goes out even when the cursor was already on the corner.
    emit m_pView->Session().MapDataRequested();
}

bool CAreaSelectDlg::ValidateEdit(int edit) {
    if (!m_pView || edit < 0 || edit > 3) return false;
    const int corner = edit / 2;
    // Edits of the fixed corner are refused without a message.
    if (corner != m_nActive) return false;  // the fixed corner's edits are read-only
    CMap& map = m_pView->Map();
    // Values are 1-based: on a map 200 pixels wide, a column accepts 1 through 200.
    const int limit = edit % 2 == 0 ? map.GetPixels() : map.GetLines();
    bool ok = false;
    const qlonglong value = m_edits[edit]->text().toLongLong(&ok);
    // Empty text fails the conversion and gets the same range message.
    if (!ok || value < 1 || value > limit) {
        m_bValidating = true;
        CurrentPlatform().MessageBox(this, kRangeMessages[edit], kProgramTitle, Buttons::Ok,
                                     Icon::Warning);
        m_edits[edit]->setFocus();
        m_bValidating = false;
        return false;
    }
    // The corner's other coordinate is kept, so typing a column leaves its row unchanged.
    QPoint target = m_data[corner];
    if (edit % 2 == 0) target.setX(static_cast<int>(value));
    else target.setY(static_cast<int>(value));
    map.SetCursor(target.x(), target.y());
    const MapPoint d = map.CursorToDisplay();
    m_pView->m_cursorPoint = QPoint(d.x, d.y);
    m_pView->Repaint();
    // The corner edited here is the active one, so OnCursorMoved moves it to the new cursor and
    // may pull the other corner along.
    OnCursorMoved();
    emit m_pView->Session().CursorMoved(this);
    return true;
}

void CAreaSelectDlg::OnGraph() {
    if (!m_pView || !m_graph) return;
    const QPoint tl = m_data[kTopLeft], br = m_data[kBottomRight];
    // The callback takes 0-based cells: corners (1,1) and (5,3) become 0, 0, 4, 2.
    if (!m_graph(m_pView, tl.x() - 1, tl.y() - 1, br.x() - 1, br.y() - 1))
        CurrentPlatform().MessageBox(this, kSubRegionFailed, kProgramTitle, Buttons::Ok,
                                     Icon::Warning);
}

void CAreaSelectDlg::OnExit() { close(); }

void CAreaSelectDlg::EnableCorners() {
    for (int c = 0; c < 2; ++c) {
        const bool active = c == m_nActive;
        m_viewData[c]->setEnabled(active);
        m_fix[c]->setEnabled(active);
        // The fixed corner's edits still show its values but cannot be changed.
        m_edits[2 * c]->setReadOnly(!active);
        m_edits[2 * c + 1]->setReadOnly(!active);
    }
}

void CAreaSelectDlg::FieldsToControls() {
    for (int c = 0; c < 2; ++c) {
        m_edits[2 * c]->setText(QString::number(m_data[c].x()));
        m_edits[2 * c + 1]->setText(QString::number(m_data[c].y()));
        m_screenLabels[c][0]->setText(QString("X: %1").arg(m_screen[c].x()));
        m_screenLabels[c][1]->setText(QString("Y: %1").arg(m_screen[c].y()));
    }
}

void CAreaSelectDlg::UpdateRectangle() {
    if (!m_pView) return;
    // The drawn rectangle is built from the screen points, not from the data cells.
    m_pView->m_subRegion = QRect(m_screen[kTopLeft], m_screen[kBottomRight]);
    m_pView->Repaint();
}

}  // namespace ostrel::gui
