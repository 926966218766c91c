/*
 * Locates and opens the read-me. ReadmeFolders gives the search order and FindReadme picks a path
 * from it. OpenReadme either hands that path to the current Platform or tells the user which
 * folders were searched.
 */
#include "gui/platform/ReadmeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "gui/platform/Platform.h"

namespace ostrel::gui {

QStringList ReadmeFolders(const QString& startFolder) {
    const QString executable = QCoreApplication::applicationDirPath();
    QStringList folders{QDir::cleanPath(startFolder), QDir::cleanPath(executable),
                        QDir::cleanPath(executable + "/../share/doc/ostrel")};
    // When the program is started from the executable's folder, the first two entries are equal
    // after cleanPath, so that folder appears only once in the search and in the message.
    folders.removeDuplicates();
    return folders;
}

QString FindReadme(const QString& startFolder) {
    for (const QString& folder : ReadmeFolders(startFolder)) {
        const QString path = QDir(folder).filePath(kReadmeName);
        if (QFileInfo::exists(path)) return path;
    }
    // A path is returned even when no folder holds the file, so OpenReadme can report the missing
    // file later.
    return QDir(startFolder).filePath(kReadmeName);
}

void OpenReadme(QWidget* parent, const QString& path) {
    if (QFileInfo::exists(path)) {
        // Nothing is reported when the desktop cannot open an existing file.
        CurrentPlatform().ShellOpen(path);
        return;
    }
    // The searched list is rebuilt from the folder of `path`, with one folder per line.
    const QString searched = ReadmeFolders(QFileInfo(path).absolutePath()).join("\n");
    CurrentPlatform().MessageBox(parent,
                                 QString("The read-me file \"%1\" was not found. Searched:\n%2")
                                     .arg(kReadmeName, searched),
                                 kProgramTitle, Buttons::Ok, Icon::Information);
}

}  // namespace ostrel::gui
