// The program's read-me, "OSTREL Readme.txt": where the program looks for it and how it is
// opened ("View ReadMe File" and the wizard's "Any Notes?").
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace ostrel::gui {

inline const char* kReadmeName = "OSTREL Readme.txt";

// The folders searched, in order: the folder the program was started in, the executable's
// folder (a build tree), and the installed documentation folder.
QStringList ReadmeFolders(const QString& startFolder);

// The read-me's path, fixed at start-up: the first folder that holds it, or the start folder
// when none does.
QString FindReadme(const QString& startFolder);

// Opens the read-me at `path` with the desktop; when the file is not there, tells the user
// which folders were searched.
void OpenReadme(QWidget* parent, const QString& path);

}  // namespace ostrel::gui
