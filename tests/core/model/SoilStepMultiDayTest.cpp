// Several days of the soil phase on a small grid, the routines called line by line in the run
// driver's order from three-line windows of the previous day's state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "processes/LateralFlow.h"
#include "processes/LineWindow.h"
#include "processes/SoilTemperature.h"
#include "processes/VerticalSoilWater.h"
#include "project/SoilTextureClass.h"

namespace ostrel {
namespace {

// A 4 by 5 grid of 20 cells, stored row by row; At(r, c) is the flat index.
constexpr int kLines = 4;
constexpr int kPixels = 5;
constexpr int kCells = kLines * kPixels;

int At(int r, int c) { return r * kPixels + c; }

// Holds the soil state of the whole grid between days; RunDay reads it as the previous day and
// replaces it at the end.
struct Watershed {
    RunGrid grid{};
    std::vector<SoilTextureRow> textures = std::vector<SoilTextureRow>(kSoilTextureRows);
    std::vector<float> dem = std::vector<float>(kCells);
    std::vector<uint8_t> landCover = std::vector<uint8_t>(kCells);
    std::vector<uint8_t> mask = std::vector<uint8_t>(kCells, 99);
    std::vector<uint8_t> texture = std::vector<uint8_t>(kCells);
    std::vector<SoilState> state = std::vector<SoilState>(kCells);

