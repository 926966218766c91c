/*
 * Desktop wrappers around the water model kept beside a project file. Each one turns a failure
 * from the project layer into a message box and still returns a usable result.
 */
#include "gui/project/ProjectWaterModel.h"

#include <QString>

#include "gui/platform/Platform.h"

namespace ostrel::gui {

WaterModel ReadProjectWaterModel(QWidget* parent, const std::string& projectFile, bool quiet) {
    const KeptWaterModel kept = ReadKeptWaterModel(projectFile);
    // The read error is shown unless quiet; in both cases the outcome is decided below.
    if (kept.error && !quiet)
        CurrentPlatform().MessageBox(
            parent,
            QString::fromStdString(*kept.error) + "\n\nModel runs follow the " +
                WaterModelName(kDefaultWaterModel) +
                " water rules until a water model is chosen in the Run menu.",
            kProgramTitle, Buttons::Ok, Icon::Warning);
    // The default is used whenever no model came back, quiet or not.
    return kept.model.value_or(kDefaultWaterModel);
}

bool KeepProjectWaterModel(QWidget* parent, const std::string& projectFile, WaterModel model) {
    const std::optional<std::string> failed = KeepWaterModel(projectFile, model);
    // An empty result means the side file was written; anything else is the text of the error.
    if (!failed) return true;
    CurrentPlatform().MessageBox(
        parent,
        "Cannot keep the water model beside the project settings file:\n\n" +
            QString::fromStdString(*failed) + "\n\nModel runs of this session follow the " +
            WaterModelName(model) + " water rules; the project file does not remember them.",
        kProgramTitle, Buttons::Ok, Icon::Error);
    return false;
}

}  // namespace ostrel::gui
