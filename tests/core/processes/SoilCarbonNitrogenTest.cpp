#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "processes/SoilCarbonNitrogen.h"
#include "processes/SoilCarbonParameters.h"
#include "common/FloatTolerance.h"

using ostrel::testing::IsClose;

namespace ostrel {
namespace {

namespace cp = carbon_pool;
namespace cn = cn_ratio;
namespace bp = biomass_pool;

// A soil texture table whose porosity tells the rows apart (row k: 0.40 + 0.01 k).
std::vector<SoilTextureRow> TextureTable() {
    std::vector<SoilTextureRow> rows(kSoilTextureRows);
    for (int k = 0; k < kSoilTextureRows; ++k) {
        std::memset(&rows[k], 0, sizeof(SoilTextureRow));
        rows[k].textureId = 10 * (k + 1);
        rows[k].porosity = 0.40 + 0.01 * k;
    }
    return rows;
}

// A pixel as the initial state leaves it, with pools of plausible size (g C/m2).
SoilState ActiveState() {
    SoilState s;
    std::memset(&s, 0, sizeof s);
    s.waterTable = 1.0f;
    s.unsatStorage = 0.25f;
    s.surfaceTemp = 12.0f;
    s.maxDepthZ = 2.0f;
    const float carbon[9] = {900.0f, 250.0f, 40.0f, 35.0f, 280.0f, 90.0f, 2500.0f, 4800.0f, 45.0f};
    const float biomass[4] = {7000.0f, 1800.0f, 450.0f, 380.0f};
    const float ratios[12] = {180.26f, 65.32f, 15.32f, 30.32f, 15.32f, 12.0f,
                              12.0f,   38.74f, 30.32f, 100.32f, 56.32f, 56.32f};
    std::memcpy(s.soilCarbon, carbon, sizeof carbon);
    std::memcpy(s.biomass, biomass, sizeof biomass);
    std::memcpy(s.cnRatio, ratios, sizeof ratios);
    s.nitrogen = 0.013f;
    return s;
}

// One line of the routine's inputs and outputs.
struct Line {
    explicit Line(int n)
        : state(n, ActiveState()), texture(n, 50), waterIn(n, 0.004f), npp(n, 3.0f),
          landCover(n, 1), tmax(n, 200), mask(n, 99), nep(n, 0.0f), rh(n, 0.0f),
          table(TextureTable()) {
        std::memset(&grid, 0, sizeof grid);
        grid.lines = 1;
        grid.pixels = n;
        grid.nppFactor = 1;
    }
    void Run() {
        ComputeSoilCarbonNitrogen({.range = {0, grid.pixels},
                                   .water = water,
                                   .soil = state.data(),
                                   .mask = mask.data(),
                                   .landCover = landCover.data(),
                                   .texture = texture.data(),
                                   .soilTextures = table.data(),
                                   .tmaxTenths = tmax.data(),
                                   .waterInput = waterIn.data(),
                                   .npp = npp.data(),
                                   .nep = nep.data(),
                                   .rh = rh.data()},
                                  memos);
    }
    WaterModel water = WaterModel::Described;
    SoilCarbonNitrogenMemos memos;
    RunGrid grid;
    std::vector<SoilState> state;
    std::vector<uint8_t> texture;
    std::vector<float> waterIn, npp;
    std::vector<uint8_t> landCover;
    std::vector<int16_t> tmax;
    std::vector<uint8_t> mask;
    std::vector<float> nep, rh;
    std::vector<SoilTextureRow> table;
};

void ExpectSameCarbonState(const SoilState& a, const SoilState& b) {
    EXPECT_EQ(0, std::memcmp(a.soilCarbon, b.soilCarbon, sizeof a.soilCarbon));
    EXPECT_EQ(0, std::memcmp(a.biomass, b.biomass, sizeof a.biomass));
    EXPECT_EQ(0, std::memcmp(a.cnRatio, b.cnRatio, sizeof a.cnRatio));
    EXPECT_EQ(a.nitrogen, b.nitrogen);
}

TEST(SoilCarbonNitrogen, InactivePixelsGetTheFillInEveryCarbonFieldRhAndNep) {
    Line line(3);
    line.mask = {0, 99, 1};
    line.landCover = {4, 0, 3};
    line.Run();
    for (int p = 0; p < 2; ++p) {
        const SoilState& s = line.state[p];
        for (float v : s.soilCarbon) EXPECT_EQ(v, -999.0f);
        for (float v : s.biomass) EXPECT_EQ(v, -999.0f);
        for (float v : s.cnRatio) EXPECT_EQ(v, -999.0f);
        EXPECT_EQ(s.nitrogen, -999.0f);
        EXPECT_EQ(line.nep[p], -999.0f);
        EXPECT_EQ(line.rh[p], -999.0f);
        // The water and temperature fields belong to the other soil steps.
        EXPECT_EQ(s.waterTable, 1.0f);
        EXPECT_EQ(s.surfaceTemp, 12.0f);
    }
    // A mask byte of 1 is active.
    EXPECT_NE(line.state[2].nitrogen, -999.0f);
    EXPECT_NE(line.nep[2], -999.0f);
}

// One day worked by hand for a code-1 pixel whose factors are exact: Ts = 27 gives fT = 1 (the
// reference temperature 1 / 73.032), a water table at the surface gives fW = 0.4, so E = 0.4.
// Only the surface metabolic litter holds carbon among the soil pools.
TEST(SoilCarbonNitrogen, OneDayByHandForExactFactors) {
    Line line(1);
    SoilState& s = line.state[0];
    s.surfaceTemp = 27.0f;
    s.waterTable = 0.0f;
    for (float& c : s.soilCarbon) c = 0.0f;
    s.soilCarbon[cp::kSmd] = 100.0f;
    for (float& b : s.biomass) b = 100.0f;
    line.npp[0] = 10.0f;
    line.waterIn[0] = 0.0f;
    line.Run();

    // Worked by hand (E = 0.4, leaf turnover kL = 0.1925 / 365, surface lignin
    // ls = 0.242 / (0.0108 x 56.32 + 0.15) = 0.3218, structural rate 3.9 exp(-3 ls) E / 365 split
    // 0.3 ls + 0.6 (1 - ls) to CO2, 0.4 (1 - ls) to surface microbes and 0.7 ls to slow, metabolic
    // rate (8.88 + 5.92) E / 365, implicit in the own loss):
    //   wood 100 + 0.301 x 10 - 0.0279 / 365 x 100, leaf 100 + 0.2128 x 10 - 100 kL,
    //   fine root 100 + 0.3479 x 10 - 0.548 / 365 x 100,
    //   structural litter (1 - 0.121) kL 100 / (kSsd + 1), metabolic 100 + (0.121 kL 100 -
    //   kSmd 100) / (kSmd + 1), surface microbes from both at their transfer rates.
    EXPECT_FLOAT_EQ(s.biomass[bp::kWood], 103.0023562);
    EXPECT_FLOAT_EQ(s.biomass[bp::kLeaf], 102.0752603);
    EXPECT_FLOAT_EQ(s.biomass[bp::kFineRoot], 103.328863);
    EXPECT_FLOAT_EQ(s.soilCarbon[cp::kSsd], 0.04628228683);
    EXPECT_FLOAT_EQ(s.soilCarbon[cp::kSmd], 98.41024817);
    EXPECT_FLOAT_EQ(s.soilCarbon[cp::kSm], 0.6384740154);
    // Rh is the metabolic litter's respiration alone, from the start-of-day pool, and NEP is
    // NPP - Rh.
    EXPECT_FLOAT_EQ(line.rh[0], 0.9731506849);  // 8.88 x 0.4 / 365 x 100
    EXPECT_FLOAT_EQ(line.nep[0], 9.026849315);
    // Empty pools receiving nothing, or with no nitrogen of their own, keep their ratio.
    EXPECT_EQ(s.cnRatio[cn::kP], 30.32f);
    EXPECT_EQ(s.cnRatio[cn::kS], 38.74f);
}

// The nitrogen side of the same kind of day, with soil microbes as well: supply from the
// microbes, mineralisation of the start-of-day pools at their start-of-day ratios, uptake,
// and ratios that mix start-of-day and updated values exactly where the model does.
TEST(SoilCarbonNitrogen, NitrogenUptakeAndRatiosByHand) {
    Line line(1);
    SoilState& s = line.state[0];
    s.surfaceTemp = 27.0f;  // fT = 1
    s.waterTable = 0.0f;    // fW = 0.4
    for (float& c : s.soilCarbon) c = 0.0f;
    s.soilCarbon[cp::kSmd] = 100.0f;
    s.soilCarbon[cp::kM] = 50.0f;
    for (float& b : s.biomass) b = 100.0f;
    line.npp[0] = 10.0f;
    line.waterIn[0] = 0.009f;
    line.tmax[0] = 209;  // 20 whole degrees: fN = 2.5 x 2.5^2
    line.Run();

    // Worked by hand for texture 50 (loam: silt 0.4, clay 0.2, t = 0.6), E = 0.4, fN = 2.5^2.7 x
    // 0.25 with water input 0.009 / 0.45: microbial supply 0.15 / 365 fN ..., net mineralisation
    // of the metabolic litter and soil microbes at their start-of-day ratios, deposition 0.3 / 365,
    // uptake 15.625 Nav / (0.35 Nav / 100 + 1) = 1.0575455; the uptake shared over leaves, fine
    // roots and wood by allocation / C:N gives the new ratios.
    EXPECT_FLOAT_EQ(s.nitrogen, 1.057545542);
    EXPECT_FLOAT_EQ(s.cnRatio[cn::kL], 49.75733319);
    EXPECT_FLOAT_EQ(s.cnRatio[cn::kFr], 46.42986304);
    EXPECT_FLOAT_EQ(s.cnRatio[cn::kW], 88.07688222);
    // Structural litter takes its nitrogen from the updated leaves (102.0752603 g C at the new
    // ratio 49.757) at the leaf turnover 0.1925 / 365; the metabolic pool only loses nitrogen with
    // its own carbon (98.41024817 / (100 / 15.32 x (1 - 14.8 x 0.4 / 365))).
    EXPECT_FLOAT_EQ(s.cnRatio[cn::kSsd], s.soilCarbon[cp::kSsd] / 0.001081935248);
    EXPECT_FLOAT_EQ(s.cnRatio[cn::kSmd], 15.32500877);
    // The passive pool's only input is the start-of-day microbes at 12.
    // (0.003 + 0.032 x 0.2) x 7.3 x 0.55 x 0.4 / 365 x 50 / 12 = 1.7233e-4 of nitrogen.
    EXPECT_FLOAT_EQ(s.cnRatio[cn::kP], s.soilCarbon[cp::kP] / 1.723333333e-4);
}

TEST(SoilCarbonNitrogen, NepIsFlooredAtTheFillValue) {
    Line line(2);
    line.npp = {0.0f, 0.0f};
    line.state[0].soilCarbon[cp::kSmd] = 5.0e6f;  // Rh far above 999
    line.state[1].soilCarbon[cp::kSmd] = 1.0e4f;  // Rh of a few hundred: no floor
    line.Run();
    EXPECT_EQ(line.nep[0], -999.0f);
    EXPECT_GT(line.rh[0], 999.0f);  // the respiration itself is not floored
    EXPECT_LT(line.nep[1], -50.0f);
    EXPECT_GT(line.nep[1], -999.0f);
    EXPECT_FLOAT_EQ(line.nep[1], -line.rh[1]);
}

// Under the conserving rules the allocation fractions of every class add up to 1, so the
// vegetation pools gain the whole NPP: a class whose table row sums to s gains (1 - s) NPP
// more than under the described rules, which keep the row as given.
TEST(SoilCarbonNitrogen, ConservingRulesAllocateTheWholeNpp) {
    struct Case {
        uint8_t code;
        double tableSum;
    };
    const Case cases[] = {{1, 1.01}, {2, 1.0}, {3, 1.0}, {4, 0.9191},
                          {5, 1.01}, {6, 1.01}, {7, 1.01}, {12, 1.01}};
    const int n = static_cast<int>(std::size(cases));
    Line described(n), conserving(n);
    conserving.water = WaterModel::Conserving;
    for (int p = 0; p < n; ++p) described.landCover[p] = conserving.landCover[p] = cases[p].code;
    described.Run();
    conserving.Run();
    const double npp = 3.0;
    for (int p = 0; p < n; ++p) {
        SCOPED_TRACE(static_cast<int>(cases[p].code));
        double gained = 0.0;
        for (int k = 0; k < 4; ++k)
            gained += static_cast<double>(conserving.state[p].biomass[k]) -
                      described.state[p].biomass[k];
        // Pools of a few thousand g C/m2 are float32: 0.0005 in the last place.
        EXPECT_NEAR(gained, (1.0 - cases[p].tableSum) * npp, 0.002);
        const VegetationCarbonParameters v = LookupBalancedVegetationCarbon(cases[p].code);
        EXPECT_NEAR(v.allocation[0] + v.allocation[1] + v.allocation[2] + v.allocation[3], 1.0,
                    1e-15);
        EXPECT_EQ(AllocationIsUnbalanced(cases[p].code), cases[p].tableSum != 1.0);
    }
    // Rows that already add up to 1 are used as they are, bit for bit: the vegetation pools
    // and their ratios are the same under both rules (the slow and passive pools are not; see
    // ConservingSlowAndPassivePoolsReceiveWhatTheirDonorsLose).
    for (uint8_t code : {2, 3}) {
        const SoilState& d = described.state[code - 1];
        const SoilState& c = conserving.state[code - 1];
        EXPECT_EQ(0, std::memcmp(d.biomass, c.biomass, sizeof d.biomass));
        for (int r : {cn::kW, cn::kFr, cn::kL}) EXPECT_EQ(d.cnRatio[r], c.cnRatio[r]);
    }
}

// The change of the thirteen carbon pools of a pixel over its day.
double PoolChange(const SoilState& before, const SoilState& after) {
    double change = 0.0;
    for (int k = 0; k < 4; ++k) change += static_cast<double>(after.biomass[k]) - before.biomass[k];
    for (int k = 0; k < 9; ++k)
        change += static_cast<double>(after.soilCarbon[k]) - before.soilCarbon[k];
    return change;
}

// A code-1 loam pixel (silt 0.4, clay 0.2) with E = 0.4 exactly (Ts = 27, water table at the
// surface), no vegetation and no NPP, whose one non-empty soil pool holds 100.
Line OnePoolPixel(int pool, WaterModel water) {
    Line line(1);
    line.water = water;
    SoilState& s = line.state[0];
    s.surfaceTemp = 27.0f;
    s.waterTable = 0.0f;
    for (float& c : s.soilCarbon) c = 0.0f;
    for (float& b : s.biomass) b = 0.0f;
    s.soilCarbon[pool] = 100.0f;
    line.npp[0] = 0.0f;
    return line;
}

// An implicit litter pool X' = X / (K + 1) loses K X'. The described rules respire
// k[X->CO2] X with the start-of-day X, the conserving rules k[X->CO2] X', what the pool
// gives off. The litter pool itself, and what the microbes take from it, are the same.
TEST(SoilCarbonNitrogen, ConservingLitterRespiresItsUpdatedPools) {
    struct Case {
        int pool;
        double updated;        // 100 / (K + 1)
        double rhDescribed;    // k[X->CO2] 100
        double rhConserving;   // k[X->CO2] 100 / (K + 1)
    };
    // k = r E / 365 with E = 0.4; coarse debris r = (0.45 x 0.35 + 0.55 x 0.65) 2.4 exp(-1.05),
    // metabolic litter r[CO2] = 8.88 (surface) and 9.25 (below ground) of K r = 14.8 and 18.5;
    // the structural pools r = (0.3 L + 0.6 (1 - L)) 3.9 exp(-3 L) and (0.3 L + 0.55 (1 - L))
    // 4.8 exp(-3 L) with their lignin fractions L.
    const Case cases[] = {
        {cp::kCd, 99.90804621, 0.04739978717, 0.04735620127},
        {cp::kSsd, 99.83620521, 0.08272968046, 0.08259417356},
        {cp::kSmd, 98.40396851, 0.9731506849, 0.9576188936},
        {cp::kFsd, 99.79688492, 0.09583566642, 0.09564100973},
        {cp::kFmd, 98.01288937, 1.01369863, 0.9935553169},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pool);
        Line described = OnePoolPixel(c.pool, WaterModel::Described);
        Line conserving = OnePoolPixel(c.pool, WaterModel::Conserving);
        const SoilState start = conserving.state[0];
        described.Run();
        conserving.Run();
        EXPECT_FLOAT_EQ(described.state[0].soilCarbon[c.pool], c.updated);
        EXPECT_EQ(conserving.state[0].soilCarbon[c.pool], described.state[0].soilCarbon[c.pool]);
        EXPECT_EQ(conserving.state[0].soilCarbon[cp::kSm], described.state[0].soilCarbon[cp::kSm]);
        EXPECT_EQ(conserving.state[0].soilCarbon[cp::kM], described.state[0].soilCarbon[cp::kM]);
        EXPECT_FLOAT_EQ(described.rh[0], c.rhDescribed);
        EXPECT_FLOAT_EQ(conserving.rh[0], c.rhConserving);
        EXPECT_FLOAT_EQ(conserving.nep[0], -c.rhConserving);
        // Without NPP the pools lose exactly what they respire (float32 pools near 100: one
        // unit in the last place is 7.6e-6).
        EXPECT_TRUE(IsClose(PoolChange(start, conserving.state[0]), -conserving.rh[0], 0.0, 2e-5));
    }
}

// The surface microbes, soil microbes and slow pool are explicit: each loses K X with its
// start-of-day X. The described rules feed the slow pool k[SM->S] SM' and k[M->S] M', the
// passive pool k[M->P] M' and k[S->P] S' from the updated donors, which creates k (X' - X);
// the conserving rules pass on k X, what the donor lost. Respiration is k[X->CO2] X under
// both.
TEST(SoilCarbonNitrogen, ConservingSlowAndPassivePoolsReceiveWhatTheirDonorsLose) {
    struct Case {
        int pool;
        double rh;
        double slowDescribed, passiveDescribed;
        double slowConserving, passiveConserving;
    };
    // Loam: km = 7.3 (1 - 0.75 x 0.6); r[M->S] = 0.5413778 km, r[M->P] = 0.0094 km,
    // r[M->CO2] = 0.442 km; r[S->P] = 0.0003, r[S->M] = 0.1122, r[S->CO2] = 0.1375; r[SM->S] =
    // 2.4, r[SM->CO2] = 3.6; all times E / 365 = 0.4 / 365. For example surface microbes alone:
    // SM' = 100 (1 - 6.0 x 0.4 / 365) = 99.34246575, so the slow pool takes 2.4 x 0.4 / 365 x
    // 99.342 = 0.2612843 (described) or x 100 = 0.2630137 (conserving). The slow pool alone
    // first feeds the microbes (M' = k[S->M] 100), whose M' - M the described rules pass on
    // too.
    const Case cases[] = {
        {cp::kSm, 0.3945205479, 0.2612842935, 8.590168553e-08, 0.2630136986, 0.0},
        {cp::kM, 0.19448, 0.2371656845, 0.004118011005, 0.2382062222, 0.004136},
        {cp::kS, 0.01506849315, 99.97263203, 3.337627267e-05, 99.97260274, 3.287671233e-05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pool);
        Line described = OnePoolPixel(c.pool, WaterModel::Described);
        Line conserving = OnePoolPixel(c.pool, WaterModel::Conserving);
        const SoilState start = conserving.state[0];
        described.Run();
        conserving.Run();
        EXPECT_FLOAT_EQ(described.rh[0], c.rh);
        EXPECT_EQ(conserving.rh[0], described.rh[0]);
        EXPECT_FLOAT_EQ(described.state[0].soilCarbon[cp::kS], c.slowDescribed);
        EXPECT_FLOAT_EQ(described.state[0].soilCarbon[cp::kP], c.passiveDescribed);
        EXPECT_FLOAT_EQ(conserving.state[0].soilCarbon[cp::kS], c.slowConserving);
        EXPECT_FLOAT_EQ(conserving.state[0].soilCarbon[cp::kP], c.passiveConserving);
        EXPECT_TRUE(IsClose(PoolChange(start, conserving.state[0]), -conserving.rh[0], 0.0, 2e-5));
    }
}

// Under the conserving rules a pixel's thirteen pools change by NPP - Rh, whatever its class,
// season and pool sizes; the described rules miss it by the leaks of the two tests above and
// the allocation rows that do not add up to 1. Pools of a few hundred g C/m2 keep float32's
// unit in the last place near 3e-5.
TEST(SoilCarbonNitrogen, ConservingPoolsChangeByNppMinusRh) {
    struct Case {
        uint8_t code;
        float surfaceTemp;
        float npp;
        double describedMissAtLeast;  // the warm days' leaks are well above the rounding
    };
    const Case cases[] = {{1, 27.0f, 6.0f, 1e-3}, {2, 18.0f, 3.0f, 1e-3}, {3, 5.0f, 0.5f, 0.0},
                          {4, 22.0f, 4.0f, 1e-3}, {5, 30.0f, 2.0f, 1e-3}, {7, 12.0f, 1.0f, 1e-3},
                          {12, -5.0f, 0.0f, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        Line described(1), conserving(1);
        conserving.water = WaterModel::Conserving;
        for (Line* line : {&described, &conserving}) {
            SoilState& s = line->state[0];
            // Pools a tenth of a typical pixel's, so that float32 rounding stays small.
            for (float& v : s.soilCarbon) v *= 0.1f;
            for (float& v : s.biomass) v *= 0.1f;
            s.surfaceTemp = c.surfaceTemp;
            line->landCover[0] = c.code;
            line->npp[0] = c.npp;
        }
        const SoilState start = conserving.state[0];
        described.Run();
        conserving.Run();
        const double conservingResidual =
            c.npp - conserving.rh[0] - PoolChange(start, conserving.state[0]);
        const double describedResidual =
            c.npp - described.rh[0] - PoolChange(start, described.state[0]);
        EXPECT_TRUE(IsClose(conservingResidual, 0.0, 0.0, 1e-4));
        EXPECT_GE(std::fabs(describedResidual), c.describedMissAtLeast);
    }
}

TEST(SoilCarbonNitrogen, MicrobialRatiosAreTwelveAfterADay) {
    Line line(3);
    line.landCover = {1, 5, 9};
    for (SoilState& s : line.state) {
        s.cnRatio[cn::kSm] = 9.0f;
        s.cnRatio[cn::kM] = 20.0f;
    }
    line.Run();
    for (const SoilState& s : line.state) {
        EXPECT_EQ(s.cnRatio[cn::kSm], 12.0f);
        EXPECT_EQ(s.cnRatio[cn::kM], 12.0f);
    }
}

TEST(SoilCarbonNitrogen, Code5DecomposesAtAQuarterAndItsSurfaceStructuralRespirationAtAFortieth) {
    DecompositionCoefficients annual = TextureIndependentDecompositionRates();
    SetTextureDecompositionRates(annual, 0.40, 0.20);
    const double e = 0.8;
    const DecompositionCoefficients plain = DailyDecompositionRates(annual, e, CarbonRateScaling::kAnnual);
    const DecompositionCoefficients slow =
        DailyDecompositionRates(annual, e, CarbonRateScaling::kSlowedByCode5);
    EXPECT_DOUBLE_EQ(slow.cdCo2 / plain.cdCo2, 0.25);
    EXPECT_DOUBLE_EQ(slow.mS / plain.mS, 0.25);
    EXPECT_DOUBLE_EQ(slow.pM / plain.pM, 0.25);
    EXPECT_DOUBLE_EQ(slow.ssdSm / plain.ssdSm, 0.25);
    EXPECT_DOUBLE_EQ(slow.ssdCo2 / plain.ssdCo2, 0.025);

    // Code 5's vegetation turnover follows E: a warmer soil sheds more biomass. Code 1's does not.
    Line line(4);
    line.landCover = {5, 5, 1, 1};
    line.npp = {0.0f, 0.0f, 0.0f, 0.0f};
    line.state[0].surfaceTemp = line.state[2].surfaceTemp = 2.0f;
    line.state[1].surfaceTemp = line.state[3].surfaceTemp = 25.0f;
    line.Run();
    EXPECT_GT(line.state[0].biomass[bp::kLeaf], line.state[1].biomass[bp::kLeaf]);
    EXPECT_EQ(line.state[2].biomass[bp::kLeaf], line.state[3].biomass[bp::kLeaf]);

    // Its wood turns over at a further 0.75; the other codes ignore E.
    double daily[4];
    DailyVegetationTurnover(LookupVegetationCarbon(5), e, daily);
    EXPECT_DOUBLE_EQ(daily[bp::kWood], 0.0002888 * 0.75 * 0.25 * e / 365.0);
    EXPECT_DOUBLE_EQ(daily[bp::kLeaf], 0.003552325 * 0.25 * e / 365.0);
    DailyVegetationTurnover(LookupVegetationCarbon(6), e, daily);
    EXPECT_DOUBLE_EQ(daily[bp::kWood], 0.0002888 / 365.0);
}

TEST(SoilCarbonNitrogen, Codes7And9ShedNothingAndGrowByCode5Allocation) {
    Line line(2);
    line.landCover = {7, 9};
    for (SoilState& s : line.state) {
        for (float& c : s.soilCarbon) c = 0.0f;
    }
    line.npp = {10.0f, 0.0f};
    line.Run();
    const SoilState start = ActiveState();
    // No turnover: the litter pools receive nothing and stay empty.
    for (const SoilState& s : line.state) {
        for (float c : s.soilCarbon) EXPECT_EQ(c, 0.0f);
    }
    const double allocation5[4] = {0.301, 0.1483, 0.2128, 0.3479};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(line.state[0].biomass[i], start.biomass[i] + allocation5[i] * 10.0);
        EXPECT_EQ(line.state[1].biomass[i], start.biomass[i]);
    }
}

TEST(SoilCarbonNitrogen, TextureValuesByIdIncludingTheDefaults) {
    const std::vector<SoilTextureRow> table = TextureTable();
    struct Case {
        uint8_t id;
        double porosity, silt, clay;
    };
    const Case cases[] = {
        {20, 0.35, 0.47, 0.47},  {30, 0.42, 0.2, 0.1},     {40, 0.5, 0.9, 0.05},
        {120, 0.8, 0.3, 0.05},   {10, 0.40, 0.05, 0.03},   {50, 0.44, 0.40, 0.20},
        {60, 0.45, 0.13, 0.27},  {70, 0.46, 0.56, 0.34},   {80, 0.47, 0.34, 0.34},
        {90, 0.48, 0.06, 0.42},  {100, 0.49, 0.12, 0.06},  {110, 0.50, 0.20, 0.60},
        {0, 0.41, 0.40, 0.20},   {5, 0.41, 0.40, 0.20},    {15, 0.40, 0.40, 0.20},
        {121, 0.41, 0.40, 0.20}, {255, 0.41, 0.40, 0.20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.id));
        const SoilCarbonTexture t = LookupSoilCarbonTexture(c.id, table.data());
        EXPECT_DOUBLE_EQ(t.porosity, c.porosity);
        EXPECT_DOUBLE_EQ(t.silt, c.silt);
        EXPECT_DOUBLE_EQ(t.clay, c.clay);
    }
}

