// Resuming a model run at day D: the run starts from the state of day D - 1 that an earlier
// run of the same project left on disk instead of rebuilding the initial state.
#pragma once

#include <optional>
#include <string>

#include "project/ProjectSettings.h"

namespace ostrel {

// Nothing when a run can resume at `day`, otherwise the reason: the day must lie in
// startDay..endDay; the six static soil rasters and every state raster of day - 1 must exist
// with exactly lines x pixels float32 values (the first one missing or short is named); and
// each requested annual total needs the daily files of the days before `day`, which the run
// keeps (the first one missing is named).
std::optional<std::string> CheckResumeState(const ProjectSettings& settings, int day);

}  // namespace ostrel
