/*
 * A modeless tool window that shows the cursor of one map view in two coordinate pairs. The data
 * pair is the map cursor's pixel and line; the screen pair is the view's cursor point. The user
 * types either pair and recomputes the other. SetTarget loads all four numbers. Follow ties the
 * dialog to the view's session, so cursor moves made elsewhere, map reloads and closing refresh
 * it. The radio buttons choose which pair can be edited. Synchronize copies the data cursor to
 * every other open map with the same pixel and line counts, and m_bChanged records whether their
 * views' cursor points must be recomputed and redrawn.
 */
#include "gui/viewer/CursorControlDlg.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include "gui/platform/Platform.h"
#include "gui/viewer/MapSession.h"
#include "gui/viewer/OstrelDoc.h"
#include "gui/viewer/OstrelView.h"
#include "viewer/Map.h"

namespace ostrel::gui {

CCursorControlDlg::CCursorControlDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("CCursorControlDlg");
    setWindowTitle("Cursor Control:");
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    const char* names[4] = {"dataPixel", "dataLine", "screenPixel", "screenLine"};
    for (int i = 0; i < 4; ++i) {
        m_edits[i] = new QLineEdit(this);
        m_edits[i]->setObjectName(names[i]);
        // Digits only.
        m_edits[i]->setValidator(
            new QRegularExpressionValidator(QRegularExpression("[0-9]{0,9}"), m_edits[i]));
        m_edits[i]->setAlignment(Qt::AlignRight);
        // Wide enough for eight digits plus a margin.
        m_edits[i]->setMinimumWidth(m_edits[i]->fontMetrics().horizontalAdvance("00000000") + 12);
    }
    m_dataMode = new QRadioButton("Data:", this);
    m_dataMode->setObjectName("dataMode");
    m_screenMode = new QRadioButton("Screen:", this);
    m_screenMode->setObjectName("screenMode");
    auto* group = new QButtonGroup(this);
    group->addButton(m_dataMode, 0);
    group->addButton(m_screenMode, 1);
    m_recomputeData = new QPushButton("Recompute", this);
    m_recomputeData->setObjectName("recomputeData");
    m_recomputeScreen = new QPushButton("Recompute", this);
    m_recomputeScreen->setObjectName("recomputeScreen");
    auto* synchronize = new QPushButton("Synchronize", this);
    synchronize->setObjectName("synchronize");
    for (QPushButton* b : {m_recomputeData, m_recomputeScreen, synchronize}) b->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_dataMode, 0, 0);
    layout->addWidget(new QLabel("Pixel:", this), 0, 1);
    layout->addWidget(m_edits[0], 0, 2);
    layout->addWidget(new QLabel("Line:", this), 0, 3);
    layout->addWidget(m_edits[1], 0, 4);
    layout->addWidget(m_recomputeData, 0, 5);
    layout->addWidget(m_screenMode, 1, 0);
    layout->addWidget(new QLabel("Pixel:", this), 1, 1);
    layout->addWidget(m_edits[2], 1, 2);
    layout->addWidget(new QLabel("Line:", this), 1, 3);
    layout->addWidget(m_edits[3], 1, 4);
    layout->addWidget(m_recomputeScreen, 1, 5);
    layout->addWidget(new QLabel("Synchronize for all open maps of this size:", this), 2, 0, 1, 5);
    layout->addWidget(synchronize, 2, 5);

    connect(group, &QButtonGroup::idClicked, this, &CCursorControlDlg::SetMode);
    connect(m_recomputeData, &QPushButton::clicked, this, &CCursorControlDlg::OnRecomputeData);
    connect(m_recomputeScreen, &QPushButton::clicked, this, &CCursorControlDlg::OnRecomputeScreen);
    connect(synchronize, &QPushButton::clicked, this, &CCursorControlDlg::OnSynchronize);
    m_dataMode->setChecked(true);
    // Starts in data mode: the data fields and their Recompute button are enabled, the screen ones
    // disabled.
    SetMode(0);
    FieldsToControls();
}

