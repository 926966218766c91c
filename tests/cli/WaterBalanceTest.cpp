// waterbalance.csv of a model run against basin means worked out here, independently, from
// the rasters the run wrote: every term of every day, on the sample's summer month and on a
// winter case with snow.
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
#include "model/WaterBalance.h"
#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"
#include "project/ProjectSettings.h"

namespace ostrel::cli {
namespace {

namespace fs = std::filesystem;
using ostrel::testing::ReadRaster;
using ostrel::testing::Capture;

// Holds the run's directory, the project settings read back after the sample was written, and the
// text the run printed; the two path helpers join a relative settings path to dir and leave an
// absolute one as it is.
struct SampleRun {
    fs::path dir;
    ProjectSettings s{};
    std::string output;

    std::string Path(const char (&field)[kPathSize]) const {
        const fs::path path(PathField(field));
        return (path.is_absolute() ? path : dir / path).string();
    }
    // The file of `day` for output slot `slot`, from BuildNumberedPath on that slot's configured
    // path.
    std::string DayFile(int slot, int day) const {
        const fs::path path(BuildNumberedPath(PathField(s.outputPaths[slot]), day));
        return (path.is_absolute() ? path : dir / path).string();
    }
    // Reads that file as raw elements of T; a missing file yields an empty vector, which
    // MeansFromRasters catches by comparing sizes with the mask.
    template <typename T>
    std::vector<T> Day(int slot, int day) const { return ReadRaster<T>(DayFile(slot, day)); }
};

// Writes the sample with `options`, interpolates its climate and runs it.
SampleRun RunSample(const std::string& name, const std::string& options) {
    SampleRun run;
    run.dir = testing::TestTempDir(name);
    const std::string cli = OSTREL_CLI_PATH;
    // Prefix that runs the climate and run commands inside run.dir, so the relative name
    // sample.qxps resolves there.
    const std::string in = "cd '" + run.dir.string() + "' && ";
    int status = 0;
    std::string text = Capture(cli + " sample " + run.dir.string() + " --lines 30 --pixels 40 " +
                                   options, status);
    EXPECT_EQ(status, 0) << text;
    // Keep every day's rasters, so that each day of the balance can be checked against them.
    const std::string project = (run.dir / "sample.qxps").string();
    EXPECT_TRUE(ReadSettingsFile(project, run.s));
    // Treats etInterval as the first of kOutputIntervals consecutive int32 fields of the settings
    // and sets each interval to 1.
    int32_t* interval = &run.s.etInterval;
    for (int k = 0; k < kOutputIntervals; ++k) interval[k] = 1;
    EXPECT_TRUE(WriteSettingsFile(project, run.s));
    text = Capture(in + cli + " climate sample.qxps", status);
    EXPECT_EQ(status, 0) << text;
    // A tolerance of 1e9 keeps every day's residual below the summary's warning threshold.
    run.output = Capture(in + cli + " run sample.qxps --balance-tolerance 1e9", status);
    EXPECT_EQ(status, 0) << run.output;
    return run;
}

// The basin means of one day, from the rasters alone.
std::array<double, kWaterTerms> MeansFromRasters(const SampleRun& run, int day, long long& count) {
    const auto landCover = ReadRaster<uint8_t>(run.Path(run.s.landCoverFile));
    const auto mask = ReadRaster<uint8_t>(run.Path(run.s.watershedFile));
    const auto precip = run.Day<int16_t>(kSlotPrecip, day);
    // A term with change set is the difference between `day` and `day - 1`; the others take the
    // day's value. Scale 1000 multiplies runoff, base flow and the four storages before summing,
    // while the evaporation and transpiration rasters are summed unscaled.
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
    // A missing raster would make indexing by the mask read out of range, so the day is reported
    // and the partial sums are returned.
    if (precip.size() != mask.size() || landCover.size() != mask.size()) {
        ADD_FAILURE() << "missing input or precipitation raster of day " << day;
        return sum;
    }
    // A pixel counts only when both the watershed mask and the land cover are non-zero.
    // Precipitation is stored as int16 and scaled by 0.1, so a stored 57 adds 5.7.
    for (std::size_t i = 0; i < mask.size(); ++i)
        if (mask[i] != 0 && landCover[i] != 0) {
            ++count;
            sum[kWbPrecipitation] += 0.1 * precip[i];
        }
    for (const Term& t : terms) {
        const auto now = run.Day<float>(t.slot, day);
        // Only change terms read the previous day; for the others `before` is the same vector and
        // is not used.
        const auto before = t.change ? run.Day<float>(t.slot, day - 1) : now;
        if (now.size() != mask.size() || before.size() != mask.size()) {
            ADD_FAILURE() << "missing raster of slot " << t.slot << " around day " << day;
            return sum;
        }
        for (std::size_t i = 0; i < mask.size(); ++i) {
            if (mask[i] == 0 || landCover[i] == 0) continue;
            double value = now[i];
            // A base-flow pixel of -777 is summed as 0.
            if (t.slot == kSlotBaseflow && now[i] == -777.0f) value = 0;
            if (t.change) value -= before[i];
            sum[t.term] += t.scale * value;
        }
    }
    // Sums become basin means by dividing by the counted pixels.
    for (double& value : sum) value /= static_cast<double>(count);
    // Residual = precipitation + base flow - every outgoing flux - the storage changes + the
    // change in saturation deficit, since a larger deficit means less stored water. For example, P
    // 5, outgoing fluxes 3 and 1, ΔSWE 0.5 and all else 0 give a residual of 0.5.
    sum[kWbResidual] = sum[kWbPrecipitation] + sum[kWbBaseFlow] - sum[kWbInterceptionEvaporation] -
                       sum[kWbTranspirationUnsat] - sum[kWbTranspirationSat] -
                       sum[kWbUnderstoryTranspiration] - sum[kWbMossTranspiration] -
                       sum[kWbSoilEvaporation] - sum[kWbSurfaceRunoff] - sum[kWbDeltaSwe] -
                       sum[kWbDeltaPond] - sum[kWbDeltaUnsat] + sum[kWbDeltaSatDeficit];
    return sum;
}

// Checks that there is one CSV row per simulated day starting at startDay, that each row's pixel
// count and every term agree with the raster means to 1e-6, and that the run printed the residual
// summary line.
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

TEST(WaterBalance, SummerSampleMatchesTheWrittenRasters) {
    const SampleRun run = RunSample("wb_summer", "");
    ExpectBalanceMatchesRasters(run, 31);
}

TEST(WaterBalance, WinterWithSnowMatchesTheWrittenRasters) {
    const SampleRun run = RunSample("wb_winter", "--full-year --days 12");
    ExpectBalanceMatchesRasters(run, 12);
    // The case has snow: its water equivalent changes on some day.
    std::ifstream csv(run.dir / "output" / kWaterBalanceFileName);
    bool snow = false;
    // Snow shows as a non-zero change in water equivalent on at least one of the 12 days.
    for (const WaterBalanceDay& row : *ReadWaterBalanceCsv(csv)) snow |= row.mean[kWbDeltaSwe] != 0;
    EXPECT_TRUE(snow);
}

TEST(WaterBalance, TheSummaryWarnsAboveTheTolerance) {
    // Days 10, 11 and 12 have residuals 0, -0.25 and 0.05. The largest by magnitude is -0.25 on
    // day 11, which exceeds a tolerance of 0.1 (so a warning is printed) but not 0.3 (so nothing
    // is written to `quiet`).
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
