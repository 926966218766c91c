// The rasters of the canopy phase: its table (see PhaseRasters.h) and the named view of one
// line of them that the phase's routines fill and drain.
#pragma once

#include <cstdint>
#include <vector>

#include "model/PhaseRasters.h"
#include "model/PixelRecordPacking.h"
#include "project/OutputCatalogue.h"
#include "project/PixelRecords.h"

namespace ostrel {

enum SnowRow : int { kSnowSwe, kSnowDepth, kSnowDensity, kSnowRows };

// Phase-1 carbon and evapotranspiration rasters, written as nppFactor x value. The
// heterotrophic respiration is the soil phase's (SoilOutRow).
enum CarbonRow : int { kGppRow, kNppRow, kRaRow, kEtRow, kUtRow, kCarbonRows };

// Snowmelt terms written to NR, SensibleHeatFlux and LatentHeatFlux.
constexpr int kEnergyRows = 3;

// The entries of the canopy phase's table, group by group.
enum CanopyRaster : int {
    kCanopyTexture,
    kCanopyLandCover,
    kCanopyLai,
    kCanopyMask,
    kCanopyStateBefore,  // the day fields of the soil state, day d-1, in kDaySoilFields order
    kCanopySnowBefore = kCanopyStateBefore + kSoilStateDayFields,  // day d-1, SnowRow order
    kCanopyClimate = kCanopySnowBefore + kSnowRows,                // day d, ClimateRow order
    kCanopyWaterOut = kCanopyClimate + kClimateRows,               // CanopyWaterFluxes order
    kCanopyEnergyOut = kCanopyWaterOut + kCanopyWaterRasterFields,
    kCanopyCarbonOut = kCanopyEnergyOut + kEnergyRows,  // CarbonRow order
    kCanopyWaterInOut = kCanopyCarbonOut + kCarbonRows,
    kCanopySnowOut = kCanopyWaterInOut + 1,  // day d, SnowRow order
    kCanopyRasters = kCanopySnowOut + kSnowRows
};

// Every raster the canopy phase reads and writes, in CanopyRaster order.
std::vector<PhaseRaster> CanopyPhaseRasterTable();

// One line of the canopy phase's rasters, by name.
struct CanopyLineView {
    const uint8_t* texture;
    const uint8_t* landCover;
    const uint8_t* laiBytes;
    const uint8_t* mask;
    const float* stateBefore[kSoilStateFields];  // by field index; null for the static fields
    const float* snowBefore[kSnowRows];
    const int16_t* climate[kClimateRows];
    float* canopyWater[kCanopyWaterRasterFields];
    float* energy[kEnergyRows];
    float* carbon[kCarbonRows];  // as written: nppFactor x value
    float* waterIn;
    float* snow[kSnowRows];
};

CanopyLineView ViewCanopyLine(PhaseRasterFiles& files);

}  // namespace ostrel