CCursorControlDlg::~CCursorControlDlg() = default;

void CCursorControlDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape never close the tool window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void CCursorControlDlg::closeEvent(QCloseEvent* event) {
    event->accept();
    emit Closed();
}

void CCursorControlDlg::Follow(COstrelView* view) {
    // Every earlier session connection is removed first, so at most one session drives the dialog.
    for (QMetaObject::Connection& c : m_connections) QObject::disconnect(c);
    m_connections.clear();
    if (!view) return;
    CMapSession& session = view->Session();
    m_connections << connect(&session, &CMapSession::CursorMoved, this, [this](QObject* source) {
        // The dialog's own recomputes emit CursorMoved with this as the source; skipping them
        // avoids reloading fields it has just set.
        if (source != this) SetTarget(m_pView);
    });
    m_connections << connect(&session, &CMapSession::MapReloaded, this,
                             [this] { SetTarget(m_pView); });
    // Closing drops the target: the connections are removed, the title is reset and the fields
    // keep showing the last values.
    m_connections << connect(&session, &CMapSession::Closing, this, [this] { SetTarget(nullptr); });
}

void CCursorControlDlg::SetMode(int mode) {
    m_nMode = mode;
    const bool data = mode == 0;
    m_edits[0]->setEnabled(data);
    m_edits[1]->setEnabled(data);
    m_recomputeData->setEnabled(data);
    m_edits[2]->setEnabled(!data);
    m_edits[3]->setEnabled(!data);
    m_recomputeScreen->setEnabled(!data);
    (data ? m_dataMode : m_screenMode)->setChecked(true);
}

void CCursorControlDlg::FieldsToControls() {
    m_edits[0]->setText(QString::number(m_nDataPixel));
    m_edits[1]->setText(QString::number(m_nDataLine));
    m_edits[2]->setText(QString::number(m_nScreenPixel));
    m_edits[3]->setText(QString::number(m_nScreenLine));
}

void CCursorControlDlg::SetTarget(COstrelView* view) {
    // Connections are rebuilt only for a different view or for none, so calls from the session's
    // own signals for the same view keep them.
    if (view != m_pView || !view) Follow(view);
    // Any new target counts as a change, so the next Synchronize redraws the cursor in the other
    // views.
    m_bChanged = 1;
    m_pView = view;
    m_pMap = view ? &view->GetDocument()->m_map : nullptr;
    if (m_pMap) {
        const MapPoint cursor = m_pMap->GetCursor();
        m_nDataPixel = cursor.x;
        m_nDataLine = cursor.y;
        // The screen pair is taken from the view's own cursor point, not derived from the map.
        m_nScreenPixel = view->m_cursorPoint.x();
        m_nScreenLine = view->m_cursorPoint.y();
        setWindowTitle(QString("Cursor Control for: %1").arg(QString::fromStdString(m_pMap->m_strName)));
    } else {
        setWindowTitle("Cursor Control:");
    }
    FieldsToControls();
}

