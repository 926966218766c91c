/*
 * Tests the page checks that guard each settings page, together with the default tables and labels
 * they rely on. Each check takes a whole settings record and returns the first failing message, or
 * nothing when all checks pass. An optional list of field names marks fields whose text did not
 * parse, and those fields fail their own check. Most cases copy one valid record, change one
 * thing, and compare the exact message.
 */
#include <gtest/gtest.h>

#include "PrivateTempDir.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "project/DefaultTables.h"
#include "project/OutputCatalogue.h"
#include "project/SettingsChecks.h"
#include "project/SettingsLabels.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

// The file holds only zeros, because the input checks tested here look at a file's size and kind,
// never at its contents.
void WriteBytes(const fs::path& path, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string data(size, '\0');
    out.write(data.data(), static_cast<std::streamsize>(size));
}

// A 100 x 200 project whose every input exists with the right size.
class InputsPageTest : public ::testing::Test {
protected:
    // The grid is 100 lines by 200 pixels, 20000 cells, so byte rasters are 20000 bytes and float
    // rasters are 4 x 20000 = 80000 bytes.
    void SetUp() override {
        dir_ = testing::TestTempDir();
        s_ = MakeStartupSettings();
        // Days 1 to 365 and an NPP factor of 1000 lie inside the ranges the cases below probe from
        // both sides.
        s_.startDay = 1;
        s_.endDay = 365;
        s_.nppFactor = 1000;
        s_.lines = 100;
        s_.pixels = 200;
        s_.horzResolution = s_.vertResolution = 30;
        s_.ulLatitude = 45.5f;
        s_.lrLongitude = -120.0f;
        for (auto* field : {&s_.landCoverFile, &s_.laiFile, &s_.watershedFile, &s_.soilTextureFile})
            SetRaster(*field, "byte", 20000);
        for (auto* field : {&s_.demFile, &s_.slopeFile, &s_.aspectFile, &s_.initWaterTableFile,
                            &s_.initSoilTempFile, &s_.soilDepthFile})
            SetRaster(*field, "float", 80000);
        for (auto& field : s_.soilCarbonFiles) SetRaster(field, "float", 80000);
        for (auto& field : s_.biomassFiles) SetRaster(field, "float", 80000);
        // The climate file needs no raster size; it passes as long as it is an existing regular
        // file.
        SetRaster(s_.climateFile, "station.txt", 10);
    }
    // Removing the directory here deletes every file SetRaster wrote for this test.
    void TearDown() override { fs::remove_all(dir_); }

    void SetRaster(char (&field)[kPathSize], const std::string& stem, std::size_t size) {
        // The counter gives every call a new file name, so each field points at a file of its own
        // and a later call never overwrites an earlier one.
        const fs::path path = dir_ / (stem + std::to_string(counter_++) + ".bin");
        WriteBytes(path, size);
        // On failure ASSERT_TRUE only leaves this helper, so the test itself keeps running with
        // the field unset.
        ASSERT_TRUE(SetPathField(field, path.string()));
    }

    fs::path dir_;
    ProjectSettings s_{};
    int counter_ = 0;
};

