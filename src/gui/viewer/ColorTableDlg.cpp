/*
 * A modeless tool window that edits the colour intervals of one map in place, with the open
 * instance tracked in s_open. SetTarget begins a colour edit on a frame's map. If another map was
 * already being edited, it asks whether to keep that map's changes. Each button changes the map at
 * once, and Refresh then redraws the table, the selection fields, the legend and the view. An edit
 * ends through EndColorEdit: with true from OK, and with false from Cancel, the close box, the
 * frame session's Closing signal or destruction. Setting m_pMap to null marks the edit as ended,
 * so the later paths skip it.
 */
#include "gui/viewer/ColorTableDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/platform/Platform.h"
#include "gui/viewer/MapSession.h"
#include "gui/viewer/ColorBPointInsertDlg.h"
#include "gui/viewer/ColorTableCtl.h"
#include "gui/viewer/OstrelChildFrame.h"
#include "gui/viewer/OstrelDoc.h"
#include "gui/viewer/OstrelView.h"
#include "viewer/Map.h"

namespace ostrel::gui {

namespace {

// The wait cursor lasts only for the enclosing block and is restored when the block is left by any
// path.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QPushButton* Button(QWidget* parent, const char* text, const char* name) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Because no button is auto-default, Enter never presses one; keyPressEvent also swallows
    // Enter.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

CColorTableDlg::CColorTableDlg(QWidget* parent) : QDialog(parent) {
    // The newest dialog is the one IsOpen reports. closeEvent and the destructor clear s_open only
    // while it still points at this instance.
    s_open = this;
    setObjectName("CColorTableDlg");
    // Closing deletes the dialog later. By then closeEvent has already ended the edit and cleared
    // m_pMap, so the destructor skips EndColorEdit.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    m_intervalsEdit = new QLineEdit(this);
    m_intervalsEdit->setObjectName("intervals");
    // The validator only limits typing; the real range 1..256 is checked by ReadNumber in OnReset.
    m_intervalsEdit->setValidator(new QIntValidator(0, 99999, m_intervalsEdit));
    m_intervalsEdit->setMaximumWidth(70);
    auto* reset = Button(this, "Reset", "reset");
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Current Color Intervals: ", this));
    top->addWidget(m_intervalsEdit);
    top->addWidget(reset);
    top->addStretch(1);

    m_ctl = new CColorTableCtl(this);
    auto* insert = Button(this, "Insert", "insert");
    auto* remove = Button(this, "Delete", "delete");
    auto* update = Button(this, "Update", "update");
    auto* choose = Button(this, "Choose", "choose");
    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(insert);
    listButtons->addWidget(remove);
    listButtons->addWidget(update);
    listButtons->addStretch(1);

    m_breakpoint = new QLabel(this);
    m_breakpoint->setObjectName("breakpoint");
    m_breakpoint->setMinimumWidth(90);
    m_breakpoint->setFrameShape(QFrame::StyledPanel);
    m_sample = new QLabel(this);
    m_sample->setObjectName("sample");
    m_sample->setFixedSize(48, 24);
    m_sample->setAutoFillBackground(true);
    m_sample->setFrameShape(QFrame::Box);
    const char* names[3] = {"red", "green", "blue"};
    const char* labels[3] = {"R:", "G:", "B:"};
    auto* colors = new QGridLayout;
    colors->addWidget(new QLabel("Breakpoint:", this), 0, 0);
    colors->addWidget(m_breakpoint, 0, 1, 1, 5);
    for (int c = 0; c < 3; ++c) {
        m_colorEdits[c] = new QLineEdit("0", this);
        m_colorEdits[c]->setObjectName(names[c]);
        // Here too, the range 0..255 is enforced by ReadNumber in OnUpdate; the clamp below
        // affects only the sample.
        m_colorEdits[c]->setValidator(new QIntValidator(0, 99999, m_colorEdits[c]));
        m_colorEdits[c]->setMaximumWidth(50);
        colors->addWidget(new QLabel(labels[c], this), 1, 2 * c);
        colors->addWidget(m_colorEdits[c], 1, 2 * c + 1);
        connect(m_colorEdits[c], &QLineEdit::textEdited, this, [this] {
            // The sample shows the typed colour at once.
            int rgb[3];
            // toInt yields 0 for empty or non-numeric text, so a cleared field paints as 0, and a
            // typed 300 paints as 255.
            for (int k = 0; k < 3; ++k) rgb[k] = std::clamp(m_colorEdits[k]->text().toInt(), 0, 255);
            PaintSample(rgb[0], rgb[1], rgb[2]);
        });
    }
    colors->addWidget(m_sample, 2, 0, 1, 2);
    colors->addWidget(choose, 2, 2, 1, 4);

    auto* ok = Button(this, "OK", "ok");
    auto* cancel = Button(this, "Cancel", "cancel");
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);

