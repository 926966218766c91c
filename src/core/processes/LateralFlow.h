// Lateral subsurface flow between each pixel of the current line and its eight neighbours.
#pragma once

#include <cstdint>

#include "processes/LineWindow.h"
#include "project/PixelRecords.h"
#include "project/SentinelValues.h"

namespace ostrel {

// The nine cells around a pixel, row by row (see LateralFlow.cpp for the picture).
constexpr int kNeighbourhoodCells = 9;
constexpr int kCentreCell = 4;

// Where no exchange is computed the base-flow row holds kBaseflowFill and the inflow and
// outflow rows kInactiveSoilFill.

// Computes base flow, inflow and outflow of every pixel of `line` from the day d-1 windows
// (slot rule of CurrentWindowSlot) and marks each computed pixel in `flowFlag`.
void ComputeLateralFlow(const RunGrid& grid, int line, const uint8_t* maskRow,
                        const float* const headElevation[kWindowSlots],
                        int32_t* const flowFlag[kWindowSlots],
                        const SoilState* const soilWindow[kWindowSlots], float* baseflowRow,
                        float* inflowRow, float* outflowRow);

// True when neighbourhood cell `cell` (0..8) of pixel (line, pixel) lies inside the grid.
bool NeighbourPresent(int cell, int line, int pixel, const RunGrid& grid);

// Copies the window records of the present neighbours of (line, pixel) into `cells`; absent
// cells are left as the caller prepared them.
void GatherNeighbourhood(const SoilState* const soilWindow[kWindowSlots],
                         SoilState cells[kNeighbourhoodCells], int line, int pixel,
                         const RunGrid& grid);

// Transmissivity (m2/day) of the saturated soil below the water table of one cell.
double Transmissivity(const SoilState& cell);

// Fills one transmissivity per neighbourhood cell; absent cells get 0.
void ComputeNeighbourFlows(int line, int pixel, const SoilState cells[kNeighbourhoodCells],
                           double transmissivity[kNeighbourhoodCells], const RunGrid& grid);

}  // namespace ostrel