TEST_F(InputsPageTest, ValidProjectPassesAndEachFaultGivesItsMessage) {
    // The untouched fixture record has to pass before any single change can be blamed for a
    // message.
    ASSERT_EQ(CheckInputsPage(s_), std::nullopt);
    struct Case {
        const char* name;
        std::function<void(ProjectSettings&)> edit;
        std::optional<std::string> message;
    };
    // Lambdas below capture this copy by reference, so it must outlive the case array.
    const fs::path dir = dir_;
    const Case cases[] = {
        {"start 0", [](auto& s) { s.startDay = 0; }, "Invalid Day Start."},
        {"end before start", [](auto& s) { s.startDay = 200; s.endDay = 199; }, "Invalid Day End."},
        {"366 to 366", [](auto& s) { s.startDay = 366; s.endDay = 366; }, std::nullopt},
        {"end 367", [](auto& s) { s.endDay = 367; }, "Invalid Day End."},
        {"npp 19", [](auto& s) { s.nppFactor = 19; }, "Invalid Npp Multiplication factor."},
        {"npp 20000", [](auto& s) { s.nppFactor = 20000; }, std::nullopt},
        {"lines 0", [](auto& s) { s.lines = 0; }, "Invalid Number of Data Lines."},
        {"pixels 5701", [](auto& s) { s.pixels = 5701; }, "Invalid Number of Data Pixels."},
        // The largest grid passes its own checks; the first raster then has the wrong size.
        {"4800 x 5700", [](auto& s) { s.lines = 4800; s.pixels = 5700; },
         "Invalid Land Cover Data File."},
        {"vert res 0", [](auto& s) { s.vertResolution = 0; }, "Invalid Vertical Pixel Resolution."},
        {"horz res 0", [](auto& s) { s.horzResolution = 0; }, "Invalid Horizontal Pixel Resolution."},
        {"density < 0", [](auto& s) { s.initSnowDensity = -1; }, "Invalid Initial Snow Depth Valvue."},
        {"swe < 0", [](auto& s) { s.initSnowSwe = -0.001f; }, "Invalid Initial SWE value."},
        {"ul lat NaN", [](auto& s) { s.ulLatitude = std::nanf(""); },
         "Invalid Upper Left Corner Latitude."},
        {"ul lon 181", [](auto& s) { s.ulLongitude = 181; }, "Invalid Upper Left Corner Longitude."},
        {"lr lat -91", [](auto& s) { s.lrLatitude = -91; }, "Invalid Lower Right Corner Latitude."},
        {"lr lon -180.5", [](auto& s) { s.lrLongitude = -180.5f; },
         "Invalid Lower Right Corner Longitude."},
        {"pedotransfer without sand", [](auto& s) { s.usePedotransfer = 1; }, "Invalid Sand Data File."},
        {"wrong-size silt named", [](auto& s) { SetPathField(s.siltFile, s.landCoverFile); },
         "Invalid Silt Data File."},
        {"dem of bytes", [](auto& s) { SetPathField(s.demFile, s.laiFile); }, "Invalid DEM Data File."},
        {"directory as aspect", [&](auto& s) { SetPathField(s.aspectFile, dir.string()); },
         "Invalid Aspect Data File."},
        {"climate missing", [&](auto& s) { SetPathField(s.climateFile, (dir / "none").string()); },
         "Invalid Base Station Climate Data File."},
        {"climate is directory", [&](auto& s) { SetPathField(s.climateFile, dir.string()); },
         "Invalid Base Station Climate Data File."},
        {"texture needed with PTFs",
         [](auto& s) {
             // With pedotransfer on, the sand, silt, clay and organic matter files all point at a
             // correctly sized float raster, so they pass.
             s.usePedotransfer = 1;
             for (auto* f : {&s.sandFile, &s.siltFile, &s.clayFile, &s.organicMatterFile})
                 SetPathField(*f, s.demFile);
             // Emptying the texture field then shows it is still required when pedotransfer
             // functions are used.
             s.soilTextureFile[0] = '\0';
         },
         "Invalid Soil Texture Data File."},
        {"carbon pool 3", [](auto& s) { s.soilCarbonFiles[2][0] = '\0'; },
         "Invalid Soil Carbon Pool3 (C-smd) Data File."},
        {"biomass pool 4", [](auto& s) { s.biomassFiles[3][0] = '\0'; }, "Invalid Biomass Pool Data File."},
        {"soil depth", [](auto& s) { s.soilDepthFile[0] = '\0'; }, "Invalid Soil Depth Data File."},
        // First failure wins.
        {"two faults", [](auto& s) { s.pixels = 0; s.initSnowSwe = -1; }, "Invalid Number of Data Pixels."},
        // A value that is not a finite number fails like any other invalid value.
        {"swe inf", [](auto& s) { s.initSnowSwe = INFINITY; }, "Invalid Initial SWE value."},
        {"density inf", [](auto& s) { s.initSnowDensity = INFINITY; },
         "Invalid Initial Snow Depth Valvue."},
        {"lr lat inf", [](auto& s) { s.lrLatitude = INFINITY; }, "Invalid Lower Right Corner Latitude."},
        {"climate a device", [](auto& s) { SetPathField(s.climateFile, "/dev/zero"); },
         "Invalid Base Station Climate Data File."},
        {"porosity -5", [](auto& s) { s.soilTextures[3].porosity = -5; },
         "Invalid soil texture table value: porosity of row 4 must be a number from 0 to 1."},
        {"field capacity 1.5", [](auto& s) { s.soilTextures[0].fieldCapacity = 1.5; },
         "Invalid soil texture table value: fieldCapacity of row 1 must be a number from 0 to 1."},
        {"soil B NaN", [](auto& s) { s.soilTextures[11].soilB = NAN; },
         "Invalid soil texture table value: soilB of row 12 must be a number."},
        {"ks -inf", [](auto& s) { s.soilTextures[5].ksVertical = -INFINITY; },
         "Invalid soil texture table value: ksVertical of row 6 must be a number."},
    };
    for (const Case& c : cases) {
        // Each case edits a fresh copy, so no change carries over into the next case.
        ProjectSettings s = s_;
        c.edit(s);
        // Messages are compared character for character, and soil-table rows are named from 1, so
        // index 3 is reported as row 4.
        EXPECT_EQ(CheckInputsPage(s), c.message) << c.name;
    }
}

