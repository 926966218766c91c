#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "processes/ConservingLateralFlow.h"

namespace ostrel {
namespace {

// Exchange through one edge (N, W, E, S) and one corner of a 10 m cell with transmissivity 1 and
// a head difference of 10 m: 10 x 0.5 x 10 / 10 and 10 x 0.354 x 10 / 14.14.
constexpr double kEdge = 5.0;
constexpr double kCorner = 2.503536067892504;
constexpr double kArea = 100.0;

// A whole grid in memory; a line's neighbour lines point into its rows, as the driver's rings
// of lines amount to. Transmissivity is ksHoriz (k0DecayM = 0) = 1, and a deep profile leaves
// plenty of drainable water unless a test lowers it.
struct ConservingGrid {
    RunGrid grid{};
    std::vector<float> head, drainable;
    std::vector<uint8_t> active;
    std::vector<SoilState> soil;
    std::vector<double> cap;
    std::vector<float> base, in, out, toActive;
    TransmissivityMemo memo;

    ConservingGrid(int lines, int pixels, float h) {
        grid.lines = lines;
        grid.pixels = pixels;
        grid.horzResolution = grid.vertResolution = 10;
        const size_t n = static_cast<size_t>(lines) * pixels;
        head.assign(n, h);
        drainable.assign(n, 0.2f);
        active.assign(n, 1);
        SoilState s{};
        s.ksHoriz = 1.0f;
        s.waterTable = 1.0f;
        s.maxDepthZ = 1000.0f;
        soil.assign(n, s);
        cap.assign(n, 0.0);
        base.assign(n, 0.0f);
        in.assign(n, 0.0f);
        out.assign(n, 0.0f);
        toActive.assign(n, 0.0f);
    }
    size_t At(int r, int c) const { return static_cast<size_t>(r) * grid.pixels + c; }
    float& H(int r, int c) { return head[At(r, c)]; }

