// The project settings wizard: its three pages shown in turn, each modal, until one of them
// ends the wizard.
#pragma once

#include <QString>
#include <string>

#include "project/ProjectSettings.h"
#include "project/WaterModel.h"

class QWidget;

namespace ostrel::gui {

class CProjectSettingsPage;

// Runs the page loop on `settings` (edited in place), the current settings file path `path`
// and the water model kept beside it (read with a loaded file, written with a saved one,
// back to the default when the project is discarded). Returns the final page number: -1
// when the user discarded the project, 0 or 4 when the project is defined.
int RunSettingsWizard(QWidget* parent, ProjectSettings& settings, std::string& path,
                      WaterModel& waterModel, const QString& readmePath);

// Called with each page just before it is shown (tests drive the pages through it).
using PageHook = void (*)(CProjectSettingsPage& page);
void SetWizardPageHook(PageHook hook);

}  // namespace ostrel::gui
