/*
 * Sizes one worker's buffers for lines of a given width. Each per-line buffer gets one element per
 * pixel, and each soil window gets kWindowSlots lines. Every element is reset to a
 * value-initialized record, so calling Allocate again also clears the old contents.
 */
#include "model/BandWorkspace.h"

namespace ostrel {

namespace {
// Resets every vector of the array to `size` value-initialized elements.
template <typename T, std::size_t N>
void AssignAll(std::array<std::vector<T>, N>& rows, std::size_t size) {
    for (auto& v : rows) v.assign(size, T{});
}
}  // namespace

void BandWorkspace::Allocate(int pixels, const std::vector<PhaseRaster>& canopyTable,
                             const std::vector<PhaseRaster>& soilTable) {
    const auto row = static_cast<std::size_t>(pixels);
    // For example, 5700 pixels and three window slots give 17100 window entries.
    const auto window = row * kWindowSlots;
    canopyRasters.Allocate(canopyTable, pixels);
    CanopyBuffers& c = canopy;
    c.lai.assign(row, 0.0);
    c.canopyState.assign(row, CanopyState{});
    c.dailyClimate.assign(row, DailyClimate{});
    c.canopyWater.assign(row, CanopyWaterFluxes{});
    c.energy.assign(row, EnergyFluxes{});
    c.snowState.assign(row, SnowState{});
    AssignAll(c.carbon, row);
    // Only capacity is reserved here: the list of inactive pixels starts empty and is filled line
    // by line.
    c.inactivePixels.reserve(row);
    c.interceptionSublimation.assign(row, 0.0f);
    c.snowSublimation.assign(row, 0.0f);

    soilRasters.Allocate(soilTable, pixels);
    SoilBuffers& s = soil;
    s.maskAbove.assign(row, 0);
    s.soilWindow.assign(window, SoilState{});
    s.headElevation.assign(window, 0.0f);
    s.flowFlag.assign(window, 0);
    s.current.assign(row, SoilState{});
    s.staticFieldsOut.assign(row, 0.0f);
    s.canopyWater.assign(row, CanopyWaterFluxes{});
    s.unmetDemand.assign(row, 0.0f);
    s.lateralToActive.assign(row, 0.0f);
    s.lateral.Allocate(pixels);
}

}  // namespace ostrel