TEST_F(InputsPageTest, SizeRuleIsExactAndUnparsedTextFailsItsCheck) {
    for (std::size_t size : {std::size_t{79999}, std::size_t{80001}}) {
        // Every call writes a new file of the given size into the same field; one byte short or
        // one byte over both fail, so the size must match exactly.
        SetRaster(s_.demFile, "dem", size);
        EXPECT_EQ(CheckInputsPage(s_), "Invalid DEM Data File.") << size;
    }
    // The DEM gets back its exact size, so the failures on the next lines can only come from the
    // names listed as unparsed.
    SetRaster(s_.demFile, "dem", 80000);
    // Naming a field as unparsed fails that field's check even though its stored value is valid.
    EXPECT_EQ(CheckInputsPage(s_, {"lines"}), "Invalid Number of Data Lines.");
    EXPECT_EQ(CheckInputsPage(s_, {"lrLongitude"}), "Invalid Lower Right Corner Longitude.");
}

// Unlike the inputs page, every output check runs and the last one that fails sets the message,
// and the output directory is checked only after all interval checks pass.
TEST(OutputsPage, LastFailingCheckDecidesAndDirectoryComesLast) {
    const fs::path dir = testing::TestTempDir();
    ProjectSettings ok = MakeStartupSettings();
    // The record passes only with an existing output directory, so the temporary directory serves
    // as one.
    ASSERT_TRUE(SetPathField(ok.outputDir, dir.string()));
    ASSERT_EQ(CheckOutputsPage(ok), std::nullopt);

    struct Case {
        const char* name;
        std::function<void(ProjectSettings&)> edit;
        std::optional<std::string> message;
    };
    const Case cases[] = {
        {"total NPP with interval 2", [](auto& s) { s.saveTotalNpp = 1; s.nppInterval = 2; },
         "NPP interval must be 1 to save total NPP."},
        {"total GPP with interval 1", [](auto& s) { s.saveTotalGpp = 1; }, std::nullopt},
        {"total ET, NEP", [](auto& s) { s.saveTotalEt = 1; s.etInterval = 0; s.saveTotalNep = 1;
                                        // The total-ET case passes with interval 0, so only the
                                        // NEP rule with interval 3 is left to fail.
                                        s.nepInterval = 3; },
         "NEP interval must be 1 to save total NEP."},
        {"later message wins", [](auto& s) { s.litterEvapInterval = -1; s.waterTableInterval = -1; },
         "Invalid Soil Water Table Interval."},
        {"last of all", [](auto& s) { s.saveTotalNpp = 1; s.nppInterval = 5;
                                      // The total-NPP rule fails first here, but the understory
                                      // interval check comes later and its message replaces it.
                                      s.understoryTranspInterval = -2; },
         "Invalid Understory Transpiration Interval."},
        {"negative ET after totals", [](auto& s) { s.saveTotalEt = 1; s.etInterval = -1; },
         "Invalid Evatransporation Interval."},
        {"unchecked intervals", [](auto& s) { s.netRadiationInterval = -1; s.sensibleHeatInterval = -1;
                                              // These intervals fail none of the page's checks
                                              // even when negative, so the result stays empty.
                                              s.gppInterval = -1; s.raInterval = -5; s.snowSweInterval = -1; },
         std::nullopt},
        {"empty directory", [](auto& s) { s.outputDir[0] = '\0'; }, "Invalid Output Data Directory"},
        {"directory masked by interval", [](auto& s) { s.outputDir[0] = '\0'; s.inflowInterval = -1; },
         "Invalid Runoff Input Flow Interval."},
        {"missing directory", [&](auto& s) { SetPathField(s.outputDir, (dir / "ostrel-no-such").string()); },
         "Invalid Output Data Directory"},
    };
    for (const Case& c : cases) {
        ProjectSettings s = ok;
        c.edit(s);
        EXPECT_EQ(CheckOutputsPage(s), c.message) << c.name;
    }
}

