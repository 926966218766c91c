// Resuming a model run at day D: the run starts from the state of day D - 1 that an earlier
// run of the same project left on disk instead of rebuilding the initial state.
#pragma once

#include <optional>
#include <string>

#include "project/ProjectSettings.h"
#include "project/WaterModel.h"

namespace ostrel {

// Nothing when a run can resume at `day`, otherwise the reason: the day must lie in
// startDay..endDay; the six static soil rasters and every state raster of day - 1 must exist
// with exactly lines x pixels float32 values (the first one missing or short is named); and
// each requested annual total needs the daily files of the days before `day`, which the run
// keeps (the first one missing is named).
std::optional<std::string> CheckResumeState(const ProjectSettings& settings, int day);

// Nothing when the run to continue (named by run.json in the output directory) followed the
// water rules `model`, or when its record does not say; otherwise the reason: the days of one
// run follow one set of rules.
std::optional<std::string> CheckResumeWaterModel(const ProjectSettings& settings, int day,
                                                 WaterModel model);

}  // namespace ostrel
