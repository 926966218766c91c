// Vertical soil water: water table, saturation deficit, unsaturated storage, runoff,
// capillary rise and percolation of every pixel of a line.
#pragma once

#include <cstdint>

#include "model/PixelRecords.h"
#include "project/VEROD_ProjectSettings.h"

namespace ostrel {

void ComputeVerticalSoilWater(const RunGrid& grid, const float* baseflowRow,
                              const float* waterInputRow, float* runoffRow,
                              const uint8_t* textureRow, const SoilTextureRow* soilTextures,
                              SoilState* soilRow, float* capillaryRiseRow, float* percolationRow,
                              const CanopyWaterFluxes* canopyWaterRow, const uint8_t* landCoverRow,
                              const uint8_t* maskRow);

}  // namespace ostrel