    auto* middle = new QHBoxLayout;
    middle->addWidget(m_ctl, 1);
    middle->addLayout(listButtons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(colors);
    layout->addLayout(bottom);
    // Leaves 140 pixels for the button column beside the table.
    resize(m_ctl->sizeHint().width() + 140, 460);

    connect(reset, &QPushButton::clicked, this, &CColorTableDlg::OnReset);
    connect(insert, &QPushButton::clicked, this, &CColorTableDlg::OnInsert);
    connect(remove, &QPushButton::clicked, this, &CColorTableDlg::OnDelete);
    connect(update, &QPushButton::clicked, this, &CColorTableDlg::OnUpdate);
    connect(choose, &QPushButton::clicked, this, &CColorTableDlg::OnChoose);
    connect(ok, &QPushButton::clicked, this, &CColorTableDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CColorTableDlg::reject);
    connect(m_ctl, &CColorTableCtl::IntervalClicked, this, &CColorTableDlg::ShowSelection);
    PaintSample(0, 0, 0);
}

CColorTableDlg::~CColorTableDlg() {
    // Destroyed while a map is edited (its window or the program closing): editing ends
    // without writing the colour file.
    if (m_pMap) m_pMap->EndColorEdit(false);
    // Cleared only while it still names this instance, so a newer dialog stays registered.
    if (s_open == this) s_open = nullptr;
}

CColorTableDlg* CColorTableDlg::s_open = nullptr;

bool CColorTableDlg::IsOpen() { return s_open != nullptr; }

void CColorTableDlg::keyPressEvent(QKeyEvent* event) {
    // A tool window: Enter and Escape neither confirm nor close it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void CColorTableDlg::PaintSample(int red, int green, int blue) {
    QPalette palette = m_sample->palette();
    palette.setColor(QPalette::Window, QColor(red, green, blue));
    m_sample->setPalette(palette);
}

void CColorTableDlg::FieldsToControls() {
    m_intervalsEdit->setText(QString::number(m_nIntervals));
    m_breakpoint->setText(m_strBreakpoint);
    m_colorEdits[0]->setText(QString::number(m_nRed));
    m_colorEdits[1]->setText(QString::number(m_nGreen));
    m_colorEdits[2]->setText(QString::number(m_nBlue));
    PaintSample(m_nRed, m_nGreen, m_nBlue);
}

// On success the number goes to value. On failure value is left untouched, a message names the
// range, and the text is selected so it can be retyped. Surrounding spaces are ignored.
bool CColorTableDlg::ReadNumber(QLineEdit* edit, int minimum, int maximum, int32_t& value) {
    bool ok = false;
    const int number = edit->text().trimmed().toInt(&ok);
    if (!ok || number < minimum || number > maximum) {
        CurrentPlatform().MessageBox(
            this, QString("Please enter an integer between %1 and %2.").arg(minimum).arg(maximum),
            kProgramTitle, Buttons::Ok, Icon::Warning);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    value = number;
    return true;
}

bool CColorTableDlg::SetTarget(COstrelChildFrame* frame) {
    if (!frame) return false;
    // The same frame again only redisplays the stored fields: no new edit is begun and no question
    // is asked.
    if (frame == m_pFrame) {
        FieldsToControls();
        return true;
    }
    COstrelView* view = frame->GetActiveView();
    CMap* map = &frame->GetDocument()->m_map;
    bool ok = false;
    {
        WaitCursor wait;
        // The new map's edit is begun before the old one is ended, and the table switches to the
        // new map only if this succeeds.
        ok = map->BeginColorEdit();
        if (ok) {
            m_ctl->SetMap(map, -1);
            ShowSelection(-1);
        }
    }
    // For the previously edited map, Yes ends its edit and keeps the colours. No resets the
    // colours, ends the edit without writing, then rebuilds that view's legend and redraws the
    // view so the restored colours show.
    if (ok && m_pMap) {
        const int keep = CurrentPlatform().MessageBox(
            this, "Keep color changes made to previously editted map?", kProgramTitle,
            Buttons::YesNo, Icon::Question);
        if (keep == kYes) {
            m_pMap->EndColorEdit(true);
        } else {
            m_pMap->ResetColors();
            m_pMap->EndColorEdit(false);
            if (m_pView) {
                if (m_pView->Legend().IsBuilt()) m_pView->Legend().Rebuild();
                m_pView->Repaint();
            }
        }
    }
    if (ok) {
        m_pFrame = frame;
        m_pView = view;
        m_pMap = map;
        // Editing a map whose window closes ends with the window, without writing colours.
        disconnect(m_frameClosing);
        m_frameClosing = connect(&frame->Session(), &CMapSession::Closing, this,
                                 [this] { delete this; });
        m_nIntervals = map->GetIntervalCount();
        setWindowTitle(QString::fromStdString(map->m_strName));
    } else {
        // On failure the new map's edit is ended without writing. The table goes back to the
        // previous map and selection, which m_pFrame, m_pView and m_pMap still name.
        map->EndColorEdit(false);
        m_ctl->SetMap(m_pMap, m_nSel);
    }
    FieldsToControls();
    update();
    return ok;
}

void CColorTableDlg::ShowSelection(int index) {
    m_nSel = index;
    // Any index outside the current intervals, -1 included, clears the selection: the breakpoint
    // is emptied, the colour becomes black and m_nSel becomes -1.
    if (m_pMap && index >= 0 && index < m_pMap->GetIntervalCount()) {
        const MapKey start = m_pMap->GetIntervalStart(index);
        m_strBreakpoint = QString::fromStdString(m_pMap->FormatKey(start));
        const RgbQuad c = m_pMap->GetIntervalColor(start);
        m_nRed = c.red;
        m_nGreen = c.green;
        m_nBlue = c.blue;
    } else {
        m_nSel = -1;
        m_strBreakpoint.clear();
        m_nRed = m_nGreen = m_nBlue = 0;
    }
    m_breakpoint->setText(m_strBreakpoint);
    m_colorEdits[0]->setText(QString::number(m_nRed));
    m_colorEdits[1]->setText(QString::number(m_nGreen));
    m_colorEdits[2]->setText(QString::number(m_nBlue));
    PaintSample(m_nRed, m_nGreen, m_nBlue);
}

void CColorTableDlg::ReportError() {
    CurrentPlatform().MessageBox(this,
                                 "Error occurred. Color intervals may not have been updated "
                                 "properly.",
                                 kProgramTitle, Buttons::Ok, Icon::Warning);
}

void CColorTableDlg::Refresh(int selection) {
    // The table takes the new map state first, then ShowSelection reads the interval by index; a
    // negative index after a failed operation clears the selection.
    m_ctl->SetMap(m_pMap, selection);
    ShowSelection(selection);
    m_intervalsEdit->setText(QString::number(m_nIntervals));
    if (m_pView) {
        CColorLegend& legend = m_pView->Legend();
        // The legend is rebuilt only if it is already built; an unbuilt legend is not created
        // here.
        if (legend.IsBuilt()) legend.Rebuild();
        m_pView->Repaint();
    }
}

void CColorTableDlg::OnReset() {
    if (!m_pMap) return;
    int32_t n = m_nIntervals;
    // n starts as the stored count, so a failed read changes nothing.
    if (!ReadNumber(m_intervalsEdit, 1, 256, n)) return;
    // With the same count nothing is reclassified; only the stored value is updated.
    if (n == m_pMap->GetIntervalCount()) {
        m_nIntervals = n;
        return;
    }
    bool ok = false;
    {
        WaitCursor wait;
        ok = m_pMap->SetClassCount(n);
    }
    // The count is read back from the map rather than taken from n, so even after a failed
    // SetClassCount the field shows what the map holds. The selection moves to the first row.
    m_nIntervals = m_pMap->GetIntervalCount();
    Refresh(0);
    if (!ok) ReportError();
}

void CColorTableDlg::OnInsert() {
    if (!m_pMap) return;
    const std::optional<int64_t> key = CColorBPointInsertDlg::Ask(*m_pMap, this);
    if (!key) return;
    int index = -1;
    {
        WaitCursor wait;
        // The returned index becomes the new selection; a negative value clears the selection and
        // brings up the error message.
        index = m_pMap->InsertInterval(*key);
    }
    m_nIntervals = m_pMap->GetIntervalCount();
    Refresh(index);
    if (index < 0) ReportError();
}

void CColorTableDlg::OnDelete() {
    if (!m_pMap) return;
    // Row 0 is refused with a message. This test comes before the negative check, while a missing
    // selection just does nothing.
    if (m_nSel == 0) {
        CurrentPlatform().MessageBox(this, "Cannot delete first color breakpoint.",
                                     kProgramTitle, Buttons::Ok, Icon::Warning);
        return;
    }
    if (m_nSel < 0) return;
    int index = -1;
    {
        WaitCursor wait;
        // The interval is removed by its start key. The returned index becomes the selection, and
        // a negative value reports an error.
        index = m_pMap->DeleteInterval(m_pMap->GetIntervalStart(m_nSel));
    }
    m_nIntervals = m_pMap->GetIntervalCount();
    Refresh(index);
    if (index < 0) ReportError();
}

void CColorTableDlg::OnUpdate() {
    // Nothing to recolour while no interval is selected.
    if (!m_pMap || m_nSel < 0) return;
    // Each field is read in turn, and the first bad one stops the update with nothing changed.
    int32_t rgb[3] = {m_nRed, m_nGreen, m_nBlue};
    for (int c = 0; c < 3; ++c)
        if (!ReadNumber(m_colorEdits[c], 0, 255, rgb[c])) return;
    m_nRed = rgb[0];
    m_nGreen = rgb[1];
    m_nBlue = rgb[2];
    bool ok = false;
    {
        WaitCursor wait;
        // The values are already within 0..255, so the narrowing casts keep them unchanged.
        ok = m_pMap->SetIntervalColor(m_pMap->GetIntervalStart(m_nSel), uint8_t(m_nRed),
                                      uint8_t(m_nGreen), uint8_t(m_nBlue));
    }
    Refresh(m_nSel);
    if (!ok) ReportError();
}

void CColorTableDlg::OnChoose() {
    if (m_nSel < 0) return;
    int rgb[3];
    // The picker starts from the typed values, clamped, not from the stored colour.
    for (int c = 0; c < 3; ++c) rgb[c] = std::clamp(m_colorEdits[c]->text().toInt(), 0, 255);
    const std::optional<QColor> color =
        CurrentPlatform().ChooseColor(this, QColor(rgb[0], rgb[1], rgb[2]));
    if (!color) return;
    // Nothing is applied until "Update".
    m_colorEdits[0]->setText(QString::number(color->red()));
    m_colorEdits[1]->setText(QString::number(color->green()));
    m_colorEdits[2]->setText(QString::number(color->blue()));
    PaintSample(color->red(), color->green(), color->blue());
}

void CColorTableDlg::accept() {
    if (m_pMap) {
        // Keeps the edits. m_pMap becomes null, so neither closeEvent nor the destructor ends this
        // edit again.
        m_pMap->EndColorEdit(true);
        m_pMap = nullptr;
    }
    // Tells closeEvent that the edit has already ended, so it skips RevertAndEnd.
    m_bEnding = true;
    close();
}

void CColorTableDlg::RevertAndEnd() {
    if (!m_pMap) return;
    bool ok = false;
    {
        WaitCursor wait;
        ok = m_pMap->ResetColors();
        // The edit is ended even when the reset failed, and both results feed one message.
        ok = m_pMap->EndColorEdit(false) && ok;
    }
    // Cleared before the message box, so the edit counts as ended whatever happens during it.
    m_pMap = nullptr;
    if (!ok)
        CurrentPlatform().MessageBox(this,
                                     "Encountered errors trying to revert to old color scheme.\n"
                                     "Color intervals may not have been set properly.",
                                     kProgramTitle, Buttons::Ok, Icon::Warning);
    if (m_pView) {
        if (m_pView->Legend().IsBuilt()) m_pView->Legend().Rebuild();
        m_pView->Repaint();
    }
}

void CColorTableDlg::reject() {
    RevertAndEnd();
    m_bEnding = true;
    close();
}

void CColorTableDlg::closeEvent(QCloseEvent* event) {
    // The close box works like Cancel.
    if (!m_bEnding) RevertAndEnd();
    m_bEnding = true;
    // From now on the program has no colour table open (the window is deleted later).
    if (s_open == this) s_open = nullptr;
    event->accept();
    // Closed is emitted while the window still exists; WA_DeleteOnClose deletes it afterwards.
    emit Closed();
}

}  // namespace ostrel::gui