TEST(SoilCarbonNitrogen, AllocationAndTurnoverByLandCoverCode) {
    struct Case {
        uint8_t code;
        double wood, fineRoot;         // allocation
        double woodTurn, fineRootTurn;  // annual turnover
        CarbonRateScaling scaling;
    };
    const auto annual = CarbonRateScaling::kAnnual;
    const Case cases[] = {
        {1, 0.301, 0.3479, 0.0279, 0.548, annual},
        {2, 0.4624, 0.196, 0.02888, 0.5948, annual},
        {3, 0.3817, 0.257, 0.0279, 0.5948, annual},
        {4, 0.301, 0.257, 0.0139, 0.5948, annual},
        {5, 0.301, 0.3479, 0.0002888, 0.005948, CarbonRateScaling::kSlowedByCode5},
        {6, 0.301, 0.3479, 0.0002888, 0.005948, annual},
        {7, 0.301, 0.3479, 0.0, 0.0, annual},
        {8, 0.301, 0.3479, 0.0002888, 0.005948, annual},
        {9, 0.301, 0.3479, 0.0, 0.0, annual},
        {10, 0.301, 0.3479, 0.0002888, 0.005948, annual},
        {255, 0.301, 0.3479, 0.0002888, 0.005948, annual},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        const VegetationCarbonParameters v = LookupVegetationCarbon(c.code);
        EXPECT_EQ(v.allocation[bp::kWood], c.wood);
        EXPECT_EQ(v.allocation[bp::kFineRoot], c.fineRoot);
        EXPECT_EQ(v.turnover[bp::kWood], c.woodTurn);
        EXPECT_EQ(v.turnover[bp::kFineRoot], c.fineRootTurn);
        EXPECT_EQ(v.scaling, c.scaling);
    }
}

