// Before the first day runs: the climate rasters of every day the run will simulate exist
// with the grid's size, so that a missing day fails the run at its start, before any output
// is emptied, instead of hours in, next to the stale files of the days after it.
#pragma once

#include "model/RunContext.h"

namespace ostrel {

// Adds an input the run reads to its record (rank 0), read once for its digest; a file that
// cannot be read fails the run.
void RecordInput(RunContext& run, const std::string& what, const std::string& path);

// Checks the seven climate rasters of each day from `firstDay` to the project's endDay; the
// first missing or short one fails the run with its day and file named.
void CheckClimateOfAllDays(RunContext& run, int firstDay);

}  // namespace ostrel
