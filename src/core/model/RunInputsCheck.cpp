#include "model/RunInputsCheck.h"

#include <cstdint>
#include <string>

#include "project/OutputCatalogue.h"

namespace ostrel {

void CheckClimateOfAllDays(RunContext& run, int firstDay) {
    run.step = "checking the climate rasters of every day";
    for (int day = firstDay; day <= run.s.endDay && run.Running(); ++day)
        for (int k = 0; k < kClimateRows && run.Running(); ++k)
            run.CheckInput(run.DayFile(kClimateSlot[k], day), sizeof(int16_t),
                           "climate raster (run the climate interpolation for day " +
                               std::to_string(day) + " first)");
}

}  // namespace ostrel