    Watershed() {
        grid.lines = kLines;
        grid.pixels = kPixels;
        grid.horzResolution = grid.vertResolution = 30;
        for (int k = 0; k < kSoilTextureRows; ++k) {
            textures[k].textureId = 10 * (k + 1);
            textures[k].porosity = 0.40 + 0.01 * k;
            textures[k].fieldCapacity = 0.22 + 0.01 * k;
            textures[k].wiltingPoint = 0.08 + 0.005 * k;
        }
        // Land cover codes and texture ids repeat every 7 cells. The ids include 0 and 5, which
        // TextureClassRow maps to the fallback row 1, and 120, the last class row.
        const uint8_t codes[] = {1, 2, 3, 4, 5, 6, 9};
        const uint8_t ids[] = {10, 50, 110, 0, 5, 120, 80};
        for (int i = 0; i < kCells; ++i) {
            const int r = i / kPixels, c = i % kPixels;
            // The elevation rises 3 per column and 2 per row, so (1, 2) would be 108. Setting it
            // to 99 makes it lower than all four neighbours (105 to 111).
            dem[i] = 100.0f + 3.0f * static_cast<float>(c) + 2.0f * static_cast<float>(r);
            landCover[i] = codes[i % 7];
            texture[i] = ids[i % 7];
            SoilState& s = state[i];
            // Every third cell has a zero decay factor, so that case is also run.
            s.k0DecayM = (i % 3 == 0) ? 0.0f : 1.2f * static_cast<float>(i % 3);
            s.soilB = 4.0f + static_cast<float>(i % 3);
            s.satSuction = 0.1f + 0.05f * static_cast<float>(i % 4);
            s.ksHoriz = 1.0f + static_cast<float>(i % 5);
            s.ksVert = 0.2f + 0.2f * static_cast<float>(i % 4);
            s.maxDepthZ = (i == 7) ? 1.0f : 2.0f;
            // Water tables run from 0.1 m (cell 0) to 1.81 m (cell 19). Storage is 0.175 * z and
            // the deficit is 0.42 * z - storage = 0.245 * z.
            s.waterTable = std::min(s.maxDepthZ, 0.1f + 0.09f * static_cast<float>(i));
            s.unsatStorage = 0.7f * 0.25f * s.waterTable;
            s.satDeficit = 0.42f * s.waterTable - s.unsatStorage;
        }
        dem[At(1, 2)] = 99.0f;  // a pit
        dem[At(2, 3)] = 9999.0f;  // an elevation void inside the watershed, active
        mask[At(0, 4)] = 0;
        mask[At(3, 1)] = 0;
        landCover[At(3, 0)] = 0;  // unmasked but without land cover: inactive
    }
    // A cell is active only with both a nonzero mask and a nonzero land cover. No code in codes is
    // 0, so only (3, 0) lacks land cover.
    bool Active(int i) const { return mask[i] != 0 && landCover[i] != 0; }
};

struct DayOutputs {
    std::vector<float> base = std::vector<float>(kCells), in = std::vector<float>(kCells),
                       out = std::vector<float>(kCells), runoff = std::vector<float>(kCells),
                       rise = std::vector<float>(kCells), perc = std::vector<float>(kCells),
                       unmet = std::vector<float>(kCells);
    std::vector<int32_t> flag = std::vector<int32_t>(kCells);
    // The low and high soil temperature bounds that the day's implicit step must stay between.
    double boundaryLow = 0.0, boundaryHigh = 0.0;
};

// One day of the soil phase: the windows are the rows of the day d-1 state (which is what the
// driver's shifted three-line windows hold), the current row a copy that the routines update.
DayOutputs RunDay(Watershed& w, int day, WaterModel water = WaterModel::Described) {
    DayOutputs o;
    std::vector<float> head(kCells);
    for (int i = 0; i < kCells; ++i) {
        const float dem = w.dem[i], wt = w.state[i].waterTable;
        // Cells with an elevation void start as done, so lateral flow never exchanges water
        // through them.
        o.flag[i] = dem >= 9999.0f ? kFlowDone : kFlowUnprocessed;
        // The same rule as HeadElevation, applied to the previous day's water table.
        head[i] = (dem > 0.0f && dem < 2000.0f && wt > -10.0f && wt < 10.0f) ? std::min(dem, dem - wt)
                                                                            : dem;
    }
    std::vector<float> snow(kPixels), input(kPixels);
    std::vector<int16_t> tmax(kPixels);
    std::vector<CanopyWaterFluxes> flux(kPixels);
    // The routines update this copy while the windows read w.state, so a line never sees
    // neighbours already moved to the current day.
    std::vector<SoilState> next = w.state;

    const int16_t dayTmax[] = {250, -50, 120, 310, 0, 180};
    const float dayInput[] = {0.0f, 0.04f, 0.002f, 0.0f, 0.08f, 0.01f};
    SurfaceOffsetMemo offsetMemo;
    TransmissivityMemo transmissivityMemo;
    // The low bound includes 0 because the void cell's -9999 temperature fill counts as 0 degrees
    // C.
    o.boundaryLow = std::min(0.0, SurfaceBoundaryTemperature(-5.0f, 5, offsetMemo));
    o.boundaryHigh = SurfaceBoundaryTemperature(31.0f, 2, offsetMemo);

    for (int line = 0; line < kLines; ++line) {
        // The window starts at the line minus its slot in the window. Rows past either edge are
        // clamped to the edge row, so every slot points into the grid.
        const int first = line - CurrentWindowSlot(line, kLines);
        const float* headWindow[kWindowSlots];
        int32_t* flagWindow[kWindowSlots];
        const SoilState* soilWindow[kWindowSlots];
        for (int slot = 0; slot < kWindowSlots; ++slot) {
            const int r = std::clamp(first + slot, 0, kLines - 1);
            headWindow[slot] = &head[At(r, 0)];
            flagWindow[slot] = &o.flag[At(r, 0)];
            soilWindow[slot] = &w.state[At(r, 0)];
        }
        const int row = At(line, 0);
        for (int p = 0; p < kPixels; ++p) {
            const int i = row + p;
            const bool active = w.Active(i);
            // Inactive cells get the -99 fill in every input, and the void cell gets a -9999 tmax.
            snow[p] = active ? 0.015f * static_cast<float>((i + day) % 4) : -99.0f;
            tmax[p] = w.dem[i] >= 9999.0f ? int16_t{-9999} : dayTmax[day];
            input[p] = active ? dayInput[day] : -99.0f;
            CanopyWaterFluxes f{};
            if (active) {
                // Fluxes are in mm; the conserving test divides their sum by 1000 to get metres.
                f.transpUnsat = 1.5f;
                f.transpSat = 0.5f * static_cast<float>(i % 3);
                f.understoryTransp = 0.3f;
                f.groundEvap = 0.8f;
            } else {
                f = UniformCanopyWater(-99.0f);
            }
            flux[p] = f;
            o.base[i] = o.in[i] = o.out[i] = o.runoff[i] = o.unmet[i] = 0.0f;
        }
        SoilState* current = &next[row];
        const SoilLine soilLine{.range = {0, kPixels},
                                .water = water,
                                .soil = current,
                                .mask = &w.mask[row],
                                .landCover = &w.landCover[row],
                                .texture = &w.texture[row],
                                .soilTextures = w.textures.data(),
                                .tmaxTenths = tmax.data(),
                                .snowDepthBefore = snow.data(),
                                .waterInput = input.data(),
                                .canopyWater = flux.data(),
                                .baseflow = &o.base[row],
                                .runoff = &o.runoff[row],
                                .capillaryRise = &o.rise[row],
                                .percolation = &o.perc[row],
                                .unmetDemand = &o.unmet[row]};
        // Called in the driver's order. Lateral flow writes base flow before the vertical step
        // reads this line's state and fluxes.
        ComputeSoilTemperature(soilLine, offsetMemo);
        ComputeLateralFlow(w.grid, line, &w.mask[row], headWindow, flagWindow, soilWindow,
                           &o.base[row], &o.in[row], &o.out[row], transmissivityMemo);
        ComputeVerticalSoilWater(soilLine);
    }
    // The new state replaces the old only after every line, so the next day's windows read this
    // whole day.
    w.state = next;
    return o;
}

TEST(SoilStepMultiDay, StateStaysPhysicalOverSixDays) {
    Watershed w;
    const int voidCell = At(2, 3);
    double totalRunoff = 0.0;
    for (int day = 0; day < 6; ++day) {
        const DayOutputs o = RunDay(w, day);
        for (int i = 0; i < kCells; ++i) {
            const SoilState& s = w.state[i];
            SCOPED_TRACE(::testing::Message() << "day " << day << " cell " << i);
            if (!w.Active(i)) {
                // Inactive cells get -999 in their state and line outputs on every day.
                EXPECT_EQ(s.waterTable, -999.0f);
                EXPECT_EQ(s.surfaceTemp, -999.0f);
                EXPECT_EQ(s.soilTemp[5], -999.0f);
                EXPECT_EQ(o.base[i], -999.0f);
                EXPECT_EQ(o.runoff[i], -999.0f);
                EXPECT_EQ(o.rise[i], -999.0f);
                EXPECT_EQ(o.perc[i], -999.0f);
                // Masked cells are never marked; an unmasked cell without land cover still
                // exchanges water laterally.
                EXPECT_EQ(o.flag[i], w.mask[i] == 0 ? kFlowUnprocessed : kFlowDone);
                continue;
            }
            EXPECT_EQ(o.flag[i], kFlowDone);
            EXPECT_GE(s.waterTable, 0.0f);
            EXPECT_LE(s.waterTable, s.maxDepthZ);
            EXPECT_GE(s.unsatStorage, 0.0f);
            EXPECT_GE(s.satDeficit, 0.0f);
            EXPECT_GE(o.runoff[i], 0.0f);
            EXPECT_GE(o.rise[i], 0.0f);
            EXPECT_GE(o.perc[i], 0.0f);
            for (float v : {s.waterTable, s.unsatStorage, s.satDeficit, o.base[i], o.in[i],
                            o.out[i], o.runoff[i], o.rise[i], o.perc[i]}) {
                EXPECT_TRUE(std::isfinite(v));
            }
            // The implicit step cannot leave the range of its boundaries and start values.
            for (float t : s.soilTemp) {
                // The 1e-4 tolerance allows for float rounding of the stored temperatures.
                EXPECT_GE(t, o.boundaryLow - 1e-4);
                EXPECT_LE(t, o.boundaryHigh + 1e-4);
            }
            // The surface temperature is expected to equal layer 1 of the profile.
            EXPECT_EQ(s.surfaceTemp, s.soilTemp[1]);
            totalRunoff += o.runoff[i];
        }
        // The elevation void exchanges nothing, yet its column keeps a finite state (its base
        // flow fill counts as none, its -9999 temperature fill as 0 degrees C).
        EXPECT_EQ(o.base[voidCell], -777.0f);
        EXPECT_EQ(o.in[voidCell], -999.0f);
        EXPECT_EQ(o.out[voidCell], -999.0f);
    }
    // The 0.08 m day saturates the shallow columns and some water leaves as runoff.
    EXPECT_GT(totalRunoff, 0.0);
}

// Under the conserving rules each active column's water, U + porosity (Zmax - z), changes
// by the day's input and base flow less its losses and runoff, plus the demand it could not
// meet, day after day from the states the rules themselves leave.
TEST(SoilStepMultiDay, ConservingColumnsKeepTheirWaterOverSixDays) {
    Watershed w;
    const float dayInput[] = {0.0f, 0.04f, 0.002f, 0.0f, 0.08f, 0.01f};  // as RunDay gives
    double totalRunoff = 0.0;
    for (int day = 0; day < 6; ++day) {
        const std::vector<SoilState> before = w.state;
        const DayOutputs o = RunDay(w, day, WaterModel::Conserving);
        for (int i = 0; i < kCells; ++i) {
            if (!w.Active(i)) continue;
            SCOPED_TRACE(::testing::Message() << "day " << day << " cell " << i);
            // The porosity is cast to float so that it matches the precision the routines keep in
            // the state.
            const double porosity =
                static_cast<float>(w.textures[TextureClassRow(w.texture[i])].porosity);
            // Column water is storage plus the pore space from z down to Zmax, with z clamped to
            // [0, Zmax], plus any water standing above the ground (a negative water table).
            const auto columnWater = [&](const SoilState& s) {
                const double z = std::min(std::max(0.0f, s.waterTable), s.maxDepthZ);
                return s.unsatStorage + porosity * (s.maxDepthZ - z) +
                       std::max(0.0f, -s.waterTable);
            };
            // The -777 base flow fill counts as no base flow.
            const double baseflow = o.base[i] == -777.0f ? 0.0 : o.base[i];
            // Losses are transpiration from the unsaturated and saturated zones, understory
            // transpiration and ground evaporation. For cell 4 (i % 3 == 1) that is 1.5 + 0.5 +
            // 0.3 + 0.8 = 3.1 mm = 0.0031 m.
            const double losses = (1.5 + 0.5 * (i % 3) + 0.3 + 0.8) / 1000.0;
            // Demand the column could not meet was never taken from it, so it is added back into
            // the expected change.
            const double books = dayInput[day] + baseflow - losses - o.runoff[i] + o.unmet[i];
            EXPECT_NEAR(columnWater(w.state[i]) - columnWater(before[i]), books, 1e-6);
            EXPECT_GE(w.state[i].waterTable, 0.0f);
            EXPECT_LE(w.state[i].waterTable, w.state[i].maxDepthZ);
            EXPECT_GE(w.state[i].unsatStorage, 0.0f);
            EXPECT_GE(o.unmet[i], 0.0f);
            totalRunoff += o.runoff[i];
        }
    }
    EXPECT_GT(totalRunoff, 0.0);
}

}  // namespace
}  // namespace ostrel
