// The soil texture and ecophysiological parameter tables of the sample project.
#pragma once

#include "project/ProjectSettings.h"

namespace ostrel::cli {

// Fills the soil texture table and the 36 x 9 parameter table with the wizard's defaults.
void ApplySampleTables(ProjectSettings& settings);

}  // namespace ostrel::cli
