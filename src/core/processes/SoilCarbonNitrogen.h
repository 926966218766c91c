// Soil carbon and nitrogen: litter, microbial and humus pools, heterotrophic respiration,
// NEP, nitrogen supply and uptake, and the C:N ratios of every pixel of a line.
#pragma once

#include <cstdint>

#include "model/PixelRecords.h"
#include "project/VEROD_ProjectSettings.h"

namespace ostrel {

// `nppRow` is the day's Daily_NPP row as written (times nppFactor, -999.0 when inactive);
// `tmaxTenthsRow` the day's maximum-temperature climate row (int16, tenths).
void ComputeSoilCarbonNitrogen(const RunGrid& grid, SoilState* soilRow, const uint8_t* textureRow,
                               const float* waterInputRow, const float* nppRow,
                               const uint8_t* landCoverRow, const int16_t* tmaxTenthsRow,
                               const uint8_t* maskRow, float* nepRow,
                               const SoilTextureRow* soilTextures);

}  // namespace ostrel