TEST(OutputsPage, StoreBuildsTemplatesAndRefusesTooLongDirectory) {
    ProjectSettings s = MakeStartupSettings();
    // These ten bytes mark the conductance slot so the test can see that building the templates
    // skips it.
    std::memset(s.outputPaths[kSlotConductance], 'x', 10);
    SetPathField(s.outputDir, "/data/run");
    // Storing the page fills the output path slots from the directory, each slot with its own
    // subfolder and file name.
    ASSERT_EQ(StoreOutputsPage(s), std::nullopt);
    EXPECT_EQ(PathField(s.outputPaths[0]), "/data/run/climate/Climate_Rad_r.bin");
    EXPECT_EQ(PathField(s.outputPaths[61]), "/data/run/carbonflux/Daily_NPP.bin");
    EXPECT_EQ(std::string(s.outputPaths[kSlotConductance], 10), std::string(10, 'x'));
    // This slot gets no template and stays empty.
    EXPECT_EQ(s.outputPaths[kSlotUnused78][0], '\0');

    const ProjectSettings before = s;
    s.outputDir[0] = '\0';  // "< Back" with an empty directory keeps the old templates
    EXPECT_EQ(StoreOutputsPage(s), std::nullopt);
    EXPECT_EQ(PathField(s.outputPaths[0]), PathField(before.outputPaths[0]));

    // A directory of 241 characters is refused; the refusal leaves every template as it was
    // before.
    std::string longDirectory(241, 'd');
    longDirectory[0] = '/';
    SetPathField(s.outputDir, longDirectory);
    EXPECT_NE(StoreOutputsPage(s), std::nullopt);
    EXPECT_EQ(PathField(s.outputPaths[0]), PathField(before.outputPaths[0]));

    // A path of 260 characters comes back as a message and one of 259 as nothing, matching the
    // 259-character limit of SetPathField.
    EXPECT_NE(StorePathField(s.demFile, std::string(260, 'a'), "DEM"), std::nullopt);
    EXPECT_EQ(StorePathField(s.demFile, std::string(259, 'a'), "DEM"), std::nullopt);
}

// Each land-cover class keeps its minimum and maximum at two positions in landCoverRanges, and the
// lookup returns them for a class column.
void SetRange(ProjectSettings& s, int classColumn, int32_t min, int32_t max) {
    const LandCoverRangeRow& row = *LandCoverRangeRowOfClass(classColumn);
    s.landCoverRanges[row.minIndex] = min;
    s.landCoverRanges[row.maxIndex] = max;
}

TEST(VegetationPage, RangeChecksInPageOrder) {
    ProjectSettings fresh = MakeStartupSettings();
    // The startup record holds zero for every range, and Conifer's minimum is the first range the
    // page checks.
    EXPECT_EQ(CheckVegetationPage(fresh), "Invalid Conifer Minimum.");

    ProjectSettings ok = fresh;
    // Classes 0 to 7 get ranges that do not overlap: 1..5, 11..15, 21..25 and so on up to 71..75.
    for (int c = 0; c < 8; ++c) SetRange(ok, c, 10 * c + 1, 10 * c + 5);
    SetRange(ok, kWater, 0, 0);  // water may use code 0
    ASSERT_EQ(CheckVegetationPage(ok), std::nullopt);

    struct Case {
        int column;
        int32_t min, max;
        const char* message;
    };
    const Case cases[] = {
        {kConifer, 5, 4, "Invalid Conifer Maximum."},
        {kDeciduous, 0, 4, "Invalid Decidious Minimum."},
        {kAgricultural, 28, 23, "Invalid Agricultural Maximum."},
        {kPasture, 3, 0, "Invalid Pasture Maximum."},
        {kOpen, -1, 4, "Invalid Open Lands Minimum."},
        {kWater, -1, 0, "Invalid Water Minimum."},
        {kUrban, 0, 0, "Invalid Urban Minimum."},
    };
    for (const Case& c : cases) {
        ProjectSettings s = ok;
        SetRange(s, c.column, c.min, c.max);
        EXPECT_EQ(CheckVegetationPage(s), c.message) << c.message;
    }
    // Water is checked before Urban although Urban is stored first.
    ProjectSettings s = ok;
    SetRange(s, kUrban, 0, 0);
    SetRange(s, kWater, 2, 1);
    EXPECT_EQ(CheckVegetationPage(s), "Invalid Water Maximum.");
    // A field named as unparsed fails with that field's own message even when its value is valid.
    EXPECT_EQ(CheckVegetationPage(ok, {"landCoverRanges.Mixed.max"}), "Invalid Mixed Maximum.");
    // Every parameter is a finite number; the range checks come first.
    ProjectSettings nan = ok;
    // Row 8 is vmax25 and column 0 is Conifer, which is why both names appear in the message.
    nan.vegParams[8][0] = NAN;
    EXPECT_EQ(CheckVegetationPage(nan),
              "Invalid ecophysiological parameter: vmax25 of Conifer must be a number.");
    nan.vegParams[8][0] = INFINITY;
    EXPECT_EQ(CheckVegetationPage(nan),
              "Invalid ecophysiological parameter: vmax25 of Conifer must be a number.");
    SetRange(nan, kUrban, 0, 0);
    // With a range failing too, the range message wins, because the ranges are checked before any
    // parameter.
    EXPECT_EQ(CheckVegetationPage(nan), "Invalid Urban Minimum.");
}

