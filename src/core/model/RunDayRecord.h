// The model run's side of the record of complete days (project/CompletedDays.h): written
// by rank 0 alone, before the run writes any output and after each day that every rank has
// finished. A failed write fails the run: a day that cannot be recorded is not complete.
#pragma once

#include "model/RunContext.h"

namespace ostrel {

// Before anything is written: the days from the first one this run writes (the resumed day,
// or the project's first day and its initial state) on no longer count as complete.
void BeginDayRecord(RunContext& run);

// Every output of `day` (startDay - 1: the initial state) is complete on every rank.
void RecordDayComplete(RunContext& run, int day);

}  // namespace ostrel
