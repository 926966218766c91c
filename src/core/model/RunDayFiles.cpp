// The rasters of one simulated day: outputs created and inputs checked before the phases (on
// the run's thread, so a missing file fails the day before any worker starts), each worker's
// own handles on them for a phase, and the retention rule that deletes the day files the
// project does not keep.
#include <cstdio>

#include "model/RunContext.h"
#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"

namespace ostrel {

namespace {

// The canopy conductance has no catalogue name: it is written only when a template is set.
bool WritesCanopyWater(const RunContext& run, int k) {
    return !(kCanopyWaterSlot[k] == kSlotConductance && run.Template(kSlotConductance).empty());
}

const char* const kPrevStateWhat = "soil state raster of the previous day";
const char* const kPrevSnowWhat = "snow raster of the previous day";

std::string ClimateWhat(int day) {
    return "climate raster (run the climate interpolation for day " + std::to_string(day) +
           " first)";
}

}  // namespace

void PrepareDayFiles(RunContext& run, int day) {
    if (!run.Running()) return;
    run.step = "day " + std::to_string(day) + ", opening the day's rasters";
    for (int k = 0; k < kSoilStateDayFields; ++k)
        run.CheckInput(run.DayFile(kSoilFieldSlot[kDaySoilFields[k]], day - 1), sizeof(float),
                       kPrevStateWhat);
    for (int k = 0; k < kSnowRows; ++k)
        run.CheckInput(run.DayFile(kSnowSlot[k], day - 1), sizeof(float), kPrevSnowWhat);
    for (int k = 0; k < kSoilStateDayFields; ++k)
        run.CreateEmptyOutput(run.DayFile(kSoilFieldSlot[kDaySoilFields[k]], day),
                              "the soil state raster");
    for (int k = 0; k < kSnowRows; ++k)
        run.CreateEmptyOutput(run.DayFile(kSnowSlot[k], day), "the snow raster");
    for (int k = 0; k < kCanopyWaterRasterFields; ++k)
        if (WritesCanopyWater(run, k))
            run.CreateEmptyOutput(run.DayFile(kCanopyWaterSlot[k], day), "the canopy water raster");
    for (int k = 0; k < kEnergyRows; ++k)
        run.CreateEmptyOutput(run.DayFile(kEnergySlot[k], day), "the snowmelt raster");
    for (int k = 0; k < kCarbonRows; ++k)
        run.CreateEmptyOutput(run.DayFile(kCarbonSlot[k], day), "the daily flux raster");
    run.CreateEmptyOutput(run.DayFile(kSlotWaterIn, day), "the water input raster");
    for (int k = 0; k < kSoilOutRows; ++k)
        run.CreateEmptyOutput(run.DayFile(kSoilOutSlot[k], day), "the soil flux raster");
    for (int k = 0; k < kClimateRows; ++k)
        run.CheckInput(run.DayFile(kClimateSlot[k], day), sizeof(int16_t), ClimateWhat(day));
}

bool OpenCanopyFiles(RunContext& run, CanopyFiles& f, int day) {
    if (f.open) return !run.error;
    f.open = true;
    const ProjectSettings& s = run.s;
    run.OpenInput(f.texture, run.texturePath, 1, "soil texture raster");
    run.OpenInput(f.landCover, PathField(s.landCoverFile), 1, "land cover raster");
    run.OpenInput(f.lai, PathField(s.laiFile), 1, "leaf area index raster");
    run.OpenInput(f.mask, PathField(s.watershedFile), 1, "watershed mask raster");
    for (int k = 0; k < kSoilStateDayFields; ++k)
        run.OpenInput(f.statePrev[k], run.DayFile(kSoilFieldSlot[kDaySoilFields[k]], day - 1),
                      sizeof(float), kPrevStateWhat);
    for (int k = 0; k < kSnowRows; ++k)
        run.OpenInput(f.snowPrev[k], run.DayFile(kSnowSlot[k], day - 1), sizeof(float),
                      kPrevSnowWhat);
    for (int k = 0; k < kClimateRows; ++k)
        run.OpenInput(f.climate[k], run.DayFile(kClimateSlot[k], day), sizeof(int16_t),
                      ClimateWhat(day));
    for (int k = 0; k < kCanopyWaterRasterFields; ++k)
        if (WritesCanopyWater(run, k))
            run.OpenForUpdate(f.canopyWaterOut[k], run.DayFile(kCanopyWaterSlot[k], day));
    for (int k = 0; k < kEnergyRows; ++k)
        run.OpenForUpdate(f.energyOut[k], run.DayFile(kEnergySlot[k], day));
    for (int k = 0; k < kCarbonRows; ++k)
        run.OpenForUpdate(f.carbonOut[k], run.DayFile(kCarbonSlot[k], day));
    run.OpenForUpdate(f.waterInOut, run.DayFile(kSlotWaterIn, day));
    for (int k = 0; k < kSnowRows; ++k) run.OpenForUpdate(f.snowNext[k], run.DayFile(kSnowSlot[k], day));
    return !run.error;
}

bool OpenSoilFiles(RunContext& run, SoilFiles& f, int day) {
    if (f.open) return !run.error;
    f.open = true;
    const ProjectSettings& s = run.s;
    run.OpenInput(f.texture, run.texturePath, 1, "soil texture raster");
    run.OpenInput(f.landCover, PathField(s.landCoverFile), 1, "land cover raster");
    run.OpenInput(f.mask, PathField(s.watershedFile), 1, "watershed mask raster");
    run.OpenInput(f.dem, PathField(s.demFile), sizeof(float), "elevation raster");
    for (int field : kStaticSoilFields)
        run.OpenInput(f.fields[field], run.Template(kSoilFieldSlot[field]), sizeof(float),
                      "static soil raster");
    for (int field : kDaySoilFields)
        run.OpenInput(f.fields[field], run.DayFile(kSoilFieldSlot[field], day - 1), sizeof(float),
                      kPrevStateWhat);
    run.OpenInput(f.waterIn, run.DayFile(kSlotWaterIn, day), sizeof(float),
                  "water input raster of the day");
    run.OpenInput(f.prevSnowDepth, run.DayFile(kSlotSnowDepth, day - 1), sizeof(float),
                  "snow depth raster of the previous day");
    run.OpenInput(f.npp, run.DayFile(kSlotNpp, day), sizeof(float), "NPP raster of the day");
    run.OpenInput(f.tmax, run.DayFile(kSlotTmax, day), sizeof(int16_t),
                  "maximum temperature climate raster");
    for (int k = 0; k < kCanopyWaterReadBack; ++k)
        run.OpenInput(f.canopyWater[k], run.DayFile(kCanopyWaterSlot[k], day), sizeof(float),
                      "canopy water raster of the day");
    for (int k = 0; k < kSoilStateDayFields; ++k)
        run.OpenForUpdate(f.stateNext[k], run.DayFile(kSoilFieldSlot[kDaySoilFields[k]], day));
    for (int k = 0; k < kSoilOutRows; ++k)
        run.OpenForUpdate(f.out[k], run.DayFile(kSoilOutSlot[k], day));
    return !run.error;
}

void CloseCanopyFiles(RunContext& run, CanopyFiles& f) {
    for (RasterRowReader* r : {&f.texture, &f.landCover, &f.lai, &f.mask}) r->Close();
    for (auto& r : f.statePrev) r.Close();
    for (auto& r : f.snowPrev) r.Close();
    for (auto& r : f.climate) r.Close();
    for (auto& w : f.canopyWaterOut) run.CloseOutput(w);
    for (auto& w : f.energyOut) run.CloseOutput(w);
    for (auto& w : f.carbonOut) run.CloseOutput(w);
    run.CloseOutput(f.waterInOut);
    for (auto& w : f.snowNext) run.CloseOutput(w);
    f.open = false;
}

void CloseSoilFiles(RunContext& run, SoilFiles& f) {
    for (RasterRowReader* r : {&f.texture, &f.landCover, &f.mask, &f.dem, &f.waterIn,
                               &f.prevSnowDepth, &f.npp, &f.tmax})
        r->Close();
    for (auto& r : f.fields) r.Close();
    for (auto& r : f.canopyWater) r.Close();
    for (auto& w : f.stateNext) run.CloseOutput(w);
    for (auto& w : f.out) run.CloseOutput(w);
    f.open = false;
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
