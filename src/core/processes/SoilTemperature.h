// Soil temperature of the six layers, one implicit day step per pixel of a line.
#pragma once

#include <cstdint>

#include "model/PixelRecords.h"

namespace ostrel {

// Updates surfaceTemp and soilTemp of every pixel of the line. `tmaxTenths` is the day's
// maximum-temperature climate row (int16, tenths of a degree).
void ComputeSoilTemperature(const RunGrid& grid, SoilState* soilRow, const float* prevSnowDepthRow,
                            const uint8_t* landCoverRow, const uint8_t* maskRow,
                            const int16_t* tmaxTenthsRow);

}  // namespace ostrel
