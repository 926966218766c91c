// The rasters of one simulated day: outputs created and inputs checked before the phases (on
// the run's thread, so a missing file fails the day before any worker starts), each worker's
// own handles on them for a phase, and the retention rule that deletes the day files the
// project does not keep.
#include <cstdio>

#include "model/RunInputsCheck.h"
#include "model/RunPhases.h"
#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"

namespace ostrel {

void PrepareDayFiles(RunContext& run, int day) {
    if (!run.Running()) return;
    run.step = "day " + std::to_string(day) + ", opening the day's rasters";
    // The inputs first: a day that cannot run creates no file.
    CheckPhaseInputs(run, run.canopyRasters, RasterDay::kDayBefore, day);
    CheckPhaseInputs(run, run.canopyRasters, RasterDay::kDay, day);
    CreatePhaseOutputs(run, {&run.soilRasters, &run.canopyRasters}, day);
    RecordClimateOfDay(run, day);
}

void ApplyRetention(const RunContext& run, int day) {
    for (int slot : RetainedSlots()) {
        const int32_t* interval = RetentionInterval(run.settings, slot, nullptr);
        if (!interval) continue;
        const auto target = RetentionDayToDelete(slot, *interval, day, run.settings.startDay);
        if (!target || run.Template(slot).empty()) continue;
        // A missing file is fine: the rule may look at a day that was never written.
        std::remove(run.DayFile(slot, *target).c_str());
    }
}

}  // namespace ostrel
