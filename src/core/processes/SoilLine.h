// One line of the soil phase, by name, as the soil steps take it.
#pragma once

#include <cstdint>

#include "project/PixelRecords.h"
#include "project/ProjectSettings.h"
#include "project/WaterModel.h"

namespace ostrel {

// The pixels `range` of a line: the records the soil steps update in place, the day's rows
// they read and the rows they write (indices are positions in the whole line). Each step
// names the rows it uses; the others may be null.
struct SoilLine {
    PixelRange range{0, 0};
    WaterModel water = WaterModel::Described;  // the water rules of the run
    SoilState* soil = nullptr;
    const uint8_t* mask = nullptr;
    const uint8_t* landCover = nullptr;
    const uint8_t* texture = nullptr;
    const SoilTextureRow* soilTextures = nullptr;  // the project's texture table
    const int16_t* tmaxTenths = nullptr;  // the day's maximum temperature raster (int16 tenths)
    const float* snowDepthBefore = nullptr;  // the snow depth of day d-1
    const float* waterInput = nullptr;       // the day's Climate_WaterIn (m)
    const float* npp = nullptr;              // the day's NPP as written (x nppFactor)
    const CanopyWaterFluxes* canopyWater = nullptr;
    float* baseflow = nullptr;  // the lateral flow's base flow, read and completed
    float* runoff = nullptr;
    float* capillaryRise = nullptr;
    float* percolation = nullptr;
    float* nep = nullptr;
    float* rh = nullptr;  // heterotrophic respiration, in the unit of npp
    // Water the soil could not give (a loss the column could not meet, m/day); arrives
    // cleared, the vertical soil water step only adds to it.
    float* unmetDemand = nullptr;
};

}  // namespace ostrel
