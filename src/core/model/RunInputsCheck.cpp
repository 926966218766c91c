#include "model/RunInputsCheck.h"

#include <cstdint>
#include <string>

#include "project/OutputCatalogue.h"

namespace ostrel {

void RecordInput(RunContext& run, const std::string& what, const std::string& path) {
    if (run.record && !run.record->AddInputFile(what, path))
        run.Fail("cannot read the " + what + " '" + path + "' for the run record");
}

void CheckClimateOfAllDays(RunContext& run, int firstDay) {
    run.step = "checking the climate rasters of every day";
    for (int day = firstDay; day <= run.settings.endDay && run.Running(); ++day)
        for (int k = 0; k < kClimateRows && run.Running(); ++k)
            if (run.CheckInput(run.DayFile(kClimateSlot[k], day), sizeof(int16_t),
                               "climate raster (run the climate interpolation for day " +
                                   std::to_string(day) + " first)"))
                RecordInput(run, "climate raster of day " + std::to_string(day),
                            run.DayFile(kClimateSlot[k], day));
}

}  // namespace ostrel
