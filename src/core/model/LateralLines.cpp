/*
 * Keeps five-line rings of per-cell lateral data: head elevation, whether the cell exchanges,
 * drainable porosity and outflow caps. Place maps a line to slot line % 5. m_lineOf and
 * m_capLineOf record which line each slot holds, with -1 meaning empty. Allocate comes first, and
 * BeginBand starts each band. Prepare is then called for the band's lines in increasing order,
 * because m_nextRead only moves forward and overwrites the slot of the line five back. Cells and
 * Caps return pointers into the rings, valid until Prepare reuses those slots.
 */
#include "model/LateralLines.h"

#include "model/PhaseRasters.h"
#include "model/RunContext.h"
#include "model/SoilPhaseRasters.h"
#include "project/SoilTextureClass.h"

namespace ostrel {

void LateralLines::Allocate(int pixels) {
    m_pixels = pixels;
    const auto ring = static_cast<std::size_t>(kRing) * pixels;
    m_head.assign(ring, 0.0f);
    m_active.assign(ring, 0);
    m_drainable.assign(ring, 0.0f);
    m_cap.assign(ring, 0.0);
    m_lineOf.fill(-1);
    m_capLineOf.fill(-1);
}

void LateralLines::BeginBand(const LineBand& band) {
    m_nextRead = band.first >= 2 ? band.first - 2 : 0;
    m_lineOf.fill(-1);
    m_capLineOf.fill(-1);
}

bool LateralLines::Prepare(RunContext& run, PhaseRasterFiles& files, int line,
                           const SoilState* const soilSlots[kWindowSlots], int current,
                           TransmissivityMemo& memo, bool caps) {
    m_lines = run.grid.lines;
    const int n = m_pixels;
    const int last = std::min(line + 2, m_lines - 1);
    for (; m_nextRead <= last; ++m_nextRead) {
        for (int k = 0; k < kAroundRasters; ++k) files.ReadEntry(run, kSoilAround + k, m_nextRead);
        // ReadEntry reports failure through run.error, which stops the preparation.
        if (run.error) return false;
        const float* dem = files.Row<float>(kSoilAround + kAroundDem);
        const float* waterTable = files.Row<float>(kSoilAround + kAroundWaterTable);
        const uint8_t* mask = files.Row<uint8_t>(kSoilAround + kAroundMask);
        const uint8_t* landCover = files.Row<uint8_t>(kSoilAround + kAroundLandCover);
        const uint8_t* texture = files.Row<uint8_t>(kSoilAround + kAroundTexture);
        const std::size_t at = static_cast<std::size_t>(Place(m_nextRead)) * n;
        for (int i = 0; i < n; ++i) {
            const float head = HeadElevation(dem[i], waterTable[i]);
            const SoilTextureRow& row = run.settings.soilTextures[TextureClassRow(texture[i])];
            m_head[at + i] = head;
            m_active[at + i] = IsLateralCell(mask[i], landCover[i], dem[i], head) ? 1 : 0;
            // Drainable porosity is the texture class's porosity minus its field capacity.
            m_drainable[at + i] =
                static_cast<float>(row.porosity) - static_cast<float>(row.fieldCapacity);
        }
        m_lineOf[Place(m_nextRead)] = m_nextRead;
    }
    if (!caps) return true;
    // Caps are worked out for line - 1 .. line + 1, clamped to the grid. A slot already holding a
    // line's caps is skipped, so consecutive lines compute each line's caps once, with the soil
    // window slot shifted by l - line.
    for (int l = std::max(line - 1, 0); l <= std::min(line + 1, m_lines - 1); ++l) {
        if (m_capLineOf[Place(l)] == l) continue;
        LateralNeighbourLines cells;
        Cells(l, soilSlots, current + (l - line), cells);
        ComputeOutflowCaps(run.grid, l, cells, memo,
                           m_cap.data() + static_cast<std::size_t>(Place(l)) * n);
        m_capLineOf[Place(l)] = l;
    }
    return true;
}

void LateralLines::Cells(int line, const SoilState* const soilSlots[kWindowSlots], int current,
                         LateralNeighbourLines& cells) const {
    for (int row = 0; row < 3; ++row) {
        const int l = line - 1 + row;
        // Soil windows outside 0 .. kWindowSlots - 1 give a null soil pointer. Rows outside the
        // grid stay empty cells.
        const int slot = current - 1 + row;
        cells[row] = LateralLineCells{};
        if (l < 0 || l >= m_lines) continue;
        const std::size_t at = static_cast<std::size_t>(Place(l)) * m_pixels;
        cells[row].head = m_head.data() + at;
        cells[row].active = m_active.data() + at;
        cells[row].drainable = m_drainable.data() + at;
        cells[row].soil = slot >= 0 && slot < kWindowSlots ? soilSlots[slot] : nullptr;
    }
}

// Rows outside the grid get null; the others point at their ring slot.
void LateralLines::Caps(int line, const double* caps[3]) const {
    for (int row = 0; row < 3; ++row) {
        const int l = line - 1 + row;
        const std::size_t at = static_cast<std::size_t>(Place(l)) * m_pixels;
        caps[row] = l < 0 || l >= m_lines ? nullptr : m_cap.data() + at;
    }
}

}  // namespace ostrel
