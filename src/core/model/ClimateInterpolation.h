// The climate interpolation: the worker of job kind 1.
#pragma once

#include "jobs/Job.h"

namespace ostrel {

// Turns the station file into the seven daily climate rasters; returns 0 on success, 1
// otherwise. Calls job.Finish exactly once.
int RunClimateThread(Job& job);

}  // namespace ostrel
