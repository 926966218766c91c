// What one worker of a model run owns for the day phases: the line buffers of each phase (one
// raster line each; the soil phase's windows three), the canopy work areas, the memos of the
// processes, and its own handles on the rasters of the day. A worker reads and writes only the
// lines of the band it is working on, at their byte offsets, so no worker waits for another's
// reads or writes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "processes/LineWindow.h"
#include "model/CanopyPhaseRasters.h"
#include "model/LateralLines.h"
#include "model/PhaseRasters.h"
#include "model/PixelRecordPacking.h"
#include "model/SoilPhaseRasters.h"
#include "processes/CanopyMemos.h"
#include "processes/CanopyRecords.h"
#include "processes/LateralFlow.h"
#include "processes/SoilCarbonNitrogen.h"
#include "processes/SoilTemperature.h"
#include "project/OutputCatalogue.h"
#include "project/PixelRecords.h"
#include "io/RasterRows.h"

namespace ostrel {

constexpr int kStaticSoilRasters = 6;

// Index of a SoilState field in the field rows (the field's position in the record).
#define OSTREL_SOIL_FIELD(member) static_cast<int>(offsetof(SoilState, member) / sizeof(float))
constexpr int kFieldSatDeficit = OSTREL_SOIL_FIELD(satDeficit);
constexpr int kFieldUnsatStorage = OSTREL_SOIL_FIELD(unsatStorage);
constexpr int kFieldWaterTable = OSTREL_SOIL_FIELD(waterTable);
constexpr int kFieldSurfaceTemp = OSTREL_SOIL_FIELD(surfaceTemp);
constexpr int kFieldPondWater = OSTREL_SOIL_FIELD(pondWater);
constexpr int kFieldBiomass = OSTREL_SOIL_FIELD(biomass);
constexpr int kFieldNitrogen = OSTREL_SOIL_FIELD(nitrogen);
#undef OSTREL_SOIL_FIELD

// The pixel records of a line of the canopy phase, decoded from its rasters (the raster lines
// themselves are in the workspace's canopyRasters) and filled by the canopy step.
struct CanopyBuffers {
    std::vector<double> lai;
    std::vector<CanopyState> canopyState;
    std::vector<DailyClimate> dailyClimate;
    std::vector<CanopyWaterFluxes> canopyWater;
    std::vector<EnergyFluxes> energy;
    std::vector<SnowState> snowState;
    std::array<std::vector<float>, kCarbonRows> carbon;  // before the output scaling
    std::vector<int> inactivePixels;                     // of the current line, in pixel order
    // Per-pixel terms of the current line that only the water books read (mm/day).
    std::vector<float> interceptionSublimation;
    std::vector<float> snowSublimation;
};

// Rows and windows of the soil phase. The windows hold lines of the day d-1 state in three
// stores of one line each; `slotStore` maps window slot s (the slot numbering of the line
// window) to its store, so that moving the window down a line renames the stores instead of
// copying them. `windowLine` says which line each slot holds (-1: none).
struct SoilBuffers {
    std::vector<uint8_t> maskAbove;  // the mask of the line above the band
    std::vector<SoilState> soilWindow;
    std::vector<float> headElevation;
    std::vector<int32_t> flowFlag;
    std::array<int, kWindowSlots> slotStore{0, 1, 2};
    std::array<int, kWindowSlots> windowLine{-1, -1, -1};
    std::vector<SoilState> current;
    std::vector<float> staticFieldsOut;  // where the static fields unpack to: not written
    std::vector<CanopyWaterFluxes> canopyWater;
    // Per-pixel terms of the current line that only the water books read (m/day).
    std::vector<float> unmetDemand;
    std::vector<float> lateralToActive;
    LateralLines lateral;  // the lines around the current one, for the lateral flow
};

// The terms the processes keep from the pixel before (PureCallMemo and TransmissivityMemo):
// the worker's own, handed to the steps it runs, so that no process holds state of its own
// and no two threads share a memo. They change no result.
struct ProcessMemos {
    CanopyMemos canopy;
    SurfaceOffsetMemo surfaceOffset;
    TransmissivityMemo transmissivity;
    SoilCarbonNitrogenMemos soilCarbon;
};

struct BandWorkspace {
    CanopyBuffers canopy;
    SoilBuffers soil;
    VegetationParameters vegetation{};
    CanopyWorkAreas work{};
    PhaseRasterFiles canopyRasters;  // the canopy phase's table, entry for entry
    PhaseRasterFiles soilRasters;  // the soil phase's table, entry for entry
    ProcessMemos memos;

    // Sizes every buffer for lines of `pixels`; throws std::bad_alloc.
    void Allocate(int pixels, const std::vector<PhaseRaster>& canopyTable,
                  const std::vector<PhaseRaster>& soilTable);
};

}  // namespace ostrel
