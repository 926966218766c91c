// The preparation every project job of the command line shares: the project file is read into
// the job's own settings copy, the record's values are checked before anything is created,
// and the output directories the job writes into are created when missing.
#pragma once

#include <string>

#include "jobs/Job.h"

namespace ostrel::cli {

// Prepares `job` (whose jobKind is set) from the project file. Prints the reason to stderr and
// returns false when the job cannot start.
bool PrepareProjectJob(const std::string& projectPath, Job& job);

}  // namespace ostrel::cli
