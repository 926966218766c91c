// Lateral subsurface flow that keeps the basin's water. The law of the exchange is that of
// LateralFlow.cpp (Darcy flow between water-table elevations through the transmissivity of
// the sender's saturated zone, over the same widths and distances), but:
//  - the flow from cell A to cell B is one number, computed from the day d-1 state alone, that
//    leaves A and reaches B, so nothing depends on the order of the pass;
//  - only cells that take part (inside the watershed, with land cover, elevation and water
//    table) send water to their neighbours; what an active cell sends towards one that takes
//    no part leaves the basin;
//  - a cell never sends more than its saturated zone holds above field capacity: when the sum
//    of its outflows exceeds that water, every outflow (and the inflow it is to its
//    neighbour) is scaled down by the same factor. A neighbour's factor depends on the
//    neighbour's own neighbours, so the caller works caps out one line ahead.
#include "processes/ConservingLateralFlow.h"

#include <algorithm>

#include "project/SentinelValues.h"

namespace ostrel {
namespace {

// Flow (m3/day) from a cell at water-table elevation `hFrom` with transmissivity `t` to a
// neighbour at `hTo` below it. The same expression whichever cell it is worked out for, so
// the two sides of an exchange agree to the last bit.
double FlowBetween(int cell, double width, double hFrom, double hTo, double t) {
    const double a = IsDiagonalNeighbour(cell) ? kDiagonalWidth : kEdgeWidth;
    const double d = IsDiagonalNeighbour(cell) ? width * kDiagonalDistance : width;
    return width * a * (hFrom - hTo) / d * t;
}

// The neighbour `cell` of (line, pixel) as row `row` (0..2) of `lines` and its column; false
// when it lies outside the grid.
bool Neighbour(int cell, int line, int pixel, const RunGrid& grid, int& row, int& column) {
    row = 1 + kNeighbourRowOffset[cell];
    column = pixel + kNeighbourColOffset[cell];
    const int r = line + kNeighbourRowOffset[cell];
    return r >= 0 && r < grid.lines && column >= 0 && column < grid.pixels;
}

// Sum of the outflows of the cell (line, p) towards every neighbour with a water-table
// elevation, and the part towards active cells.
struct Outflows {
    double total = 0.0;
    double toActive = 0.0;
};
Outflows OutflowsOf(const RunGrid& grid, int line, int p, const LateralNeighbourLines& lines,
                    double transmissivity) {
    Outflows out;
    const double width = grid.horzResolution;
    const double hC = lines[1].head[p];
    for (int k = 0; k < kNeighbourhoodCells; ++k) {
        int row, column;
        if (k == kCentreCell || !Neighbour(k, line, p, grid, row, column)) continue;
        const double hN = lines[row].head[column];
        if (!(hN < kNoDataElevation) || !(hN < hC)) continue;
        const double flow = FlowBetween(k, width, hC, hN, transmissivity);
        out.total += flow;
        if (lines[row].active[column]) out.toActive += flow;
    }
    return out;
}

}  // namespace

void ComputeOutflowCaps(const RunGrid& grid, int line, const LateralNeighbourLines& lines,
                        TransmissivityMemo& memo, double* capRow) {
    memo.Fit(grid.pixels);
    const double area = static_cast<double>(grid.horzResolution) * grid.vertResolution;
    const LateralLineCells& centre = lines[1];
    for (int p = 0; p < grid.pixels; ++p) {
        if (!centre.active[p]) {
            capRow[p] = 0.0;
            continue;
        }
        const SoilState& soil = centre.soil[p];
        const double t = memo.Get(line, p, soil);
        const double outflow = OutflowsOf(grid, line, p, lines, t).total;
        const double depth = soil.maxDepthZ;
        const double table = std::min(std::max(static_cast<double>(soil.waterTable), 0.0), depth);
        const double drainable = static_cast<double>(centre.drainable[p]) * (depth - table) * area;
        capRow[p] = outflow <= drainable ? 1.0 : std::max(drainable, 0.0) / outflow;
    }
}

void ComputeConservingLateralFlow(const RunGrid& grid, int line,
                                  const LateralNeighbourLines& lines,
                                  const double* const caps[3], TransmissivityMemo& memo,
                                  float* baseflowRow, float* inflowRow, float* outflowRow,
                                  float* toActiveRow) {
    memo.Fit(grid.pixels);
    const double width = grid.horzResolution;
    const double area = static_cast<double>(grid.horzResolution) * grid.vertResolution;
    const LateralLineCells& centre = lines[1];
    for (int p = 0; p < grid.pixels; ++p) {
        if (!centre.active[p]) {
            baseflowRow[p] = kBaseflowFill;
            inflowRow[p] = kInactiveSoilFill;
            outflowRow[p] = kInactiveSoilFill;
            toActiveRow[p] = 0.0f;
            continue;
        }
        const double hC = centre.head[p];
        const double cap = caps[1][p];
        const Outflows out = OutflowsOf(grid, line, p, lines, memo.Get(line, p, centre.soil[p]));
        double inflow = 0.0;
        for (int k = 0; k < kNeighbourhoodCells; ++k) {
            int row, column;
            if (k == kCentreCell || !Neighbour(k, line, p, grid, row, column)) continue;
            if (!lines[row].active[column]) continue;
            const double hN = lines[row].head[column];
            if (!(hN > hC)) continue;
            const double t =
                memo.Get(line + kNeighbourRowOffset[k], column, lines[row].soil[column]);
            inflow += caps[row][column] * FlowBetween(k, width, hN, hC, t);
        }
        const double outflow = cap * out.total;
        baseflowRow[p] = static_cast<float>((inflow - outflow) / area);
        inflowRow[p] = static_cast<float>(inflow);
        outflowRow[p] = static_cast<float>(outflow);
        toActiveRow[p] = static_cast<float>(cap * out.toActive / area);
    }
}

void DescribedOutflowToActive(const RunGrid& grid, int line, const LateralNeighbourLines& lines,
                              TransmissivityMemo& memo, const float* baseflowRow,
                              float* toActiveRow) {
    memo.Fit(grid.pixels);
    const double area = static_cast<double>(grid.horzResolution) * grid.vertResolution;
    for (int p = 0; p < grid.pixels; ++p) {
        if (baseflowRow[p] == kBaseflowFill) {
            toActiveRow[p] = 0.0f;
            continue;
        }
        const double t = memo.Get(line, p, lines[1].soil[p]);
        toActiveRow[p] = static_cast<float>(OutflowsOf(grid, line, p, lines, t).toActive / area);
    }
}

}  // namespace ostrel
