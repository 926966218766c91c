// Tests change a field or two of the current project without going through the wizard.
#pragma once

#include "gui/app/OstrelApp.h"

namespace ostrel::gui {

// Applies `edit` to a copy of the current project's settings and makes the copy the
// project, keeping its settings file and state.
template <typename Edit>
void EditProjectSettings(COstrelApp& app, Edit edit) {
    ProjectSettings settings = app.Settings();
    edit(settings);
    app.SetProject(settings, app.SettingsPath(), app.State());
}

}  // namespace ostrel::gui
