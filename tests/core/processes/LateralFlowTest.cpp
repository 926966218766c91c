#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/FloatTolerance.h"
#include "processes/LateralFlow.h"

using ostrel::testing::IsClose;

namespace ostrel {
namespace {

// Exchange through one edge (N, W, E, S) and one corner of a 10 m cell with transmissivity 1 and
// a head difference of 10 m: 10 x 0.5 x 10 / 10 and 10 x 0.354 x 10 / 14.14.
constexpr double kEdge = 5.0;
constexpr double kCorner = 2.503536067892504;

// A whole grid held in memory; the windows of a line point into its rows, which is what the
// driver's shifting of three-line windows amounts to (flags included).
struct FlowGrid {
    RunGrid grid{};
    std::vector<float> head;
    std::vector<int32_t> flag;
    std::vector<SoilState> soil;
    std::vector<uint8_t> mask;
    std::vector<float> base, in, out;
    TransmissivityMemo transmissivityMemo;

    FlowGrid(int lines, int pixels, float h) {
        grid.lines = lines;
        grid.pixels = pixels;
        grid.horzResolution = grid.vertResolution = 10;
        const size_t n = static_cast<size_t>(lines) * pixels;
        head.assign(n, h);
        flag.assign(n, kFlowUnprocessed);
        SoilState s{};
        s.ksHoriz = 1.0f;  // k0DecayM = 0: transmissivity is ksHoriz
        soil.assign(n, s);
        mask.assign(n, 99);
        base.assign(n, 0.0f);
        in.assign(n, 0.0f);
        out.assign(n, 0.0f);
    }
    size_t At(int r, int c) const { return static_cast<size_t>(r) * grid.pixels + c; }
    float& H(int r, int c) { return head[At(r, c)]; }
    void NoData(int r, int c) {
        H(r, c) = 9999.0f;
        flag[At(r, c)] = kFlowDone;
    }

