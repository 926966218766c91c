// waterbalance.csv and carbonbalance.csv of model runs against basin means worked out here,
// independently, from the rasters the runs wrote: every column of every day, under both water
// rules, on the sample's summer month, on a winter case with snow and on late autumn days
// (when the snowpack sublimates). The run and the test add the same float32 values in double,
// in another order (differences of order 1e-12), and the files round to nine decimals
// (5e-10): 1e-6 leaves room for both and still catches a pixel or a term taken wrongly.
//
// Four water columns come from no raster: the two sublimations (the canopy step's fluxes),
// the demand the soil could not meet and the outflow towards active cells inside the lateral
// loss. Their rasters bound them (what was intercepted, the whole lateral outflow, the soil's
// losses), and the residual is worked out here from the rest and those columns as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../src/cli/WaterBalanceSummary.h"
#include "common/CommandRunner.h"
#include "PrivateTempDir.h"
#include "common/TestRasters.h"
#include "model/CarbonBalance.h"
#include "model/WaterBalance.h"
#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"
#include "project/ProjectSettings.h"
#include "project/SentinelValues.h"
#include "project/SoilTextureClass.h"

namespace ostrel::cli {
namespace {

namespace fs = std::filesystem;
using ostrel::testing::ReadRaster;
using ostrel::testing::Capture;

constexpr double kTolerance = 1e-6;

struct SampleRun {
    fs::path dir;
    ProjectSettings s{};
    std::string water;
    std::string output;

