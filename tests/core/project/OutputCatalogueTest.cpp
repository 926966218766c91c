/*
 * Tests the path helpers, the output catalogue and the raster size rule. The path cases check how
 * a day number is added to an output path and stripped from it. Startup settings with an output
 * directory are expanded into per-slot file templates, each under a known sub-directory. Retention
 * is checked by replaying a run's end-of-day deletions over days 100 to 110. Raster files are
 * judged by their byte size against lines × pixels × element size.
 */
#include <gtest/gtest.h>

#include "PrivateTempDir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"
#include "project/RasterConventions.h"

namespace ostrel {
namespace {

TEST(PathRoutines, NumberedPathsAndSuffixStripping) {
    struct Case {
        const char* path;
        int n;
        const char* numbered;
        // Only a number matching the tail of the name before the extension is removed:
        // "Daily_GPP152" loses 152 but not 15, since its name does not end in "15".
        const char* stripped;  // StripNumberSuffix(path, n)
    };
    const Case cases[] = {
        {"run/soiltemp/ST_Lyr1_.bin", 0, "run/soiltemp/ST_Lyr1_0.bin", "run/soiltemp/ST_Lyr1_.bin"},
        {"run/soiltemp/ST_Lyr1_.bin", -3, "run/soiltemp/ST_Lyr1_-3.bin", "run/soiltemp/ST_Lyr1_.bin"},
        {"C:\\run\\carbonflux\\Daily_GPP.bin", 152, "C:\\run\\carbonflux\\Daily_GPP152.bin",
         "C:\\run\\carbonflux\\Daily_GPP.bin"},
        {"r/Daily_GPP152.bin", 152, "r/Daily_GPP152152.bin", "r/Daily_GPP.bin"},
        {"r/Daily_GPP152.bin", 15, "r/Daily_GPP15215.bin", "r/Daily_GPP152.bin"},
        {"r/12.bin", 12, "r/1212.bin", "r/12.bin"},              // name shorter than 3
        {"r/a.b/Surface_Temp-", 7, "r/a.b/Surface_Temp-7", "r/a.b/Surface_Temp-"},  // dot only in dir
        {"sand.bin", 1000, "sand1000.bin", "sand.bin"},
    };
    for (const Case& c : cases) {
        // The number goes before the file name's extension, or at the end when the only dot is in
        // a directory, as in "r/a.b/Surface_Temp-".
        EXPECT_EQ(BuildNumberedPath(c.path, c.n), c.numbered) << c.path;
        EXPECT_EQ(StripNumberSuffix(c.path, c.n), c.stripped) << c.path << " " << c.n;
    }
    EXPECT_EQ(FileNameOfPath("a/b\\c.bin"), "c.bin");
    EXPECT_EQ(FileNameOfPath(""), "");
    EXPECT_EQ(DirectoryOfPath("a/b/c.bin"), "a/b/");
    EXPECT_EQ(DirectoryOfPath("c.bin"), std::nullopt);
    EXPECT_EQ(ReplaceDirectory("x\\y\\c.bin", "/new"), "/new/c.bin");
    EXPECT_EQ(ReplaceDirectory("", "/new"), "");
    // These cases show that the check looks at the directory part of the path, so a bare file name
    // with no directory fails.
    const auto tmp = testing::TestTempDir().string();
    EXPECT_TRUE(DirectoryExists(tmp + "/anything.bin"));
    EXPECT_FALSE(DirectoryExists(tmp + "/ostrel-no-such-dir/anything.bin"));
    EXPECT_FALSE(DirectoryExists("anything.bin"));
}

TEST(OutputCatalogue, TemplatesAndTotals) {
    ProjectSettings s = MakeStartupSettings();
    SetPathField(s.outputDir, "/run/");
    // Templates are built from the output directory set just above, so every expected path starts
    // with "/run/".
    ASSERT_TRUE(BuildOutputTemplates(s));
    EXPECT_EQ(PathField(s.outputPaths[0]), "/run/climate/Climate_Rad_r.bin");
    EXPECT_EQ(PathField(s.outputPaths[kSlotCnRatioFirst + 3]), "/run/CN_Ratio/CNfsd-.bin");
    EXPECT_EQ(PathField(s.outputPaths[kSlotBiomassFirst + 1]), "/run/soilcarbon/Bio_C.Root-.bin");
    EXPECT_EQ(PathField(s.outputPaths[kSlotSnowSwe]), "/run/snow/Climate_SnowSWE.bin");
    // Some slots have no template and are left empty; the sub-directory loop below skips them.
    EXPECT_EQ(PathField(s.outputPaths[kSlotConductance]), "");
    EXPECT_EQ(PathField(s.outputPaths[kSlotUnused78]), "");
    EXPECT_EQ(TotalFileName(PathField(s.outputPaths[kSlotNpp])), "/run/carbonflux/Daily_NPP.bin.total");
    EXPECT_EQ(BuildNumberedPath(PathField(s.outputPaths[kSlotSurfaceTemp]), 152),
              "/run/soiltemp/Surface_Temp-152.bin");
    // Every template lies in one of the sub-directories a run needs.
    const auto& dirs = OutputSubdirectories();
    for (int k = 0; k < kOutputSlots; ++k) {
        const std::string t = PathField(s.outputPaths[k]);
        if (t.empty()) continue;
        // Position 5 skips the "/run/" prefix, so "/run/climate/Climate_Rad_r.bin" yields
        // "climate".
        const std::string sub = t.substr(5, t.find('/', 5) - 5);
        EXPECT_NE(std::find(dirs.begin(), dirs.end(), sub), dirs.end()) << t;
    }
    EXPECT_EQ(CatalogueEntryOf(kSlotGpp).stringId, 62041);
}

// Replays the end-of-day deletions of a run and returns the days whose file remains.
std::set<int> DaysLeft(int slot, int32_t interval, int startDay, int endDay) {
    bool previousDay = false;
    ProjectSettings s = MakeStartupSettings();
    // Sets the flag for slots whose file from the day before the run also exists; the returned
    // interval is not used here.
    RetentionInterval(s, slot, &previousDay);
    std::set<int> files;
    if (previousDay) files.insert(startDay - 1);  // the initial state
    for (int d = startDay; d <= endDay; ++d) {
        files.insert(d);
        // Each day's file is written first, then at most one earlier day may be marked for
        // deletion.
        if (auto day = RetentionDayToDelete(slot, interval, d, startDay)) files.erase(*day);
    }
    return files;
}

TEST(OutputCatalogue, RetentionRule) {
    struct Case {
        int slot;
        int32_t interval;
        std::set<int> left;
    };
    // Interval 0 deletes every file except the last one of a previous-day slot. With interval 7
    // the water table keeps 99, 106 and the final day 110. Slots outside the retained set keep
    // every day.
    const Case cases[] = {
        {kSlotCanopyEvap, 0, {}},
        {kSlotCanopyEvap, 1, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110}},
        {kSlotCanopyEvap, 7, {100, 107}},
        {kSlotRunoffTotal, 3, {100, 103, 106, 109}},
        {kSlotWaterTable, 0, {110}},
        {kSlotWaterTable, 1, {99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110}},
        {kSlotWaterTable, 7, {99, 106, 110}},
        {kSlotSatDeficit, 4, {99, 103, 107, 110}},
        {kSlotGpp, 0, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110}},  // kept
        {kSlotSnowDepth, 0, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DaysLeft(c.slot, c.interval, 100, 110), c.left) << c.slot << " / " << c.interval;

