// The files a model run keeps open grow with its worker count: every worker holds its own
// handles on the day's inputs and outputs (about a hundred). Before the workers start, the
// process's soft limit on open files is raised as far as the hard limit allows; when even
// that is too low for the workers asked for, the run takes fewer workers and says so,
// instead of failing on the first day with "Too many open files".
#pragma once

#include <algorithm>
#include <optional>
#include <string>

#include "model/CanopyPhaseRasters.h"
#include "model/SoilPhaseRasters.h"

namespace ostrel {

// Open files one worker holds at most (a handle on every raster of the larger day phase's
// table), and those the process needs besides them (standard streams, the texture source, the
// run lock, a message-passing library's sockets).
constexpr int kOpenFilesPerWorker = std::max<int>(kCanopyRasters, kSoilRasters);
constexpr int kOpenFilesBesidesWorkers = 64;

struct OpenFileBudget {
    int workers = 1;                   // the workers the limit allows, at least 1
    std::optional<std::string> note;   // set when fewer than asked for
};

// Raises the soft limit toward the need of `workers` (up to the hard limit) and returns the
// workers that fit under the resulting limit.
OpenFileBudget FitWorkersToOpenFiles(int workers);

}  // namespace ostrel