TEST(SoilCarbonNitrogen, SlowPoolFlowsFollowClay) {
    DecompositionCoefficients r = TextureIndependentDecompositionRates();
    // clay 0.2: x = 0.0012 > 1e-05, and the 0.45 is 1 - 0.55.
    SetTextureDecompositionRates(r, 0.4, 0.2);
    const double x = 0.003 - 0.009 * 0.2;
    EXPECT_EQ(r.sM, 0.25 * (0.44999999999999996 - x));
    EXPECT_EQ(r.sP, 0.25 * x);
    // clay 0.6: x < 0, the fixed values take over.
    SetTextureDecompositionRates(r, 0.2, 0.6);
    EXPECT_EQ(r.sM, 0.1124975);
    EXPECT_EQ(r.sP, 1e-05);
    EXPECT_EQ(r.sCo2, 0.1375);
    // Soil microbes of a loam: km = 7.3 (1 - 0.75 x 0.6).
    SetTextureDecompositionRates(r, 0.4, 0.2);
    EXPECT_DOUBLE_EQ(r.mCo2, (0.85 - 0.68 * 0.6) * 7.3 * (1.0 - 0.75 * 0.6));
}

TEST(SoilCarbonNitrogen, TemperatureAndMoistureFactors) {
    EXPECT_EQ(DecompositionTemperatureFactor(27.0), 1.0);
    EXPECT_LT(DecompositionTemperatureFactor(5.0), DecompositionTemperatureFactor(15.0));
    struct Case {
        double u, z, porosity, expected;
    };
    const Case cases[] = {
        {0.3, 0.0, 0.45, 0.4},                                    // z <= 0: s = 1
        {0.3, -0.5, 0.45, 0.4},
        {0.0, 1.0, 0.45, 0.4},                                    // dry: floor
        {0.54 * 0.5, 1.0, 0.5, 5.44 * 0.54 - 5.03 * 0.2916 - 0.472},  // peak near 1.0
        {0.35, 1.0, 0.5, 5.44 * 0.7 - 5.03 * 0.49 - 0.472},
        {0.3, 1.0, 0.0, 0.4},  // a zero porosity in the table: no NaN, the floor holds
        {0.0, 0.0, 0.0, 0.4},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(IsClose(DecompositionMoistureFactor(c.u, c.z, c.porosity), c.expected, 0.0, 1e-12));
    }
    EXPECT_TRUE(IsClose(DecompositionMoistureFactor(0.27, 1.0, 0.5), 0.998852, 0.0, 1e-9));
}

