#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>

#include "CanopyFixtures.h"
#include "common/FloatTolerance.h"
#include "processes/CanopyStep.h"
#include "processes/LandCoverClass.h"

namespace ostrel {
namespace {

using namespace ostrel::testing;

TEST(CanopyStep, ClassTestTakesTheFirstRangeInTheCallersOrder) {
    // Overlapping ranges: Agricultural 10..19 also claimed by a Pasture range 15..29.
    int32_t ranges[16];
    std::copy(std::begin(kRanges), std::end(kRanges), ranges);
    ranges[kPastureMin] = 15;
    EXPECT_EQ(landCoverClass(16, ranges, {kAgricultural, kPasture}), kAgricultural);
    EXPECT_EQ(landCoverClass(16, ranges, {kPasture, kAgricultural}), kPasture);
    EXPECT_EQ(landCoverClass(19, ranges, {kConifer, kAgricultural}), kAgricultural);  // inclusive
    EXPECT_EQ(landCoverClass(20, ranges, {kAgricultural}), kNoClass);
    EXPECT_EQ(landCoverClass(44, ranges, {kConifer, kDeciduous, kMixed, kAgricultural, kPasture,
                                          kOpen, kWater}),
              kNoClass);  // urban is not in this order
    EXPECT_EQ(landCoverClass(kCodeNoClass, ranges,
                             {kConifer, kDeciduous, kMixed, kAgricultural, kPasture, kOpen, kWater, kUrban}),
              kNoClass);
    // The step's own order: overlaps resolve as above, urban is reached, no range gives none.
    EXPECT_EQ(CanopyClassOf(16, ranges), kAgricultural);
    EXPECT_EQ(CanopyClassOf(44, ranges), kUrban);
    EXPECT_EQ(CanopyClassOf(kCodeNoClass, ranges), kNoClass);
}

TEST(CanopyStep, LookupTakesTheColumnOfTheFixedRule) {
    ProjectSettings settings = MakeVegetationSettings();
    // Mark each column so the chosen one is visible, and move the forest ranges away from
    // 1..3 to show that codes 1, 2, 3 do not use them.
    for (int col = 0; col < kVegClasses; ++col) settings.vegParams[35][col] = 100.0 + col;
    settings.landCoverRanges[kConiferMin] = 50;
    settings.landCoverRanges[kConiferMax] = 50;
    struct Case { int code; int column; };
    const Case cases[] = {
        {1, kConifer}, {2, kDeciduous}, {3, kMixed},
        {12, kAgricultural},                    // in the Agricultural range
        {22, kPasture}, {33, kPasture},         // 5 or more outside it: Pasture, also open land
        {44, kPasture}, {50, kPasture}, {5, kPasture},
        {4, kWater},                            // in the Water range
        {0, kOther},
    };
    for (const Case& c : cases) {
        VegetationParameters p{};
        LookupClassParameters(p, c.code, settings);
        EXPECT_EQ(p.rootGrowthResp, 100.0 + c.column) << "code " << c.code;
        EXPECT_EQ(p.specificLeafArea, DefaultVegParamTable()[0][c.column]) << "code " << c.code;
    }
    // Code 4 outside the Water range has no column but Other.
    settings.landCoverRanges[kWaterMin] = 0;
    settings.landCoverRanges[kWaterMax] = 0;
    VegetationParameters p{};
    LookupClassParameters(p, 4, settings);
    EXPECT_EQ(p.rootGrowthResp, 100.0 + static_cast<int>(kOther));
}

struct Weather {
    const char* name;
    int day;
    DailyClimate climate;
};

const Weather kWeathers[] = {
    {"winter snowfall", 20, MakeClimate(-2.0, -10.0, -12.0, 3.0, 80.0, 40.0, 6.0)},
    {"winter thaw", 60, MakeClimate(7.0, -1.0, -4.0, 5.0, 150.0, 60.0, 0.0)},
    {"spring rain", 120, MakeClimate(15.0, 3.0, 6.0, 2.5, 200.0, 80.0, 8.0)},
    {"spring dry", 150, MakeClimate(22.0, 6.0, 2.0, 0.0, 320.0, 70.0, 0.0)},
    {"summer", 200, MakeClimate(28.0, 14.0, 12.0, 2.0, 300.0, 90.0, 0.0)},
    {"summer heat", 210, MakeClimate(42.0, 28.0, 10.0, 1.5, 350.0, 80.0, 0.0)},
    // tDay above the classes' maximum photosynthesis temperature of 37 deg C.
    {"heat wave", 215, MakeClimate(46.0, 32.0, 8.0, 1.0, 360.0, 70.0, 0.0)},
    {"polar night", 355, MakeClimate(-20.0, -30.0, -33.0, 6.0, 10.0, 20.0, 2.0)},
    {"autumn", 300, MakeClimate(10.0, -1.0, 0.0, 4.0, 120.0, 60.0, 3.0)},
    {"new year", 1, MakeClimate(-5.0, -12.0, -15.0, 2.0, 60.0, 30.0, 1.0)},
};

struct Pixel {
    const char* name;
    int code;
    double lai;
};

const Pixel kPixels[] = {
    {"conifer", kCodeConifer, 4.0},      {"deciduous", kCodeDeciduous, 5.0},
    {"mixed", kCodeMixed, 3.5},          {"agricultural", kCodeAgricultural, 2.5},
    {"pasture", kCodePasture, 1.5},      {"water", kCodeWater, 0.01},
    {"urban", kCodeUrban, 0.5},          {"no class", kCodeNoClass, 1.0},
};

struct StepResult {
    CanopyState state;
    CanopyWaterFluxes water;
    CanopyWorkAreas work;
};

// Every value of a record, for whole-record checks (both records hold values of one type).
template <typename Value, typename Record>
std::array<Value, sizeof(Record) / sizeof(Value)> ValuesOf(const Record& r) {
    return std::bit_cast<std::array<Value, sizeof(Record) / sizeof(Value)>>(r);
}

StepResult RunPixel(const Pixel& px, const Weather& w, int startDay, double latitude,
                    CanopyState state, CanopyWorkAreas& work,
                    WaterModel water = WaterModel::Described) {
    const ProjectSettings settings = MakeVegetationSettings();
    VegetationParameters params{};
    LookupClassParameters(params, px.code, settings);
    CanopyWaterFluxes fluxes{};
    CanopyMemos memos;
    RunCanopyStep(w.day, startDay, ComputeDaySun(w.day, latitude), px.lai, px.code, params,
                  w.climate, state, fluxes, work, CanopyClassOf(px.code, settings.landCoverRanges),
                  memos, water);
    return {state, fluxes, work};
}

TEST(CanopyStep, WholePixelsKeepTheStepsInvariants) {
    CanopyWorkAreas work{};
    for (const Pixel& px : kPixels) {
        for (const Weather& w : kWeathers) {
            for (double latitude : {45.0, 62.0, 80.0}) {
                SCOPED_TRACE(::testing::Message() << px.name << ", " << w.name << ", lat " << latitude);
                const CanopyState in = MakePixelState();
                const StepResult r = RunPixel(px, w, 1, latitude, in, work);
                const CanopyState& s = r.state;

                for (double v : ValuesOf<double>(s)) EXPECT_TRUE(std::isfinite(v));
                for (float v : ValuesOf<float>(r.water)) EXPECT_TRUE(std::isfinite(v));

                EXPECT_GE(s.gpp, 0.0);
                EXPECT_GE(s.npp, 0.0);
                EXPECT_LE(s.npp, 0.7 * s.gpp + 1e-18);
                EXPECT_EQ(s.ra, s.gpp - s.npp);
                EXPECT_GE(s.ra, 0.0);
                EXPECT_EQ(s.rh, 0.0);
                EXPECT_GE(s.snowSwe, 0.0);
                EXPECT_GE(s.snowDepth, 0.0);
                EXPECT_GE(s.snowDensity, 0.0);
                EXPECT_GE(s.excessWater, 0.0);
                EXPECT_GE(s.canopyEvaporation, 0.0);
                EXPECT_GE(s.waterInput, 0.0);

                EXPECT_EQ(r.water.mossTransp, 0.0f);
                EXPECT_GE(r.water.transpUnsat, 0.0f);
                EXPECT_GE(r.water.transpSat, 0.0f);
                EXPECT_GE(r.water.interceptedEvap, 0.0f);
                EXPECT_GE(r.water.intercepted, 0.0f);
                EXPECT_EQ(r.water.intercepted, static_cast<float>(r.work.fluxes.interception * 1000.0));
                EXPECT_EQ(r.water.conductanceOut,
                          static_cast<float>(r.work.fluxes.canopyConductance * 1000.0 / 2.0));

                // The pond water passes through untouched.
                EXPECT_EQ(s.pondWater, in.pondWater);
                EXPECT_EQ(s.biomass[2], in.biomass[2]);

                // The melt terms the driver stores.
                const CanopyFluxes& f = r.work.fluxes;
                EXPECT_TRUE(std::isfinite(f.snowmelt));
                if (f.interceptedRainLeft == 0.0) {
                    EXPECT_DOUBLE_EQ(f.snowmelt, f.radiationMelt + f.temperatureMelt);
                }
            }
        }
    }
}

TEST(CanopyStep, ResultsDependOnlyOnTheInputs) {
    // A reused work area carries nothing from one pixel to the next.
    CanopyWorkAreas work{};
    const StepResult first = RunPixel(kPixels[0], kWeathers[4], 1, 45.0, MakePixelState(), work);
    RunPixel(kPixels[3], kWeathers[0], 1, 60.0, MakePixelState(), work);
    const StepResult again = RunPixel(kPixels[0], kWeathers[4], 1, 45.0, MakePixelState(), work);
    EXPECT_EQ(ValuesOf<double>(first.state), ValuesOf<double>(again.state));
    EXPECT_EQ(ValuesOf<float>(first.water), ValuesOf<float>(again.water));
    EXPECT_GT(first.state.gpp, 0.0);
    EXPECT_GT(first.state.transpiration, 0.0);
}

TEST(CanopyStep, FirstDayRunsWithClearedWaterTableSurfaceTemperatureAndNitrogen) {
    CanopyWorkAreas work{};
    CanopyState in = MakePixelState();
    in.waterTable = 2.0;
    in.surfaceTemp = 9.0;
    in.nitrogen = 4.0;
    const Weather& summer = kWeathers[4];
    const StepResult first = RunPixel(kPixels[0], summer, summer.day, 45.0, in, work);
    EXPECT_EQ(first.state.waterTable, 0.0);
    EXPECT_EQ(first.state.surfaceTemp, 0.0);
    EXPECT_EQ(first.state.nitrogen, 0.0);
    // With the water table at the surface every root is in the saturated zone.
    EXPECT_EQ(first.water.transpUnsat, 0.0f);
    EXPECT_GT(first.water.transpSat, 0.0f);
    EXPECT_EQ(first.work.fluxes.soilSurfaceConductance, in.maxSurfaceConductance);

    const StepResult later = RunPixel(kPixels[0], summer, 100, 45.0, in, work);
    EXPECT_EQ(later.state.waterTable, 2.0);
    EXPECT_EQ(later.state.nitrogen, 4.0);
}

TEST(CanopyStep, BookkeepingOfSnowAndWaterInput) {
    CanopyWorkAreas work{};
    // Snowfall on a cold day: intercepted snow that does not sublimate joins the pack;
    // snow throughfall does not.
    const StepResult snow = RunPixel(kPixels[0], kWeathers[0], 1, 45.0, MakePixelState(), work);
    const CanopyFluxes& f = snow.work.fluxes;
    EXPECT_GT(f.snowThroughfall, 0.0);
    EXPECT_GT(f.interceptedSnowLeft, 0.0);
    EXPECT_DOUBLE_EQ(snow.state.snowSwe, 0.05 + f.interceptedSnowLeft);
    EXPECT_DOUBLE_EQ(snow.state.waterInput, f.rainThroughfall + f.interceptedSnowLeft +
                                                f.snowmelt + f.interceptedRainLeft);
    EXPECT_DOUBLE_EQ(snow.state.canopyEvaporation,
                     f.interceptedEvaporation + f.interceptedSublimation);
    EXPECT_DOUBLE_EQ(snow.state.excessWater, 0.0);  // 0.15 m of storage less 0.3

    // A warm spring day without any snow still melts, and the melt reaches the ground.
    CanopyState bare = MakePixelState();
    bare.snowSwe = 0.0;
    bare.snowDepth = 0.0;
    bare.unsatStorage = 0.5;
    const StepResult melt = RunPixel(kPixels[0], kWeathers[3], 1, 45.0, bare, work);
    EXPECT_GT(melt.work.fluxes.snowmelt, 0.0);
    EXPECT_DOUBLE_EQ(melt.state.waterInput, melt.work.fluxes.snowmelt);
    EXPECT_EQ(melt.state.snowSwe, 0.0);
    EXPECT_DOUBLE_EQ(melt.state.excessWater, 0.5 - 0.3);
    EXPECT_DOUBLE_EQ(melt.state.transpiration, melt.work.fluxes.overstoryTranspiration +
                                                   melt.work.fluxes.understoryTranspiration);
}

TEST(CanopyStep, ConservingStepMovesEverySnowAmountIntoAnotherStore) {
    CanopyState thin = MakePixelState();  // half a millimetre of snow
    thin.snowSwe = 0.0005;
    thin.snowDepth = 0.002;
    CanopyState bare = MakePixelState();
    bare.snowSwe = 0.0;
    bare.snowDepth = 0.0;
    bare.snowDensity = 0.0;
    const struct { const char* name; CanopyState state; } packs[] = {
        {"5 cm pack", MakePixelState()}, {"thin pack", thin}, {"no snow", bare}};

    CanopyWorkAreas work{};
    for (const Pixel& px : {kPixels[0], kPixels[1], kPixels[4]}) {
        for (const Weather& w : kWeathers) {
            for (const auto& pack : packs) {
                SCOPED_TRACE(::testing::Message()
                             << px.name << ", " << w.name << ", " << pack.name);
                const StepResult r =
                    RunPixel(px, w, 1, 45.0, pack.state, work, WaterModel::Conserving);
                const CanopyFluxes& f = r.work.fluxes;
                const CanopyState& s = r.state;
                // The pack: what it held and received is what it holds now, gave to the air
                // and gave to the ground (melt and compaction water).
                EXPECT_TRUE(IsClose(pack.state.snowSwe + f.snowThroughfall + f.interceptedSnowLeft,
                                    s.snowSwe + f.snowSublimation + f.snowmelt +
                                        f.compactionWater,
                                    0.0, 1e-15));
                EXPECT_DOUBLE_EQ(s.waterInput, f.rainThroughfall + f.interceptedRainLeft +
                                                   f.snowmelt + f.compactionWater);
                EXPECT_GE(s.snowSwe, 0.0);
                EXPECT_GE(f.snowmelt, 0.0);
                EXPECT_GE(f.snowSublimation, 0.0);
                EXPECT_GE(f.compactionWater, 0.0);
                // The stored parts of the melt shrink with the melt taken.
                if (f.interceptedRainLeft == 0.0) {
                    EXPECT_TRUE(IsClose(f.radiationMelt + f.temperatureMelt, f.snowmelt, 1e-14));
                }
            }
        }
    }

    // A warm spring day over bare ground: the described step sends melt to the ground
    // (BookkeepingOfSnowAndWaterInput), the conserving one has nothing to melt.
    const StepResult melt =
        RunPixel(kPixels[0], kWeathers[3], 1, 45.0, bare, work, WaterModel::Conserving);
    EXPECT_EQ(melt.work.fluxes.snowmelt, 0.0);
    EXPECT_EQ(melt.work.fluxes.radiationMelt, 0.0);
    EXPECT_EQ(melt.state.waterInput, 0.0);
}

}  // namespace
}  // namespace ostrel
