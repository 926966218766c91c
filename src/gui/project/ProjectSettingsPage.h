// What the three pages of the project settings wizard share: the application record they
// edit in place, the page number through which they tell the wizard loop where to go next,
// the current settings file path and the water model kept beside it, the read-me, and the
// "Cancel" question.
#pragma once

#include <QDialog>
#include <string>

#include "project/ProjectSettings.h"
#include "project/WaterModel.h"

class QLayout;
class QLineEdit;
class QScrollArea;
class QPushButton;

namespace ostrel::gui {

// Asked after No to "Keep current settings?", before the project is cleared.
inline constexpr const char* kClearProjectQuestion =
    "Clear every project setting?\n\nThe project is closed and all its settings are set to "
    "zero. Files on disk, the settings file included, are not changed.";

class CProjectSettingsPage : public QDialog {
    Q_OBJECT
public:
    explicit CProjectSettingsPage(QWidget* parent);

    ProjectSettings* m_pSettings = nullptr;  // the application record
    int m_nPage = 1;                         // 1, 2, 3; 0 or 4 ends defined; -1 discarded
    std::string m_strSettingsPath;           // the current settings file path
    // The project's water model: read beside a loaded settings file, written beside a saved
    // one. Null when a page runs without it.
    WaterModel* m_pWaterModel = nullptr;
    QString m_strReadmePath;                 // opened by "Any Notes?"

    // Fills the page from the record; run each time the page opens.
    virtual void OnInitDialog() = 0;

    // "Cancel" and Escape: "Keep current settings?" with Yes, No and Cancel; No clears the
    // project once the user confirms it.
    void OnCancel();
    // "Any Notes?": the read-me, opened with the desktop's handler.
    void OnAnyNotes();

    void reject() override { OnCancel(); }

protected:
    // Writes the page's fields into the record without checks (leaving with "< Back", or
    // Cancel answered with Yes). False when the page must stay open.
    virtual bool StorePage() = 0;

    // Sets the page number and closes the page.
    void Leave(int nextPage);

    // Stores the text of `edit` into a path field; a path that does not fit is refused
    // with a message and the field keeps its value.
    bool StorePath(char (&field)[kPathSize], const QLineEdit* edit, const QString& label);

    // A message box with an OK button, captioned with the program title.
    void ShowMessage(const QString& text);

    void showEvent(QShowEvent* event) override;
    // Tips stay up long enough to read the longer input descriptions.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Puts the page together: the body scrolls when the screen is too small for it, the
    // row of buttons stays in view.
    void SetPageLayout(QLayout* body, QLayout* buttons);

    // Helpers for building the pages.
    QPushButton* MakeButton(const QString& text, const QString& name);
    QLineEdit* MakeEdit(const QString& name, int minimumChars = 10);

    // Sizes the page to its content (as much as the screen holds); called when it is first
    // shown and again when new content makes it wider or taller.
    void FitToScreen();

private:
    QScrollArea* m_scroll = nullptr;
    QWidget* m_body = nullptr;
    bool m_fitted = false;
};

}  // namespace ostrel::gui
