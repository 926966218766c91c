/*
 * Base dialog for the settings pages. Each show started by the program (not by the window system)
 * re-runs OnInitDialog. A page ends itself through Leave, which records the next page number in
 * m_nPage for the wizard loop and accepts. Cancel asks whether to keep the settings: Yes stores
 * the page and leaves with 0, No wipes the path and settings and leaves with -1, and any other
 * answer keeps the page open. The helpers build buttons and edits whose widths follow the font.
 */
#include "project/VEROD_ProjectSettingsPage.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <cstring>

#include "platform/Icons.h"
#include "platform/Platform.h"
#include "project/SettingsChecks.h"

namespace ostrel::gui {

CProjectSettingsPage::CProjectSettingsPage(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setModal(true);
    setWindowIcon(ProgramIcon());
}

void CProjectSettingsPage::showEvent(QShowEvent* event) {
    // Spontaneous show events come from the window system, for example a restore after minimising,
    // and must not reset the fields.
    if (!event->spontaneous()) OnInitDialog();
    QDialog::showEvent(event);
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
        // A page whose fields cannot be stored stays open, so the user can correct them.
        if (!StorePage()) return;
        Leave(0);
    } else if (answer == kNo) {
        m_strSettingsPath.clear();
        // Every byte of the settings is zeroed before leaving with -1.
        if (m_pSettings) std::memset(static_cast<void*>(m_pSettings), 0, sizeof *m_pSettings);
        Leave(-1);
    }
}

void CProjectSettingsPage::OnAnyNotes() { CurrentPlatform().ShellOpen(m_strReadmePath); }

bool CProjectSettingsPage::StorePath(char (&field)[kPathSize], const QLineEdit* edit,
                                     const QString& label) {
    // StorePathField returns a message only when it refuses the text; that message is shown and
    // false tells the caller to stop.
    const std::optional<std::string> refused =
        StorePathField(field, edit->text().toStdString(), label.trimmed().toStdString());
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
    // Example: text 70 pixels wide gives 98; text 50 wide gives 78, which is raised to the minimum
    // of 88.
    const int width = button->fontMetrics().horizontalAdvance(text) + 28;
    button->setMinimumWidth(std::max(88, width));
    return button;
}

QLineEdit* CProjectSettingsPage::MakeEdit(const QString& name, int minimumChars) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance('0') * minimumChars + 12);
    return edit;
}

}  // namespace ostrel::gui
