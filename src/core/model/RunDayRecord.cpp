#include "model/RunDayRecord.h"

#include "project/CompletedDays.h"

namespace ostrel {

namespace {

void Write(RunContext& run, int throughDay) {
    if (auto failed = WriteCompletedDays(run.settings, {run.settings.startDay, throughDay}))
        run.Fail("cannot record the complete days: " + *failed);
}

}  // namespace

void BeginDayRecord(RunContext& run) {
    if (run.error) return;
    // A resumed run keeps the days before it; a new run keeps nothing, not even the state
    // before its first day, which it writes again.
    Write(run, run.job.resumeDay ? run.job.resumeDay - 1 : run.settings.startDay - 2);
}

void RecordDayComplete(RunContext& run, int day) {
    if (run.error || !run.job.ShouldContinue()) return;
    Write(run, day);
}

}  // namespace ostrel
