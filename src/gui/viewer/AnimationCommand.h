// The View menu's "Animation" command: composes the frames of the active map's output behind
// the progress dialog, then opens (or reuses) the animation control on them.
#pragma once

#include <QPointer>
#include <string>

#include "gui/viewer/AnimationDlg.h"
#include "project/ProjectSettings.h"

namespace ostrel::gui {

// `map` is the map window's map, `frame` its window, `documentPath` and `day` those of its
// document. False when nothing was started (day outside the simulated days, job failed or
// cancelled); the dialog is then left as it was. The caller refuses the command while the
// colour table is open.
bool RunAnimation(const ProjectSettings& settings, CMap* map, QWidget* frame,
                  const std::string& documentPath, int day, QPointer<CAnimationDlg>& dialog,
                  QWidget* parent = nullptr);

inline const char* kColorTableOpenForAnimation =
    "Cannot generate animation frames while Color Table is being edited.\nYou must finish Color "
    "Table editing first.";

}  // namespace ostrel::gui
