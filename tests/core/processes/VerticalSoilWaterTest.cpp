#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "processes/VerticalSoilWater.h"
#include "common/FloatTolerance.h"

using ostrel::testing::IsClose;

namespace ostrel {
namespace {

// Every texture class: porosity 0.45, field capacity 0.30, wilting point 0.10.
std::vector<SoilTextureRow> Textures() {
    std::vector<SoilTextureRow> rows(kSoilTextureRows, SoilTextureRow{});
    for (int k = 0; k < kSoilTextureRows; ++k) {
        rows[k].textureId = 10 * (k + 1);
        rows[k].porosity = 0.45;
        rows[k].fieldCapacity = 0.30;
        rows[k].wiltingPoint = 0.10;
    }
    return rows;
}

// Column at the start of the day. ksVert 0 makes the percolation rate 0/0, which counts as 0;
// satSuction 0 makes the capillary rise 0: the hand-computed cases below need neither.
struct Column {
    float z, u, sd;
    float maxDepth = 2.0f;
    float b = 4.0f, ksVert = 0.0f, satSuction = 0.0f, m = 0.0f;
};

// The day's inputs; canopy fluxes in mm/day.
struct Day {
    float w = 0.0f, qb = 0.0f;
    float transpUnsat = 0.0f, transpSat = 0.0f, understory = 0.0f, groundEvap = 0.0f;
    float moss = 0.0f;
};

struct End {
    float z, u, sd, runoff, rise, perc, baseflow;
    float unmet = 0.0f;
};

SoilState StateOf(const Column& c) {
    SoilState s{};
    s.k0DecayM = c.m;
    s.soilB = c.b;
    s.satSuction = c.satSuction;
    s.ksVert = c.ksVert;
    s.ksHoriz = 99.0f;
    s.satDeficit = c.sd;
    s.unsatStorage = c.u;
    s.waterTable = c.z;
    s.maxDepthZ = c.maxDepth;
    return s;
}

End RunPixel(const Column& c, const Day& d, WaterModel model = WaterModel::Described) {
    const auto textures = Textures();
    RunGrid grid{};
    grid.lines = 1;
    grid.pixels = 1;
    SoilState s = StateOf(c);
    float baseflow = d.qb, input = d.w, runoff = 0.0f, rise = -1.0f, perc = -1.0f, unmet = 0.0f;
    CanopyWaterFluxes flux{};
    flux.transpUnsat = d.transpUnsat;
    flux.transpSat = d.transpSat;
    flux.understoryTransp = d.understory;
    flux.mossTransp = d.moss;
    flux.groundEvap = d.groundEvap;
    const uint8_t texture = 50, landCover = 4, mask = 99;
    ComputeVerticalSoilWater({.range = {0, grid.pixels},
                              .water = model,
                              .soil = &s,
                              .mask = &mask,
                              .landCover = &landCover,
                              .texture = &texture,
                              .soilTextures = textures.data(),
                              .waterInput = &input,
                              .canopyWater = &flux,
                              .baseflow = &baseflow,
                              .runoff = &runoff,
                              .capillaryRise = &rise,
                              .percolation = &perc,
                              .unmetDemand = &unmet});
    return {s.waterTable, s.unsatStorage, s.satDeficit, runoff, rise, perc, baseflow, unmet};
}

Day With(float w, float qb, float tu, float ts, float g = 0.0f) {
    Day d;
    d.w = w;
    d.qb = qb;
    d.transpUnsat = tu;
    d.transpSat = ts;
    d.groundEvap = g;
    return d;
}

TEST(VerticalSoilWater, CasesByHand) {
    struct Case {
        const char* what;
        Column start;
        Day day;
        End end;  // baseflow: the row as left by the step
    } cases[] = {
        {"water table at the surface: input runs off", {0.0f, 0.05f, 0.3f}, With(0.01f, 0, 0, 0),
         {0, 0, 0, 0.01f, 0, 0, 0}},
        {"at the surface, evaporation lowers the table", {0.0f, 0.05f, 0.3f},
         With(0.001f, 0, 0, 0, 5.0f), {0.004f, 0, 0, 0, 0, 0, 0}},
        {"standing water is not carried over", {-0.2f, 0.0f, 0.0f}, With(0, 0.01f, 0, 0),
         {0, 0, 0, 0.01f, 0, 0, 0.01f}},
        {"at the surface, a strong outflow is held at maxDepthZ", {0.0f, 0.0f, 0.0f},
         With(0, -3.0f, 0, 0), {2.0f, 0, 0, 0, 0, 0, -3.0f}},
        {"wetter than field capacity drains only the excess", {1.0f, 0.4f, 0.123f},
         With(0.05f, 0.01f, 3.0f, 3.0f), {1.0f / 3.0f, 0.1f, 0.123f, 0, 0, 0, 0.01f}},
        {"A2: supply above the deficit saturates, nothing runs off", {1.0f, 0.2f, 0.9f},
         With(0.3f, 0, 0, 0), {0, 0, 0, 0, 0, 0, 0}},
        {"A1: wetting, base flow raises the table", {1.0f, 0.2f, 0.25f},
         With(0.05f, 0.01f, 0, 2.0f), {0.96f, 0.24f, 0.192f, 0, 0, 0, 0.01f}},
        {"A1 with the -777 no-exchange base flow counts none", {1.0f, 0.2f, 0.25f},
         With(0.05f, -777.0f, 0, 2.0f), {1.0133333f, 0.252f, 0.204f, 0, 0, 0, -777.0f}},
        {"C: n = 0 below wilting storage raises U to it", {1.0f, 0.05f, 0.4f},
         With(0.002f, 0, 2.0f, 3.0f), {1.02f, 0.103f, 0.356f, 0, 0, 0, 0}},
        {"B: drying, outflow lowers the table", {1.0f, 0.2f, 0.25f}, With(0, -0.015f, 10.0f, 0),
         {1.1f, 0.205f, 0.29f, 0, 0, 0, -0.015f}},
        {"held at maxDepthZ and U at fc maxDepthZ, SD not recomputed", {1.9f, 0.565f, 0.3f},
         With(0, -0.06f, 0, 0), {2.0f, 0.6f, 0.41f, 0, 0, 0, -0.06f}},
    };
    for (const auto& c : cases) {
        const End e = RunPixel(c.start, c.day);
        EXPECT_TRUE(IsClose(e.z, c.end.z, 0.0, 1e-6)) << c.what;
        EXPECT_TRUE(IsClose(e.u, c.end.u, 0.0, 1e-6)) << c.what;
        EXPECT_TRUE(IsClose(e.sd, c.end.sd, 0.0, 1e-6)) << c.what;
        EXPECT_TRUE(IsClose(e.runoff, c.end.runoff, 0.0, 1e-7)) << c.what;
        EXPECT_EQ(e.rise, c.end.rise) << c.what;
        EXPECT_EQ(e.perc, c.end.perc) << c.what;
        EXPECT_EQ(e.baseflow, c.end.baseflow) << c.what;
    }
}

// The start of a day and its outcome under both water models.
struct Outcome {
    float z, u, sd, runoff, rise, perc, unmet;
};

void ExpectOutcome(const End& e, const Outcome& want, const char* what, const char* model) {
    EXPECT_TRUE(IsClose(e.z, want.z, 0.0, 1e-6)) << what << " (" << model << ") z";
    EXPECT_TRUE(IsClose(e.u, want.u, 0.0, 1e-6)) << what << " (" << model << ") U";
    EXPECT_TRUE(IsClose(e.sd, want.sd, 0.0, 1e-6)) << what << " (" << model << ") SD";
    EXPECT_TRUE(IsClose(e.runoff, want.runoff, 0.0, 1e-6)) << what << " (" << model << ") runoff";
    EXPECT_TRUE(IsClose(e.rise, want.rise, 0.0, 1e-8)) << what << " (" << model << ") R";
    EXPECT_TRUE(IsClose(e.perc, want.perc, 0.0, 1e-8)) << what << " (" << model << ") P";
    EXPECT_TRUE(IsClose(e.unmet, want.unmet, 0.0, 1e-6)) << what << " (" << model << ") unmet";
}

Day Moss(float mm) {
    Day d;
    d.moss = mm;
    return d;
}

// Porosity 0.45, field capacity 0.30, wilting point 0.10, Zmax 2 m: a falling table leaves
// 0.30 per metre behind and frees 0.15 per metre; the column water is U + 0.45 (2 - z).
TEST(VerticalSoilWater, ConservingRulesAgainstTheDescribedOnesByHand) {
    // Percolation of a column at field capacity, 1 m deep (b 4, Kv 0.5 m/day).
    constexpr float kPerc = 0.0047425105f;
    Column percolating{1.0f, 0.3f, 0.15f};
    percolating.ksVert = 0.5f;
    Column risingToFieldCapacity{1.0f, 0.09f, 0.0f};
    risingToFieldCapacity.satSuction = 2.0f;  // suction above the depth: R = (0.30 - 0.2) x 1
    // SD of a 1 m table under U = 0.15, exactly as the step computes it.
    const float exactDeficit = 0.45f - 0.15f;

    struct Case {
        const char* what;
        Column start;
        Day day;
        Outcome described, conserving;
    } cases[] = {
        {"wetter than field capacity: drains, then wets and drains again", {1.0f, 0.4f, 0.123f},
         With(0.02f, 0, 3.0f, 3.0f),
         {1.0f / 3.0f, 0.1f, 0.123f, 0, 0, 0, 0}, {0.24f, 0.072f, 0.036f, 0, 0, 0, 0}},
        {"more water than pores: the surplus runs off, then the surface rules",
         {0.1f, 0.05f, 0.02f}, With(0.01f, 0, 0, 0),
         {0, 0, 0.02f, 0, 0, 0, 0}, {0, 0, 0, 0.015f, 0, 0, 0}},
        {"standing water runs off with the day's gain", {-0.2f, 0.0f, 0.0f}, With(0, 0.01f, 0, 0),
         {0, 0, 0, 0.01f, 0, 0, 0}, {0, 0, 0, 0.21f, 0, 0, 0}},
        {"standing water, a net loss lowers the table", {-0.002f, 0.0f, 0.0f},
         With(0.001f, 0, 0, 0, 5.0f),
         {0.004f, 0, 0, 0, 0, 0, 0}, {0.004f / 0.3f, 0.004f, 0.002f, 0, 0, 0, 0}},
        {"at the surface, an outflow beyond the profile leaves demand unmet", {0.0f, 0.0f, 0.0f},
         With(0, -1.2f, 0, 0), {1.2f, 0, 0, 0, 0, 0, 0}, {2.0f, 0, 0.9f, 0, 0, 0, 0.3f}},
        {"saturation: the supply above the deficit runs off", {1.0f, 0.2f, 0.9f},
         With(0.3f, 0, 0, 0), {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0.05f, 0, 0, 0}},
        {"supply above the deficit while the table falls: wetting, not saturation",
         {0.2f, 0.04f, 0.05f}, With(0.06f, 0, 0, 20.0f),
         {0, 0, 0, 0, 0, 0, 0}, {0.2f / 3.0f, 0.02f, 0.01f, 0, 0, 0, 0}},
        {"wetting: percolation stays in the saturated zone", percolating, With(0.01f, 0, 0, 0),
         {0.9017166f, 0.27051498f, 0.13525749f, 0, 0, kPerc, 0},
         {2.8f / 3.0f, 0.28f, 0.14f, 0, 0, kPerc, 0}},
        {"capillary rise moves water, it does not make it", risingToFieldCapacity, Day{},
         {5.0f / 3.0f, 0.29f, 0.46f, 0, 0.1f, 0, 0}, {5.0f / 3.0f, 0.39f, 0.36f, 0, 0.1f, 0, 0}},
        {"no net supply below the wilting storage: U is not raised", {1.0f, 0.05f, 0.4f},
         With(0.002f, 0, 2.0f, 3.0f),
         {1.02f, 0.103f, 0.356f, 0, 0, 0, 0}, {1.02f, 0.056f, 0.403f, 0, 0, 0, 0}},
        {"drying: a falling table leaves field-capacity water behind", {1.0f, 0.2f, 0.25f},
         With(0, -0.015f, 10.0f, 0),
         {1.1f, 0.205f, 0.29f, 0, 0, 0, 0}, {1.1f, 0.22f, 0.275f, 0, 0, 0, 0}},
        {"moss transpiration is taken from the unsaturated zone", {1.0f, 0.2f, 0.25f}, Moss(10.0f),
         {1.0f, 0.2f, 0.25f, 0, 0, 0, 0}, {1.0f, 0.19f, 0.26f, 0, 0, 0, 0}},
        {"U overdrawn: the saturated zone gives the rest", {1.0f, 0.01f, 0.44f},
         With(0, 0, 30.0f, 0),
         {1.0f, 0, 0.45f, 0, 0, 0, 0}, {1.0f + 0.02f / 0.45f, 0, 0.47f, 0, 0, 0, 0}},
        {"the table rises through the surface: the surplus runs off", {0.5f, 0.1f, 0.125f},
         With(0.1f, 0.05f, 0, 0), {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0.025f, 0, 0, 0}},
        {"the table rises through the surface short of water: a thin deficit stays",
         {0.5f, 0.1f, 0.125f}, With(0, 0.14f, 30.0f, 0),
         {0, 0, 0, 0, 0, 0, 0}, {0.015f / 0.45f, 0, 0.015f, 0, 0, 0, 0}},
        {"a supply of exactly the deficit fills the pores: drainage reaches the surface",
         {1.0f, 0.15f, 0.3f}, With(exactDeficit, 0, 0, 0),
         {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
        {"a table pushed below the profile takes the missing layer from U", {1.9f, 0.565f, 0.3f},
         With(0, -0.06f, 0, 0),
         {2.0f, 0.6f, 0.41f, 0, 0, 0, 0}, {2.0f, 0.55f, 0.35f, 0, 0, 0, 0}},
        {"what U cannot give for the missing layer is unmet demand", {1.9f, 0.2f, 0.655f},
         With(0, -0.3f, 0, 0),
         {2.0f, 0.5f, 1.255f, 0, 0, 0, 0}, {2.0f, 0, 0.9f, 0, 0, 0, 0.055f}},
        {"a table loaded below the profile starts the day at its bottom", {2.5f, 0.6f, 0.3f}, Day{},
         {2.0f, 0.6f, 0.525f, 0, 0, 0, 0}, {2.0f, 0.6f, 0.3f, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        ExpectOutcome(RunPixel(c.start, c.day, WaterModel::Described), c.described, c.what,
                      "described");
        ExpectOutcome(RunPixel(c.start, c.day, WaterModel::Conserving), c.conserving, c.what,
                      "conserving");
    }
}

// U + porosity (Zmax - z) for a table inside the profile, plus any water above the surface.
double ColumnWater(double z, double u, double maxDepth, double porosity) {
    const double table = std::min(std::max(z, 0.0), maxDepth);
    return u + porosity * (maxDepth - table) + std::max(0.0, -z);
}

// The conserving day from `start` under `d` ended in `e`: the column's water changed by the
// day's fluxes and unmet demand, and the state lies inside the profile (porosity 0.45).
void ExpectWaterKept(const Column& start, const Day& d, const End& e) {
    const double porosity = 0.45f;
    const double lost =
        (double(d.transpUnsat) + d.transpSat + d.understory + d.moss + d.groundEvap) / 1000.0;
    const double change = ColumnWater(e.z, e.u, start.maxDepth, porosity) -
                          ColumnWater(start.z, start.u, start.maxDepth, porosity);
    const double books = double(d.w) + d.qb - lost - e.runoff + e.unmet;
    const auto where = ::testing::Message() << "z " << start.z << " U " << start.u << " w "
                                            << d.w << " Qb " << d.qb << " loss " << lost
                                            << " Kv " << start.ksVert << " psi "
                                            << start.satSuction;
    EXPECT_TRUE(IsClose(change, books, 0.0, 1e-6)) << where;
    EXPECT_GE(e.u, 0.0f) << where;
    EXPECT_GE(e.z, 0.0f) << where;
    EXPECT_LE(e.z, start.maxDepth) << where;
    EXPECT_EQ(e.sd, std::max(0.0f, 0.45f * e.z - e.u)) << where;
    EXPECT_GE(e.runoff, 0.0f) << where;
    EXPECT_GE(e.unmet, 0.0f) << where;
}

// A supply that leaves almost no pore room, or none once rounded, above the table, then a
// base flow of 1 cm that lifts the table through the surface: the surplus is the storages'
// before the move (U - porosity z + inflow), not the move's own result, which divides by the
// vanishing room.
TEST(VerticalSoilWater, ConservingRulesOnANearlyFullColumn) {
    struct Case {
        const char* what;
        Column start;
        float supply;
        float runoff;
    } cases[] = {
        {"a micrometre of pore room", {1.0f, 0.15f, 0.3f}, (0.45f - 0.15f) - 1e-6f, 0.01f - 1e-6f},
        // 0.315 / 0.7 rounds above the porosity: the room left is negative in float.
        {"no pore room once rounded", {0.7f, 0.0001f, 0.3149f}, 0.45f * 0.7f - 0.0001f, 0.01f},
    };
    for (const auto& c : cases) {
        const Day day = With(c.supply, 0.01f, 0, 0);
        const End e = RunPixel(c.start, day, WaterModel::Conserving);
        ExpectOutcome(e, {0, 0, 0, c.runoff, 0, 0, 0}, c.what, "conserving");
        ExpectWaterKept(c.start, day, e);
    }
}

// Over a grid of columns and days, the conserving rules change the column's water by the
// day's fluxes alone and leave a state inside the profile.
TEST(VerticalSoilWater, ConservingRulesKeepTheColumnWater) {
    Column none{0, 0, 0};  // no percolation, no rise
    Column rates{0, 0, 0};  // both rates from their formulas
    rates.b = 1.0f;
    rates.ksVert = 0.5f;
    rates.satSuction = 0.5f;
    rates.m = 0.5f;
    Column riseAtLimit{0, 0, 0};  // suction beyond the depth: rise to field capacity
    riseAtLimit.ksVert = 0.05f;
    riseAtLimit.satSuction = 3.0f;

    const float depths[] = {-0.03f, 0.0f, 0.05f, 0.4f, 1.2f, 1.95f, 2.0f, 2.3f};
    const float moistures[] = {0.0f, 0.05f, 0.2f, 0.3f, 0.38f, 0.45f, 0.5f};  // U / z
    const float inputs[] = {0.0f, 0.015f, 0.12f};
    const float baseflows[] = {-0.08f, 0.0f, 0.04f};
    struct Losses {
        float tu, ts, tr, tm, g;  // mm/day
    } losses[] = {
        {0, 0, 0, 0, 0}, {2.0f, 1.5f, 0.5f, 0.3f, 1.0f}, {25.0f, 10.0f, 5.0f, 3.0f, 8.0f}};

    bool sawRunoff = false, sawUnmet = false, sawRise = false, sawPerc = false;
    for (const Column& soil : {none, rates, riseAtLimit}) {
        for (float z : depths) {
            for (float theta : moistures) {
                if (z <= 0.0f && theta > 0.0f) continue;  // no unsaturated zone above the surface
                Column start = soil;
                start.z = z;
                start.u = z > 0.0f ? theta * z : 0.0f;
                start.sd = std::max(0.0f, 0.45f * z - start.u);
                for (float w : inputs) {
                    for (float qb : baseflows) {
                        for (const Losses& l : losses) {
                            Day d = With(w, qb, l.tu, l.ts, l.g);
                            d.understory = l.tr;
                            d.moss = l.tm;
                            const End e = RunPixel(start, d, WaterModel::Conserving);
                            ExpectWaterKept(start, d, e);
                            sawRunoff = sawRunoff || e.runoff > 0.0f;
                            sawUnmet = sawUnmet || e.unmet > 0.0f;
                            sawRise = sawRise || e.rise > 0.0f;
                            sawPerc = sawPerc || e.perc > 0.0f;
                        }
                    }
                }
            }
        }
    }
    // The grid reaches the branches that move water out of the column's ordinary path.
    EXPECT_TRUE(sawRunoff && sawUnmet && sawRise && sawPerc);
}

TEST(VerticalSoilWater, CapillaryRiseLimitsAndCutOff) {
    // Suction head 2 m above a 1 m water table: the flux formula breaks down and the rise fills
    // the unsaturated zone to field capacity, (0.30 - 0.2) x 1 = 0.1; then A1 moves the table.
    Column deep{1.0f, 0.09f, 0.0f};
    deep.satSuction = 2.0f;
    End e = RunPixel(deep, Day{});
    EXPECT_TRUE(IsClose(e.rise, 0.1f, 0.0, 1e-7));
    EXPECT_TRUE(IsClose(e.z, 1.6666667f, 0.0, 1e-6));
    EXPECT_TRUE(IsClose(e.u, 0.29f, 0.0, 1e-6));
    EXPECT_TRUE(IsClose(e.sd, 0.46f, 0.0, 1e-6));

    // The formula's own value when it is below the limit; percolation too.
    Column wet{1.0f, 0.09f, 0.0f};
    wet.b = 1.0f;
    wet.ksVert = 0.5f;
    wet.satSuction = 0.5f;
    wet.m = 0.5f;
    e = RunPixel(wet, Day{});
    EXPECT_TRUE(IsClose(e.rise, 0.0029536072f, 0.0, 1e-9));
    EXPECT_TRUE(IsClose(e.perc, 0.00015858974f, 0.0, 1e-10));

    // A water table within 0.1 m: no rise, even though the suction head exceeds the depth.
    Column shallow = wet;
    shallow.z = 0.08f;
    shallow.u = 0.01f;
    e = RunPixel(shallow, Day{});
    EXPECT_EQ(e.rise, 0.0f);

    // Relative saturation at or below the wilting point: no percolation.
    Column dry = wet;
    dry.u = 0.04f;
    e = RunPixel(dry, Day{});
    EXPECT_EQ(e.perc, 0.0f);
}

TEST(VerticalSoilWater, RateFunctions) {
    SoilState s{};
    s.soilB = 4.0f;
    s.ksVert = 0.5f;
    s.unsatStorage = 0.3f;
    s.waterTable = 1.0f;
    EXPECT_TRUE(IsClose(PercolationRate(s, 0.45f), 0.004742510464367124, 0.0, 1e-15));
    s.ksVert = 0.0f;  // no conductivity: 0/0, left to the caller
    EXPECT_TRUE(std::isnan(PercolationRate(s, 0.45f)));

    SoilState r{};
    r.k0DecayM = 0.5f;
    r.soilB = 1.0f;
    r.satSuction = 0.5f;
    r.ksVert = 0.5f;
    r.unsatStorage = 0.09f;
    r.waterTable = 1.0f;
    EXPECT_TRUE(IsClose(CapillarySuction(r, 0.45f), 0.2236068051544256, 0.0, 1e-12));
    EXPECT_TRUE(IsClose(CapillaryRise(r, 0.45f), 0.0029536071892326595, 0.0, 1e-15));
    r.waterTable = 0.1f;  // 0.1 in float32 lies above 0.1: the formula applies
    EXPECT_NE(CapillaryRise(r, 0.45f), 0.0);
    r.waterTable = 0.09f;
    EXPECT_EQ(CapillaryRise(r, 0.45f), 0.0);
}

TEST(VerticalSoilWater, InactivePixelsAreFilled) {
    const auto textures = Textures();
    RunGrid grid{};
    grid.lines = 1;
    grid.pixels = 2;
    SoilState s[2] = {StateOf({0.7f, 0.1f, 0.2f}), StateOf({0.7f, 0.1f, 0.2f})};
    float baseflow[2] = {0.01f, -777.0f}, input[2] = {0.01f, 0.01f}, runoff[2] = {0, 0};
    float rise[2] = {0, 0}, perc[2] = {0, 0};
    CanopyWaterFluxes flux[2] = {};
    const uint8_t texture[2] = {50, 50}, landCover[2] = {0, 4}, mask[2] = {99, 0};
    ComputeVerticalSoilWater({.range = {0, grid.pixels},
                              .soil = s,
                              .mask = mask,
                              .landCover = landCover,
                              .texture = texture,
                              .soilTextures = textures.data(),
                              .waterInput = input,
                              .canopyWater = flux,
                              .baseflow = baseflow,
                              .runoff = runoff,
                              .capillaryRise = rise,
                              .percolation = perc});
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(runoff[p], -999.0f);
        EXPECT_EQ(baseflow[p], -999.0f);
        EXPECT_EQ(rise[p], -999.0f);
        EXPECT_EQ(perc[p], -999.0f);
        EXPECT_EQ(s[p].waterTable, -999.0f);
        EXPECT_EQ(s[p].unsatStorage, 0.1f);
        EXPECT_EQ(s[p].satDeficit, 0.2f);
    }
}

}  // namespace
}  // namespace ostrel