    ProjectSettings s = MakeStartupSettings();
    bool previous = true;
    // The result points at the settings field that holds the slot's interval, and the previous-day
    // flag is cleared for this slot.
    EXPECT_EQ(RetentionInterval(s, kSlotLitterEvap, &previous), &s.litterEvapInterval);
    EXPECT_FALSE(previous);
    // A null flag pointer is accepted; a slot with no retention gets a null result.
    EXPECT_EQ(RetentionInterval(s, kSlotSensibleHeat, nullptr), &s.sensibleHeatInterval);
    EXPECT_EQ(RetentionInterval(s, kSlotNetRadiation, nullptr), &s.netRadiationInterval);
    EXPECT_EQ(RetentionInterval(s, kSlotEt, nullptr), nullptr);
    EXPECT_EQ(RetainedSlots().size(), 20u);
}

TEST(RasterConventions, SizeRule) {
    namespace fs = std::filesystem;
    const fs::path dir = testing::TestTempDir();
    auto file = [&](const char* name, std::size_t size) {
        // The temporary stream closes at the end of the statement, so the file has its full size
        // before it is checked.
        std::ofstream(dir / name, std::ios::binary) << std::string(size, '\0');
        return (dir / name).string();
    };
    EXPECT_TRUE(IsValidRasterFile(file("lc", 20000), 100, 200, 1));
    // 100 × 200 × 4 = 80000 bytes is valid; one byte more or less fails.
    EXPECT_TRUE(IsValidRasterFile(file("dem", 80000), 100, 200, 4));
    EXPECT_FALSE(IsValidRasterFile(file("dem-", 79999), 100, 200, 4));
    EXPECT_FALSE(IsValidRasterFile(file("dem+", 80001), 100, 200, 4));
    EXPECT_FALSE(IsValidRasterFile(dir.string(), 0, 0, 4));  // a directory never passes
    EXPECT_FALSE(IsValidRasterFile((dir / "missing").string(), 100, 200, 4));
    // 4800 x 5700 float32 = 109440000 bytes: 64-bit size arithmetic, sparse file.
    {
        std::ofstream big(dir / "big", std::ios::binary);
        // Seeking to the last offset and writing one byte makes a file of exactly 109440000 bytes.
        big.seekp(109440000 - 1);
        big.put('\0');
    }
    EXPECT_TRUE(IsValidRasterFile((dir / "big").string(), 4800, 5700, 4));
    EXPECT_FALSE(IsValidRasterFile((dir / "big").string(), 4800, 5700, 8));
    // Products beyond 64 bits are refused, not wrapped.
    EXPECT_FALSE(IsValidRasterFile(file("zero", 0), INT64_MAX, 4, 4));
    fs::remove_all(dir);
    EXPECT_EQ(ElementSize(kFloat64), 8);
    // Type code 6 has no element size and gives 0.
    EXPECT_EQ(ElementSize(6), 0);
    EXPECT_STREQ(ElementTypeLabel(kInt16), "Signed Short");
    EXPECT_EQ(DefaultDecimals(kFloat32), 2);
    EXPECT_EQ(DefaultDecimals(kInt32), 0);
}

}  // namespace
}  // namespace ostrel
