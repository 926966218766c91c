// `settings set`: applies name=value assignments and default tables to a record, checked
// with the wizard's page checks.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "project/ProjectSettings.h"

namespace ostrel::cli {

// Loads the named default tables ("soil", "veg"), then applies every "name=value". Setting
// outputDir rebuilds the output templates as leaving the wizard's output page does.
//
// The result is checked with the wizard's page checks: a check that belongs to an assigned
// field must pass, and a check that only reads an assigned field (endDay reads startDay, a
// raster check reads lines and pixels) must not go from passing to failing. So a new, empty
// project can be filled one field at a time, and a valid one cannot be broken.
//
// On any problem the record is left unchanged and the messages are returned, one a line.
std::optional<std::string> ApplySettingsChanges(ProjectSettings& settings,
                                                const std::vector<std::string>& defaults,
                                                const std::vector<std::string>& assignments);

}  // namespace ostrel::cli
