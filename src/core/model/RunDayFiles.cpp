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

const char* const kPrevStateWhat = "soil state raster of the previous day";

}  // namespace

void PrepareDayFiles(RunContext& run, int day) {
    if (!run.Running()) return;
    run.step = "day " + std::to_string(day) + ", opening the day's rasters";
    CheckPhaseInputs(run, run.canopyRasters, RasterDay::kDayBefore, day);
    for (int k = 0; k < kSoilStateDayFields; ++k)
        run.CreateEmptyOutput(run.DayFile(kSoilFieldSlot[kDaySoilFields[k]], day),
                              "the soil state raster");
    CreatePhaseOutputs(run, run.canopyRasters, day);
    for (int k = 0; k < kSoilOutRows; ++k)
        run.CreateEmptyOutput(run.DayFile(kSoilOutSlot[k], day), "the soil flux raster");
    CheckPhaseInputs(run, run.canopyRasters, RasterDay::kDay, day);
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
