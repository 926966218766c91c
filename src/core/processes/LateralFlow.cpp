// Lateral subsurface flow: each pixel exchanges saturated-zone water with its eight neighbours,
// driven by the difference in water-table elevation and limited by the transmissivity of the
// saturated soil below the water table. Saturated conductivity decays exponentially with depth
// (TOPMODEL, Beven and Kirkby 1979; as routed cell to cell in DHSVM, Wigmosta et al. 1994), so
// the transmissivity between the water table z and the profile depth Z is
//     T = K (exp(-f z) - exp(-f Z)) / f.
// A water table within 0.15 m of the surface uses a fixed, very conductive top-layer profile.
//
// Neighbourhood numbering (r = line, c = pixel):
//
//         c-1   c   c+1
//   r-1  [ 0 ] [ 1 ] [ 2 ]      NW  N  NE      width factor 0.354 on the diagonals,
//   r    [ 3 ] [ 4 ] [ 5 ]      W   C  E       0.5 across the edges; distance x 1.414
//   r+1  [ 6 ] [ 7 ] [ 8 ]      SW  S  SE      on the diagonals
//
// Every pixel reads only the previous day's windows. Outflow always counts; inflow from an
// interior pixel's neighbour counts only once that neighbour has been processed in this pass
// (its flag is no longer -9999), so that water is not taken twice; pixels on the grid's border
// count every inflow.
#include "processes/LateralFlow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "project/SentinelValues.h"

namespace ostrel {
namespace {

constexpr float kShallowDepth = 0.15f;  // compared as float32
constexpr double kShallowDecay = 7.5048;     // 1/m
constexpr double kShallowConductivity = 280.0;
constexpr double kShallowBottom = 0.15;      // m

}  // namespace

bool NeighbourPresent(int cell, int line, int pixel, const RunGrid& grid) {
    const int r = line + kNeighbourRowOffset[cell];
    const int c = pixel + kNeighbourColOffset[cell];
    return r >= 0 && r < grid.lines && c >= 0 && c < grid.pixels;
}

void GatherNeighbourhood(const SoilState* const soilWindow[kWindowSlots],
                         SoilState cells[kNeighbourhoodCells], int line, int pixel,
                         const RunGrid& grid) {
    const int slot = CurrentWindowSlot(line, grid.lines);
    for (int k = 0; k < kNeighbourhoodCells; ++k) {
        if (!NeighbourPresent(k, line, pixel, grid)) continue;
        cells[k] = soilWindow[slot + kNeighbourRowOffset[k]][pixel + kNeighbourColOffset[k]];
    }
}

double TransmissivityOf(float k0DecayM, float waterTable, float maxDepthZ, float ksHoriz) {
    const double f = k0DecayM;
    const double z = waterTable;
    const double depth = maxDepthZ;
    const double k = ksHoriz;
    if (f > 0.0 && waterTable > kShallowDepth) {
        return (std::exp(-f * z) - std::exp(-f * depth)) * k / f;
    }
    if (f > 0.0 && z > 0.0) {
        return (std::exp(-kShallowDecay * z) - std::exp(-kShallowDecay * kShallowBottom)) *
               kShallowConductivity / kShallowDecay;
    }
    return k;
}

double Transmissivity(const SoilState& cell) {
    return TransmissivityOf(cell.k0DecayM, cell.waterTable, cell.maxDepthZ, cell.ksHoriz);
}

void ComputeNeighbourFlows(int line, int pixel, const SoilState cells[kNeighbourhoodCells],
                           double transmissivity[kNeighbourhoodCells], const RunGrid& grid) {
    for (int k = 0; k < kNeighbourhoodCells; ++k) {
        transmissivity[k] =
            NeighbourPresent(k, line, pixel, grid) ? Transmissivity(cells[k]) : 0.0;
    }
}

namespace {

// Neighbourhood cell k lies at row offset kNeighbourRowOffset[k] and column offset
// kNeighbourColOffset[k], the rows from the top and each row from the left.
constexpr bool NeighbourhoodIsInRowOrder() {
    for (int k = 0; k < kNeighbourhoodCells; ++k)
        if (3 * (kNeighbourRowOffset[k] + 1) + kNeighbourColOffset[k] + 1 != k) return false;
    return true;
}
static_assert(NeighbourhoodIsInRowOrder());

// Transmissivities of three neighbouring columns of the window (rows line-1..line+1), rolled
// along the line so that each cell's profile is evaluated once per line rather than once per
// neighbour. Cells outside the grid hold 0. They are laid out in neighbourhood order, so `t`
// is the neighbourhood's row of transmissivities as it is.
struct TransmissivityColumns {
    static constexpr int At(int row, int col) { return 3 * row + col; }
    double t[kNeighbourhoodCells];  // [At(row offset + 1, column offset + 1)]
    int centre = -2;  // pixel whose neighbourhood is held
    TransmissivityMemo* memo = nullptr;

