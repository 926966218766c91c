/*
 * Exercises the sample and climate commands through the command line. The sample command builds a
 * project directory whose raster files depend only on the size and terrain options. The climate
 * command then runs on that project and writes one numbered raster per day. Other cases cover the
 * rough and unknown terrain options, a removed output tree, and the messages printed when the
 * climate step fails. Each test works in its own temporary directory, which TearDown removes.
 */
#include <gtest/gtest.h>

#include "PrivateTempDir.h"
#include "common/CommandRunner.h"
#include <unistd.h>

#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "jobs/JobSettingsCheck.h"
#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"
#include "project/ProjectSettings.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

using Result = ostrel::testing::CommandResult;
using ostrel::testing::RunCli;

// Reads the whole file into a string through stream iterators, with the bytes unchanged.
std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class SampleCommand : public ::testing::Test {
protected:
    fs::path root;
    void SetUp() override { root = ostrel::testing::TestTempDir(); }
    void TearDown() override { fs::remove_all(root); }
};

TEST_F(SampleCommand, BuildsTheSameProjectTwiceAndTheClimateRunsOnIt) {
    // Two builds in different directories differ only in the paths inside the settings file.
    ASSERT_EQ(RunCli("sample " + (root / "a").string() + " --lines 40 --pixels 50").status, 0);
    ASSERT_EQ(RunCli("sample " + (root / "b").string() + " --lines 40 --pixels 50").status, 0);
    // Only the settings file is skipped, because it holds the paths of each build's own directory.
    for (const auto& entry : fs::directory_iterator(root / "a")) {
        if (!entry.is_regular_file() || entry.path().extension() == ".qxps") continue;
        EXPECT_EQ(Bytes(entry.path()), Bytes(root / "b" / entry.path().filename()))
            << entry.path().filename();
    }
    const fs::path project = root / "a" / "sample.qxps";
    ProjectSettings s{};
    ASSERT_TRUE(ReadSettingsFile(project.string(), s));
    // Expects CheckJobSettings to return false for a freshly built sample, with both values of its
    // flag.
    EXPECT_FALSE(CheckJobSettings(s, true));
    EXPECT_FALSE(CheckJobSettings(s, false));
    EXPECT_EQ(s.lines, 40);
    EXPECT_EQ(s.pixels, 50);
    // The DEM holds 4 bytes per cell: 40 × 50 × 4 = 8000 bytes. The land cover raster holds one
    // byte per cell, 2000 bytes.
    EXPECT_EQ(fs::file_size(PathField(s.demFile)), 40u * 50 * 4);
    EXPECT_EQ(fs::file_size(PathField(s.landCoverFile)), 40u * 50);

    const Result climate = RunCli("climate " + project.string());
    ASSERT_EQ(climate.status, 0) << climate.output;
    EXPECT_NE(climate.output.find("Successful Completion!"), std::string::npos);
    // Each day's Tmax raster holds 2 bytes per cell, which is 4000 bytes for this grid.
    for (int d = s.startDay; d <= s.endDay; ++d)
        EXPECT_EQ(fs::file_size(BuildNumberedPath(PathField(s.outputPaths[kSlotTmax]), d)),
                  40u * 50 * 2);
}

TEST_F(SampleCommand, RoughTerrainChangesFromCellToCell) {
    // The smooth sample's slopes change little from one cell to the next (a bend of more than
    // 4 m over three cells is rare); the rough one's at most cells, so that the lapsed
    // temperatures, slopes and aspects change from cell to cell.
    ASSERT_EQ(RunCli("sample " + (root / "s").string()).status, 0);
    ASSERT_EQ(RunCli("sample " + (root / "r").string() + " --terrain rough").status, 0);
    // An unknown terrain name is refused.
    EXPECT_NE(RunCli("sample " + (root / "x").string() + " --terrain steep").status, 0);
    // Counts the cells where the second difference along a row, z[i+1] − 2z[i] + z[i−1], exceeds
    // 4. For heights 10, 12, 20 it is 6, so the middle cell counts as bent.
    auto bends = [](const fs::path& dem) {
        const std::string bytes = Bytes(dem);
        std::vector<float> z(bytes.size() / 4);
        std::memcpy(z.data(), bytes.data(), bytes.size());
        int count = 0, bent = 0;
        for (std::size_t i = 1; i + 1 < z.size(); ++i) {
            // Treats the DEM as rows of 250 cells and skips the first and last cell of each row,
            // so the three cells compared always lie in one row.
            if (i % 250 == 0 || i % 250 == 249) continue;
            ++count;
            if (std::abs(z[i + 1] - 2 * z[i] + z[i - 1]) > 4) ++bent;
        }
        // The fraction of compared cells that are bent, from 0 to 1.
        return static_cast<double>(bent) / count;
    };
    EXPECT_LT(bends(root / "s" / "dem.bin"), 0.05);
    EXPECT_GT(bends(root / "r" / "dem.bin"), 0.5);
    EXPECT_NE(Bytes(root / "s" / "soil_depth.bin"), Bytes(root / "r" / "soil_depth.bin"));
}

TEST_F(SampleCommand, ClimateRecreatesMissingOutputDirectories) {
    ASSERT_EQ(RunCli("sample " + root.string() + " --lines 20 --pixels 20").status, 0);
    fs::remove_all(root / "output");
    EXPECT_EQ(RunCli("climate " + (root / "sample.qxps").string()).status, 0);
    EXPECT_TRUE(fs::is_directory(root / "output" / "climate"));
}

TEST_F(SampleCommand, ClimateFailuresExplainThemselves) {
    ASSERT_EQ(RunCli("sample " + root.string() + " --lines 20 --pixels 20").status, 0);
    const fs::path project = root / "sample.qxps";
    ProjectSettings s{};
    ASSERT_TRUE(ReadSettingsFile(project.string(), s));

    fs::resize_file(PathField(s.climateFile), 200);  // cut inside the first days
    Result r = RunCli("climate " + project.string());
    // A cut station file gives exit status 1, a message naming the station file, and the overall
    // failure line.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("station file"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Failure To Complete!"), std::string::npos) << r.output;

    // A zero line count is refused, and the message names the field and its value.
    s.lines = 0;
    ASSERT_TRUE(WriteSettingsFile(project.string(), s));
    r = RunCli("climate " + project.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("lines is 0"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace ostrel
