#include <gtest/gtest.h>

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
};

struct End {
    float z, u, sd, runoff, rise, perc, baseflow;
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

End RunPixel(const Column& c, const Day& d) {
    const auto textures = Textures();
    RunGrid grid{};
    grid.lines = 1;
    grid.pixels = 1;
    SoilState s = StateOf(c);
    float baseflow = d.qb, input = d.w, runoff = 0.0f, rise = -1.0f, perc = -1.0f;
    CanopyWaterFluxes flux{};
    flux.transpUnsat = d.transpUnsat;
    flux.transpSat = d.transpSat;
    flux.understoryTransp = d.understory;
    flux.groundEvap = d.groundEvap;
    const uint8_t texture = 50, landCover = 4, mask = 99;
    ComputeVerticalSoilWater({.range = {0, grid.pixels},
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
                              .percolation = &perc});
    return {s.waterTable, s.unsatStorage, s.satDeficit, runoff, rise, perc, baseflow};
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
