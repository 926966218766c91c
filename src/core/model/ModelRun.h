// The model run: the worker of job kind 0.
#pragma once

#include "jobs/Job.h"

namespace ostrel {

// Runs the model over the job's settings copy; returns 0 after a complete run, 1 otherwise.
// Calls job.Finish exactly once.
int RunModelThread(Job& job);

}  // namespace ostrel
