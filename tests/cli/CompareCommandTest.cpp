// `ostrel-cli compare`: two runs of the sample differing in one parameter; the printed
// statistics and the written difference against what the test works out from the two rasters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/CommandRunner.h"
#include "PrivateTempDir.h"
#include "common/TestRasters.h"

namespace ostrel::cli {
namespace {

namespace fs = std::filesystem;
using ostrel::testing::Capture;
using ostrel::testing::ReadRaster;

const std::string kCli = OSTREL_CLI_PATH;

// The sample, every output kept, with `assignment` set, run over two days.
std::string RunSample(const fs::path& dir, const std::string& assignment) {
    int status = 0;
    const std::string project = (dir / "sample.qxps").string();
    std::string text = Capture(kCli + " sample " + dir.string() + " --lines 20 --pixels 24 --days 2", status);
    EXPECT_EQ(status, 0) << text;
    text = Capture(kCli + " settings set " + project + " gppInterval=1 nppInterval=1 " + assignment, status);
    EXPECT_EQ(status, 0) << text;
    text = Capture(kCli + " climate " + project + " && " + kCli + " run " + project, status);
    EXPECT_EQ(status, 0) << text;
    return project;
}

TEST(CompareCommand, StatisticsAndDifferenceOfTwoRunsDifferingInOneParameter) {
    const fs::path root = testing::TestTempDir("compare");
    const std::string a = RunSample(root / "a", "");
    const std::string b = RunSample(root / "b", "vegParams.Conifer.vmax25=35");
    const std::string diffPath = (root / "diff.bin").string();
    int status = 0;
    const std::string output =
        Capture(kCli + " compare " + a + " " + b + " Daily_NPP --day 167 -o " + diffPath, status);
    ASSERT_EQ(status, 0) << output;

    const auto va = ReadRaster<float>((root / "a/output/carbonflux/Daily_NPP167.bin").string());
    const auto vb = ReadRaster<float>((root / "b/output/carbonflux/Daily_NPP167.bin").string());
    const auto mask = ReadRaster<uint8_t>((root / "a/watershed.bin").string());
    const auto cover = ReadRaster<uint8_t>((root / "a/landcover.bin").string());
    ASSERT_EQ(va.size(), 20u * 24u);
    ASSERT_EQ(vb.size(), va.size());
    long long active = 0, differing = 0;
    double sum = 0, low = 1e300, high = -1e300, largest = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < va.size(); ++i) {
        if (mask[i] == 0 || cover[i] == 0) continue;
        const double d = static_cast<double>(vb[i]) - va[i];
        ++active;
        sum += d;
        low = std::fmin(low, d);
        high = std::fmax(high, d);
        differing += d != 0;
        if (std::fabs(d) > std::fabs(largest)) largest = d, at = i;
    }
    ASSERT_GT(differing, 0) << "the parameter changed nothing";
    char expected[512];
    std::snprintf(expected, sizeof expected,
                  "Daily_NPP, B - A over %lld active pixels: mean %.9g, min %.9g, max %.9g; %lld "
                  "pixels differ; largest difference %.9g at line %zu, pixel %zu",
                  active, sum / active, low, high, differing, largest, at / 24 + 1, at % 24 + 1);
    EXPECT_NE(output.find(expected), std::string::npos) << output << "\nexpected: " << expected;

    const auto diff = ReadRaster<float>(diffPath);
    ASSERT_EQ(diff.size(), va.size());
    for (std::size_t i = 0; i < va.size(); ++i) ASSERT_EQ(diff[i], static_cast<float>(double(vb[i]) - va[i])) << i;
    EXPECT_TRUE(fs::exists(root / "diff.hdr"));

    // Grids of another size are refused, both projects named.
    const std::string small = (root / "c/sample.qxps").string();
    Capture(kCli + " sample " + (root / "c").string() + " --lines 21 --pixels 24 --days 2", status);
    const std::string refused = Capture(kCli + " compare " + a + " " + small + " Daily_NPP --day 167", status);
    EXPECT_NE(status, 0);
    EXPECT_NE(refused.find(a), std::string::npos) << refused;
    EXPECT_NE(refused.find(small), std::string::npos) << refused;
}

}  // namespace
}  // namespace ostrel::cli
