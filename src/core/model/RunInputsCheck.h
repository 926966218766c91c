// Before the first day runs: the climate rasters of every day the run will simulate exist
// with the grid's size, so that a missing day fails the run at its start, before any output
// is emptied, instead of hours in, next to the stale files of the days after it.
#pragma once

#include <string>
#include <vector>

#include "model/RunContext.h"

namespace ostrel {

// An input the run reads: what it is and its path.
struct InputToRecord {
    std::string what;
    std::string path;
};

// Adds inputs the run reads to its record (rank 0), in their order, each read once for its
// digest; the files are digested by the run's workers side by side. A file that cannot be
// read fails the run (the first in the list is named).
void RecordInputs(RunContext& run, const std::vector<InputToRecord>& inputs);

// Checks the seven climate rasters of each day from `firstDay` to the project's endDay; the
// first missing or short one fails the run with its day and file named.
void CheckClimateOfAllDays(RunContext& run, int firstDay);

// Adds the seven climate rasters of `day` to the run's record (rank 0). Called as the day
// starts, just before its canopy phase reads them: the files are digested while they are in
// the page cache for that phase, not all read once more before the first day.
void RecordClimateOfDay(RunContext& run, int day);

}  // namespace ostrel
