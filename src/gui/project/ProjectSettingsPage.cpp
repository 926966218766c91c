/*
 * Base dialog for the wizard pages. A programmatic show refills the page through the subclass's
 * OnInitDialog. The first show after SetPageLayout also sizes the page to the screen and routes
 * every widget that has a tip through eventFilter. Pages end through Leave, which stores the next
 * page number in m_nPage and accepts the dialog; the wizard loop reads that number. Cancel either
 * stores the page and leaves with 0, or clears the record and water model and leaves with -1.
 */
#include "gui/project/ProjectSettingsPage.h"

#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QPushButton>
#include <QHelpEvent>
#include <QShowEvent>
#include <QToolTip>
#include <cstring>

#include "gui/platform/Icons.h"
#include "gui/platform/Platform.h"
#include "gui/platform/ReadmeFile.h"
#include "gui/project/DialogText.h"
#include "project/SettingsChecks.h"

namespace ostrel::gui {

CProjectSettingsPage::CProjectSettingsPage(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setModal(true);
    setWindowIcon(ProgramIcon());
}

void CProjectSettingsPage::showEvent(QShowEvent* event) {
    // Spontaneous shows come from the window system, for example when a minimised window is
    // restored; skipping them keeps unsaved edits from being overwritten with values from the
    // record.
    if (!event->spontaneous()) {
        OnInitDialog();
        // m_fitted is set only inside FitToScreen once a scroll area exists, so tip filters go on
        // only the widgets present at that first fitting; widgets created later do not get them.
        if (!m_fitted) {
            FitToScreen();
            for (QWidget* child : findChildren<QWidget*>())
                if (!child->toolTip().isEmpty()) child->installEventFilter(this);
        }
    }
    QDialog::showEvent(event);
}

bool CProjectSettingsPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && !widget->toolTip().isEmpty()) {
            const auto* help = static_cast<QHelpEvent*>(event);
            // The last argument is the display time in milliseconds, about 33 seconds.
            QToolTip::showText(help->globalPos(), widget->toolTip(), widget, QRect(), 32767);
            // Returning true consumes the event, so Qt's own short-lived tip is not shown as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Call once, before the first show. Item 0 of the dialog layout is the scroll area and item 1 is
// the button row, which FitToScreen reads back by index.
void CProjectSettingsPage::SetPageLayout(QLayout* body, QLayout* buttons) {
    m_body = new QWidget;
    m_body->setLayout(body);
    body->setContentsMargins(12, 12, 12, 4);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(m_body);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(8);
    layout->addWidget(m_scroll, 1);
    buttons->setContentsMargins(12, 0, 12, 0);
    layout->addLayout(buttons);
}

void CProjectSettingsPage::FitToScreen() {
    // The whole page when the screen has room for it, otherwise as much as fits, with the
    // body scrolling.
    if (!m_scroll) return;
    m_fitted = true;
    m_body->ensurePolished();
    m_body->layout()->activate();
    const QSize content = m_body->minimumSizeHint();
    // The extra 20 pixels are the 8-pixel spacing plus the 12-pixel bottom margin set in
    // SetPageLayout.
    const int buttons = layout()->itemAt(1)->sizeHint().height() + 20;
    QSize wanted(content.width(), content.height() + buttons);
    if (const QScreen* screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        // Example: an available area of 1000×800 gives a cap of 950×736. Content of 600×900 is too
        // tall, so the vertical bar's width is added before the cap applies.
        const int maxWidth = room.width() * 95 / 100;
        const int maxHeight = room.height() * 92 / 100;
        if (wanted.height() > maxHeight)
            wanted.rwidth() += m_scroll->verticalScrollBar()->sizeHint().width();
        // Checked after the vertical case, because adding the vertical bar's width can itself push
        // the width over the cap.
        if (wanted.width() > maxWidth)
            wanted.rheight() += m_scroll->horizontalScrollBar()->sizeHint().height();
        wanted = wanted.boundedTo(QSize(maxWidth, maxHeight));
    }
    // This lets the scroll area be smaller than its content, so the capped size takes effect and
    // the rest is reached by scrolling.
    m_scroll->setMinimumSize(0, 0);
    resize(wanted);
}

void CProjectSettingsPage::Leave(int nextPage) {
    m_nPage = nextPage;
    QDialog::done(QDialog::Accepted);
}

void CProjectSettingsPage::OnCancel() {
    const int answer = CurrentPlatform().MessageBox(this, "Keep current settings?",
                                                    kProgramTitle, Buttons::YesNoCancel,
                                                    Icon::Question);
    if (answer == kYes) {
        // When StorePage refuses, the page stays open and nothing is left.
        if (!StorePage()) return;
        Leave(0);
    } else if (answer == kNo) {
        // No clears the whole project: make sure that is meant before anything is lost.
        if (CurrentPlatform().MessageBox(this, kClearProjectQuestion, kProgramTitle,
                                         Buttons::YesNo, Icon::Warning) != kYes)
            return;
        // The path, the record and the water model are all reset before -1 tells the loop the
        // settings were discarded.
        m_strSettingsPath.clear();
        if (m_pSettings) std::memset(static_cast<void*>(m_pSettings), 0, sizeof *m_pSettings);
        if (m_pWaterModel) *m_pWaterModel = kDefaultWaterModel;
        Leave(-1);
    }
}

void CProjectSettingsPage::OnAnyNotes() { OpenReadme(this, m_strReadmePath); }

bool CProjectSettingsPage::StorePath(char (&field)[kPathSize], const QLineEdit* edit,
                                     const QString& label) {
    // A path the user left as it was shown keeps its bytes: a path in another 8-bit
    // encoding does not survive the trip through the edit field's text unchanged.
    if (edit->text() == PathText(field)) return true;
    const std::optional<std::string> refused =
        StorePathField(field, edit->text().toStdString(), label.trimmed().toStdString());
    // The field is left as it was, and false tells the caller to keep the page open.
    if (refused) {
        ShowMessage(QString::fromStdString(*refused));
        return false;
    }
    return true;
}

void CProjectSettingsPage::ShowMessage(const QString& text) {
    CurrentPlatform().MessageBox(this, text, kProgramTitle, Buttons::Ok, Icon::Warning);
}

QPushButton* CProjectSettingsPage::MakeButton(const QString& text, const QString& name) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    // Example: a caption 40 pixels wide gives 68, which is raised to the 88-pixel minimum.
    const int width = button->fontMetrics().horizontalAdvance(text) + 28;
    button->setMinimumWidth(std::max(88, width));
    return button;
}

QLineEdit* CProjectSettingsPage::MakeEdit(const QString& name, int minimumChars) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    // With the default of 10 characters and a 7-pixel digit, the edit is at least 82 pixels wide.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance('0') * minimumChars + 12);
    return edit;
}

}  // namespace ostrel::gui
