// Lateral subsurface flow between each pixel of the current line and its eight neighbours.
#pragma once

#include <cstdint>

#include "model/LineWindow.h"
#include "model/PixelRecords.h"

namespace ostrel {

// Computes base flow, inflow and outflow of every pixel of `line` from the day d-1 windows
// (slot rule of CurrentWindowSlot) and marks each computed pixel in `flowFlag`.
void ComputeLateralFlow(const RunGrid& grid, int line, const uint8_t* maskRow,
                        const float* const headElevation[kWindowSlots],
                        int32_t* const flowFlag[kWindowSlots],
                        const SoilState* const soilWindow[kWindowSlots], float* baseflowRow,
                        float* inflowRow, float* outflowRow);

}  // namespace ostrel
