// The water rules a project keeps beside its settings file, as the desktop reads and writes
// them: whoever opens, loads or saves a project goes through these two, so the user hears
// of a side file that cannot be read or written in the same words everywhere.
#pragma once

#include <string>

#include "project/WaterModel.h"

class QWidget;

namespace ostrel::gui {

// The choice kept beside `projectFile`, else the default. A side file that cannot be read
// (or names no water model) gives the default too; the user is told unless `quiet`.
WaterModel ReadProjectWaterModel(QWidget* parent, const std::string& projectFile, bool quiet);

// Writes `model` beside `projectFile`; false, with the user told why, when it cannot.
bool KeepProjectWaterModel(QWidget* parent, const std::string& projectFile, WaterModel model);

}  // namespace ostrel::gui
