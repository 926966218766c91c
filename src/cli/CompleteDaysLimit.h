// The commands that read a run's day files (export, series, frames) use only the days the
// run recorded as complete: a day the run was writing when it stopped is left out, and said.
#pragma once

#include <string>

#include "project/ProjectSettings.h"

namespace ostrel::cli {

// Lowers settings.endDay to the run's last complete day, with a note on stderr naming the
// days left out. False, with the reason on stderr, when no day of the run is complete.
bool LimitToCompleteDays(const std::string& command, ProjectSettings& settings);

}  // namespace ostrel::cli