    std::string Path(const std::string& field) const {
        const fs::path path(field);
        return (path.is_absolute() ? path : dir / path).string();
    }
    std::string Path(const char (&field)[kPathSize]) const { return Path(PathField(field)); }
    std::string DayFile(int slot, int day) const {
        return Path(BuildNumberedPath(PathField(s.outputPaths[slot]), day));
    }
    template <typename T>
    std::vector<T> Day(int slot, int day) const { return ReadRaster<T>(DayFile(slot, day)); }
    std::string Text(const std::string& name) const {
        std::ifstream in(dir / "output" / name);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// Writes the sample with `options`, keeps every output of every day (from `startDay` on, when
// given), interpolates its climate and runs it under the `water` rules.
SampleRun RunSample(const std::string& name, const std::string& options, const std::string& water,
                    int startDay = 0, int endDay = 0) {
    SampleRun run;
    run.dir = testing::TestTempDir(name + "_" + water);
    run.water = water;
    const std::string cli = OSTREL_CLI_PATH;
    const std::string in = "cd '" + run.dir.string() + "' && ";
    int status = 0;
    std::string text = Capture(cli + " sample " + run.dir.string() + " --lines 30 --pixels 40 " +
                                   options, status);
    EXPECT_EQ(status, 0) << text;
    // Keep every day's rasters, so that each day of the balance can be checked against them.
    const std::string project = (run.dir / "sample.qxps").string();
    EXPECT_TRUE(ReadSettingsFile(project, run.s));
    int32_t* interval = &run.s.etInterval;
    for (int k = 0; k < kOutputIntervals; ++k) interval[k] = 1;
    if (startDay > 0) {
        run.s.startDay = startDay;
        run.s.endDay = endDay;
    }
    EXPECT_TRUE(WriteSettingsFile(project, run.s));
    text = Capture(in + cli + " climate sample.qxps", status);
    EXPECT_EQ(status, 0) << text;
    run.output = Capture(in + cli + " run sample.qxps --water " + water +
                             " --balance-tolerance 1e9", status);
    EXPECT_EQ(status, 0) << run.output;
    return run;
}

// The static rasters a day's column water needs: the active pixels, the profile depth and the
// porosity of every pixel's texture class row, as the vertical soil water step takes it.
struct StaticRasters {
    std::vector<uint8_t> landCover, mask;
    std::vector<float> maxDepthZ, porosity;

    explicit StaticRasters(const SampleRun& run) {
        landCover = ReadRaster<uint8_t>(run.Path(run.s.landCoverFile));
        mask = ReadRaster<uint8_t>(run.Path(run.s.watershedFile));
        maxDepthZ = ReadRaster<float>(run.Path(run.s.outputPaths[kSlotMaxDepthZ]));
        const std::string texturePath =
            run.s.usePedotransfer ? BuildNumberedPath(PathField(run.s.sandFile), 1000)
                                  : PathField(run.s.soilTextureFile);
        const auto texture = ReadRaster<uint8_t>(run.Path(texturePath));
        for (uint8_t id : texture)
            porosity.push_back(
                static_cast<float>(run.s.soilTextures[TextureClassRow(id)].porosity));
    }
    bool Active(std::size_t i) const { return mask[i] != 0 && landCover[i] != 0; }
    bool Complete() const {
        return landCover.size() == mask.size() && maxDepthZ.size() == mask.size() &&
               porosity.size() == mask.size() && !mask.empty();
    }
};

// The water a pixel's soil column holds (m), from its rasters.
double ColumnWaterOf(double unsat, double z, double zMax, float porosity) {
    return unsat + static_cast<double>(porosity) * (zMax - std::min(std::max(z, 0.0), zMax)) +
           std::max(0.0, -z);
}

// The basin means of one day from the rasters alone; the columns no raster holds are left 0.
// `bounds` gets the basin means that bound those columns: what was intercepted and not
// evaporated, the whole lateral outflow less the counted inflow, the soil's losses.
struct Bounds {
    double interceptedLeft = 0, lateralOutflowLessInflow = 0, soilLosses = 0;
};
std::array<double, kWaterTerms> MeansFromRasters(const SampleRun& run, const StaticRasters& st,
                                                 int day, long long& count, Bounds& bounds) {
    std::array<double, kWaterTerms> sum{};
    bounds = Bounds{};
    count = 0;
    const auto precip = run.Day<int16_t>(kSlotPrecip, day);
    const auto intercepted = run.Day<float>(kSlotCanopyIntercepted, day);
    const auto inflow = run.Day<float>(kSlotInflow, day);
    const auto outflow = run.Day<float>(kSlotOutflow, day);
    const auto unsat = run.Day<float>(kSlotUnsatStorage, day);
    const auto unsatBefore = run.Day<float>(kSlotUnsatStorage, day - 1);
    const auto z = run.Day<float>(kSlotWaterTable, day);
    const auto zBefore = run.Day<float>(kSlotWaterTable, day - 1);
    for (const auto* r : {&intercepted, &inflow, &outflow, &unsat, &unsatBefore, &z, &zBefore})
        if (r->size() != st.mask.size() || precip.size() != st.mask.size()) {
            ADD_FAILURE() << "missing raster of day " << day << " or the day before";
            return sum;
        }
    struct Term { int term; int slot; double scale; bool change; };
    const Term terms[] = {
        {kWbInterceptionEvaporation, kSlotCanopyEvap, 1, false},
        {kWbTranspirationUnsat, kSlotTranspUnsat, 1, false},
        {kWbTranspirationSat, kSlotTranspSat, 1, false},
        {kWbUnderstoryTranspiration, kSlotLitterEvap, 1, false},
        {kWbMossTranspiration, kSlotMossTransp, 1, false},
        {kWbSoilEvaporation, kSlotSoilEvap, 1, false},
        {kWbSurfaceRunoff, kSlotRunoffTotal, 1000, false},
        {kWbBaseFlow, kSlotBaseflow, 1000, false},
        {kWbDeltaSwe, kSlotSnowSwe, 1000, true},
        {kWbDeltaPond, kSlotPondWater, 1000, true},
        {kWbDeltaUnsat, kSlotUnsatStorage, 1000, true},
        {kWbDeltaSatDeficit, kSlotSatDeficit, 1000, true},
    };
    const double area = static_cast<double>(run.s.horzResolution) * run.s.vertResolution;
    for (std::size_t i = 0; i < st.mask.size(); ++i) {
        if (!st.Active(i)) continue;
        ++count;
        if (precip[i] != kClimateNoData) sum[kWbPrecipitation] += 0.1 * precip[i];
        sum[kWbDeltaColumnWater] +=
            1000 * (ColumnWaterOf(unsat[i], z[i], st.maxDepthZ[i], st.porosity[i]) -
                    ColumnWaterOf(unsatBefore[i], zBefore[i], st.maxDepthZ[i], st.porosity[i]));
        const double in = inflow[i] == kInactiveSoilFill ? 0.0 : inflow[i] / area;
        const double out = outflow[i] == kInactiveSoilFill ? 0.0 : outflow[i] / area;
        sum[kWbLateralInternalLoss] -= 1000 * in;  // + the outflow towards active cells
        bounds.lateralOutflowLessInflow += 1000 * (out - in);
        bounds.interceptedLeft += intercepted[i];
    }
    for (const Term& t : terms) {
        const auto now = run.Day<float>(t.slot, day);
        const auto before = t.change ? run.Day<float>(t.slot, day - 1) : now;
        if (now.size() != st.mask.size() || before.size() != st.mask.size()) {
            ADD_FAILURE() << "missing raster of slot " << t.slot << " around day " << day;
            return sum;
        }
        for (std::size_t i = 0; i < st.mask.size(); ++i) {
            if (!st.Active(i)) continue;
            double value = now[i];
            if (t.slot == kSlotBaseflow && now[i] == kBaseflowFill) value = 0;
            if (t.change) value -= before[i];
            sum[t.term] += t.scale * value;
        }
    }
    for (double& value : sum) value /= static_cast<double>(count);
    bounds.interceptedLeft = bounds.interceptedLeft / count - sum[kWbInterceptionEvaporation];
    bounds.lateralOutflowLessInflow /= count;
    for (int k = kWbTranspirationUnsat; k <= kWbSoilEvaporation; ++k) bounds.soilLosses += sum[k];
    return sum;
}

// Every column of every day: the raster columns equal, the others within their bounds, and
// the residual worked out from all of them.
void ExpectWaterBalanceMatchesRasters(const SampleRun& run, int days) {
    std::ifstream csv(run.dir / "output" / kWaterBalanceFileName);
    ASSERT_TRUE(csv) << "no waterbalance.csv";
    const auto rows = ReadWaterBalanceCsv(csv);
    ASSERT_TRUE(rows);
    ASSERT_EQ(static_cast<int>(rows->size()), days);
    EXPECT_EQ(rows->front().day, run.s.startDay);
    const StaticRasters st(run);
    ASSERT_TRUE(st.Complete());
    const int fromRows[] = {kWbInterceptionSublimation, kWbSnowSublimation, kWbUnmetDemand};
    for (const WaterBalanceDay& row : *rows) {
        SCOPED_TRACE(run.water + " rules, day " + std::to_string(row.day));
        long long count = 0;
        Bounds bounds;
        auto expected = MeansFromRasters(run, st, row.day, count, bounds);
        EXPECT_EQ(row.pixels, count);
        const double lateralToActive = row.mean[kWbLateralInternalLoss] - expected[kWbLateralInternalLoss];
        EXPECT_GE(lateralToActive, -kTolerance);
        EXPECT_LE(row.mean[kWbLateralInternalLoss], bounds.lateralOutflowLessInflow + kTolerance);
        EXPECT_GE(row.mean[kWbInterceptionSublimation], 0.0);
        EXPECT_LE(row.mean[kWbInterceptionSublimation], bounds.interceptedLeft + kTolerance);
        EXPECT_GE(row.mean[kWbSnowSublimation], 0.0);
        EXPECT_GE(row.mean[kWbUnmetDemand], 0.0);
        EXPECT_LE(row.mean[kWbUnmetDemand], bounds.soilLosses + kTolerance);
        expected[kWbLateralInternalLoss] = row.mean[kWbLateralInternalLoss];
        for (int k : fromRows) expected[k] = row.mean[k];
        expected[kWbResidual] =
            expected[kWbPrecipitation] + expected[kWbBaseFlow] -
            (expected[kWbInterceptionEvaporation] + expected[kWbInterceptionSublimation] +
             expected[kWbSnowSublimation] + expected[kWbTranspirationUnsat] +
             expected[kWbTranspirationSat] + expected[kWbUnderstoryTranspiration] +
             expected[kWbMossTranspiration] + expected[kWbSoilEvaporation] -
             expected[kWbUnmetDemand]) -
            expected[kWbSurfaceRunoff] - expected[kWbDeltaSwe] - expected[kWbDeltaPond] -
            expected[kWbDeltaColumnWater];
        for (int k = 0; k < kWaterTerms; ++k)
            EXPECT_NEAR(row.mean[k], expected[k], kTolerance) << kWaterTermNames[k];
    }
    EXPECT_NE(run.output.find("Water balance (waterbalance.csv): largest residual"),
              std::string::npos) << run.output;
}

// The carbon balance's basin means of one day, from the rasters alone: NPP, the heterotrophic
// respiration of Daily_Rh, and the change of every pool between the files of day d-1 and d.
// NEP is NPP - Rh at every active pixel (float32 apart, or the -999 floor).
std::array<double, kCarbonTerms> CarbonMeansFromRasters(const SampleRun& run, int day,
                                                        long long& count) {
    const auto landCover = ReadRaster<uint8_t>(run.Path(run.s.landCoverFile));
    const auto mask = ReadRaster<uint8_t>(run.Path(run.s.watershedFile));
    const auto npp = run.Day<float>(kSlotNpp, day);
    const auto nep = run.Day<float>(kSlotNep, day);
    const auto rh = run.Day<float>(kSlotRh, day);
    // The pool rasters in catalogue order, each with its column.
    struct Pool { int slot; int term; };
    const Pool pools[] = {
        {kSlotBiomassFirst + 0, kCbDeltaWood},        {kSlotBiomassFirst + 1, kCbDeltaCoarseRoot},
        {kSlotBiomassFirst + 2, kCbDeltaLeaf},        {kSlotBiomassFirst + 3, kCbDeltaFineRoot},
        {kSlotSoilCarbonFirst + 0, kCbDeltaCoarseDebris},   // Ccd
        {kSlotSoilCarbonFirst + 1, kCbDeltaSurfaceLitter},  // Cssd
        {kSlotSoilCarbonFirst + 2, kCbDeltaSurfaceLitter},  // Csmd
        {kSlotSoilCarbonFirst + 3, kCbDeltaRootLitter},     // Cfmd
        {kSlotSoilCarbonFirst + 4, kCbDeltaRootLitter},     // Cfsd
        {kSlotSoilCarbonFirst + 5, kCbDeltaMicrobes},       // Cm
        {kSlotSoilCarbonFirst + 6, kCbDeltaSlow},           // Cs
        {kSlotSoilCarbonFirst + 7, kCbDeltaPassive},        // Cp
        {kSlotSoilCarbonFirst + 8, kCbDeltaMicrobes},       // Csm
    };
    std::array<double, kCarbonTerms> sum{};
    count = 0;
    if (npp.size() != mask.size() || nep.size() != mask.size() || rh.size() != mask.size()) {
        ADD_FAILURE() << "missing NPP, NEP or Rh raster of day " << day;
        return sum;
    }
    for (std::size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] == 0 || landCover[i] == 0) {
            EXPECT_EQ(rh[i], kInactiveCarbonFill) << "inactive pixel " << i;
            continue;
        }
        ++count;
        sum[kCbNpp] += npp[i];
        sum[kCbRespiration] += rh[i];
        EXPECT_GE(rh[i], 0.0f) << "pixel " << i;
        if (nep[i] != kInactiveCarbonFill) {
            EXPECT_NEAR(nep[i], static_cast<double>(npp[i]) - rh[i],
                        1e-6 * (1.0 + std::abs(npp[i]) + rh[i])) << "pixel " << i;
        }
    }
    for (const Pool& pool : pools) {
        const auto now = run.Day<float>(pool.slot, day);
        const auto before = run.Day<float>(pool.slot, day - 1);
        if (now.size() != mask.size() || before.size() != mask.size()) {
            ADD_FAILURE() << "missing raster of slot " << pool.slot << " around day " << day;
            return sum;
        }
        for (std::size_t i = 0; i < mask.size(); ++i)
            if (mask[i] != 0 && landCover[i] != 0)
                sum[pool.term] += static_cast<double>(now[i]) - before[i];
    }
    for (double& value : sum) value /= static_cast<double>(count);
    double stored = 0;
    for (int k = kCbDeltaWood; k <= kCbDeltaPassive; ++k) stored += sum[k];
    sum[kCbResidual] = sum[kCbNpp] - sum[kCbRespiration] - stored;
    return sum;
}

void ExpectCarbonBalanceMatchesRasters(const SampleRun& run, int days) {
    std::ifstream csv(run.dir / "output" / kCarbonBalanceFileName);
    ASSERT_TRUE(csv) << "no carbonbalance.csv";
    const auto rows = ReadCarbonBalanceCsv(csv);
    ASSERT_TRUE(rows);
    ASSERT_EQ(static_cast<int>(rows->size()), days);
    EXPECT_EQ(rows->front().day, run.s.startDay);
    bool carbonMoves = false;
    for (const CarbonBalanceDay& row : *rows) {
        SCOPED_TRACE(run.water + " rules, day " + std::to_string(row.day));
        long long count = 0;
        const auto expected = CarbonMeansFromRasters(run, row.day, count);
        EXPECT_EQ(row.pixels, count);
        for (int k = 0; k < kCarbonTerms; ++k)
            EXPECT_NEAR(row.mean[k], expected[k], kTolerance) << kCarbonTermNames[k];
        carbonMoves |= row.mean[kCbRespiration] != 0 && row.mean[kCbDeltaSlow] != 0;
    }
    EXPECT_TRUE(carbonMoves) << "a case where no carbon moves checks nothing";
    EXPECT_NE(run.output.find("Carbon balance (carbonbalance.csv): largest residual"),
              std::string::npos) << run.output;
}

// The largest value of a column over the days of the file.
double LargestOf(const SampleRun& run, int term) {
    std::ifstream csv(run.dir / "output" / kWaterBalanceFileName);
    const auto rows = ReadWaterBalanceCsv(csv);  // kept: a loop over *temporary would dangle
    double largest = 0;
    if (rows)
        for (const WaterBalanceDay& row : *rows) largest = std::max(largest, std::abs(row.mean[term]));
    return largest;
}

class DailyBalances : public ::testing::TestWithParam<const char*> {};

TEST_P(DailyBalances, SummerSampleMatchesTheWrittenRasters) {
    const SampleRun run = RunSample("wb_summer", "", GetParam());
    ExpectWaterBalanceMatchesRasters(run, 31);
    ExpectCarbonBalanceMatchesRasters(run, 31);
    // The conserving rules allocate the whole NPP of a class whose fractions do not add up to
    // 1, and the run says so for each such class it holds (codes 1, 5, 6 and 7 at 1.01 on
    // this grid; no pixel of code 4, 0.9191, whose warning would be wrong here).
    const std::string record = run.Text("run.json");
    const bool conserving = run.water == "conserving";
    for (int code : {1, 5, 6, 7})
        EXPECT_EQ(record.find("land cover " + std::to_string(code) +
                              ": the NPP allocation fractions sum to 1.01") != std::string::npos,
                  conserving) << record;
    EXPECT_EQ(record.find("land cover 4:"), std::string::npos) << record;
}

TEST_P(DailyBalances, WinterWithSnowMatchesTheWrittenRasters) {
    const SampleRun run = RunSample("wb_winter", "--full-year --days 12", GetParam());
    ExpectWaterBalanceMatchesRasters(run, 12);
    ExpectCarbonBalanceMatchesRasters(run, 12);
    // The case has snow: its water equivalent changes on some day.
    EXPECT_GT(LargestOf(run, kWbDeltaSwe), 0.0);
}

TEST_P(DailyBalances, LateAutumnMatchesTheWrittenRasters) {
    const SampleRun run = RunSample("wb_autumn", "--full-year", GetParam(), 300, 305);
    ExpectWaterBalanceMatchesRasters(run, 6);
    ExpectCarbonBalanceMatchesRasters(run, 6);
    // In autumn the described rules sublimate the snowpack whether or not there is snow.
    if (run.water == std::string("described")) {
        EXPECT_GT(LargestOf(run, kWbSnowSublimation), 0.0);
    }
}

// A full year of the conserving rules on a small sample, outputs kept as the project's
// retention rule says: the water books close to 1e-3 mm and the carbon books to 1e-4 on every
// day, and every state left on disk is a possible one (no NaN, no negative storage, deficit or
// snow, the water table between the surface and the profile depth).
TEST(ConservingRules, AFullYearClosesItsBooksAndKeepsItsStoresPossible) {
    SampleRun run;
    run.dir = testing::TestTempDir("conserving_year");
    const std::string cli = OSTREL_CLI_PATH;
    int status = 0;
    std::string text = Capture(cli + " sample " + run.dir.string() +
                                   " --lines 30 --pixels 40 --full-year", status);
    ASSERT_EQ(status, 0) << text;
    const std::string project = (run.dir / "sample.qxps").string();
    ASSERT_TRUE(ReadSettingsFile(project, run.s));
    text = Capture(cli + " climate " + project, status);
    ASSERT_EQ(status, 0) << text;
    run.output = Capture(cli + " run " + project + " --water conserving", status);
    ASSERT_EQ(status, 0) << run.output;
    EXPECT_EQ(run.output.find("does not close"), std::string::npos) << run.output;

    std::ifstream waterCsv(run.dir / "output" / kWaterBalanceFileName);
    const auto water = ReadWaterBalanceCsv(waterCsv);
    ASSERT_TRUE(water.has_value());
    ASSERT_EQ(water->size(), 365u);
    for (const WaterBalanceDay& row : *water) {
        EXPECT_LE(std::abs(row.mean[kWbResidual]), 1e-3) << "day " << row.day;
        EXPECT_NEAR(row.mean[kWbLateralInternalLoss], 0.0, 1e-6) << "day " << row.day;
    }
    std::ifstream carbonCsv(run.dir / "output" / kCarbonBalanceFileName);
    const auto carbon = ReadCarbonBalanceCsv(carbonCsv);
    ASSERT_TRUE(carbon.has_value());
    ASSERT_EQ(carbon->size(), 365u);
    for (const CarbonBalanceDay& row : *carbon)
        EXPECT_LE(std::abs(row.mean[kCbResidual]), 1e-4) << "day " << row.day;

    const StaticRasters statics(run);
    int daysChecked = 0;
    for (int day = 1; day <= 365; ++day) {
        if (!fs::exists(run.DayFile(kSlotWaterTable, day)) ||
            !fs::exists(run.DayFile(kSlotUnsatStorage, day)) ||
            !fs::exists(run.DayFile(kSlotSatDeficit, day)) ||
            !fs::exists(run.DayFile(kSlotSnowSwe, day)))
            continue;
        ++daysChecked;
        const auto z = run.Day<float>(kSlotWaterTable, day);
        const auto u = run.Day<float>(kSlotUnsatStorage, day);
        const auto sd = run.Day<float>(kSlotSatDeficit, day);
        const auto swe = run.Day<float>(kSlotSnowSwe, day);
        for (std::size_t i = 0; i < z.size(); ++i) {
            if (statics.mask[i] == 0 || statics.landCover[i] == 0) continue;
            ASSERT_TRUE(z[i] >= 0.0f && z[i] <= statics.maxDepthZ[i]) << "day " << day << " pixel " << i << ": z " << z[i];
            ASSERT_TRUE(u[i] >= 0.0f) << "day " << day << " pixel " << i << ": U " << u[i];
            ASSERT_TRUE(sd[i] >= 0.0f) << "day " << day << " pixel " << i << ": SD " << sd[i];
            ASSERT_TRUE(swe[i] >= 0.0f) << "day " << day << " pixel " << i << ": SWE " << swe[i];
        }
    }
    EXPECT_GT(daysChecked, 30);
}

INSTANTIATE_TEST_SUITE_P(WaterRules, DailyBalances, ::testing::Values("described", "conserving"),
                         [](const auto& info) { return std::string(info.param); });

TEST(WaterBalance, TheSummaryWarnsAboveTheTolerance) {
    std::vector<WaterBalanceDay> days(3);
    for (int k = 0; k < 3; ++k) days[k].day = 10 + k;
    days[1].mean[kWbResidual] = -0.25;
    days[2].mean[kWbResidual] = 0.05;
    std::ostringstream out, warnings;
    PrintWaterBalanceSummary(out, warnings, days, 0.1);
    EXPECT_NE(out.str().find("largest residual -0.250000 mm on day 11"), std::string::npos) << out.str();
    EXPECT_NE(warnings.str().find("does not close"), std::string::npos);
    std::ostringstream quiet;
    PrintWaterBalanceSummary(out, quiet, days, 0.3);
    EXPECT_TRUE(quiet.str().empty());
}

}  // namespace
}  // namespace ostrel::cli