bool CCursorControlDlg::ReadAndValidate(int32_t values[4]) {
    // Data coordinates start at 1 and screen coordinates at 0, and each must be at most 1000000.
    // All four fields are checked in either mode, and the first bad one gets the focus.
    const int minimum[4] = {1, 1, 0, 0};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const qlonglong v = m_edits[i]->text().toLongLong(&ok);
        if (!ok || v < minimum[i] || v > 1000000) {
            CurrentPlatform().MessageBox(
                this, QString("Please enter an integer between %1 and %2.").arg(minimum[i]).arg(1000000),
                kProgramTitle, Buttons::Ok, Icon::Warning);
            m_edits[i]->setFocus();
            return false;
        }
        values[i] = static_cast<int32_t>(v);
    }
    const MapSize size = m_pMap->GetDisplaySize();
    const char* message = nullptr;
    // The screen pair must lie within 0..width-1 and 0..height-1 of the display, and the data pair
    // must not exceed the map's pixel and line counts. Only the first failing check is reported.
    // Example: with a display 640 wide, screen pixel 640 is rejected.
    if (values[2] > size.width - 1) message = "Invalid screen pixel!";
    else if (values[3] > size.height - 1) message = "Invalid screen line!";
    else if (values[0] > m_pMap->GetPixels()) message = "Invalid data pixel!";
    else if (values[1] > m_pMap->GetLines()) message = "Invalid data line!";
    if (message) {
        CurrentPlatform().MessageBox(this, message, kProgramTitle, Buttons::Ok, Icon::Warning);
        return false;
    }
    return true;
}

void CCursorControlDlg::OnRecomputeData() {
    if (!m_pMap || !m_pView) return;
    int32_t v[4];
    if (!ReadAndValidate(v)) return;
    // An unchanged data pair sets nothing and sends no signal.
    if (v[0] == m_nDataPixel && v[1] == m_nDataLine) return;
    m_nDataPixel = v[0];
    m_nDataLine = v[1];
    m_pMap->SetCursor(m_nDataPixel, m_nDataLine);
    const MapPoint p = m_pMap->CursorToDisplay();
    // The view's cursor point is moved and redrawn only when the map reports a different screen
    // point.
    if (p.x != m_nScreenPixel || p.y != m_nScreenLine) {
        m_nScreenPixel = p.x;
        m_nScreenLine = p.y;
        FieldsToControls();
        m_pView->m_cursorPoint = QPoint(p.x, p.y);
        m_pView->Repaint();
        m_bChanged = 1;
    }
    // Tells other listeners on this session about the move; this dialog's own handler ignores it
    // because it is the source.
    emit m_pView->Session().CursorMoved(this);
}

void CCursorControlDlg::OnRecomputeScreen() {
    if (!m_pMap || !m_pView) return;
    int32_t v[4];
    if (!ReadAndValidate(v)) return;
    if (v[2] == m_nScreenPixel && v[3] == m_nScreenLine) return;
    m_nScreenPixel = v[2];
    m_nScreenLine = v[3];
    // The typed screen point goes to the view as it is, and the map then derives the data cursor
    // from it.
    m_pView->m_cursorPoint = QPoint(m_nScreenPixel, m_nScreenLine);
    m_pView->Repaint();
    m_pMap->DisplayToCursor({m_nScreenPixel, m_nScreenLine});
    m_nDataPixel = m_pMap->GetCursor().x;
    m_nDataLine = m_pMap->GetCursor().y;
    FieldsToControls();
    emit m_pView->Session().CursorMoved(this);
    m_bChanged = 1;
}

void CCursorControlDlg::OnSynchronize() {
    if (!m_pMap || !m_pView) return;
    // Skips this dialog's own document, sessions without a view, and maps whose pixel or line
    // count differs.
    for (CMapSession* session : CMapSession::OpenSessions()) {
        COstrelDoc* doc = &session->Document();
        if (doc == m_pView->GetDocument() || !session->View()) continue;
        CMap& map = doc->m_map;
        if (map.GetPixels() != m_pMap->GetPixels() || map.GetLines() != m_pMap->GetLines())
            continue;
        map.SetCursor(m_nDataPixel, m_nDataLine);
        // With no change since the last Synchronize, only the other maps' cursors are set and
        // their views are not redrawn.
        if (m_bChanged) {
            COstrelView* view = session->View();
            const MapPoint p = map.CursorToDisplay();
            view->m_cursorPoint = QPoint(p.x, p.y);
            view->Repaint();
        }
    }
    // Cleared, so a repeated Synchronize does not redraw again until the cursor changes.
    m_bChanged = 0;
}

}  // namespace ostrel::gui