// Air temperature enters in whole degrees, truncated towards zero; the climate fill of an
// elevation void counts as 0 degrees.
TEST(SoilCarbonNitrogen, UptakeUsesWholeDegreesAndTreatsTheClimateFillAsZero) {
    Line line(6);
    line.tmax = {0, 9, -9, -9999, 10, -10};
    line.Run();
    const float n0 = line.state[0].nitrogen;
    EXPECT_GT(n0, 0.0f);
    EXPECT_EQ(line.state[1].nitrogen, n0);
    EXPECT_EQ(line.state[2].nitrogen, n0);
    EXPECT_EQ(line.state[3].nitrogen, n0);
    EXPECT_GT(line.state[4].nitrogen, n0);
    EXPECT_LT(line.state[5].nitrogen, n0);
}

TEST(SoilCarbonNitrogen, UptakeIsZeroWhenNegativeOrUndefined) {
    Line line(2);
    // No fine roots: the uptake formula divides by zero.
    line.state[0].biomass[bp::kFineRoot] = 0.0f;
    // Receiving pools that bind far more nitrogen than is released: negative supply.
    line.state[1].cnRatio[cn::kM] = 0.01f;
    line.Run();
    EXPECT_EQ(line.state[0].nitrogen, 0.0f);
    EXPECT_EQ(line.state[1].nitrogen, 0.0f);
    for (const SoilState& s : line.state) {
        for (float v : s.cnRatio) EXPECT_TRUE(std::isfinite(v));
    }
}

