/*
 * Checks the canopy radiation step. Each case builds the sun for a day and latitude, runs
 * ComputeCanopyRadiation for a class code and leaf area against fixed daily weather, and inspects
 * the environment it fills: day length, meteorology, understory leaf area, the sunlit/shaded
 * split, absorbed shortwave and net radiation. SplitShortwave, SplitLeafIrradiance and
 * ComputeLongwave are also called directly, to check zero leaf area, a zero cosine and a missing
 * beam.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CanopyFixtures.h"
#include "common/FloatTolerance.h"
#include "processes/CanopyRadiation.h"
#include "processes/LandCoverClass.h"

namespace ostrel {
namespace {

using namespace ostrel::testing;

// Runs one pixel-day with the default parameter column of the chosen class (conifer unless given),
// fresh memos, and the class that the fixture ranges assign to the code. It returns only the
// environment.
CanopyEnvironment Radiation(int day, double latitude, int code, double lai,
                            const DailyClimate& climate, VegClass column = kConifer) {
    VegetationParameters params = DefaultParameters(column);
    CanopyEnvironment env{};
    CanopyRadiationMemos memos;
    ComputeCanopyRadiation(ComputeDaySun(day, latitude), code, lai, params, env, climate,
                           CanopyClassOf(code, kRanges), memos);
    return env;
}

// The arguments are tmax 26, tmin 12, dew point 10, wind 2, direct 300, diffuse 90 and 4 mm of
// precipitation. The meteorology checks below are traced from these numbers.
const DailyClimate kSummerDay = MakeClimate(26.0, 12.0, 10.0, 2.0, 300.0, 90.0, 4.0);

TEST(CanopyRadiation, DayLengthIsTwelveHoursAtTheEquinoxAndFollowsTheSeason) {
    struct Case { int day; double latitude; double hoursMin; double hoursMax; };
    const Case cases[] = {
        {79, 10.0, 12.0, 12.0}, {79, 45.0, 12.0, 12.0}, {79, 70.0, 12.0, 12.0},
        {172, 45.0, 15.4, 15.6},   // sin(0.01721 x 93) = 0.9995, 3.51 h amplitude
        {355, 45.0, 8.4, 8.6},     // d' = 276
        {1, 45.0, 8.55, 8.60},     // d' = 1 + 286 = 287, sin = -0.9735
    };
    for (const Case& c : cases) {
        const CanopyEnvironment env = Radiation(c.day, c.latitude, kCodeConifer, 3.0, kSummerDay);
        // effDayLength is 0.85 of the day length in seconds, so dividing by 0.85 and 3600 gives
        // hours back.
        const double hours = env.effDayLength / 0.85 / 3600.0;
        EXPECT_GE(hours, c.hoursMin - 1e-12) << "day " << c.day << " lat " << c.latitude;
        EXPECT_LE(hours, c.hoursMax + 1e-12) << "day " << c.day << " lat " << c.latitude;
    }
    // At the equinox the day length is exactly 12 h at any latitude, so the result must equal
    // 36720 s exactly.
    EXPECT_EQ(Radiation(79, 33.0, kCodeConifer, 3.0, kSummerDay).effDayLength, 12.0 * 3600.0 * 0.85);
}

TEST(CanopyRadiation, MeteorologyOfTheDay) {
    const CanopyEnvironment env = Radiation(180, 45.0, kCodeConifer, 3.0, kSummerDay);
    // Precipitation arrives in m (4 mm gives 0.004). tDay is the mean of 26 and 12 plus 0.212
    // times the half range of 7. Shortwave is direct plus diffuse: 300 + 90 = 390.
    EXPECT_DOUBLE_EQ(env.precipitation, 0.004);
    EXPECT_DOUBLE_EQ(env.tDay, 19.0 + 0.212 * 7.0);
    EXPECT_DOUBLE_EQ(env.shortwave, 390.0);
    EXPECT_DOUBLE_EQ(env.shortwaveDay, 390.0 * env.effDayLength / 1000.0);
    EXPECT_DOUBLE_EQ(env.absorbedShortwave, env.absorbedShortwaveDay * 1000.0 / env.effDayLength);
    EXPECT_GT(env.vpd, 0.0);
    EXPECT_LT(env.relHumidity, 100.0);
    EXPECT_EQ(env.landCover, 1.0);
    EXPECT_EQ(env.windSpeed, 2.0);

    // A dew point above the daytime temperature: no deficit, humidity above 100 %.
    const CanopyEnvironment humid =
        Radiation(180, 45.0, kCodeConifer, 3.0, MakeClimate(10.0, 6.0, 12.0, 2.0, 100, 50, 0));
    EXPECT_EQ(humid.vpd, 0.0);
    EXPECT_GT(humid.relHumidity, 100.0);
}

TEST(CanopyRadiation, UnderstoryLeafAreaByClass) {
    struct Case { int code; double lai; double lu; };
    // Conifer understory leaf area decays with overstory leaf area: 1.175 * exp(-0.991 * 4) is
    // about 0.0223, the conifer case. The mixed case averages this with the fixed 1.5 of
    // deciduous.
    const double coniferLu4 = 1.175 * std::exp(-0.991 * 4.0);
    const Case cases[] = {
        {kCodeConifer, 4.0, 0.0223},
        {kCodeDeciduous, 4.0, 1.5},
        {kCodeDeciduous, 0.5, 1.5},
        {kCodeMixed, 4.0, 0.5 * (coniferLu4 + 1.5)},
        {kCodeAgricultural, 4.0, 0.0},
        {kCodePasture, 4.0, 0.0},
        {kCodeWater, 4.0, 0.0},
        {kCodeUrban, 4.0, 0.0},
        {kCodeNoClass, 4.0, 0.0},
    };
    for (const Case& c : cases) {
        const CanopyEnvironment env = Radiation(180, 45.0, c.code, c.lai, kSummerDay);
        EXPECT_TRUE(IsClose(env.laiUnderstory, c.lu, 0.0, 5e-5)) << "code " << c.code;
    }
    // Without understory leaves its longwave term is 0: net radiation is shortwave alone.
    const CanopyEnvironment open = Radiation(180, 45.0, kCodeOpen, 2.0, kSummerDay);
    const double omega = DefaultParameters(kConifer).clumpingIndex;
    const ShortwaveSplit sw = SplitShortwave(300.0, 90.0, open.cosMeanZenith, 2.0, omega, 0.0);
    EXPECT_DOUBLE_EQ(open.netRadUnderstory, sw.netUnderstory);
}

TEST(CanopyRadiation, NoLeavesGiveNoShadedLightAndNoOverstoryLongwave) {
    const CanopyEnvironment env = Radiation(180, 45.0, kCodeAgricultural, 0.0, kSummerDay);
    EXPECT_EQ(env.laiSunlit, 0.0);
    EXPECT_EQ(env.laiShaded, 0.0);
    EXPECT_EQ(env.irrShaded, 0.0);
    // With no leaves all light is sunlit: 0.5 times the direct 300 over the mean cosine.
    EXPECT_DOUBLE_EQ(env.irrSunlit, 0.5 * 300.0 / env.cosMeanZenith);
    EXPECT_EQ(env.irrShadedNoon, 0.0);
    // Transmission 1: the canopy absorbs 0.95 - 0.94 f of the day's shortwave.
    const double theta = std::acos(env.cosNoonZenith);
    const double halfPi = 1.5707963;
    const double f = (std::cos(theta) - std::sin(theta) * (halfPi - theta)) /
                     ((1.0 - std::sin(theta)) * (halfPi - theta));
    EXPECT_TRUE(IsClose(env.absorbedShortwaveDay / env.shortwaveDay, 0.95 - 0.94 * f, 0.0, 1e-9));
    // The sunlit net radiation is 0.75 of the irradiance, with no longwave because there are no
    // leaves.
    EXPECT_DOUBLE_EQ(env.netRadSunlit, 0.75 * env.irrSunlit);  // no longwave term
    EXPECT_EQ(env.netRadShaded, 0.0);
}

TEST(CanopyRadiation, SunNearTheHorizonAtNoonUsesTheFixedAbsorption) {
    // Day 80 at 89.6 N: the noon zenith angle is within 0.01 rad of pi/2.
    const CanopyEnvironment env = Radiation(80, 89.6, kCodeConifer, 3.0, kSummerDay);
    // With the sun this near the horizon, f is fixed at 0.05 * 0.1, so the absorbed fraction is
    // 0.95 - 0.0047 = 0.9453.
    EXPECT_LT(std::fabs(env.cosNoonZenith), 0.01);
    EXPECT_TRUE(IsClose(env.absorbedShortwaveDay / env.shortwaveDay, 0.95 - 0.94 * 0.05 * 0.1, 0.0, 1e-12));
}

TEST(CanopyRadiation, ADayWithoutDirectBeamKeepsOnlyDiffuseTermsAndTheNoonCall) {
    // 80 N in December: the representative daily zenith is below the horizon.
    const DailyClimate withBeam = MakeClimate(-20.0, -28.0, -30.0, 3.0, 120.0, 30.0, 0.0);
    const DailyClimate noBeam = MakeClimate(-20.0, -28.0, -30.0, 3.0, 0.0, 30.0, 0.0);
    for (int code : {kCodeConifer, kCodeDeciduous, kCodeAgricultural}) {
        // The same day is run with and without the direct beam. Below the cosine threshold every
        // leaf is shaded, so the daily terms must match and only the noon term may differ.
        const CanopyEnvironment a = Radiation(355, 80.0, code, 2.0, withBeam);
        const CanopyEnvironment b = Radiation(355, 80.0, code, 2.0, noBeam);
        ASSERT_LT(a.cosMeanZenith, 0.01);
        EXPECT_EQ(a.laiSunlit, 0.0);
        EXPECT_EQ(a.laiShaded, 2.0);
        EXPECT_EQ(a.irrSunlit, 0.0);
        EXPECT_EQ(a.irrShaded, b.irrShaded);
        EXPECT_EQ(a.netRadSunlit, b.netRadSunlit);
        EXPECT_EQ(a.netRadShaded, b.netRadShaded);
        EXPECT_EQ(a.netRadUnderstory, b.netRadUnderstory);
        EXPECT_EQ(a.netRadGround, b.netRadGround);
        for (double v : {a.irrShaded, a.netRadShaded, a.netRadUnderstory, a.netRadGround})
            EXPECT_TRUE(std::isfinite(v));
        // The noon call still sees the beam scattered onto shaded leaves.
        EXPECT_GT(a.irrShadedNoon, b.irrShadedNoon);
    }
}

TEST(CanopyRadiation, LeafIrradianceGuardsAndShortwaveWithoutBeamAtAZeroCosine) {
    // The arguments are direct, diffuse, cosine, leaf area and clumping. At leaf area 0 there is
    // no shade and the direct 200 is all sunlit. At cosine 0.005 the sunlit part drops to 0.
    const LeafIrradiance bare = SplitLeafIrradiance(200.0, 80.0, 0.5, 0.0, 0.7);
    EXPECT_EQ(bare.shaded, 0.0);
    EXPECT_DOUBLE_EQ(bare.sunlit, 200.0);
    const LeafIrradiance low = SplitLeafIrradiance(200.0, 80.0, 0.005, 3.0, 0.7);
    EXPECT_EQ(low.sunlit, 0.0);
    EXPECT_GT(low.shaded, 0.0);

    // No beam at a cosine of exactly 0 over bare ground: every term finite, beam terms 0.
    const ShortwaveSplit sw = SplitShortwave(0.0, 50.0, 0.0, 0.0, 0.7, 0.0);
    EXPECT_DOUBLE_EQ(sw.netUnderstory, 0.75 * 50.0);
    EXPECT_DOUBLE_EQ(sw.netGround, 0.8 * 50.0);
    EXPECT_EQ(sw.netSunlit, 0.0);
}

TEST(CanopyRadiation, LongwaveOfLayersAtAirTemperature) {
    const double tK = 290.0;
    const double ea = 12.0;
    const double sigmaT4 = 5.67e-08 * std::pow(tK, 4.0);
    // The sky emissivity is 1.24 * (12 / 290)^(1/7), about 0.79. That is below the ground's 0.95,
    // so the net longwave of bare ground is negative.
    const double incoming = 1.24 * std::pow(ea / tK, 1.0 / 7.0) * sigmaT4;
    // Bare ground with no layers: the sky against the ground's emission.
    const NetLongwave bare = ComputeLongwave(0.0, 0.0, 0.7, ea, tK);
    EXPECT_EQ(bare.overstory, 0.0);
    EXPECT_EQ(bare.understory, 0.0);
    EXPECT_TRUE(IsClose(bare.ground, incoming - 0.95 * sigmaT4, 0.0, 1e-9));
    // A clear sky is colder than the leaves: both layers lose longwave.
    const NetLongwave canopy = ComputeLongwave(4.0, 0.0223, 0.5, ea, tK);
    EXPECT_LT(canopy.overstory, 0.0);
    EXPECT_LT(canopy.understory, 0.0);
    EXPECT_GT(canopy.ground, bare.ground);
}

}  // namespace
}  // namespace ostrel
