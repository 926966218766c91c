// Lateral subsurface flow that keeps the basin's water: the exchange of each pixel with its
// eight neighbours under the same law as LateralFlow.h, but counted the same way from both
// sides, whatever order the pixels are visited in, and never taking from a cell more water
// than its saturated zone can give.
#pragma once

#include <cstdint>

#include "processes/LateralFlow.h"
#include "project/PixelRecords.h"

namespace ostrel {

// One line of cells as the exchange reads it; every pointer null for a line outside the grid.
struct LateralLineCells {
    const float* head = nullptr;       // water-table elevation (HeadElevation); >= 9999: none
    const uint8_t* active = nullptr;   // 1 where the cell takes part in the exchange
    const float* drainable = nullptr;  // porosity minus field capacity of the cell's class
    const SoilState* soil = nullptr;   // the day d-1 records
};

// The cells of the lines line - 1, line, line + 1, in that order.
using LateralNeighbourLines = LateralLineCells[3];

// A cell takes part in the exchange when it is inside the watershed, has a land cover, an
// elevation and a water-table elevation.
inline bool IsLateralCell(uint8_t mask, uint8_t landCover, float dem, float head) {
    return IsActivePixel(landCover, mask) && dem < kNoDataElevation && head < kNoDataElevation;
}

// The outflow cap k of every cell of line `line`: 1 when the cell's outflows, summed over
// every neighbour with a water-table elevation, stay within the water that can drain from
// its saturated zone, (porosity - field capacity) x (profile depth - water-table depth) x
// cell area; otherwise that water over the outflows. 0 for cells that take no part.
void ComputeOutflowCaps(const RunGrid& grid, int line, const LateralNeighbourLines& lines,
                        TransmissivityMemo& memo, double* capRow);

// Base flow, inflow and outflow of every pixel of line `line`. Between two active cells the
// flow leaving one is the flow reaching the other, both scaled by the outflow cap of the
// sender (`caps`, rows of the three lines; null outside the grid). Outflow towards a cell
// that takes no part leaves the basin; nothing flows in from such a cell. `toActiveRow`
// receives the outflow towards active cells in metres of water over the pixel's area.
void ComputeConservingLateralFlow(const RunGrid& grid, int line,
                                  const LateralNeighbourLines& lines,
                                  const double* const caps[3], TransmissivityMemo& memo,
                                  float* baseflowRow, float* inflowRow, float* outflowRow,
                                  float* toActiveRow);

// The part of the described exchange's outflow of each computed pixel of line `line` that
// goes to active cells, in metres of water over the pixel's area (0 where the exchange
// computed nothing: the base-flow row holds its fill there). For the water books.
void DescribedOutflowToActive(const RunGrid& grid, int line, const LateralNeighbourLines& lines,
                              TransmissivityMemo& memo, const float* baseflowRow,
                              float* toActiveRow);

}  // namespace ostrel