// A ratio with no nitrogen to divide by keeps the start-of-day value: a metabolic pool that
// starts the day empty receives carbon but, by construction, no nitrogen.
TEST(SoilCarbonNitrogen, RatioWithoutNitrogenKeepsItsStartOfDayValue) {
    Line line(1);
    SoilState& s = line.state[0];
    s.soilCarbon[cp::kSmd] = 0.0f;
    s.soilCarbon[cp::kFmd] = 0.0f;
    s.cnRatio[cn::kSmd] = 17.5f;
    s.cnRatio[cn::kFmd] = 18.5f;
    line.Run();
    EXPECT_GT(s.soilCarbon[cp::kSmd], 0.0f);
    EXPECT_GT(s.soilCarbon[cp::kFmd], 0.0f);
    EXPECT_EQ(s.cnRatio[cn::kSmd], 17.5f);
    EXPECT_EQ(s.cnRatio[cn::kFmd], 18.5f);
    // The structural pools have nitrogen of their own and move.
    EXPECT_NE(s.cnRatio[cn::kSsd], 65.32f);
}

// Litter carbon enters from the start-of-day vegetation, litter nitrogen from the updated one.
// A pixel without wood, coarse roots and coarse debris therefore gets nitrogen but no carbon
// into its empty debris pool on the first day, and the leaf pool of a leafless pixel goes
// below zero on a day of negative NPP. Neither gives a ratio (0, or below 0): the start-of-day
// ratio stays, and the uptake of the following days does not collapse to 0 through a
// division by a zero ratio.
TEST(SoilCarbonNitrogen, RatioThatIsNotPositiveKeepsItsStartOfDayValue) {
    Line line(2);
    SoilState& noWood = line.state[0];
    noWood.biomass[bp::kWood] = 0.0f;
    noWood.biomass[bp::kCoarseRoot] = 0.0f;
    noWood.soilCarbon[cp::kCd] = 0.0f;
    SoilState& leafless = line.state[1];
    leafless.biomass[bp::kLeaf] = 0.0f;
    line.npp = {3.0f, -2.0f};
    line.Run();
    EXPECT_EQ(noWood.soilCarbon[cp::kCd], 0.0f);
    EXPECT_EQ(noWood.cnRatio[cn::kCd], 180.26f);
    EXPECT_LT(leafless.biomass[bp::kLeaf], 0.0f);
    EXPECT_EQ(leafless.cnRatio[cn::kL], 56.32f);

    line.npp = {3.0f, 3.0f};
    for (int day = 0; day < 3; ++day) {
        line.Run();
        for (const SoilState& s : line.state) {
            EXPECT_GT(s.nitrogen, 0.0f) << "day " << day;
            for (float v : s.cnRatio) EXPECT_TRUE(std::isfinite(v) && v > 0.0f) << "day " << day;
        }
    }
    EXPECT_GT(noWood.soilCarbon[cp::kCd], 0.0f);
}

