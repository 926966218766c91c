// The thin layer between the program and the desktop: message boxes, file, folder and colour
// choosers, shell open, clipboard and per-user settings. Every window of the program goes
// through the one current Platform, so tests can replace it with a scripted one that answers
// from a queue and records what would have been shown.
#pragma once

#include <QColor>
#include <Qt>
#include <QImage>
#include <QString>
#include <optional>

class QWidget;
class QFileDialog;
class QSettings;

namespace ostrel::gui {

// Buttons and results of message boxes, numbered as the classic dialog results so that
// callers can compare them with the values the program's commands document.
enum class Buttons { Ok, YesNo, YesNoCancel, OkCancel };
enum class Icon { None, Information, Warning, Error, Question };
enum Answer : int { kOk = 1, kCancel = 2, kYes = 6, kNo = 7 };

// One filter entry of a file dialog: "Ostrel Project Settings File (*.qxps)" with "*.qxps".
struct FileFilter {
    QString description;  // shown to the user, pattern included
    QString pattern;      // e.g. "*.qxps"
};

// Gives a file dialog `filter`; "*.*" lists every file, with or without an extension.
void ApplyFileFilter(QFileDialog& dialog, const FileFilter& filter);

class Platform {
public:
    virtual ~Platform() = default;

    // Shows a modal message box; returns kOk, kCancel, kYes or kNo.
    virtual int MessageBox(QWidget* parent, const QString& text, const QString& caption,
                           Buttons buttons, Icon icon) = 0;

    // Standard open dialog; the file must exist. Empty optional when cancelled.
    virtual std::optional<QString> GetOpenFileName(QWidget* parent, const QString& title,
                                                   const FileFilter& filter) = 0;
    // Standard save dialog; the folder must exist; an existing file is replaced only after
    // the dialog's confirmation. `defaultSuffix` is appended when the user typed none.
    virtual std::optional<QString> GetSaveFileName(QWidget* parent, const QString& title,
                                                   const FileFilter& filter,
                                                   const QString& defaultSuffix) = 0;
    // Folder picker (file-system folders only).
    virtual std::optional<QString> BrowseForFolder(QWidget* parent, const QString& title) = 0;
    // Colour chooser.
    virtual std::optional<QColor> ChooseColor(QWidget* parent, const QColor& initial) = 0;

    // Asks the desktop to open a local document with its default handler. Returns false
    // when that could not be started; callers decide whether to report it.
    virtual bool ShellOpen(const QString& localPath) = 0;

    // Puts an image on the clipboard.
    virtual void SetClipboardImage(const QImage& image) = 0;
    // Puts a text on the clipboard.
    virtual void SetClipboardText(const QString& text) = 0;

    // Per-user settings of the program ("Varnholt", "Ostrel").
    virtual QSettings& UserSettings() = 0;
};

// The platform in use. Defaults to the real desktop.
Platform& CurrentPlatform();
// Replaces the platform (tests); nullptr restores the desktop one. Returns the previous one.
Platform* SetPlatform(Platform* platform);

// The desktop implementation on Qt Widgets.
class QtPlatform : public Platform {
public:
    QtPlatform();
    ~QtPlatform() override;
    int MessageBox(QWidget* parent, const QString& text, const QString& caption,
                   Buttons buttons, Icon icon) override;
    std::optional<QString> GetOpenFileName(QWidget* parent, const QString& title,
                                           const FileFilter& filter) override;
    std::optional<QString> GetSaveFileName(QWidget* parent, const QString& title,
                                           const FileFilter& filter,
                                           const QString& defaultSuffix) override;
    std::optional<QString> BrowseForFolder(QWidget* parent, const QString& title) override;
    std::optional<QColor> ChooseColor(QWidget* parent, const QColor& initial) override;
    bool ShellOpen(const QString& localPath) override;
    void SetClipboardImage(const QImage& image) override;
    void SetClipboardText(const QString& text) override;
    QSettings& UserSettings() override;

private:
    QSettings* settings_ = nullptr;
};

// The program's look: tool tips appear after 200 ms. Called once by the program's main.
void InstallProgramStyle();

// A modeless tool window owned by the main window: it stays above its owner (a window of the
// normal kind falls behind the main window at the first click into a map), with a caption,
// a system menu, minimise, maximise and close boxes.
inline constexpr Qt::WindowFlags kOwnedToolWindow =
    Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
    Qt::WindowCloseButtonHint;

// The program's title, shown in captions of message boxes and of the main window.
inline const char* kProgramTitle = "KOVA-Selvage V2.0.";

}  // namespace ostrel::gui
