// A platform for tests: message-box answers and dialog results come from queues, and every
// message, title and opened document is recorded.
#pragma once

#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <memory>

#include "gui/platform/Platform.h"

namespace ostrel::gui::test {

// Stands in as the platform for tests; its public queues are filled by a test before the call that
// consumes them.
class ScriptedPlatform : public Platform {
public:
    // SetPlatform returns the platform it replaces, which the destructor puts back. User settings
    // go to an INI file in a temporary directory that is removed with this object.
    ScriptedPlatform() : previous_(SetPlatform(this)) {
        settings_ = std::make_unique<QSettings>(dir_.filePath("user.ini"), QSettings::IniFormat);
    }
    // When several instances overlap, they must be destroyed in reverse order of construction for
    // the original platform to come back.
    ~ScriptedPlatform() override { SetPlatform(previous_); }

    std::deque<int> answers;               // message-box answers; kOk / first button if empty
    std::deque<QString> files;             // open/save/folder results; "" = cancelled
    QStringList messages;                  // texts of the message boxes shown
    QStringList fileDialogTitles;
    QStringList opened;                    // ShellOpen paths
    QImage clipboard;
    QString clipboardText;

    // Records every text. Answers are taken from the front of the queue; when it is empty, Ok-only
    // boxes return kOk and any other set of buttons returns kYes.
    int MessageBox(QWidget*, const QString& text, const QString&, Buttons buttons,
                   Icon) override {
        messages << text;
        if (!answers.empty()) {
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        }
        return buttons == Buttons::Ok ? kOk : kYes;
    }
    // Records the title even when nothing is queued. An empty queue and a queued "" both yield
    // std::nullopt, which callers treat as a cancelled dialog.
    std::optional<QString> NextFile(const QString& title) {
        fileDialogTitles << title;
        if (files.empty()) return std::nullopt;
        const QString file = files.front();
        files.pop_front();
        if (file.isEmpty()) return std::nullopt;
        return file;
    }
    std::optional<QString> GetOpenFileName(QWidget*, const QString& title,
                                           const FileFilter&) override {
        return NextFile(title);
    }
    std::optional<QString> GetSaveFileName(QWidget*, const QString& title, const FileFilter&,
                                           const QString&) override {
        return NextFile(title);
    }
    std::optional<QString> BrowseForFolder(QWidget*, const QString& title) override {
        return NextFile(title);
    }
    // Always cancelled.
    std::optional<QColor> ChooseColor(QWidget*, const QColor&) override { return std::nullopt; }
    // Records the path and reports success; nothing is opened.
    bool ShellOpen(const QString& path) override {
        opened << path;
        return true;
    }
    void SetClipboardImage(const QImage& image) override { clipboard = image; }
    void SetClipboardText(const QString& text) override { clipboardText = text; }
    QSettings& UserSettings() override { return *settings_; }

private:
    Platform* previous_;
    QTemporaryDir dir_;
    std::unique_ptr<QSettings> settings_;
};

}  // namespace ostrel::gui::test
