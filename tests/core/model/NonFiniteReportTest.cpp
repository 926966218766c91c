#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PrivateTempDir.h"
#include "model/NonFiniteReport.h"
#include "model/RunContext.h"
#include "io/RasterRows.h"

namespace ostrel {
namespace {

TEST(NonFiniteReport, WriterCountsNaNAndInfinityInFloatRowsOnly) {
    const auto dir = testing::TestTempDir();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float row[5] = {1.0f, nan, -inf, 3.4e38f, inf};
    RasterRowWriter writer;
    ASSERT_TRUE(writer.Create((dir / "a.bin").string()));
    ASSERT_TRUE(writer.WriteRow(row, 5));
    ASSERT_TRUE(writer.WriteRow(row, 2));
    EXPECT_EQ(writer.NonFiniteValues(), 4);
    const int32_t integers[2] = {0x7fc00000, -1};  // a NaN's bits, as integers
    ASSERT_TRUE(writer.WriteRow(integers, 2));
    EXPECT_EQ(writer.NonFiniteValues(), 4);
    ASSERT_TRUE(writer.Create((dir / "b.bin").string()));
    EXPECT_EQ(writer.NonFiniteValues(), 0) << "a new file starts a new count";
    ASSERT_TRUE(writer.WriteRow(row, 2));
    EXPECT_TRUE(writer.Close());
    // A run reopens its writers day after day: each opening counts its own values only.
    ASSERT_TRUE(writer.OpenForUpdate((dir / "b.bin").string()));
    EXPECT_EQ(writer.NonFiniteValues(), 0) << "a reopened file starts a new count";
    ASSERT_TRUE(writer.WriteRow(row, 5));
    EXPECT_EQ(writer.NonFiniteValues(), 3);
    EXPECT_TRUE(writer.Close());
}

TEST(NonFiniteReport, NamesEachOutputWithItsDaysAndCount) {
    EXPECT_EQ(DescribeNonFiniteOutputs({}), std::nullopt);
    const std::vector<std::pair<std::string, long long>> files = {
        {"/run/carbonflux/Daily_GPP31.bin", 5},
        {"/run/soilwaterflux/Soil_WaterTable31.bin", 1},
        {"/run/carbonflux/Daily_GPP32.bin", 7},
        {"/run/static/Soil_B.bin", 2},
    };
    EXPECT_EQ(DescribeNonFiniteOutputs(files),
              "15 NaN or infinite values reached 4 output files: Daily_GPP (days 31, 32: 12 "
              "values); Soil_WaterTable (day 31: 1 value); Soil_B.bin (2 values)");
    std::vector<std::pair<std::string, long long>> many;
    for (int day = 1; day <= 10; ++day) many.push_back({"o/Snow_SWE" + std::to_string(day) + ".bin", 1});
    EXPECT_NE(DescribeNonFiniteOutputs(many)->find("days 1, 2, 3, 4, 5, 6, 7, 8 and 2 more: 10 values"),
              std::string::npos);
}

// Every worker has its own handle on each file of a phase and records its own count when it
// closes it, in whatever order the workers finish: a phase's record names each file once,
// with the counts added, in an order that does not depend on the workers.
TEST(NonFiniteReport, APhaseRecordsEachFileOnceWhicheverWorkerClosedItFirst) {
    Job job;
    const ProjectSettings settings{};
    RunContext run(job, settings);
    run.nonFiniteOutputs = {{"o/Soil_B.bin", 2}};
    run.nonFiniteOutputs.insert(run.nonFiniteOutputs.end(), {{"o/Daily_NPP31.bin", 1},
                                                           {"o/Daily_GPP31.bin", 3},
                                                           {"o/Daily_GPP31.bin", 4}});
    run.SettleNonFiniteOutputs(1);
    const std::vector<std::pair<std::string, long long>> settled = {
        {"o/Soil_B.bin", 2}, {"o/Daily_GPP31.bin", 7}, {"o/Daily_NPP31.bin", 1}};
    EXPECT_EQ(run.nonFiniteOutputs, settled);
    run.SettleNonFiniteOutputs(3);
    EXPECT_EQ(run.nonFiniteOutputs, settled) << "nothing new: nothing changes";
}

}  // namespace
}  // namespace ostrel
