// waterbalance.csv and carbonbalance.csv of a model run against basin means worked out here,
// independently, from the rasters the run wrote: every term of every day, on the sample's
// summer month and on a winter case with snow. The run and the test add the same float32
// values in double, in another order (differences of order 1e-12), and the files round to
// nine decimals (5e-10): 1e-6 leaves room for both and still catches a pixel or a term
// taken wrongly.
#include <gtest/gtest.h>

#include <array>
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

namespace ostrel::cli {
namespace {

namespace fs = std::filesystem;
using ostrel::testing::ReadRaster;
using ostrel::testing::Capture;

struct SampleRun {
    fs::path dir;
    ProjectSettings s{};
    std::string output;

    std::string Path(const char (&field)[kPathSize]) const {
        const fs::path path(PathField(field));
        return (path.is_absolute() ? path : dir / path).string();
    }
    std::string DayFile(int slot, int day) const {
        const fs::path path(BuildNumberedPath(PathField(s.outputPaths[slot]), day));
        return (path.is_absolute() ? path : dir / path).string();
    }
    template <typename T>
    std::vector<T> Day(int slot, int day) const { return ReadRaster<T>(DayFile(slot, day)); }
};

// Writes the sample with `options`, interpolates its climate and runs it.
SampleRun RunSample(const std::string& name, const std::string& options) {
    SampleRun run;
    run.dir = testing::TestTempDir(name);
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
    EXPECT_TRUE(WriteSettingsFile(project, run.s));
    text = Capture(in + cli + " climate sample.qxps", status);
    EXPECT_EQ(status, 0) << text;
    run.output = Capture(in + cli + " run sample.qxps --balance-tolerance 1e9", status);
    EXPECT_EQ(status, 0) << run.output;
    return run;
}

// The basin means of one day, from the rasters alone.
std::array<double, kWaterTerms> MeansFromRasters(const SampleRun& run, int day, long long& count) {
    const auto landCover = ReadRaster<uint8_t>(run.Path(run.s.landCoverFile));
    const auto mask = ReadRaster<uint8_t>(run.Path(run.s.watershedFile));
    const auto precip = run.Day<int16_t>(kSlotPrecip, day);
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
    std::array<double, kWaterTerms> sum{};
    count = 0;
    if (precip.size() != mask.size() || landCover.size() != mask.size()) {
        ADD_FAILURE() << "missing input or precipitation raster of day " << day;
        return sum;
    }
    for (std::size_t i = 0; i < mask.size(); ++i)
        if (mask[i] != 0 && landCover[i] != 0) {
            ++count;
            sum[kWbPrecipitation] += 0.1 * precip[i];
        }
    for (const Term& t : terms) {
        const auto now = run.Day<float>(t.slot, day);
        const auto before = t.change ? run.Day<float>(t.slot, day - 1) : now;
        if (now.size() != mask.size() || before.size() != mask.size()) {
            ADD_FAILURE() << "missing raster of slot " << t.slot << " around day " << day;
            return sum;
        }
        for (std::size_t i = 0; i < mask.size(); ++i) {
            if (mask[i] == 0 || landCover[i] == 0) continue;
            double value = now[i];
            if (t.slot == kSlotBaseflow && now[i] == -777.0f) value = 0;
            if (t.change) value -= before[i];
            sum[t.term] += t.scale * value;
        }
    }
    for (double& value : sum) value /= static_cast<double>(count);
    sum[kWbResidual] = sum[kWbPrecipitation] + sum[kWbBaseFlow] - sum[kWbInterceptionEvaporation] -
                       sum[kWbTranspirationUnsat] - sum[kWbTranspirationSat] -
                       sum[kWbUnderstoryTranspiration] - sum[kWbMossTranspiration] -
                       sum[kWbSoilEvaporation] - sum[kWbSurfaceRunoff] - sum[kWbDeltaSwe] -
                       sum[kWbDeltaPond] - sum[kWbDeltaUnsat] + sum[kWbDeltaSatDeficit];
    return sum;
}

void ExpectBalanceMatchesRasters(const SampleRun& run, int days) {
    std::ifstream csv(run.dir / "output" / kWaterBalanceFileName);
    ASSERT_TRUE(csv) << "no waterbalance.csv";
    const auto rows = ReadWaterBalanceCsv(csv);
    ASSERT_TRUE(rows);
    ASSERT_EQ(static_cast<int>(rows->size()), days);
    EXPECT_EQ(rows->front().day, run.s.startDay);
    for (const WaterBalanceDay& row : *rows) {
        long long count = 0;
        const auto expected = MeansFromRasters(run, row.day, count);
        EXPECT_EQ(row.pixels, count) << "day " << row.day;
        for (int k = 0; k < kWaterTerms; ++k)
            EXPECT_NEAR(row.mean[k], expected[k], 1e-6) << kWaterTermNames[k] << ", day " << row.day;
    }
    EXPECT_NE(run.output.find("Water balance (waterbalance.csv): largest residual"),
              std::string::npos) << run.output;
}

// The carbon balance's basin means of one day, from the rasters alone: NPP, respiration as
// NPP - NEP, and the change of every pool between the files of day d-1 and day d.
std::array<double, kCarbonTerms> CarbonMeansFromRasters(const SampleRun& run, int day,
                                                        long long& count) {
    const auto landCover = ReadRaster<uint8_t>(run.Path(run.s.landCoverFile));
    const auto mask = ReadRaster<uint8_t>(run.Path(run.s.watershedFile));
    const auto npp = run.Day<float>(kSlotNpp, day);
    const auto nep = run.Day<float>(kSlotNep, day);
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
    if (npp.size() != mask.size() || nep.size() != mask.size()) {
        ADD_FAILURE() << "missing NPP or NEP raster of day " << day;
        return sum;
    }
    for (std::size_t i = 0; i < mask.size(); ++i)
        if (mask[i] != 0 && landCover[i] != 0) {
            ++count;
            sum[kCbNpp] += npp[i];
            sum[kCbRespiration] += static_cast<double>(npp[i]) - nep[i];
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
        long long count = 0;
        const auto expected = CarbonMeansFromRasters(run, row.day, count);
        EXPECT_EQ(row.pixels, count) << "day " << row.day;
        for (int k = 0; k < kCarbonTerms; ++k)
            EXPECT_NEAR(row.mean[k], expected[k], 1e-6) << kCarbonTermNames[k] << ", day " << row.day;
        carbonMoves |= row.mean[kCbRespiration] != 0 && row.mean[kCbDeltaSlow] != 0;
    }
    EXPECT_TRUE(carbonMoves) << "a case where no carbon moves checks nothing";
    EXPECT_NE(run.output.find("Carbon balance (carbonbalance.csv): largest residual"),
              std::string::npos) << run.output;
}

TEST(DailyBalances, SummerSampleMatchesTheWrittenRasters) {
    const SampleRun run = RunSample("wb_summer", "");
    ExpectBalanceMatchesRasters(run, 31);
    ExpectCarbonBalanceMatchesRasters(run, 31);
}

TEST(DailyBalances, WinterWithSnowMatchesTheWrittenRasters) {
    const SampleRun run = RunSample("wb_winter", "--full-year --days 12");
    ExpectBalanceMatchesRasters(run, 12);
    ExpectCarbonBalanceMatchesRasters(run, 12);
    // The case has snow: its water equivalent changes on some day.
    std::ifstream csv(run.dir / "output" / kWaterBalanceFileName);
    bool snow = false;
    const auto rows = ReadWaterBalanceCsv(csv);  // kept: a loop over *temporary would dangle
    ASSERT_TRUE(rows);
    for (const WaterBalanceDay& row : *rows) snow |= row.mean[kWbDeltaSwe] != 0;
    EXPECT_TRUE(snow);
}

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
