// Opening and closing the rasters of one simulated day, and the retention rule that deletes
// the day files the project does not keep.
#include <cstdio>

#include "model/RunContext.h"
#include "project/OutputCatalogue.h"

namespace ostrel {

void OpenDayFiles(RunContext& run, int day) {
    if (!run.Running()) return;
    run.step = "day " + std::to_string(day) + ", opening the day's rasters";
    for (int k = 0; k < kSoilStateDayFields; ++k) {
        const int slot = kSoilFieldSlot[kDaySoilFields[k]];
        run.OpenInput(run.statePrev[k], run.DayFile(slot, day - 1), sizeof(float),
                      "soil state raster of the previous day");
    }
    for (int k = 0; k < kSnowRows; ++k)
        run.OpenInput(run.snowPrev[k], run.DayFile(kSnowSlot[k], day - 1), sizeof(float),
                      "snow raster of the previous day");
    for (int k = 0; k < kSoilStateDayFields; ++k)
        run.CreateOutput(run.stateNext[k], run.DayFile(kSoilFieldSlot[kDaySoilFields[k]], day),
                         "the soil state raster");
    for (int k = 0; k < kSnowRows; ++k)
        run.CreateOutput(run.snowNext[k], run.DayFile(kSnowSlot[k], day), "the snow raster");
    for (int k = 0; k < kCanopyWaterRasterFields; ++k) {
        // The canopy conductance has no catalogue name: written only when a template is set.
        if (kCanopyWaterSlot[k] == kSlotConductance && run.Template(kSlotConductance).empty())
            continue;
        run.CreateOutput(run.canopyWaterOut[k], run.DayFile(kCanopyWaterSlot[k], day),
                         "the canopy water raster");
    }
    const int energySlots[3] = {kSlotNetRadiation, kSlotSensibleHeat, kSlotLatentHeat};
    for (int k = 0; k < 3; ++k)
        run.CreateOutput(run.energyOut[k], run.DayFile(energySlots[k], day), "the snowmelt raster");
    for (int k = 0; k < kCarbonRows; ++k)
        run.CreateOutput(run.carbonOut[k], run.DayFile(kCarbonSlot[k], day), "the daily flux raster");
    run.CreateOutput(run.waterInOut, run.DayFile(kSlotWaterIn, day), "the water input raster");
    for (int k = 0; k < kSoilOutRows; ++k)
        run.CreateOutput(run.soilOut[k], run.DayFile(kSoilOutSlot[k], day), "the soil flux raster");
    for (int k = 0; k < kClimateRows; ++k)
        run.OpenInput(run.climate[k], run.DayFile(kClimateSlot[k], day), sizeof(int16_t),
                      "climate raster (run the climate interpolation for day " +
                          std::to_string(day) + " first)");
    for (RasterRowReader* r : {&run.texture, &run.landCover, &run.lai, &run.mask}) run.Rewind(*r);
    // Soil_K0DecayM, Soil_SatSuction, Soil_SatKv and Soil_SatKh.
    for (int k = 0; k < 4; ++k) run.Rewind(run.staticSoil[k]);
}

// Between the phases: the canopy outputs are complete; the soil phase reads some of them back.
void ReopenForSoilPhase(RunContext& run, int day) {
    if (!run.Running()) return;
    run.step = "day " + std::to_string(day) + ", reopening the canopy outputs";
    for (auto& w : run.canopyWaterOut) run.CloseOutput(w);
    for (auto& w : run.energyOut) run.CloseOutput(w);
    for (auto& w : run.carbonOut) run.CloseOutput(w);
    for (auto& w : run.snowNext) run.CloseOutput(w);
    run.CloseOutput(run.waterInOut);
    for (auto& r : run.snowPrev) r.Close();
    run.climate[kTmax].Close();

    for (int k = 0; k < 7; ++k)
        run.OpenInput(run.canopyWaterIn[k], run.DayFile(kCanopyWaterSlot[k], day), sizeof(float),
                      "canopy water raster of the day");
    run.OpenInput(run.waterInIn, run.DayFile(kSlotWaterIn, day), sizeof(float),
                  "water input raster of the day");
    run.OpenInput(run.climate[kTmax], run.DayFile(kSlotTmax, day), sizeof(int16_t),
                  "maximum temperature climate raster");
    run.OpenInput(run.nppIn, run.DayFile(kSlotNpp, day), sizeof(float), "NPP raster of the day");
    run.OpenInput(run.snowPrev[kSnowDepth], run.DayFile(kSlotSnowDepth, day - 1), sizeof(float),
                  "snow depth raster of the previous day");
    for (RasterRowReader* r : {&run.landCover, &run.mask, &run.dem, &run.texture}) run.Rewind(*r);
    for (auto& r : run.staticSoil) run.Rewind(r);
    for (auto& r : run.statePrev) run.Rewind(r);
}

void ApplyRetention(const RunContext& run, int day) {
    for (int slot : RetainedSlots()) {
        const int32_t* interval = RetentionInterval(run.s, slot, nullptr);
        if (!interval) continue;
        const auto target = RetentionDayToDelete(slot, *interval, day, run.s.startDay);
        if (!target || run.Template(slot).empty()) continue;
        // A missing file is fine: the rule may look at a day that was never written.
        std::remove(run.DayFile(slot, *target).c_str());
    }
}

}  // namespace ostrel