    void RunLine(int line) {
        const int first = line - CurrentWindowSlot(line, grid.lines);
        const float* h[kWindowSlots];
        int32_t* f[kWindowSlots];
        const SoilState* s[kWindowSlots];
        for (int slot = 0; slot < kWindowSlots; ++slot) {
            const int r = first + slot;
            const bool inside = r >= 0 && r < grid.lines;
            h[slot] = inside ? &head[At(r, 0)] : nullptr;
            f[slot] = inside ? &flag[At(r, 0)] : nullptr;
            s[slot] = inside ? &soil[At(r, 0)] : nullptr;
        }
        const size_t o = At(line, 0);
        ComputeLateralFlow(grid, line, &mask[o], h, f, s, &base[o], &in[o], &out[o],
                           transmissivityMemo);
    }
    void Run() {
        for (int line = 0; line < grid.lines; ++line) RunLine(line);
    }
};

SoilState Cell(float f, float z, float depth, float k) {
    SoilState s{};
    s.k0DecayM = f;
    s.waterTable = z;
    s.maxDepthZ = depth;
    s.ksHoriz = k;
    return s;
}

TEST(LateralFlow, Transmissivity) {
    const float justBelow = std::nextafter(0.15f, 1.0f);
    struct Case {
        SoilState cell;
        double expected;
        const char* what;
    } cases[] = {
        {Cell(2.0f, 1.0f, 3.0f, 4.0f), 0.2657130621198927, "exponential profile"},
        {Cell(2.0f, justBelow, 3.0f, 4.0f), 1.4766788751914146, "just below 0.15 f32"},
        {Cell(2.0f, 0.05f, 3.0f, 4.0f), 13.532346259563862, "shallow profile"},
        {Cell(2.0f, 0.15f, 3.0f, 4.0f), -5.414322755430993e-07, "0.15 f32 is shallow"},
        {Cell(0.0f, 1.0f, 3.0f, 4.0f), 4.0, "f = 0"},
        {Cell(0.0f, 0.05f, 3.0f, 4.0f), 4.0, "f = 0, shallow"},
        {Cell(-1.0f, 1.0f, 3.0f, 4.0f), 4.0, "f < 0"},
        {Cell(2.0f, 0.0f, 3.0f, 4.0f), 4.0, "z = 0"},
        {Cell(2.0f, -0.5f, 3.0f, 4.0f), 4.0, "z < 0"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(testing::IsClose(Transmissivity(c.cell), c.expected, 1e-9, 1e-12)) << c.what;
    }
}

TEST(LateralFlow, NeighbourhoodHelpersLeaveAbsentCellsAtZero) {
    FlowGrid g(3, 4, 20.0f);
    for (size_t i = 0; i < g.soil.size(); ++i) {
        g.soil[i] = Cell(0.5f, 0.3f + 0.1f * static_cast<float>(i), 2.5f, 2.0f);
    }
    const SoilState* window[kWindowSlots] = {&g.soil[0], &g.soil[4], &g.soil[8]};
    struct Case {
        int line, pixel;
        bool present[kNeighbourhoodCells];
    } cases[] = {
        {0, 0, {false, false, false, false, true, true, false, true, true}},
        {1, 2, {true, true, true, true, true, true, true, true, true}},
        {2, 3, {true, true, false, true, true, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SoilState cells[kNeighbourhoodCells] = {};
        double t[kNeighbourhoodCells];
        GatherNeighbourhood(window, cells, c.line, c.pixel, g.grid);
        ComputeNeighbourFlows(c.line, c.pixel, cells, t, g.grid);
        for (int k = 0; k < kNeighbourhoodCells; ++k) {
            EXPECT_EQ(NeighbourPresent(k, c.line, c.pixel, g.grid), c.present[k]);
            if (!c.present[k]) {
                EXPECT_EQ(t[k], 0.0);
                EXPECT_EQ(cells[k].waterTable, 0.0f);
                continue;
            }
            const int r = c.line + k / 3 - 1, col = c.pixel + k % 3 - 1;
            EXPECT_EQ(cells[k].waterTable, g.soil[g.At(r, col)].waterTable);
            EXPECT_EQ(t[k], Transmissivity(g.soil[g.At(r, col)]));
        }
    }
}

TEST(LateralFlow, InflowCountsOnlyFromProcessedNeighboursInTheInterior) {
    // One low cell (h = 10) among cells at 20. Inside the grid only NW, N, NE and W have been
    // processed when the low cell comes; on the border every higher neighbour counts.
    struct Case {
        int lines, pixels, r, c;
        double inflow;
    } cases[] = {
        {3, 3, 1, 1, 2 * kEdge + 2 * kCorner},  // interior
        {4, 5, 2, 3, 2 * kEdge + 2 * kCorner},  // interior
        {3, 3, 0, 1, 3 * kEdge + 2 * kCorner},  // first line
        {3, 3, 2, 1, 3 * kEdge + 2 * kCorner},  // last line
        {3, 3, 1, 0, 3 * kEdge + 2 * kCorner},  // first column
        {3, 3, 1, 2, 3 * kEdge + 2 * kCorner},  // last column
        {3, 3, 0, 0, 2 * kEdge + kCorner},      // corner
        {2, 2, 0, 0, 2 * kEdge + kCorner},      // two lines, two columns
        {2, 2, 1, 1, 2 * kEdge + kCorner},      // second of two lines sits in slot 1
        {1, 3, 0, 1, 2 * kEdge},                // one line
        {3, 1, 1, 0, 2 * kEdge},                // one column
    };
    for (const auto& c : cases) {
        FlowGrid g(c.lines, c.pixels, 20.0f);
        g.H(c.r, c.c) = 10.0f;
        g.Run();
        const size_t i = g.At(c.r, c.c);
        EXPECT_TRUE(IsClose(g.in[i], c.inflow, 0.0, 1e-5)) << c.lines << "x" << c.pixels << " at " << c.r << ","
                                             << c.c;
        EXPECT_EQ(g.out[i], 0.0f);
        EXPECT_TRUE(IsClose(g.base[i], c.inflow / 100.0, 0.0, 1e-7));
        for (int32_t f : g.flag) EXPECT_EQ(f, kFlowDone);
    }
}

TEST(LateralFlow, SingleCellGridHasNoExchange) {
    FlowGrid g(1, 1, 20.0f);
    g.Run();
    EXPECT_EQ(g.in[0], 0.0f);
    EXPECT_EQ(g.out[0], 0.0f);
    EXPECT_EQ(g.base[0], 0.0f);
    EXPECT_EQ(g.flag[0], kFlowDone);
}

TEST(LateralFlow, EqualElevationsExchangeNothing) {
    FlowGrid g(3, 4, 20.0f);
    g.Run();
    for (size_t i = 0; i < g.in.size(); ++i) {
        EXPECT_EQ(g.in[i], 0.0f);
        EXPECT_EQ(g.out[i], 0.0f);
        EXPECT_EQ(g.base[i], 0.0f);
    }
}

TEST(LateralFlow, NegativeElevationUsesItsOwnTransmissivity) {
    // Centre on the first line, head difference 25 to every neighbour; centre ksHoriz 2,
    // neighbours 7. Below zero the centre's 2 is used for every inflow.
    struct Case {
        float centre, others;
        double perEdge;
    } cases[] = {
        {-5.0f, 20.0f, 10 * 0.5 * 25 / 10.0 * 2},
        {5.0f, 30.0f, 10 * 0.5 * 25 / 10.0 * 7},
    };
    for (const auto& c : cases) {
        FlowGrid g(3, 3, c.others);
        for (auto& s : g.soil) s.ksHoriz = 7.0f;
        g.soil[g.At(0, 1)].ksHoriz = 2.0f;
        g.H(0, 1) = c.centre;
        g.Run();
        const double perCorner = c.perEdge * 0.354 / 0.5 / 1.414;
        EXPECT_TRUE(IsClose(g.in[g.At(0, 1)], 3 * c.perEdge + 2 * perCorner, 0.0, 1e-4)) << c.centre;
    }
}

TEST(LateralFlow, NoDataCellsAreVisitedButExchangeNothing) {
    FlowGrid g(3, 3, 20.0f);
    g.H(0, 1) = 10.0f;
    g.NoData(0, 2);  // east of the low cell
    g.H(1, 1) = 30.0f;
    g.Run();
    // The low cell gets nothing from its no-data neighbour: W, SW, SE at 20 and S at 30.
    EXPECT_TRUE(IsClose(g.in[g.At(0, 1)], 3 * kEdge + 2 * kCorner, 0.0, 1e-5));
    // The high interior cell sends nothing to it either: 30 -> 20 everywhere except NE (no data)
    // and N (the low cell, 20 below).
    EXPECT_TRUE(IsClose(g.out[g.At(1, 1)], (3 * kEdge + 3 * kCorner) + 2 * kEdge, 0.0, 1e-5));
    // The no-data cell itself is filled and keeps its mark.
    const size_t nd = g.At(0, 2);
    EXPECT_EQ(g.base[nd], -777.0f);
    EXPECT_EQ(g.in[nd], -999.0f);
    EXPECT_EQ(g.out[nd], -999.0f);
    EXPECT_EQ(g.flag[nd], kFlowDone);

    // A no-data elevation fills the pixel even when its flag says otherwise; the flag stays.
    FlowGrid v(3, 3, 20.0f);
    v.H(1, 1) = 9999.0f;
    v.Run();
    EXPECT_EQ(v.base[v.At(1, 1)], -777.0f);
    EXPECT_EQ(v.flag[v.At(1, 1)], kFlowUnprocessed);
}

TEST(LateralFlow, MaskedCellStaysUnmarked) {
    struct Case {
        float masked;
        int r, c;
        double in, out;
        const char* what;
    } cases[] = {
        {30.0f, 1, 2, 0.0, 0.0, "interior east neighbour: no inflow from the unmarked cell"},
        {30.0f, 2, 2, 0.0, 0.0, "interior south-east neighbour"},
        {30.0f, 1, 0, 2 * kEdge, 0.0, "border column counts it (head difference 20)"},
        {0.0f, 1, 2, 0.0, kEdge, "outflow into the masked cell"},
    };
    for (const auto& c : cases) {
        FlowGrid g(4, 4, 10.0f);
        g.mask[g.At(1, 1)] = 0;
        g.H(1, 1) = c.masked;
        g.Run();
        EXPECT_TRUE(IsClose(g.in[g.At(c.r, c.c)], c.in, 0.0, 1e-5)) << c.what;
        EXPECT_TRUE(IsClose(g.out[g.At(c.r, c.c)], c.out, 0.0, 1e-5)) << c.what;
        EXPECT_EQ(g.base[g.At(1, 1)], -777.0f);
        EXPECT_EQ(g.in[g.At(1, 1)], -999.0f);
        EXPECT_EQ(g.out[g.At(1, 1)], -999.0f);
        EXPECT_EQ(g.flag[g.At(1, 1)], kFlowUnprocessed);
    }
}

TEST(LateralFlow, OutflowOfOneHighCellArrivesAtItsNeighbours) {
    // One high interior cell with its own profile; every neighbour is either on the border or
    // processed after it, so what leaves it arrives in full, each share with its transmissivity.
    FlowGrid g(4, 4, 20.0f);
    for (size_t i = 0; i < g.soil.size(); ++i) {
        g.soil[i] = Cell(1.0f + 0.1f * static_cast<float>(i), 0.8f, 2.0f, 3.0f);
    }
    g.H(1, 1) = 27.5f;
    g.Run();
    const double tHigh = Transmissivity(g.soil[g.At(1, 1)]);
    double arrived = 0.0;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            if (r == 1 && c == 1) continue;
            const bool corner = r != 1 && c != 1;
            const double share = 10 * (corner ? 0.354 : 0.5) * 7.5 / (corner ? 14.14 : 10.0) * tHigh;
            EXPECT_TRUE(IsClose(g.in[g.At(r, c)], share, 0.0, 1e-6)) << r << "," << c;
            EXPECT_EQ(g.out[g.At(r, c)], 0.0f);
            arrived += g.in[g.At(r, c)];
        }
    }
    EXPECT_TRUE(IsClose(arrived, g.out[g.At(1, 1)], 0.0, 1e-5));
}

}  // namespace
}  // namespace ostrel
