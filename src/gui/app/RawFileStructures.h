// Where the raw file dialog's first answer comes from, and the structures the program keeps
// in the user settings: the one used last and the one each recent file reopens with.
#pragma once

#include <QString>
#include <optional>

#include "gui/project/RawFileDlg.h"
#include "project/ProjectSettings.h"

class QSettings;

namespace ostrel::gui {

// What a recent file reopens with: its structure, and the title and day the command that
// opened it gave (empty and -1 for a file opened by hand).
struct RememberedStructure {
    RawFileLayout layout;
    QString title;
    int day = -1;
};

// The structure the dialog proposes for `path`, the first source that knows: a .hdr beside
// the file (also one that cannot be opened as it is), the structure the file was last
// opened with (`remembered`), the loaded project's grid (`project`, null when none is
// loaded; an output of the project also gives its element type, precision and fill), and
// last the structure used last.
RawFileLayout ProposedStructure(const QString& path, const RawFileLayout* remembered,
                                const ProjectSettings* project, const RawFileLayout& lastUsed);

// The structure kept under `group` of the user settings; nothing when none is or it is not
// a structure the dialog accepts.
std::optional<RememberedStructure> ReadStructure(QSettings& settings, const QString& group);
void WriteStructure(QSettings& settings, const QString& group,
                    const RememberedStructure& structure);

}  // namespace ostrel::gui