    void Lines(int line, LateralNeighbourLines& cells) {
        for (int row = 0; row < 3; ++row) {
            const int r = line - 1 + row;
            cells[row] = LateralLineCells{};
            if (r < 0 || r >= grid.lines) continue;
            cells[row] = {&head[At(r, 0)], &active[At(r, 0)], &drainable[At(r, 0)], &soil[At(r, 0)]};
        }
    }
    // Caps of every line first, then the flows, in the given line order.
    void Run(const std::vector<int>& order) {
        for (int line = 0; line < grid.lines; ++line) {
            LateralNeighbourLines cells;
            Lines(line, cells);
            ComputeOutflowCaps(grid, line, cells, memo, &cap[At(line, 0)]);
        }
        for (int line : order) {
            LateralNeighbourLines cells;
            Lines(line, cells);
            const double* caps[3];
            for (int row = 0; row < 3; ++row) {
                const int r = line - 1 + row;
                caps[row] = r < 0 || r >= grid.lines ? nullptr : &cap[At(r, 0)];
            }
            ComputeConservingLateralFlow(grid, line, cells, caps, memo, &base[At(line, 0)],
                                         &in[At(line, 0)], &out[At(line, 0)],
                                         &toActive[At(line, 0)]);
        }
    }
    void Run() {
        std::vector<int> order;
        for (int line = 0; line < grid.lines; ++line) order.push_back(line);
        Run(order);
    }
};

// The interior pixel below its eight neighbours receives from all eight, not only from the
// four a left-to-right, top-to-bottom pass has already visited; each neighbour's outflow to it
// is the same number.
TEST(ConservingLateralFlow, InteriorPixelReceivesFromEveryHigherNeighbour) {
    ConservingGrid g(3, 3, 20.0f);
    g.H(1, 1) = 10.0f;
    g.Run();
    EXPECT_NEAR(g.in[g.At(1, 1)], 4 * kEdge + 4 * kCorner, 1e-5);
    EXPECT_EQ(g.out[g.At(1, 1)], 0.0f);
    EXPECT_NEAR(g.base[g.At(1, 1)], (4 * kEdge + 4 * kCorner) / kArea, 1e-7);
    EXPECT_NEAR(g.out[g.At(0, 0)], kCorner, 1e-6);
    EXPECT_NEAR(g.out[g.At(2, 1)], kEdge, 1e-6);
}

// What leaves an active cell reaches its active neighbours: over a grid of active cells the
// base flows cancel, whatever order the lines are visited in.
TEST(ConservingLateralFlow, ActiveGridKeepsItsWaterInAnyOrder) {
    ConservingGrid a(6, 7, 0.0f);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 7; ++c) a.H(r, c) = static_cast<float>((r * 7 + c * 13) % 11);
    ConservingGrid b = a;
    a.Run();
    b.Run({5, 2, 0, 4, 1, 3});
    double net = 0.0, moved = 0.0;
    for (size_t i = 0; i < a.base.size(); ++i) {
        EXPECT_EQ(a.base[i], b.base[i]) << i;
        net += static_cast<double>(a.in[i]) - a.out[i];
        moved += a.out[i];
        EXPECT_FLOAT_EQ(a.toActive[i], static_cast<float>(a.out[i] / kArea)) << i;
    }
    EXPECT_GT(moved, 100.0);
    EXPECT_NEAR(net, 0.0, 1e-6 * moved);  // the rows hold float32
}

// A neighbour that takes no part (outside the watershed, no land cover) gets the outflow, which
// leaves the basin, and gives nothing; one without a water-table elevation exchanges nothing.
TEST(ConservingLateralFlow, InactiveNeighbours) {
    ConservingGrid g(3, 3, 20.0f);
    g.H(1, 1) = 15.0f;
    g.H(1, 0) = 10.0f;  // W: lower, inactive: outflow leaves the basin
    g.active[g.At(1, 0)] = 0;
    g.active[g.At(0, 1)] = 0;  // N: higher, inactive: no inflow
    g.H(1, 2) = 9999.0f;       // E: no water-table elevation
    g.active[g.At(1, 2)] = 0;
    g.Run();
    const size_t c = g.At(1, 1);
    EXPECT_NEAR(g.out[c], kEdge / 2, 1e-6);
    EXPECT_EQ(g.toActive[c], 0.0f);
    // From NW, NE, SW, SE (corners) and S, at half the head difference.
    EXPECT_NEAR(g.in[c], (kEdge + 4 * kCorner) / 2, 1e-5);
    EXPECT_EQ(g.base[g.At(1, 0)], -777.0f);
    EXPECT_EQ(g.in[g.At(1, 0)], -999.0f);
}

// A cell whose outflows would take more than its saturated zone can drain gives exactly that
// water, shared among its neighbours in proportion; each neighbour's inflow shrinks alike.
TEST(ConservingLateralFlow, OutflowIsCappedByTheDrainableWater) {
    ConservingGrid g(3, 3, 10.0f);
    g.H(1, 1) = 20.0f;
    SoilState& s = g.soil[g.At(1, 1)];
    s.waterTable = 0.5f;
    s.maxDepthZ = 1.0f;  // 0.2 x 0.5 m x 100 m2 = 10 m3 against 4 x 5 + 4 x 2.5 m3 a day
    g.Run();
    const double full = 4 * kEdge + 4 * kCorner;
    const double k = 10.0 / full;
    EXPECT_NEAR(g.out[g.At(1, 1)], 10.0, 1e-5);
    EXPECT_NEAR(g.base[g.At(1, 1)], -0.1, 1e-7);
    EXPECT_NEAR(g.in[g.At(0, 1)], k * kEdge, 1e-6);
    EXPECT_NEAR(g.in[g.At(2, 2)], k * kCorner, 1e-6);
    // A water table at or below the profile depth has nothing to give.
    s.waterTable = 1.2f;
    g.Run();
    EXPECT_EQ(g.out[g.At(1, 1)], 0.0f);
    EXPECT_EQ(g.in[g.At(0, 1)], 0.0f);
}

}  // namespace
}  // namespace ostrel
