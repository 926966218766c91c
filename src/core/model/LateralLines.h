// The lines around the soil phase's current line that the lateral flow reads besides the
// three-line soil windows: water-table elevations two lines each way (the outflow cap of a
// neighbour depends on the neighbour's own neighbours), whether each cell takes part in the
// exchange and its drainable porosity, and, for the conserving exchange, the outflow caps of
// the line above, the line itself and the line below. Kept in rings by line, so a band reads
// each line of the rasters around it once.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "bands/LineBand.h"
#include "processes/ConservingLateralFlow.h"
#include "processes/LineWindow.h"

namespace ostrel {

class PhaseRasterFiles;
class RunContext;

class LateralLines {
public:
    // Sizes the rings for lines of `pixels`; throws std::bad_alloc.
    void Allocate(int pixels);
    // Forgets every line: the next band reads its lines from two lines above it.
    void BeginBand(const LineBand& band);
    // Reads the rasters around `line` (the soil phase table's around-entries of `files`) up
    // to two lines below it. `soilSlots` are the soil windows with `line` in slot `current`.
    // With `caps`, also works out the outflow caps of line - 1 .. line + 1.
    bool Prepare(RunContext& run, PhaseRasterFiles& files, int line,
                 const SoilState* const soilSlots[kWindowSlots], int current,
                 TransmissivityMemo& memo, bool caps);
    // The cells of line - 1, line and line + 1 (null rows outside the grid) and their caps.
    void Cells(int line, const SoilState* const soilSlots[kWindowSlots], int current,
               LateralNeighbourLines& cells) const;
    void Caps(int line, const double* caps[3]) const;

private:
    static constexpr int kRing = 5;
    int Place(int line) const { return line % kRing; }

    int m_pixels = 0;
    int m_lines = 0;
    int m_nextRead = 0;  // the next line the around-rasters give
    std::array<int, kRing> m_lineOf{};
    std::array<int, kRing> m_capLineOf{};
    std::vector<float> m_head;
    std::vector<uint8_t> m_active;
    std::vector<float> m_drainable;
    std::vector<double> m_cap;
};

}  // namespace ostrel
