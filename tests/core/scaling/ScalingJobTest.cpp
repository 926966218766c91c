/*
 * Tests the scaling job, which turns every raster of a small project into one of coarser cells and
 * writes settings that describe the new grid. The fixture writes a 10 x 9 project whose rasters
 * follow simple patterns, so each scaled value can be worked out by hand. Scale runs
 * PrepareScaling to fill the parameters, then Begin, then the scaling thread, in that order. Other
 * tests call the block rules, factor checks, folder checks and settings builder directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "scaling/ScaledProject.h"
#include "scaling/ScalingJob.h"
#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"
#include "project/ProjectSettings.h"
#include "core/viewer/ViewerTestFiles.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

template <typename T>
std::vector<T> ReadRaster(const std::string& path) {
    const auto bytes = testing::ReadAll(path);
    // Integer division drops any trailing bytes that do not make up a whole value.
    std::vector<T> values(bytes.size() / sizeof(T));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
}

// A 10-line, 9-pixel project; every raster is filled by `Fill` from its (line, pixel).
class ScalingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir.File("in"));
        fs::create_directories(dir.File("scaled"));
        fs::create_directories(dir.File("out"));
        fs::create_directories(dir.File("scaledout"));
        s = MakeStartupSettings();
        s.lines = L;
        s.pixels = P;
        s.horzResolution = 30;
        s.vertResolution = 30;
        s.ulLatitude = 46.0f;
        s.lrLatitude = 45.0f;
        s.ulLongitude = -76.0f;
        s.lrLongitude = -75.1f;
        // Sixteen values are copied over the start of the ranges array, in the record's own stored
        // order.
        const int32_t ranges[16] = {1, 2, 3, 4, 5, 6, 11, 10, 21, 20, 31, 30, 51, 50, 41, 40};
        std::memcpy(s.landCoverRanges, ranges, sizeof ranges);
        SetPathField(s.outputDir, dir.File("out"));
        // The output templates are built from the "out" folder so the scaled settings can be
        // compared against them.
        BuildOutputTemplates(s);
        Bytes(s.watershedFile, "mask.bin", [](int l, int p) { return (l >= 5 && p < 4) ? 0 : 99; });
        // A checkerboard of codes 10 and 20, so every 4 x 4 block holds eight of each.
        Bytes(s.soilTextureFile, "texture.bin", [](int l, int p) { return (l + p) % 2 ? 10 : 20; });
        Floats(s.initWaterTableFile, "wt.bin", [](int, int) { return 1.25f; });
        Floats(s.soilDepthFile, "depth.bin", [](int l, int) { return l < 3 ? 2.0f : 3.0f; });
        // The top five lines are code 2 and the rest 255, which no class range covers.
        Bytes(s.landCoverFile, "cover.bin", [](int l, int) { return l < 5 ? 2 : 255; });
        // Pixel 0 holds 255, which the averaging skips; pixel p holds p x 10 elsewhere.
        Bytes(s.laiFile, "lai.bin", [](int, int p) { return p == 0 ? 255 : p * 10; });
        // Odd pixels hold 9999, which averaging skips; even pixels hold line x 100.
        Floats(s.demFile, "dem.bin", [](int l, int p) { return p % 2 ? 9999.0f : l * 100.0f; });
        Floats(s.slopeFile, "slope.bin", [](int, int) { return 5.0f; });
        // Aspect alternates between 10 and 350 degrees, two directions either side of north.
        Floats(s.aspectFile, "aspect.bin", [](int, int p) { return p % 2 ? 350.0f : 10.0f; });
        std::ofstream(dir.File("in/station.txt")) << "station\n";
        SetPathField(s.climateFile, dir.File("in/station.txt"));
    }

    template <typename F>
    void Bytes(char (&field)[kPathSize], const std::string& name, F fill) {
        std::vector<uint8_t> v;
        for (int l = 0; l < L; ++l)
            for (int p = 0; p < P; ++p) v.push_back(static_cast<uint8_t>(fill(l, p)));
        testing::WriteRaster(dir.File("in/" + name), v);
        SetPathField(field, dir.File("in/" + name));
    }
    template <typename F>
    void Floats(char (&field)[kPathSize], const std::string& name, F fill) {
        std::vector<float> v;
        for (int l = 0; l < L; ++l)
            for (int p = 0; p < P; ++p) v.push_back(fill(l, p));
        testing::WriteRaster(dir.File("in/" + name), v);
        SetPathField(field, dir.File("in/" + name));
    }

    // Runs the job by a factor into "scaled"; the failure reason, empty on success.
    std::string Scale(int factor) {
        Job job;
        job.jobKind = kJobScaling;
        auto p = std::make_unique<ScalingParameters>();
        if (auto reason = PrepareScaling(s, factor, dir.File("scaled"), *p)) return *reason;
        job.parameters = std::move(p);
        job.Begin();
        // The trailing space makes any thread failure a non-empty string, even when its reason is
        // empty, so only success returns "".
        return RunScalingThread(job) == 0 ? std::string() : job.FailureReason() + " ";
    }

    static constexpr int L = 10;
    static constexpr int P = 9;
    testing::ScratchDir dir;
    ProjectSettings s{};
};

TEST_F(ScalingFixture, TenByNineByFourGivesCentredTwoByTwo) {
    // With factor 4, 10 lines give 2 blocks using 8 lines with offset (10 - 8) / 2 = 1, and 9
    // pixels give 2 blocks using 8 pixels with offset (9 - 8) / 2 = 0.
    ASSERT_EQ(Scale(4), "");
    // Row offset 1, column offset 0: blocks are lines 1-4 and 5-8, pixels 0-3 and 4-7.
    EXPECT_EQ(ReadRaster<uint8_t>(dir.File("scaled/mask.bin")),
              (std::vector<uint8_t>{99, 99, 0, 99}));  // block (1,0) lies outside
    EXPECT_EQ(ReadRaster<uint8_t>(dir.File("scaled/texture.bin")),
              (std::vector<uint8_t>{20, 20, 20, 20}));  // 8 : 8 ties go to the larger code
    EXPECT_EQ(ReadRaster<float>(dir.File("scaled/wt.bin")), (std::vector<float>{1.25f, 1.25f, 1.25f, 1.25f}));
    EXPECT_EQ(ReadRaster<float>(dir.File("scaled/depth.bin")), (std::vector<float>{3.0f, 3.0f, 3.0f, 3.0f}));
    // Code 2 counts as Conifer (1..2, its minimum 1); the outside pixel (1,0) gets no data;
    // the inside block (1,1) holds only 255.
    EXPECT_EQ(ReadRaster<uint8_t>(dir.File("scaled/cover.bin")), (std::vector<uint8_t>{1, 1, 255, 255}));
    EXPECT_EQ(ReadRaster<uint8_t>(dir.File("scaled/lai.bin")),
              (std::vector<uint8_t>{20, 55, 255, 55}));  // 255 skipped: (10+20+30)/3, 40..70
    const auto dem = ReadRaster<float>(dir.File("scaled/dem.bin"));
    // The cells used are 100, 200, 300 and 400, whose mean is 250.
    EXPECT_FLOAT_EQ(dem[0], 250.0f);  // lines 1..4 at pixels 0, 2; 9999 skipped
    EXPECT_FLOAT_EQ(dem[2], 9999.0f);
    const auto aspect = ReadRaster<float>(dir.File("scaled/aspect.bin"));
    // A plain mean of 10 and 350 would give 180; the result must instead lie within a thousandth
    // of a degree of north on either side.
    EXPECT_LT(std::min(aspect[0], 360.0f - aspect[0]), 1e-3f);  // 10 and 350 meet at north
    EXPECT_GE(aspect[0], 0.0f);
    EXPECT_LT(aspect[0], 360.0f);
    // The sand field is empty in the fixture, so no sand raster is written.
    EXPECT_FALSE(fs::exists(dir.File("scaled/sand.bin")));
    // One dump line per inside target pixel.
    std::ifstream dump(dir.File("scaled/LandCoverCountingDump.txt"));
    std::string line, all;
    int count = 0;
    while (std::getline(dump, line)) { all += line + "|"; ++count; }
    EXPECT_EQ(count, 3);
    // The dump holds three lines because block (1,0) lies outside the mask.
    EXPECT_EQ(all.substr(0, 9), "1,1,1,16|");
}

TEST(ScalingRules, MaskAndAspectBlocks) {
    // Two of four inside cells give the inside code; one of four gives the outside code.
    EXPECT_EQ(ScaleMaskBlock({0, 0, 99, 99}, 99, 0), 99);
    EXPECT_EQ(ScaleMaskBlock({0, 0, 0, 99}, 99, 0), 0);
    EXPECT_EQ(ScaleMaskBlock({1, 2, 3, 0}, 99, 0), 99);  // any non-zero code is inside
    EXPECT_FLOAT_EQ(AspectMean({90, 180, -9999, -9999}, -9999), 135.0f);
    // A block of nothing but no-data values gives no-data.
    EXPECT_FLOAT_EQ(AspectMean({-9999, -9999}, -9999), -9999.0f);
    EXPECT_FLOAT_EQ(AspectMean({0, 180}, -9999), 90.0f);      // cancelling: arithmetic mean
    EXPECT_FLOAT_EQ(AspectMean({-5, -15}, -9999), -10.0f);    // no direction in 0..360
}

// For 10 x 9, factor 1 is too small and 10 is too large; 9 is the largest that still leaves one
// whole block of pixels.
TEST_F(ScalingFixture, FactorChecksAndGrid) {
    EXPECT_EQ(CheckScalingFactor(1, L, P), "Scaling factor is too small");
    EXPECT_EQ(CheckScalingFactor(10, L, P), "Scaling factor is too large");
    EXPECT_EQ(CheckScalingFactor(9, L, P), "");
    const ScaledGrid g = ScaleGrid(s, 9);
    EXPECT_EQ(g.lines, 1);
    EXPECT_EQ(g.pixels, 1);
    // The resolution grows by the factor: 30 x 9 = 270.
    EXPECT_EQ(g.horzResolution, 270);
    EXPECT_EQ(Scale(9), "");
}

TEST_F(ScalingFixture, RefusesSourceFoldersAndMissingFolders) {
    EXPECT_FALSE(IsValidScaledInputDirectory(s, dir.File("in")));
    // A trailing slash or a ".." path that leads back to the source folder is refused like the
    // plain path.
    EXPECT_FALSE(IsValidScaledInputDirectory(s, dir.File("in") + "/"));
    EXPECT_FALSE(IsValidScaledInputDirectory(s, dir.File("in/../in")));
    EXPECT_FALSE(IsValidScaledInputDirectory(s, dir.File("nosuch")));
    EXPECT_FALSE(IsValidScaledInputDirectory(s, ""));
    EXPECT_TRUE(IsValidScaledInputDirectory(s, dir.File("scaled")));
    // The elevation lying elsewhere makes its folder a source folder too.
    fs::create_directories(dir.File("terrain"));
    fs::copy_file(dir.File("in/dem.bin"), dir.File("terrain/dem.bin"));
    SetPathField(s.demFile, dir.File("terrain/dem.bin"));
    EXPECT_FALSE(IsValidScaledInputDirectory(s, dir.File("terrain/")));
    // The project's own output folder is refused as a destination for the scaled output.
    EXPECT_FALSE(IsValidScaledOutputDirectory(s, dir.File("out/")));
    EXPECT_TRUE(IsValidScaledOutputDirectory(s, dir.File("scaledout")));
}

TEST_F(ScalingFixture, NeverWritesOverASource) {
    // Two inputs of the same file name in different folders would land on one destination.
    fs::create_directories(dir.File("terrain"));
    fs::copy_file(dir.File("in/slope.bin"), dir.File("terrain/dem.bin"));
    SetPathField(s.slopeFile, dir.File("terrain/dem.bin"));
    // The slope copy is also named dem.bin, so both inputs would be written to one destination,
    // and scaling fails.
    EXPECT_NE(Scale(2).find("both be written"), std::string::npos);
    // A destination folder that holds the sources.
    Job job;
    auto p = std::make_unique<ScalingParameters>();
    // PrepareScaling accepts the source folder as destination; it is the thread that refuses it.
    ASSERT_FALSE(PrepareScaling(s, 2, dir.File("in"), *p));
    job.parameters = std::move(p);
    job.Begin();
    EXPECT_NE(RunScalingThread(job), 0);
    // The source raster still holds its full 10 x 9 values, so nothing was written over it.
    EXPECT_EQ(ReadRaster<float>(dir.File("in/wt.bin")).size(), static_cast<std::size_t>(L * P));
}

TEST_F(ScalingFixture, NewSettingsDescribeTheScaledGrid) {
    ProjectSettings scaled{};
    // The settings builder returns nothing on success, which ASSERT_FALSE checks.
    ASSERT_FALSE(BuildScaledSettings(s, 4, dir.File("scaled"), dir.File("scaledout") + "/", scaled));
    EXPECT_EQ(scaled.lines, 2);
    EXPECT_EQ(scaled.pixels, 2);
    EXPECT_EQ(scaled.horzResolution, 120);
    EXPECT_EQ(PathField(scaled.demFile), dir.File("scaled/dem.bin"));
    EXPECT_EQ(PathField(scaled.sandFile), "");
    // The trailing slash given for the output folder is dropped in the stored directory.
    EXPECT_EQ(PathField(scaled.outputDir), dir.File("scaledout"));
    EXPECT_EQ(PathField(scaled.outputPaths[kSlotNpp]),
              dir.File("scaledout/carbonflux/Daily_NPP.bin"));
    // Lines 1..8 of 10 and pixels 0..7 of 9.
    EXPECT_FLOAT_EQ(scaled.ulLatitude, 45.9f);
    EXPECT_FLOAT_EQ(scaled.lrLatitude, 45.1f);
    EXPECT_FLOAT_EQ(scaled.ulLongitude, -76.0f);
    // Pixels are 0.1 degrees wide from -76; pixels 0..7 end at -75.2, leaving out the ninth pixel.
    EXPECT_FLOAT_EQ(scaled.lrLongitude, -75.2f);
    EXPECT_TRUE(CopyClimateFile(s, dir.File("scaled")));
    EXPECT_TRUE(fs::exists(dir.File("scaled/station.txt")));
    // Copying into the folder the climate file already lies in is skipped and still reports
    // success.
    EXPECT_TRUE(CopyClimateFile(s, dir.File("in")));  // onto itself: skipped
}

}  // namespace
}  // namespace ostrel
