// The readable listing of a settings record printed by `ostrel-cli settings show`.
#pragma once

#include <string>

#include "project/ProjectSettings.h"

namespace ostrel::cli {

// Every field by name with its wizard label: header values, input paths, the soil texture
// table, output directory and templates, intervals and flags, land-cover ranges per class as
// minimum and maximum, and the 36 x 9 parameter table with the page labels as row names.
std::string FormatSettingsText(const ProjectSettings& settings);

}  // namespace ostrel::cli
