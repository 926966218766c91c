#include <gtest/gtest.h>

#include <cmath>

#include "CanopyFixtures.h"
#include "processes/CanopyMemos.h"
#include "processes/CarbonFluxes.h"
#include "processes/LandCoverClass.h"
#include "processes/MossLayer.h"
#include "processes/Photosynthesis.h"
#include "processes/RootDistribution.h"
#include "common/FloatTolerance.h"

namespace ostrel {
namespace {

using namespace ostrel::testing;

CanopyEnvironment GrowingDay() {
    CanopyEnvironment env{};
    env.tMax = 26.0;
    env.tMin = 14.0;
    env.tDay = 20.0;
    env.lai = 3.0;
    env.laiSunlit = 1.3;
    env.laiShaded = 1.7;
    env.irrSunlit = 400.0;
    env.irrShaded = 60.0;
    env.effDayLength = 45000.0;
    return env;
}

// All six leaf groups of a pixel-day, as the carbon fluxes run them.
void RunPhotosynthesis(const VegetationParameters& p, const CanopyEnvironment& env,
                       const CanopyState& s, CanopyFluxes& f) {
    PhotosynthesisMemos memos;
    IntegratePhotosynthesis(p, env, s, MossPolynomial(s.waterTable), memos, f);
}

// The carbon fluxes with the pixel-day's shared terms, as the canopy water routine runs them.
void RunCarbonFluxes(int day, int code, const VegetationParameters& p, CanopyFluxes& f,
                     CanopyState& s, const CanopyEnvironment& env) {
    CanopyMemos memos;
    ComputeCarbonFluxes(day, p, f, s, env, CanopyClassOf(code, kRanges),
                        MakeCanopyDayTerms(p, s, env, memos.penmanMonteithAir), memos.carbon);
}

CanopyFluxes OpenStomata() {
    CanopyFluxes f{};
    f.leafConductanceSunlitUnsat = 0.005;
    f.leafConductanceSunlitSat = 0.004;
    f.leafConductanceShadedUnsat = 0.003;
    f.leafConductanceShadedSat = 0.002;
    f.understoryConductanceUnsat = 0.001;
    return f;
}

TEST(CanopyPhotosynthesis, DailyLeafAssimilationOfTheFarquharModel) {
    // g = 0.005 m/s as CO2 conductance at 20 deg C; Vmax 30; optimum 20 deg C.
    const double g = 0.005 / 1.6 * 1e6 / (8.3143 * 293.15);
    // Light-limited at 400 W/m2 (Rubisco-limited would be 10.5484).
    EXPECT_TRUE(IsClose(DailyLeafAssimilation(g, 2.04 * 400.0, 30.0, 1.0, 20.0, 20.0), 9.64587213432159, 0.0, 1e-11));
    EXPECT_TRUE(IsClose(DailyLeafAssimilation(g, 2.04 * 40.0, 30.0, 1.0, 20.0, 20.0), 4.234505564409133, 0.0, 1e-11));
    // No conductance, no assimilation.
    EXPECT_EQ(DailyLeafAssimilation(0.0, 800.0, 30.0, 1.0, 20.0, 20.0), 0.0);
    // Twice the nitrogen doubles Vmax.
    EXPECT_EQ(DailyLeafAssimilation(g, 800.0, 30.0, 2.0, 20.0, 20.0),
              DailyLeafAssimilation(g, 800.0, 60.0, 1.0, 20.0, 20.0));

    // Nitrogen below the class maximum never reduces Vmax.
    VegetationParameters p = DefaultParameters(kDeciduous);  // maxLeafNitrogen 1.5
    CanopyState s = MakePixelState();
    CanopyFluxes low = OpenStomata(), none = OpenStomata(), high = OpenStomata();
    s.nitrogen = 0.7;
    RunPhotosynthesis(p, GrowingDay(), s, low);
    s.nitrogen = 0.0;
    RunPhotosynthesis(p, GrowingDay(), s, none);
    s.nitrogen = 3.0;
    RunPhotosynthesis(p, GrowingDay(), s, high);
    EXPECT_EQ(low.assimSunlitUnsat, none.assimSunlitUnsat);
    EXPECT_GT(high.assimSunlitUnsat, low.assimSunlitUnsat);
    EXPECT_GT(low.assimSunlitUnsat, low.assimShadedUnsat);

    // A class maximum of 0 leaves Vmax at its base value instead of an infinite one.
    p.maxLeafNitrogen = 0.0;
    s.nitrogen = 0.7;
    CanopyFluxes noMax = OpenStomata();
    RunPhotosynthesis(p, GrowingDay(), s, noMax);
    EXPECT_EQ(noMax.assimSunlitUnsat, low.assimSunlitUnsat);
    EXPECT_EQ(noMax.assimShadedSat, low.assimShadedSat);
}

TEST(CanopyPhotosynthesis, NegativeConductanceInDimLightStaysFinite) {
    // A negative conductance (the raw moss polynomial below a water table of 2 m gives
    // g = -0.00117): in dim light the light-limited integral has no real value; it counts as
    // 0, so the Rubisco-limited rate (negative, independent of light) is the smaller one.
    const double g = MossPolynomial(2.0) / (293.0 * 8.3143);
    ASSERT_LT(g, 0.0);
    for (double photonFlux : {1.0, 3.0, 10.0}) {
        const double a = DailyLeafAssimilation(g, photonFlux, 20.0, 1.0, 20.0, 20.0);
        EXPECT_TRUE(std::isfinite(a)) << photonFlux;
        EXPECT_TRUE(IsClose(a, -0.02488215, 0.0, 1e-7)) << photonFlux;
    }
}

TEST(CanopyPhotosynthesis, DryMossHasNoConductanceAndNoAssimilation) {
    // The polynomial turns negative near a water table of 1.33 m; the moss is dry below.
    EXPECT_GT(MossPolynomial(1.3), 0.0);
    EXPECT_GT(MossConductance(1.3, 20.0), 0.0);
    for (double waterTable : {1.4, 2.0, 3.0, 6.0}) {
        ASSERT_LT(MossPolynomial(waterTable), 0.0) << waterTable;
        EXPECT_EQ(MossConductance(waterTable, 20.0), 0.0) << waterTable;
        EXPECT_EQ(MossSurfaceConductance(waterTable, 20.0), 0.0) << waterTable;
    }
    CanopyEnvironment env = GrowingDay();
    env.irrSunlit = 2.0;
    env.irrShaded = 1.0;
    CanopyState s = MakePixelState();
    s.waterTable = 2.0;
    CanopyFluxes f{};
    RunPhotosynthesis(DefaultParameters(kConifer), env, s, f);
    EXPECT_EQ(f.assimMoss, 0.0);
}

TEST(CanopyPhotosynthesis, RootFractionsAndMossPolynomial) {
    EXPECT_TRUE(IsClose(SaturatedRootFraction(0.97, 0.5), 0.218, 0.0, 5e-4));
    EXPECT_EQ(SaturatedRootFraction(0.97, 0.0), 1.0);
    EXPECT_EQ(SaturatedRootFraction(0.97, -0.2), 1.0);
    EXPECT_EQ(SaturatedRootFraction(1.2, 0.5), 1.0);  // at most 1
    EXPECT_TRUE(IsClose(SaturatedRootFractionUnderstory(0.97, 0.5), std::pow(0.776, 50.0), 0.0, 1e-18));
    EXPECT_EQ(SaturatedRootFractionUnderstory(0.97, 0.0), 1.0);
    EXPECT_TRUE(IsClose(MossPolynomial(0.0), 4.066147758182398, 0.0, 1e-12));  // x = 18.8
    EXPECT_TRUE(IsClose(MossSurfaceConductance(0.4, 10.0), 1.6 * MossConductance(0.4, 10.0), 0.0, 1e-18));
}

TEST(CanopyCarbon, MaintenanceRespirationByClass) {
    VegetationParameters p = DefaultParameters(kConifer);
    CanopyEnvironment env = GrowingDay();
    env.tMax = 20.0;
    env.tMin = 10.0;  // tMean 15
    const CanopyState s = MakePixelState();
    const double q1 = -1.5, q2 = -1.0;
    struct Case { int vegClass; double leaf, stem, root; };
    const Case cases[] = {
        {kConifer, 400.0 / 1000.0 * 0.002 * std::pow(2.1, q1),
         8000.0 / 1000.0 * 0.05 * 0.001 * std::pow(1.7, q1),
         (2000.0 / 1000.0 * 0.05 * 0.001 + 300.0 / 1000.0 * 0.05 * 0.003) * std::pow(1.9, q2)},
        {kAgricultural, 3.0 * 0.00184 / 1000.0, 0.0, 0.0},        // 0.5 x 0.5^-1 = 1
        {kPasture, 0.25 * 3.0 * 0.00092 / 1000.0, 0.0, 0.0},
        {kOpen, 0.0, 0.0, 0.0},
        {kWater, 0.0, 0.0, 0.0},
        {kUrban, 0.0, 0.0, 0.0},
        {kNoClass, 2.0 * 3.0 * 1.0368 * 0.25 * 0.5 / 1000.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        RespirationQ10Memo q10;
        const MaintenanceRespiration r =
            ComputeMaintenanceRespiration(c.vegClass, p, env, s, q1, q2, q10);
        EXPECT_TRUE(IsClose(r.leaf, c.leaf, 0.0, 1e-15)) << c.vegClass;
        EXPECT_TRUE(IsClose(r.stem, c.stem, 0.0, 1e-15)) << c.vegClass;
        EXPECT_TRUE(IsClose(r.root, c.root, 0.0, 1e-15)) << c.vegClass;
    }
    // Negative coefficients give no respiration rather than a carbon gain.
    p.leafRespCoeff = -0.002;
    RespirationQ10Memo q10;
    EXPECT_EQ(ComputeMaintenanceRespiration(kDeciduous, p, env, s, q1, q2, q10).leaf, 0.0);
}

TEST(CanopyCarbon, ReferenceTemperatureFollowsSpringAndSurfaceTemperature) {
    const VegetationParameters p = DefaultParameters(kConifer);
    struct Case { int day; double surfaceTemp; double q1; };
    const Case cases[] = {{120, 5.0, -1.5}, {120, 7.0, -1.5}, {120, 8.0, 0.8}, {170, 5.0, 0.8}};
    for (const Case& c : cases) {
        CanopyState s = MakePixelState();
        s.surfaceTemp = c.surfaceTemp;
        CanopyFluxes f = OpenStomata();
        RunCarbonFluxes(c.day, kCodeConifer, p, f, s, GrowingDay());
        EXPECT_TRUE(IsClose(f.stemMaintResp, 8000.0 / 1000.0 * 0.05 * 0.001 * std::pow(1.7, c.q1), 0.0, 1e-15))
            << c.day << " " << c.surfaceTemp;
        EXPECT_DOUBLE_EQ(s.leafCarbonFromLai, 3.0 / 10.0);
    }
}

TEST(CanopyCarbon, GrowingWindowRootZonesAndNpp) {
    const VegetationParameters p = DefaultParameters(kConifer);
    const CanopyEnvironment env = GrowingDay();
    auto run = [&](int day, int code, CanopyFluxes f, double waterTable) {
        CanopyState s = MakePixelState();
        s.waterTable = waterTable;
        RunCarbonFluxes(day, code, p, f, s, env);
        return f;
    };
    for (int day : {94, 331}) {
        const CanopyFluxes f = run(day, kCodeConifer, OpenStomata(), 0.6);
        EXPECT_EQ(f.gpp, 0.0) << day;
        EXPECT_EQ(f.npp, 0.0) << day;
        EXPECT_EQ(f.assimSunlitUnsat, 0.0) << day;
    }
    for (int day : {95, 330}) EXPECT_GT(run(day, kCodeConifer, OpenStomata(), 0.6).gpp, 0.0) << day;

    // GPP from the day-mean assimilation of the groups, understory and moss.
    const CanopyFluxes f = run(200, kCodeConifer, OpenStomata(), 0.5);
    const double fr = std::pow(0.95, 50.0);
    const double sum = (1.0 - fr) * f.assimSunlitUnsat * 1.3 + fr * f.assimSunlitSat * 1.3 +
                       (1.0 - fr) * f.assimShadedUnsat * 1.7 + fr * f.assimShadedSat * 1.7 +
                       f.assimUnderstory + f.assimMoss;
    EXPECT_TRUE(IsClose(f.gpp, sum * 45000.0 * 12.0 / 1e9, 0.0, 1e-15));
    EXPECT_GT(f.assimMoss, 0.0);
    EXPECT_GE(0.7 * f.gpp - f.npp, 0.0);

    // Water table at the surface: the unsaturated-zone groups do not count.
    CanopyFluxes noUnsat = OpenStomata();
    noUnsat.leafConductanceSunlitUnsat = 0.0;
    noUnsat.leafConductanceShadedUnsat = 0.0;
    EXPECT_EQ(run(200, kCodeConifer, OpenStomata(), 0.0).gpp, run(200, kCodeConifer, noUnsat, 0.0).gpp);

    // No maintenance respiration for open land, water and urban: NPP is 0.7 GPP.
    for (int code : {kCodeOpen, kCodeWater, kCodeUrban}) {
        const CanopyFluxes o = run(200, code, OpenStomata(), 0.5);
        EXPECT_GT(o.gpp, 0.0);
        EXPECT_EQ(o.npp, 0.7 * o.gpp) << code;
    }
    // Respiration above 0.7 GPP: NPP is 0, not negative.
    const CanopyFluxes closed = run(200, kCodeConifer, CanopyFluxes{}, 3.0);
    EXPECT_EQ(closed.npp, 0.0);
    EXPECT_GT(closed.leafMaintResp, 0.0);
}

}  // namespace
}  // namespace ostrel