TEST(SoilCarbonNitrogen, RowsRunPixelByPixelIndependently) {
    Line one(1), many(3);
    many.landCover = {0, 1, 0};
    one.Run();
    many.Run();
    ExpectSameCarbonState(one.state[0], many.state[1]);
    EXPECT_EQ(one.nep[0], many.nep[1]);
}

// A year on a line of mixed land covers, textures and water states, with seasonal
// temperature and NPP: pools, ratios and fluxes stay finite, pools non-negative, microbial
// ratios at 12, inactive pixels at their fill.
TEST(SoilCarbonNitrogen, AYearOnAMixedLineStaysFiniteAndNonNegative) {
    const int n = 14;
    Line line(n);
    line.landCover = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 3, 0, 4};
    line.mask = {99, 99, 99, 1, 99, 99, 99, 99, 99, 99, 99, 99, 99, 0};
    line.texture = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 50, 0};
    for (int p = 0; p < n; ++p) {
        SoilState& s = line.state[p];
        s.waterTable = (p % 4 == 0) ? 0.0f : 0.2f * static_cast<float>(p % 5 + 1);
        s.unsatStorage = 0.3f * s.waterTable;
        if (p % 3 == 0) s.soilCarbon[cp::kSmd] = 0.0f;  // empty metabolic pool
        if (p == 9) {
            for (float& b : s.biomass) b = 0.0f;  // no vegetation at all
        }
    }
    for (int day = 1; day <= 365; ++day) {
        const double season = std::sin(2.0 * 3.141592653589793 * (day - 110) / 365.0);
        for (int p = 0; p < n; ++p) {
            line.tmax[p] = static_cast<int16_t>(std::lround(100.0 + 180.0 * season + 7 * p));
            line.npp[p] = line.mask[p] && line.landCover[p]
                              ? static_cast<float>(std::max(0.0, 6.0 * season)) : -999.0f;
            line.waterIn[p] = (day + p) % 4 == 0 ? 0.012f : 0.0f;
            // The soil temperature step's surface value follows the season.
            if (line.mask[p] && line.landCover[p])
                line.state[p].surfaceTemp = static_cast<float>(8.0 + 12.0 * season);
        }
        if (day == 200) line.tmax[5] = -9999;
        line.Run();
        for (int p = 0; p < n; ++p) {
            SCOPED_TRACE(::testing::Message() << "day " << day << " pixel " << p);
            const SoilState& s = line.state[p];
            if (!line.mask[p] || !line.landCover[p]) {
                ASSERT_EQ(s.nitrogen, -999.0f);
                ASSERT_EQ(line.nep[p], -999.0f);
                continue;
            }
            for (float v : s.soilCarbon) ASSERT_TRUE(std::isfinite(v) && v >= 0.0f);
            for (float v : s.biomass) ASSERT_TRUE(std::isfinite(v) && v >= 0.0f);
            for (float v : s.cnRatio) ASSERT_TRUE(std::isfinite(v) && v > 0.0f);
            ASSERT_TRUE(std::isfinite(s.nitrogen) && s.nitrogen >= 0.0f);
            ASSERT_TRUE(std::isfinite(line.nep[p]) && line.nep[p] >= -999.0f);
            ASSERT_EQ(s.cnRatio[cn::kSm], 12.0f);
            ASSERT_EQ(s.cnRatio[cn::kM], 12.0f);
        }
    }
    // Growth over the year: vegetation that sheds slowly (code 5) gained carbon.
    EXPECT_GT(line.state[4].biomass[bp::kWood], ActiveState().biomass[bp::kWood]);
}

}  // namespace
}  // namespace ostrel
