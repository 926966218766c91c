#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "CanopyFixtures.h"
#include "common/FloatTolerance.h"
#include "processes/AerodynamicConductance.h"
#include "processes/CanopyDayTerms.h"
#include "processes/CanopyWater.h"
#include "processes/Evapotranspiration.h"
#include "processes/Interception.h"
#include "processes/PenmanMonteith.h"
#include "processes/Snowpack.h"
#include "processes/SoilSurfaceConductance.h"
#include "processes/StomatalConductance.h"

namespace ostrel {
namespace {

using namespace ostrel::testing;

CanopyEnvironment MildDay() {
    CanopyEnvironment env{};
    env.precipitation = 0.01;
    env.tMax = 14.0;
    env.tMin = 4.0;
    env.tDay = 10.0;
    env.vpd = 6.0;
    env.lai = 3.0;
    env.laiSunlit = 1.2;
    env.laiShaded = 1.8;
    env.effDayLength = 40000.0;
    env.shortwave = 300.0;
    env.shortwaveDay = 12000.0;
    env.absorbedShortwave = 200.0;
    env.absorbedShortwaveDay = 8000.0;
    env.netRadSunlit = 150.0;
    env.netRadShaded = 40.0;
    env.netRadUnderstory = 30.0;
    env.netRadGround = 60.0;
    env.irrSunlitNoon = 500.0;
    env.irrShadedNoon = 80.0;
    env.windSpeed = 2.0;
    return env;
}

TEST(CanopyPenmanMonteith, RateAgainstHandValues) {
    // Hand-computed: gamma 0.658, rho 1.2064, Delta from es over T +- 0.5 with 237.0.
    EXPECT_TRUE(IsClose(PenmanMonteithRate(20.0, 10.0, 400.0, 0.02, 0.01), 1.0937261759757e-07, 0.0, 1e-18));
    EXPECT_TRUE(IsClose(PenmanMonteithRate(-5.0, 2.0, -50.0, 0.01, 0.005), 2.1266362476761e-09, 0.0, 1e-19));
    // No wind: the radiative term alone, whatever the surface conductance.
    EXPECT_TRUE(IsClose(PenmanMonteithRate(20.0, 10.0, 400.0, 0.0, 0.01), 1.2509663986634e-07, 0.0, 1e-18));
    EXPECT_EQ(PenmanMonteithRate(20.0, 10.0, 400.0, 0.0, 1000.0),
              PenmanMonteithRate(20.0, 10.0, 400.0, 0.0, 0.01));
    // A closed surface does not evaporate.
    EXPECT_EQ(PenmanMonteithRate(20.0, 10.0, 400.0, 0.02, 0.0), 0.0);
    // Negative net radiation and a small deficit: condensation.
    EXPECT_LT(PenmanMonteithRate(5.0, 0.5, -80.0, 0.01, 0.005), 0.0);
}

TEST(CanopyInterception, SplitsPrecipitationIntoInterceptionAndRainOrSnow) {
    VegetationParameters params = DefaultParameters(kConifer);
    params.interceptionCoeff = 0.0005;
    params.snowAbsorption = 0.7;
    struct Case { double tMin; double tDay; double rain; double snow; };
    const Case cases[] = {{-1.0, 2.0, 0.0, 0.0085}, {0.0, 3.0, 0.0, 0.0085}, {2.0, 8.0, 0.0085, 0.0}};
    for (const Case& c : cases) {
        CanopyEnvironment env = MildDay();
        env.tMin = c.tMin;
        env.tDay = c.tDay;
        CanopyFluxes f{};
        ComputeInterception(params, f, env);
        EXPECT_DOUBLE_EQ(f.interception, 0.0015);
        EXPECT_DOUBLE_EQ(f.rainThroughfall, c.rain) << c.tMin;
        EXPECT_DOUBLE_EQ(f.snowThroughfall, c.snow) << c.tMin;
    }
    // More capacity than rain: everything is intercepted.
    CanopyEnvironment env = MildDay();
    env.precipitation = 0.001;
    CanopyFluxes f{};
    ComputeInterception(params, f, env);
    EXPECT_DOUBLE_EQ(f.interception, 0.001);
    EXPECT_EQ(f.rainThroughfall, 0.0);
}

TEST(CanopyInterception, EvaporatesOnWarmDaysAndSublimatesAtOrBelowZero) {
    VegetationParameters params = DefaultParameters(kConifer);
    params.interceptionCoeff = 0.0005;

    // Warm day: the radiative rate of sunlit and shaded leaves (no aerodynamic term yet).
    CanopyEnvironment env = MildDay();
    env.netRadSunlit = 50.0;
    env.netRadShaded = 10.0;
    CanopyFluxes f{};
    ComputeInterception(params, f, env);
    // With no aerodynamic conductance the Penman-Monteith flux is Delta Rn / (Delta + gamma):
    // at 10 deg C, Delta = es(10.5) - es(9.5) = 0.82261 hPa/K and gamma = 0.652 hPa/K, so the
    // sunlit leaves (50 W/m2) lose 1.26913e-8 m/s and the shaded ones (10 W/m2) 2.53827e-9 m/s;
    // over 1.2 and 1.8 units of leaf area and 40000 s that is 7.9193940e-4 m.
    const double radiative = 7.919393964824206e-4;
    ASSERT_LT(radiative, 0.0015);
    EXPECT_TRUE(IsClose(f.interceptedEvaporation, radiative, 1e-12));
    EXPECT_EQ(f.interceptedSublimation, 0.0);
    EXPECT_TRUE(IsClose(f.interceptedRainLeft, 0.0015 - radiative, 1e-12));
    EXPECT_EQ(f.interceptedSnowLeft, 0.0);

    // A strong radiation load evaporates at most what was intercepted.
    env.netRadSunlit = 5000.0;
    f = CanopyFluxes{};
    ComputeInterception(params, f, env);
    EXPECT_DOUBLE_EQ(f.interceptedEvaporation, 0.0015);
    EXPECT_EQ(f.interceptedRainLeft, 0.0);

    // Condensing leaves do not add water.
    env.netRadSunlit = -300.0;
    env.netRadShaded = -300.0;
    f = CanopyFluxes{};
    ComputeInterception(params, f, env);
    EXPECT_EQ(f.interceptedEvaporation, 0.0);
    EXPECT_DOUBLE_EQ(f.interceptedRainLeft, 0.0015);

    // tDay exactly 0 sublimates: 12000 x 0.1 / 2.8e6 = 0.000428571.
    env = MildDay();
    env.tDay = 0.0;
    f = CanopyFluxes{};
    ComputeInterception(params, f, env);
    EXPECT_EQ(f.interceptedEvaporation, 0.0);
    EXPECT_DOUBLE_EQ(f.interceptedSublimation, 12000.0 * 0.1 / 2800000.0);
    EXPECT_DOUBLE_EQ(f.interceptedSnowLeft, 0.0015 - 12000.0 * 0.1 / 2800000.0);
    EXPECT_EQ(f.interceptedRainLeft, 0.0);
}

// One pack on one day, with what each water model makes of it.
struct SnowCase {
    const char* what;
    int day;
    double tDay;
    double snowFall;  // snow throughfall of the day
    double rainLeft;  // intercepted rain left
    double swe, density, depth;
    double describedSwe, describedDensity;
    double conservingSwe, conservingDensity;
    double compactionWater;  // conserving model; the described one keeps none
};

TEST(CanopySnowpack, DensityAndWaterEquivalentByCase) {
    const double settled = 300.0 - 0.95 * 0.2;  // settles to 300 under warm compaction
    const SnowCase cases[] = {
        // Warm compaction to a density of 300 presses out (12.9 - 10.8) / 200 = 0.0105 m:
        // gone in the described model, water for the ground in the conserving one.
        {"warm compaction", 200, 10.0, 0.0, 0.0, 0.1, settled, 0.2, 0.1 - 0.0105, 300.0,
         0.1 - 0.0105, 300.0, 0.0105},
        // A pack of 0.004 m cannot give 0.0105 m: the described pack goes below 0, the
        // conserving one gives what it holds.
        {"warm compaction of a thin pack", 200, 10.0, 0.0, 0.0, 0.004, settled, 0.2,
         0.004 - 0.0105, 300.0, 0.0, 300.0, 0.004},
        // At 400 kg/m3 the loss is (17.2 - 19.2) / 200 = -0.01 m: the described pack gains
        // water from nowhere, the conserving one loses none.
        {"warm compaction of a dense pack", 200, 10.0, 0.0, 0.0, 0.1, 400.0 - 0.95 * 0.2, 0.2,
         0.11, 400.0, 0.1, 400.0, 0.0},
        {"settling in summer", 200, 4.0, 0.0, 0.0, 0.1, 250.0, 0.4, 0.1, 250.0, 0.1, 250.0, 0.0},
        {"fresh snow in winter", 40, -5.0, 0.004, 0.0, 0.1, 200.0, 0.5, 0.1, 155.0, 0.1, 155.0,
         0.0},
        {"fresh snow in late autumn", 340, -5.0, 0.004, 0.0, 0.1, 200.0, 0.5, 0.1, 117.5, 0.1,
         117.5, 0.0},
        {"fresh snow in summer", 150, -1.0, 0.004, 0.0, 0.1, 200.0, 0.5, 0.1, 200.0, 0.1, 200.0,
         0.0},
        {"cold settling in winter", 40, -5.0, 0.0, 0.0, 0.1, 200.0, 0.5, 0.1, 200.6, 0.1, 200.6,
         0.0},
        {"no snow at all", 40, -5.0, 0.0, 0.0, 0.0, 200.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
        // The described pack restarts at 0.072 m and 120 kg/m3 on day 1; the conserving one
        // keeps what it held.
        {"day 1 without snow depth", 1, -5.0, 0.0, 0.0, 0.3, 200.0, 0.0, 0.072, 0.0, 0.3, 0.0,
         0.0},
        {"day 1 with a pack", 1, -5.0, 0.0, 0.0, 0.3, 200.0, 0.5, 0.072, 120.0 + 1.2 * 0.5, 0.3,
         200.0 + 1.2 * 0.5, 0.0},
    };
    for (const SnowCase& c : cases) {
        for (const WaterModel water : {WaterModel::Described, WaterModel::Conserving}) {
            SCOPED_TRACE(::testing::Message() << c.what << ", " << WaterModelName(water));
            const bool conserving = water == WaterModel::Conserving;
            VegetationParameters params = DefaultParameters(kConifer);
            CanopyEnvironment env = MildDay();
            env.tDay = c.tDay;
            CanopyFluxes f{};
            f.snowThroughfall = c.snowFall;
            f.interceptedRainLeft = c.rainLeft;
            CanopyState s{};
            s.snowSwe = c.swe;
            s.snowDensity = c.density;
            s.snowDepth = c.depth;
            ComputeSnowpack(c.day, params, f, s, env, water);
            const double swe = conserving ? c.conservingSwe : c.describedSwe;
            const double density = conserving ? c.conservingDensity : c.describedDensity;
            EXPECT_TRUE(IsClose(s.snowSwe, swe, 0.0, 1e-12));
            EXPECT_TRUE(IsClose(s.snowDensity, density, 0.0, 1e-9));
            const double pressedOut = conserving ? c.compactionWater : 0.0;
            EXPECT_TRUE(IsClose(f.compactionWater, pressedOut, 0.0, 1e-12));
            // The depth at single precision, never below 0.
            const float depth =
                density > 0.0 ? static_cast<float>(s.snowSwe * 1000.0 / s.snowDensity) : 0.0f;
            EXPECT_EQ(s.snowDepth, static_cast<double>(std::max(depth, 0.0f)));
        }
    }
}

TEST(CanopySnowpack, MeltAndSublimationInTheSeasonalWindows) {
    VegetationParameters params = DefaultParameters(kConifer);  // snowmeltTempCoeff 0.001
    struct Case { int day; double tDay; double rainLeft; double melt; double radMelt; double subl; };
    const double sun = 12000.0 * 0.1 * 0.4 / 350000.0;
    const double below = (12000.0 - 8000.0) * 0.1 / 2800000.0;
    const Case cases[] = {
        {150, 15.0, 0.0, sun + 0.001 * 0.4 * 15.0, sun, 0.0},           // melt without any snow
        {100, 5.0, 0.002, 5.0 * 0.002 * 4180.0 * 2.5 / 350000.0, 0.0, 0.0},  // rain on snow
        {100, 0.0, 0.0, 0.0, 0.0, below},                               // tDay 0: no melt
        {176, -2.0, 0.0, 0.0, 0.0, below},
        {177, 15.0, 0.0, 0.0, 0.0, 0.0},                                // summer: nothing
        {290, -2.0, 0.0, 0.0, 0.0, 0.0},
        {300, 5.0, 0.0, 0.0, 0.0, below},                               // autumn sublimation
        {80, 5.0, 0.0, 0.0, 0.0, 0.0},
    };
    // The terms are the same under both water models: the conserving one limits them to
    // the pack only when it books the day.
    for (const Case& c : cases) {
        for (const WaterModel water : {WaterModel::Described, WaterModel::Conserving}) {
            SCOPED_TRACE(::testing::Message() << "day " << c.day << ", " << WaterModelName(water));
            CanopyEnvironment env = MildDay();
            env.tDay = c.tDay;
            CanopyFluxes f{};
            f.interceptedRainLeft = c.rainLeft;
            CanopyState s{};
            s.snowSwe = 0.05;
            ComputeSnowpack(c.day, params, f, s, env, water);
            EXPECT_DOUBLE_EQ(f.snowmelt, c.melt);
            EXPECT_DOUBLE_EQ(f.radiationMelt, c.radMelt);
            // Rain-on-snow melt has neither a radiation nor a temperature part.
            if (c.rainLeft == 0.0)
                EXPECT_DOUBLE_EQ(f.snowmelt, f.radiationMelt + f.temperatureMelt);
            else
                EXPECT_EQ(f.temperatureMelt, 0.0);
            EXPECT_DOUBLE_EQ(f.snowSublimation, c.subl);
        }
    }
    // Spring sublimation is at most the snow water equivalent; autumn has no bound.
    CanopyEnvironment env = MildDay();
    env.tDay = -3.0;
    for (int day : {120, 320}) {
        CanopyFluxes f{};
        CanopyState s{};
        s.snowSwe = 1e-5;
        ComputeSnowpack(day, params, f, s, env, WaterModel::Described);
        EXPECT_DOUBLE_EQ(f.snowSublimation, day == 120 ? 1e-5 : below) << day;
    }
}

// One pixel-day of fluxes as the sub-steps leave them, and what each water model books.
struct BookCase {
    const char* what;
    struct {
        double swe, rainFall, rainLeft, snowFall, snowLeft;
        double melt, radiationMelt, temperatureMelt, sublimation, compaction;
    } day;
    struct { double swe, waterInput; } described;
    struct {
        double swe, waterInput;
        double melt, radiationMelt, temperatureMelt, sublimation;  // as taken from the pack
    } conserving;
};

TEST(CanopyBookkeeping, SnowAndWaterInputUnderBothWaterModels) {
    // Rain on snow at 5 deg C with 1 mm of intercepted rain: 5 x 0.001 x 4180 x 2.5 / 350000.
    const double rainMelt = 1.4928571428571428e-4;
    const BookCase cases[] = {
        // Melt from nothing reaches the ground only in the described model.
        {"summer melt without snow",
         {0.0, 0.002, 0.0005, 0.0, 0.0, 0.005, 0.0015, 0.0035, 0.0, 0.0},
         {0.0, 0.0075},
         {0.0, 0.0025, 0.0, 0.0, 0.0, 0.0}},
        {"rain on snow in spring",
         {0.05, 0.006, 0.001, 0.0, 0.0, rainMelt, 0.0, 0.0, 0.0, 0.0},
         {0.05, 0.007 + rainMelt},
         {0.05 - rainMelt, 0.007 + rainMelt, rainMelt, 0.0, 0.0, 0.0}},
        {"warm day melting part of the pack",
         {0.01, 0.0, 0.0, 0.0, 0.0, 0.004, 0.001, 0.003, 0.0, 0.0},
         {0.01, 0.004},
         {0.006, 0.004, 0.004, 0.001, 0.003, 0.0}},
        // The described pack gets the intercepted snow but not the throughfall, and the
        // intercepted snow reaches the ground as well.
        {"winter snowfall",
         {0.05, 0.0, 0.0, 0.004, 0.001, 0.0, 0.0, 0.0, 0.0, 0.0},
         {0.051, 0.001},
         {0.055, 0.0, 0.0, 0.0, 0.0, 0.0}},
        // 1.5 mm in the pack after the snowfall: 1 mm sublimates, then 0.5 of the 2 mm melt
        // can go, a quarter of it by radiation.
        {"sublimation and melt beyond a thin pack",
         {0.001, 0.0, 0.0, 0.0005, 0.0, 0.002, 0.0005, 0.0015, 0.001, 0.0},
         {0.001, 0.002},
         {0.0, 0.0005, 0.0005, 0.000125, 0.000375, 0.001}},
        {"compaction water",
         {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.004},
         {0.0, 0.0},
         {0.0, 0.004, 0.0, 0.0, 0.0, 0.0}},
        // The unbounded autumn formula can turn negative: no water condenses onto the pack.
        {"negative autumn sublimation",
         {0.03, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, -0.0002, 0.0},
         {0.03, 0.0},
         {0.03, 0.0, 0.0, 0.0, 0.0, 0.0}},
    };
    for (const BookCase& c : cases) {
        for (const WaterModel water : {WaterModel::Described, WaterModel::Conserving}) {
            SCOPED_TRACE(::testing::Message() << c.what << ", " << WaterModelName(water));
            CanopyFluxes f{};
            f.rainThroughfall = c.day.rainFall;
            f.interceptedRainLeft = c.day.rainLeft;
            f.snowThroughfall = c.day.snowFall;
            f.interceptedSnowLeft = c.day.snowLeft;
            f.snowmelt = c.day.melt;
            f.radiationMelt = c.day.radiationMelt;
            f.temperatureMelt = c.day.temperatureMelt;
            f.snowSublimation = c.day.sublimation;
            f.compactionWater = c.day.compaction;
            CanopyState s = MakePixelState();
            s.snowSwe = c.day.swe;
            BookCanopyDay(f, s, water);

            if (water == WaterModel::Described) {
                EXPECT_TRUE(IsClose(s.snowSwe, c.described.swe, 0.0, 1e-15));
                EXPECT_TRUE(IsClose(s.waterInput, c.described.waterInput, 0.0, 1e-15));
                EXPECT_EQ(f.snowmelt, c.day.melt);  // stored as computed
                EXPECT_EQ(f.snowSublimation, c.day.sublimation);
                continue;
            }
            const auto& expected = c.conserving;
            EXPECT_TRUE(IsClose(s.snowSwe, expected.swe, 0.0, 1e-15));
            EXPECT_TRUE(IsClose(s.waterInput, expected.waterInput, 0.0, 1e-15));
            EXPECT_TRUE(IsClose(f.snowmelt, expected.melt, 0.0, 1e-15));
            EXPECT_TRUE(IsClose(f.radiationMelt, expected.radiationMelt, 0.0, 1e-15));
            EXPECT_TRUE(IsClose(f.temperatureMelt, expected.temperatureMelt, 0.0, 1e-15));
            EXPECT_TRUE(IsClose(f.snowSublimation, expected.sublimation, 0.0, 1e-15));
            // What the pack held and received is what it holds now and gave away.
            EXPECT_TRUE(IsClose(c.day.swe + c.day.snowFall + c.day.snowLeft,
                                s.snowSwe + f.snowSublimation + f.snowmelt, 0.0, 1e-15));
        }
    }
}

TEST(CanopyAeroConductance, LayersInSeriesAndStillAir) {
    CanopyEnvironment env = MildDay();
    CanopyFluxes f{};
    ComputeAeroConductance(f, env);
    // 1 / r_o with r_o = ln(18)^2 / (0.41^2 x 0.4 u).
    EXPECT_TRUE(IsClose(f.aeroConductanceOverstory, 0.01609719815968281, 0.0, 1e-15));
    EXPECT_GT(f.aeroConductanceUnderstory, 0.0);
    EXPECT_LT(f.aeroConductanceUnderstory, f.aeroConductanceOverstory);
    EXPECT_GT(f.aeroConductanceGround, 0.0);
    EXPECT_LT(f.aeroConductanceGround, f.aeroConductanceUnderstory);

    env.windSpeed = 4.0;
    CanopyFluxes twice{};
    ComputeAeroConductance(twice, env);
    EXPECT_TRUE(IsClose(twice.aeroConductanceGround, 2.0 * f.aeroConductanceGround, 0.0, 1e-15));

    env.windSpeed = 0.0;
    CanopyFluxes still{};
    ComputeAeroConductance(still, env);
    EXPECT_EQ(still.aeroConductanceOverstory, 0.0);
    EXPECT_EQ(still.aeroConductanceUnderstory, 0.0);
    EXPECT_EQ(still.aeroConductanceGround, 0.0);
}

TEST(CanopyStomatalConductance, TemperatureAndDeficitFactors) {
    VegetationParameters p = DefaultParameters(kConifer);  // min 0, max 37, optimum 20
    struct Case { double tDay; double minT, maxT, optT; double fT; };
    const Case cases[] = {
        {20.0, 0.0, 37.0, 20.0, 1.0},
        {10.0, 0.0, 37.0, 20.0, std::log(10.0) / std::log(20.0)},
        {28.5, 0.0, 37.0, 20.0, std::cos(8.5 * 3.1415926 / 34.0)},
        {-2.0, 0.0, 37.0, 20.0, 0.0},   // below the minimum
        {25.0, 0.0, 42.0, 20.0, 0.0},   // a maximum above 40 closes the stomata
        {0.0, 0.0, 37.0, 20.0, 0.0},    // logarithm of 0
        {-1.0, -5.0, 37.0, 20.0, 0.0},  // logarithm of a negative temperature
        {0.5, 0.0, 37.0, 1.0, 0.0},     // ln 1 in the denominator
        {0.5, 0.0, 37.0, 20.0, 0.0},    // below 1 deg C: shut, not a negative logarithm
        {1.0, 0.0, 37.0, 20.0, 0.0},    // ln 1 = 0 at 1 deg C
        {0.5, 0.0, 37.0, 0.8, std::log(0.5) / std::log(0.8)},  // optimum below 1: both negative
        {5.0, 0.0, 37.0, -3.0, 0.0},    // cosine branch, fine
        {3.0, 0.0, 0.0, 0.0, 0.0},      // water: maximum = optimum
        {-3.0, -5.0, 0.0, 0.0, 0.0},    // logarithm branch with an optimum of 0
        {44.0, 0.0, 37.0, 20.0, 0.0},   // above the maximum: shut, not a negative cosine
        {37.0, 0.0, 37.0, 20.0, std::cos(17.0 * 3.1415926 / 34.0)},  // at the maximum
    };
    for (const Case& c : cases) {
        p.psMinTemp = c.minT;
        p.psMaxTemp = c.maxT;
        p.psOptTemp = c.optT;
        const double fT = StomatalTemperatureFactor(c.tDay, c.minT, c.maxT, c.optT);
        if (c.tDay == 5.0)
            EXPECT_TRUE(IsClose(fT, std::cos(8.0 * 3.1415926 / 80.0), 0.0, 1e-15));
        else
            EXPECT_TRUE(IsClose(fT, c.fT, 0.0, 1e-15)) << c.tDay << " " << c.optT;
    }
    EXPECT_EQ(StomatalVpdFactor(10.0), 1.0);
    EXPECT_EQ(StomatalVpdFactor(20.0), 1.0);
    EXPECT_TRUE(IsClose(StomatalVpdFactor(50.0), 0.8333, 0.0, 5e-5));
    EXPECT_EQ(StomatalVpdFactor(200.0), 0.0);
    EXPECT_EQ(StomatalVpdFactor(250.0), 0.0);
}

TEST(CanopyStomatalConductance, SeasonMoistureAndUnderstory) {
    VegetationParameters p = DefaultParameters(kConifer);
    CanopyState s = MakePixelState();  // theta = 0.15 / 0.6 = 0.25
    s.wiltingPoint = 0.1;
    s.fieldCapacity = 0.3;
    s.porosity = 0.45;
    const CanopyEnvironment env = MildDay();
    StomatalTemperatureMemo temperatureMemo;

    CanopyFluxes late{}, early{};
    ComputeStomatalConductance(250, kCodeConifer, p, late, s, env, temperatureMemo);
    ComputeStomatalConductance(100, kCodeConifer, p, early, s, env, temperatureMemo);
    // Before day 200 both factors are scaled by 0.45 d / 100: 0.45^2 on day 100.
    EXPECT_TRUE(IsClose(early.understoryConductanceUnsat / late.understoryConductanceUnsat, 0.2025, 0.0, 1e-12));
    EXPECT_GT(late.leafConductanceSunlitUnsat, late.leafConductanceShadedUnsat);
    EXPECT_DOUBLE_EQ(late.canopyConductance, late.leafConductanceSunlitUnsat * 1.2 +
                                                 late.leafConductanceShadedUnsat * 1.8);
    // theta 0.25 is 0.75 of the way from wilting point to field capacity; the saturated
    // zone supplies at 0.5.
    EXPECT_TRUE(IsClose(late.understoryConductanceUnsat / late.understoryConductanceSat, 1.5, 0.0, 1e-12));
    // Boundary layer in series: below both the boundary-layer and the stomatal limits.
    EXPECT_LT(late.leafConductanceSunlitUnsat, p.boundaryLayerConductance);

    // Water table at the surface: both root zones at 0.5.
    s.waterTable = 0.0;
    CanopyFluxes wet{};
    ComputeStomatalConductance(250, kCodeConifer, p, wet, s, env, temperatureMemo);
    EXPECT_EQ(wet.leafConductanceSunlitUnsat, wet.leafConductanceSunlitSat);

    // Dry soil closes the unsaturated-zone stomata; the leaf conductance is then 0.
    s.waterTable = 0.6;
    s.unsatStorage = 0.03;
    CanopyFluxes dry{};
    ComputeStomatalConductance(250, kCodeConifer, p, dry, s, env, temperatureMemo);
    EXPECT_EQ(dry.leafConductanceSunlitUnsat, 0.0);
    EXPECT_GT(dry.leafConductanceSunlitSat, 0.0);

    // Just above freezing the temperature factor shuts the stomata: no negative
    // understory conductance feeds transpiration or photosynthesis.
    s = MakePixelState();
    CanopyEnvironment nearFreezing = env;
    nearFreezing.tDay = 0.5;
    CanopyFluxes cold{};
    ComputeStomatalConductance(250, kCodeConifer, p, cold, s, nearFreezing, temperatureMemo);
    EXPECT_EQ(cold.understoryConductanceUnsat, 0.0);
    EXPECT_EQ(cold.understoryConductanceSat, 0.0);

    // Understory multiplier by code: 1.5, 2, 2, then 0 from code 4 on.
    s = MakePixelState();
    CanopyFluxes byCode[5]{};
    for (int code = 1; code <= 5; ++code)
        ComputeStomatalConductance(250, code, p, byCode[code - 1], s, env, temperatureMemo);
    EXPECT_TRUE(IsClose(byCode[1].understoryConductanceUnsat / byCode[0].understoryConductanceUnsat,
                2.0 / 1.5, 0.0, 1e-12));
    EXPECT_EQ(byCode[2].understoryConductanceUnsat, byCode[1].understoryConductanceUnsat);
    EXPECT_EQ(byCode[3].understoryConductanceUnsat, 0.0);
    EXPECT_EQ(byCode[4].understoryConductanceSat, 0.0);

    // A class without a positive Gmax ratio has no understory conductance (not 0/0).
    p.gmaxRatio = 0.0;
    p.maxStomatalConductance = 0.0;
    CanopyFluxes noRatio{};
    ComputeStomatalConductance(250, kCodeConifer, p, noRatio, s, env, temperatureMemo);
    EXPECT_EQ(noRatio.understoryConductanceUnsat, 0.0);
    EXPECT_EQ(noRatio.understoryConductanceSat, 0.0);
    EXPECT_EQ(noRatio.leafConductanceSunlitUnsat, 0.0);
}

TEST(CanopySoilSurfaceConductance, FollowsTheMoistureOfTheUnsaturatedZone) {
    struct Case { double waterTable; double storage; double g; };
    const Case cases[] = {
        {0.05, 0.0, 0.01},                                   // shallow water table
        {0.0, 0.0, 0.01},
        {0.5, 0.04, 0.0001},                                 // theta 0.08
        {0.5, 0.05, 0.0001},                                 // theta at wilting point
        {0.5, 0.15, (0.01 - 0.0001) * (0.3 - 0.1) / 0.35 + 0.0001},
        {0.5, 0.225, 0.01},                                  // theta at porosity
        {0.5, 0.3, 0.0},                                     // theta above porosity
    };
    for (const Case& c : cases) {
        CanopyState s{};
        s.waterTable = c.waterTable;
        s.unsatStorage = c.storage;
        s.maxSurfaceConductance = 0.01;
        s.wiltingPoint = 0.1;
        s.porosity = 0.45;
        CanopyFluxes f{};
        ComputeSoilSurfaceConductance(f, s);
        EXPECT_TRUE(IsClose(f.soilSurfaceConductance, c.g, 0.0, 1e-15)) << c.waterTable << " " << c.storage;
    }
}

// The pixel-day's shared terms, as the canopy water routine works them out.
CanopyDayTerms DayTerms(const VegetationParameters& p, const CanopyState& s,
                        const CanopyEnvironment& env) {
    PenmanMonteithAirMemo airMemo;
    return MakeCanopyDayTerms(p, s, env, airMemo);
}

// Worked out by hand for a mild day (tDay 10 C, vpd 6 hPa, 40000 s of effective day): the
// air terms are gamma = 0.646 + 0.0006 x 10 = 0.652 hPa/K, Delta = es(10.5) - es(9.5) =
// 0.824512 hPa/K (es = 6.1078 exp(17.269 T / (237 + T))) and rho cp = (1.292 - 0.0428) x 1010
// = 1261.692; a rate is (Delta Rn + rho cp vpd ga) / (Delta + gamma (1 + ga / gs)) / 2.2e9 m/s.
constexpr int kCodeReducedGroundEvaporation = 29;  // its ground evaporation is a quarter
constexpr int kCodeWithoutGroundEvaporation = 31;  // no ground evaporation, no understory

TEST(CanopyEvapotranspiration, RootZonesMossAndSoil) {
    VegetationParameters p = DefaultParameters(kConifer);
    CanopyEnvironment env = MildDay();
    env.laiUnderstory = 0.5;
    CanopyState s = MakePixelState();
    CanopyFluxes f{};
    f.aeroConductanceOverstory = 0.016;
    f.aeroConductanceUnderstory = 0.01;
    f.aeroConductanceGround = 0.008;
    f.leafConductanceSunlitUnsat = 0.004;
    f.leafConductanceShadedUnsat = 0.002;
    f.leafConductanceSunlitSat = 0.003;
    f.leafConductanceShadedSat = 0.001;
    f.understoryConductanceUnsat = 0.002;
    f.understoryConductanceSat = 0.001;
    f.soilSurfaceConductance = 0.005;

    // Sunlit leaves over the saturated zone: Rn 150, ga 0.016, gs 0.003 give 2.24618e-8 m/s per
    // unit leaf area; x 1.2 sunlit leaf area x 0.95^60 = 0.0460698 of the roots below a water
    // table at 0.6 m.
    ComputeOverstoryTranspiration(f, env, DayTerms(p, s, env));
    EXPECT_TRUE(IsClose(f.transpRateSunlitSat, 1.241773871384749e-09, 1e-12));
    EXPECT_DOUBLE_EQ(f.overstoryTranspiration, f.transpirationUnsat + f.transpirationSat);
    EXPECT_GT(f.transpirationUnsat, 0.0);

    // Water table at the surface: all roots in the saturated zone.
    s.waterTable = 0.0;
    ComputeOverstoryTranspiration(f, env, DayTerms(p, s, env));
    EXPECT_EQ(f.transpirationUnsat, 0.0);
    EXPECT_GT(f.transpirationSat, 0.0);

    // Ground under Rn 60 and ga 0.008 with the water table at the surface: the soil surface
    // (gs 0.005) evaporates 1.98493e-8 m/s, the moss (gs = 1.6 x 4.0661478 / (283 x 8.3143) =
    // 0.00276497) 1.48721e-8 m/s; 15 % soil and 85 % moss (single-precision weights) over
    // 40000 s give 6.24749e-4 m.
    struct GroundCase {
        const char* what;
        int code;
        double tDay, waterTable, expected;
    };
    const GroundCase ground[] = {
        {"moss and soil", kCodeConifer, 10.0, 0.0, 6.247485180657899e-04},
        {"a quarter of it", kCodeReducedGroundEvaporation, 10.0, 0.0, 1.5618712951644747e-04},
        {"none for the code", kCodeWithoutGroundEvaporation, 10.0, 0.0, 0.0},
        {"none below 0 C", kCodeConifer, -0.5, 0.0, 0.0},
        // Dry moss (water table below about 1.33 m) evaporates nothing: the soil part alone,
        // 0.15 x 1.98493e-8 x 40000, instead of a rate near the Penman-Monteith pole.
        {"dry moss", kCodeConifer, 10.0, 2.0, 1.1909580017727452e-04},
    };
    for (const GroundCase& c : ground) {
        CanopyEnvironment day = env;
        day.tDay = c.tDay;
        s.waterTable = c.waterTable;
        ComputeGroundEvaporation(c.code, f, day, DayTerms(p, s, day));
        if (c.expected == 0.0)
            EXPECT_EQ(f.groundEvaporation, 0.0) << c.what;
        else
            EXPECT_TRUE(IsClose(f.groundEvaporation, c.expected, 1e-12)) << c.what;
    }
    // Negative ground radiation with a small deficit: condensation, not clamped.
    env.tDay = 3.0;
    env.vpd = 0.2;
    env.netRadGround = -60.0;
    s.waterTable = 0.0;
    ComputeGroundEvaporation(kCodeConifer, f, env, DayTerms(p, s, env));
    EXPECT_LT(f.groundEvaporation, 0.0);

    // Understory under Rn 30 and ga 0.01, roots split by (0.95 / 1.25)^60 = 7.06e-8 below the
    // water table at 0.6 m: almost all the unsaturated zone's gs 0.002, 3.85542e-4 m a day.
    env = MildDay();
    env.laiUnderstory = 0.5;
    s = MakePixelState();
    const PenmanMonteithAir air = PenmanMonteithAirAt(env.tDay);
    ComputeUnderstoryTranspiration(kCodeConifer, p, f, s, env, air);
    EXPECT_TRUE(IsClose(f.understoryTranspiration, 3.8554215899436043e-04, 1e-12));
    ComputeUnderstoryTranspiration(kCodeWithoutGroundEvaporation, p, f, s, env, air);
    EXPECT_EQ(f.understoryTranspiration, 0.0);
    env.laiUnderstory = 0.0;
    ComputeUnderstoryTranspiration(kCodeConifer, p, f, s, env, air);
    EXPECT_EQ(f.understoryTranspiration, 0.0);
}

}  // namespace
}  // namespace ostrel