TEST(VegetationPage, AgriculturalRangeIsStoredMaximumFirst) {
    ProjectSettings s = MakeStartupSettings();
    SetRange(s, kAgricultural, 23, 28);
    int32_t atOffset[2];
    // The bytes are read straight out of the record at that offset, so the test checks the stored
    // order and not only what the setters do.
    std::memcpy(atOffset, reinterpret_cast<const char*>(&s) + 29872, sizeof atOffset);
    EXPECT_EQ(atOffset[0], 28);
    EXPECT_EQ(atOffset[1], 23);
}

TEST(DefaultTables, SoilDefaultsAndRowReset) {
    ProjectSettings s = MakeStartupSettings();
    LoadDefaultSoilTable(s.soilTextures);
    for (int i = 0; i < kSoilTextureRows; ++i) {
        // Texture codes run 10, 20, ... 120, one per row, each the row number times ten.
        EXPECT_EQ(s.soilTextures[i].textureId, 10 * (i + 1));
        EXPECT_EQ(s.soilTextures[i].soilDepth, 2.0);
        EXPECT_EQ(s.soilTextures[i].maxSurfaceConductance, 0.01);
        EXPECT_EQ(s.soilTextures[i].ksHorizontal, 10.0);
    }
    EXPECT_EQ(s.soilTextures[0].ksVertical, 15.21);
    EXPECT_EQ(s.soilTextures[3].suctionHead, 0.786);
    EXPECT_EQ(s.soilTextures[11].porosity, 0.83);
    EXPECT_EQ(s.soilTextures[9].wiltingPoint, 0.25);

    SoilTextureRow row{};
    row.textureId = 77;
    // The reset takes row 6's default values but keeps the row's own texture code, 77 here.
    ResetSoilRowToDefault(row, 6);  // values of the row index, code kept
    EXPECT_EQ(row.textureId, 77);
    EXPECT_EQ(row.soilB, 7.75);
    EXPECT_EQ(row.fieldCapacity, 0.37);
    ResetSoilRowToDefault(row, 12);
    // Index 12 gives the same soilB as index 6.
    EXPECT_EQ(row.soilB, 7.75);
}

TEST(DefaultTables, VegetationDefaultsLeaveRangesAlone) {
    ProjectSettings s = MakeStartupSettings();
    // A marker value in the ranges shows that loading vegetation defaults touches only the
    // parameter table.
    s.landCoverRanges[3] = 9;
    LoadDefaultVegParams(s.vegParams);
    EXPECT_EQ(s.landCoverRanges[3], 9);
    struct Cell {
        int row, column;
        double value;
    };
    for (const Cell& c : {Cell{0, kMixed, 17}, Cell{5, kOpen, -25}, Cell{8, kConifer, 20},
                          Cell{12, kOther, 5e-05}, Cell{17, kDeciduous, 0.429},
                          Cell{19, kConifer, 4}, Cell{23, kOpen, 0.0005}, Cell{28, kDeciduous, 1.3},
                          Cell{35, kOther, 0.35}, Cell{7, kOther, 1}})
        EXPECT_EQ(s.vegParams[c.row][c.column], c.value) << c.row << "," << c.column;
    double row[kVegClasses] = {};
    // The reset writes each class's default for parameter row 15 into the given row array.
    ResetVegParamRowToDefault(row, 15);
    EXPECT_EQ(row[kConifer], 2);
    EXPECT_EQ(row[kDeciduous], 0.5);
    // The key lookup and the label both refer to row 8, the same row the NaN case above writes
    // into.
    EXPECT_EQ(VegParamRowOfKey("vmax25"), 8);
    EXPECT_STREQ(VegParamLabel(8), "Vmax at 25 0^C");
    EXPECT_STREQ(VegClassEditLabel(kPasture), "Wetlands");
    EXPECT_STREQ(SoilListColumnAt(2).heading, "Ks(horizontal");
}

}  // namespace
}  // namespace ostrel
