#include <gtest/gtest.h>

#include <cmath>

#include "climate/SolarGeometry.h"
#include "common/FloatTolerance.h"

using ostrel::testing::IsClose;

namespace ostrel {
namespace {

// Expected values evaluated by hand (double precision, pi = 3.1415926) from the formulas of
// the equation of time, the declination series, the noon zenith and the radiation split.
struct SunCase {
    StationHeader header;
    int day;
    double dayLength, noonZenith;
};

TEST(SolarGeometry, DayLengthAndNoonZenith) {
    const SunCase cases[] = {
        {{45.0, -75.0, 100.0, -75.0}, 172, 15.428615873955, 0.376061289357},
        {{45.0, -75.0, 100.0, -75.0}, 355, 8.576735721833, 1.194264872557},
        {{61.5, -110.0, 0.0, -105.0}, 100, 13.998808452679, 0.936393803490},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        EXPECT_TRUE(IsClose(DayLength(c.header, c.day), c.dayLength, 0.0, 1e-9));
        EXPECT_TRUE(IsClose(NoonZenith(c.header, c.day), c.noonZenith, 0.0, 1e-9));
    }
}

TEST(SolarGeometry, PolarDayAndNightHaveAFiniteDayLength) {
    EXPECT_TRUE(IsClose(DayLength({80.0, 0, 0, 0}, 172), 24.0, 0.0, 1e-5));
    EXPECT_TRUE(IsClose(DayLength({80.0, 0, 0, 0}, 355), 0.0, 0.0, 1e-9));
}

struct SlopeCase {
    double slope, aspect, globalRad, direct, diffuse;
};

TEST(SolarGeometry, SlopeRadiationSplitsOnEveryAspect) {
    const StationHeader header{45.0, -75.0, 100.0, -75.0};
    // Day 355: clearness 0.79 for 300 W/m2 (polynomial branch), 2.9 for 1100 (13 % diffuse).
    const SlopeCase cases[] = {
        {0, -1.0, 300, 255.205462915797, 44.794537084203},   // flat: the horizontal direct
        {20, 180, 300, 540.631251985265, 44.794537084203},  // south face
        {20, 0, 300, 61.001870497108, 44.794537084203},     // north face
        {35, 90, 300, 205.179061276650, 44.794537084203},   // east
        {35, 270, 300, 212.925122131180, 44.794537084203},  // west
        {0, -1.0, 1100, 957.0, 143.0},
        {20, 180, 1100, 2027.323797220616, 143.0},
        {35, 270, 1100, 798.452115998674, 143.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.slope << "/" << c.aspect << "/" << c.globalRad);
        double direct = -1, diffuse = -1;
        SlopeRadiation(header, 355, c.slope, c.aspect, c.globalRad, direct, diffuse);
        EXPECT_TRUE(IsClose(direct, c.direct, 0.0, 1e-9));
        EXPECT_TRUE(IsClose(diffuse, c.diffuse, 0.0, 1e-9));
    }
}

TEST(SolarGeometry, ClearnessOfExactly08StillUsesThePolynomial) {
    // Only a clearness index above 0.8 switches to 13 % diffuse; at 0.8 itself the
    // polynomial gives 15.5 %.
    const SolarNoon noon = ComputeSolarNoon({45.0, -75.0, 100.0, -75.0}, 172);
    const double zenith = 0.75 * std::acos(noon.cosZenith12) + 0.392699075;
    const double denominator = 1367.0 * std::cos(zenith);
    const double globalRad = 0.8 * denominator;
    ASSERT_EQ(globalRad / denominator, 0.8);
    const double k = 0.8;
    const double polynomial = 0.943 + 0.732 * k - 4.9 * std::pow(k, 2) +
                              1.796 * std::pow(k, 3) + 2.058 * std::pow(k, 4);
    EXPECT_DOUBLE_EQ(SplitGlobalRadiation(noon, globalRad).diffuse, globalRad * polynomial);
    EXPECT_DOUBLE_EQ(SplitGlobalRadiation(noon, globalRad * 1.0001).diffuse,
                     0.13 * globalRad * 1.0001);
}

TEST(SolarGeometry, FaceTurnedAwayFromTheSunKeepsTheMagnitudeOfItsIncidence) {
    // A steep north face in December sees the sun from behind: cos i < 0, and the direct
    // radiation is its magnitude, not 0.
    const StationHeader header{45.0, -75.0, 100.0, -75.0};
    double direct = 0, diffuse = 0, flat = 0;
    SlopeRadiation(header, 355, 80, 0, 300, direct, diffuse);
    SlopeRadiation(header, 355, 0, -1, 300, flat, diffuse);
    const RadiationSplit split = SplitGlobalRadiation(ComputeSolarNoon(header, 355), 300);
    const double sinS = std::sin(80 * kSolarPi / 180), cosS = std::cos(80 * kSolarPi / 180);
    const double cosI = sinS * std::cos(0 - split.azimuth) * split.cosElevation +
                        cosS * split.sinElevation;
    ASSERT_LT(cosI, 0.0);
    EXPECT_DOUBLE_EQ(direct, flat * -cosI / split.sinElevation);
}

}  // namespace
}  // namespace ostrel
