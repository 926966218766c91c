// The soil state of the day before the first simulated day, built from the input rasters and
// the soil texture table.
#pragma once

#include <cstdint>

#include "project/PixelRecords.h"
#include "project/ProjectSettings.h"
#include "project/WaterModel.h"

namespace ostrel {

// Fills the n SoilState records of one line. Pixels outside the mask, and pixels whose initial
// water table is below -10 m (no usable value), get a fallback state with the hydraulic
// parameters of the fourth table row. Elsewhere the table row whose textureId equals the
// pixel's id gives the parameters (last match wins; no match leaves them 0) and the input
// rasters give the water table, temperatures and pools; under the conserving water model a
// water table deeper than the soil profile starts at the profile's bottom.
void InitSoilStateLine(const RunGrid& grid, const uint8_t* textureRow, const float* waterTableRow,
                       const float* soilTempRow, const float* const carbonRows[kSoilCarbonPools],
                       const float* const biomassRows[kBiomassPools], const float* soilDepthRow,
                       const SoilTextureRow* soilTextures, const uint8_t* maskRow,
                       SoilState* records, WaterModel water);

// Initial snow depth (mm of snow per m of water times density): swe x 1000 / density, and 0
// when the density is 0 or less so that no inf or NaN enters the state.
float InitialSnowDepth(float snowSwe, float snowDensity);

}  // namespace ostrel
