// Lateral subsurface flow between each pixel of the current line and its eight neighbours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "processes/LineWindow.h"
#include "project/PixelRecords.h"
#include "project/SentinelValues.h"

namespace ostrel {

// The nine cells around a pixel, row by row (see LateralFlow.cpp for the picture).
constexpr int kNeighbourhoodCells = 9;
constexpr int kCentreCell = 4;
// Line and pixel offsets of each cell from the centre.
inline constexpr int kNeighbourRowOffset[kNeighbourhoodCells] = {-1, -1, -1, 0, 0, 0, 1, 1, 1};
inline constexpr int kNeighbourColOffset[kNeighbourhoodCells] = {-1, 0, 1, -1, 0, 1, -1, 0, 1};
constexpr bool IsDiagonalNeighbour(int cell) {
    return kNeighbourRowOffset[cell] != 0 && kNeighbourColOffset[cell] != 0;
}
// The exchange's geometry, in cell widths: the width of the face a flow crosses (half a cell
// across an edge, 0.354 across a corner) and the distance between cell centres.
constexpr double kEdgeWidth = 0.5;
constexpr double kDiagonalWidth = 0.354;
constexpr double kDiagonalDistance = 1.414;

// Where no exchange is computed the base-flow row holds kBaseflowFill and the inflow and
// outflow rows kInactiveSoilFill.

class TransmissivityMemo;

// Computes base flow, inflow and outflow of every pixel of `line` from the day d-1 windows
// (slot rule of CurrentWindowSlot) and marks each computed pixel in `flowFlag`.
void ComputeLateralFlow(const RunGrid& grid, int line, const uint8_t* maskRow,
                        const float* const headElevation[kWindowSlots],
                        int32_t* const flowFlag[kWindowSlots],
                        const SoilState* const soilWindow[kWindowSlots], float* baseflowRow,
                        float* inflowRow, float* outflowRow, TransmissivityMemo& memo);

// True when neighbourhood cell `cell` (0..8) of pixel (line, pixel) lies inside the grid.
bool NeighbourPresent(int cell, int line, int pixel, const RunGrid& grid);

// Copies the window records of the present neighbours of (line, pixel) into `cells`; absent
// cells are left as the caller prepared them.
void GatherNeighbourhood(const SoilState* const soilWindow[kWindowSlots],
                         SoilState cells[kNeighbourhoodCells], int line, int pixel,
                         const RunGrid& grid);

// Transmissivity (m2/day) of the saturated soil below the water table of one cell, from its
// conductivity decay, water table, profile depth and horizontal conductivity.
double TransmissivityOf(float k0DecayM, float waterTable, float maxDepthZ, float ksHoriz);
double Transmissivity(const SoilState& cell);

// A cell's transmissivity is needed for its own line and for the lines above and below it. The
// memo keeps, for each pixel of the last three lines (a line at line mod 3), the value together
// with the four fields it came from; when the same bits come back the value is taken again
// instead of its two exponentials. The key is the argument list of TransmissivityOf, so a
// place that a later line, day or grid reuses can only give the value those fields give:
// results do not change. A worker owns one in its workspace.
class TransmissivityMemo {
public:
    double Get(int line, int pixel, const SoilState& cell) {
        const std::size_t place = static_cast<std::size_t>(line % 3) * m_pixels + pixel;
        const Key key{cell.k0DecayM, cell.waterTable, cell.maxDepthZ, cell.ksHoriz};
        Entry& e = m_entries[place];
        if (std::memcmp(&e.key, &key, sizeof(Key)) != 0) {
            e.key = key;
            e.value = TransmissivityOf(key.k0DecayM, key.waterTable, key.maxDepthZ, key.ksHoriz);
        }
        return e.value;
    }
    // Makes room for three lines of `pixels` cells.
    void Fit(int pixels) {
        m_pixels = static_cast<std::size_t>(pixels);
        // Zero fields give a transmissivity of 0 (the conductivity itself): a fresh entry holds
        // exactly that.
        if (m_entries.size() < 3 * m_pixels) m_entries.resize(3 * m_pixels, Entry{});
    }

private:
    struct Key {
        float k0DecayM, waterTable, maxDepthZ, ksHoriz;
    };
    struct Entry {
        Key key{0.0f, 0.0f, 0.0f, 0.0f};
        double value = 0.0;
    };
    std::size_t m_pixels = 0;
    std::vector<Entry> m_entries;
};

// Fills one transmissivity per neighbourhood cell; absent cells get 0.
void ComputeNeighbourFlows(int line, int pixel, const SoilState cells[kNeighbourhoodCells],
                           double transmissivity[kNeighbourhoodCells], const RunGrid& grid);

}  // namespace ostrel