    void Column(int col, int pixel, int line, int slot, const RunGrid& grid,
                const SoilState* const soilWindow[kWindowSlots]) {
        const int c = pixel + col - 1;
        for (int row = 0; row < 3; ++row) {
            const int r = line + row - 1;
            const bool present = r >= 0 && r < grid.lines && c >= 0 && c < grid.pixels;
            t[At(row, col)] = present ? memo->Get(r, c, soilWindow[slot + row - 1][c]) : 0.0;
        }
    }
    void MoveTo(int pixel, int line, int slot, const RunGrid& grid,
                const SoilState* const soilWindow[kWindowSlots]) {
        if (centre == pixel - 1) {
            for (int row = 0; row < 3; ++row) {
                t[At(row, 0)] = t[At(row, 1)];
                t[At(row, 1)] = t[At(row, 2)];
            }
            Column(2, pixel, line, slot, grid, soilWindow);
        } else {
            for (int col = 0; col < 3; ++col) Column(col, pixel, line, slot, grid, soilWindow);
        }
        centre = pixel;
    }
};

}  // namespace

void ComputeLateralFlow(const RunGrid& grid, int line, const uint8_t* maskRow,
                        const float* const headElevation[kWindowSlots],
                        int32_t* const flowFlag[kWindowSlots],
                        const SoilState* const soilWindow[kWindowSlots], float* baseflowRow,
                        float* inflowRow, float* outflowRow, TransmissivityMemo& memo) {
    const int slot = CurrentWindowSlot(line, grid.lines);
    const double width = grid.horzResolution;
    const double area = static_cast<double>(grid.horzResolution) * grid.vertResolution;
    const bool borderLine = line == 0 || line == grid.lines - 1;

    memo.Fit(grid.pixels);
    TransmissivityColumns columns;
    columns.memo = &memo;
    double centreEverywhere[kNeighbourhoodCells];

    for (int p = 0; p < grid.pixels; ++p) {
        const double hC = headElevation[slot][p];
        if (hC >= kNoDataElevation || flowFlag[slot][p] == kFlowDone || maskRow[p] == 0) {
            baseflowRow[p] = kBaseflowFill;
            inflowRow[p] = kInactiveSoilFill;
            outflowRow[p] = kInactiveSoilFill;
            continue;
        }

        // The same nine values as GatherNeighbourhood + ComputeNeighbourFlows, without copying
        // the records.
        columns.MoveTo(p, line, slot, grid, soilWindow);
        const double* transmissivity = columns.t;
        if (hC < 0.0) {
            // A water table above a negative elevation uses the centre's own transmissivity in
            // every direction.
            std::fill(std::begin(centreEverywhere), std::end(centreEverywhere),
                      columns.t[kCentreCell]);
            transmissivity = centreEverywhere;
        }

        double inflow = 0.0;
        double outflow = 0.0;
        // Adds the flow between the centre and neighbour k; the sums run in neighbourhood
        // order, which their last bits depend on.
        auto addFlow = [&](int k, bool countsEveryInflow) {
            const int nSlot = slot + kNeighbourRowOffset[k];
            const int nPixel = p + kNeighbourColOffset[k];
            const double hN = headElevation[nSlot][nPixel];
            const double weight = hN < kNoDataElevation ? 1.0 : 0.0;
            const double a = IsDiagonalNeighbour(k) ? kDiagonalWidth : kEdgeWidth;
            const double d = IsDiagonalNeighbour(k) ? width * kDiagonalDistance : width;
            if (hN < hC) {
                outflow += width * a * (hC - hN) / d * transmissivity[kCentreCell] * weight;
            } else if (hN >= hC &&
                       (countsEveryInflow || flowFlag[nSlot][nPixel] != kFlowUnprocessed)) {
                inflow += width * a * (hN - hC) / d * transmissivity[k] * weight;
            }
        };
        if (!borderLine && p > 0 && p < grid.pixels - 1) {
            // Inside the grid every neighbour is there and only processed ones give inflow;
            // unrolled, each neighbour's widths and distance are constants.
#pragma GCC unroll 9
            for (int k = 0; k < kNeighbourhoodCells; ++k) {
                if (k != kCentreCell) addFlow(k, false);
            }
        } else {
            for (int k = 0; k < kNeighbourhoodCells; ++k) {
                if (k != kCentreCell && NeighbourPresent(k, line, p, grid)) addFlow(k, true);
            }
        }

        flowFlag[slot][p] = kFlowDone;
        baseflowRow[p] = static_cast<float>((inflow - outflow) / area);
        inflowRow[p] = static_cast<float>(inflow);
        outflowRow[p] = static_cast<float>(outflow);
    }
}

}  // namespace ostrel
