// The rasters of the soil phase: its table (see PhaseRasters.h) and the named view of one line
// of them that the phase's routines fill and drain.
#pragma once

#include <cstdint>
#include <vector>

#include "model/PhaseRasters.h"
#include "model/PixelRecordPacking.h"
#include "project/PixelRecords.h"

namespace ostrel {

// Phase-2 outputs besides the soil state; the heterotrophic respiration is written as the
// soil carbon step computes it, in the unit of its pools (the NPP as written, x nppFactor).
enum SoilOutRow : int {
    kCapillaryRiseRow, kPercolationRow, kRunoffRow, kBaseflowRow, kNepRow, kInflowRow,
    kOutflowRow, kRhRow, kSoilOutRows
};

// Canopy-water rasters the soil phase reads back: all but the conductance.
constexpr int kCanopyWaterReadBack = 7;

// The rasters read around the current line (kSoilAround + these), for the lateral flow.
constexpr int kAroundDem = 0, kAroundWaterTable = 1, kAroundMask = 2, kAroundLandCover = 3,
              kAroundTexture = 4, kAroundRasters = 5;

// The entries of the soil phase's table, group by group.
enum SoilRaster : int {
    kSoilFieldsBefore,  // every field of the soil state by field index: static or day d-1
    kSoilDem = kSoilFieldsBefore + kSoilStateFields,
    kSoilMask,
    kSoilTexture,
    kSoilLandCover,
    kSoilWaterIn,
    kSoilSnowDepthBefore,
    kSoilNpp,
    kSoilTmax,
    kSoilCanopyWater,  // day d, CanopyWaterFluxes order
    kSoilStateOut = kSoilCanopyWater + kCanopyWaterReadBack,  // kDaySoilFields order
    kSoilFluxOut = kSoilStateOut + kSoilStateDayFields,       // SoilOutRow order
    // The lateral flow's lines around the current one (two lines each way): what makes a
    // cell active and its water-table elevation and drainable porosity.
    kSoilAround = kSoilFluxOut + kSoilOutRows,  // kAround... order
    kSoilRasters = kSoilAround + kAroundRasters
};

// Every raster the soil phase reads and writes, in SoilRaster order. The state fields and the
// DEM are read in three-line windows, the mask from the line above the band on, the rasters
// around the line (model/LateralLines.h) from two lines above the band to two below it.
std::vector<PhaseRaster> SoilPhaseRasterTable();

// One line of the soil phase's rasters, by name.
struct SoilLineView {
    const float* fieldsBefore[kSoilStateFields];  // the window line last read
    const float* dem;                             // the window line last read
    const uint8_t* mask;
    const uint8_t* texture;
    const uint8_t* landCover;
    const float* waterIn;
    const float* snowDepthBefore;
    const float* npp;
    const int16_t* tmax;
    const float* canopyWater[kCanopyWaterRasterFields];  // the conductance is not read: null
    float* stateOut[kSoilStateFields];  // by field index; null for the static fields
    float* out[kSoilOutRows];
};

SoilLineView ViewSoilLine(PhaseRasterFiles& files);

}  // namespace ostrel
