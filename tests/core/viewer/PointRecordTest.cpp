/*
 * Tests that the point record for one pixel has one tab-separated line per day from startDay to
 * endDay, that RecordPoint writes that record to PointData.txt, and that ValidatePoint checks row
 * and column text. The fixture builds a 2-line by 3-pixel grid in a scratch directory. It writes
 * NPP rasters for days 152 and 154, int16 direct radiation for all three days, and one static K0
 * decay raster. The tests then split the formatted text with Lines and Fields and check chosen
 * fields.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "ViewerTestFiles.h"
#include "project/OutputCatalogue.h"
#include "project/PathRoutines.h"
#include "project/ProjectSettings.h"
#include "viewer/PointRecord.h"

namespace ostrel {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops each '\n', and a trailing newline adds no empty last element, so a record of
    // header, column header and three days splits into exactly 5 lines.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The value fields of a day line ("%d \t " then 25 x "%f \t ").
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    // Each field is the text before a " \t " separator; `at` jumps past the 3-character separator.
    // A day line ends with a separator, so the day number plus 25 values give 26 fields, and
    // nothing follows the last one.
    for (std::size_t next; (next = line.find(" \t ", at)) != std::string::npos; at = next + 3)
        fields.push_back(line.substr(at, next - at));
    return fields;
}

class PointRecordFixture : public ::testing::Test {
protected:
    void SetUp() override {
        settings = MakeStartupSettings();
        // 2 lines x 3 pixels = 6 elements, which is the length of every raster written below;
        // element 5 is row 2, column 3.
        settings.lines = 2;
        settings.pixels = 3;
        settings.startDay = 152;
        settings.endDay = 154;
        // Output templates derive from outputDir, so they are built only after it is set, and
        // their directories are created from them below.
        SetPathField(settings.outputDir, dir.File(""));
        BuildOutputTemplates(settings);
        // NPP of days 152 and 154 (153 is missing), radiation in tenths, a static K0 decay.
        auto tpl = [&](int slot) { return PathField(settings.outputPaths[slot]); };
        std::filesystem::create_directories(DirectoryOfPath(tpl(kSlotNpp)).value());
        std::filesystem::create_directories(DirectoryOfPath(tpl(kSlotRadDirect)).value());
        std::filesystem::create_directories(DirectoryOfPath(tpl(kSlotK0DecayM)).value());
        for (int day : {152, 154})
            testing::WriteRaster<float>(BuildNumberedPath(tpl(kSlotNpp), day),
                                     {0, 0, 0, 0, 0, day + 0.25f});
        for (int day : {152, 153, 154})
            testing::WriteRaster<int16_t>(BuildNumberedPath(tpl(kSlotRadDirect), day),
                                       {static_cast<int16_t>(day * 10 + 5), 0, 0, 0, 0, -1});
        // A path with no day number, so the same value is reported on every day: 1.5 at (1,1) and
        // 2.5 at (2,3).
        testing::WriteRaster<float>(tpl(kSlotK0DecayM), {1.5f, 0, 0, 0, 0, 2.5f});
    }
    testing::ScratchDir dir;
    ProjectSettings settings{};
};

TEST_F(PointRecordFixture, ThreeDaysOneUnreadable) {
    const auto lines = Lines(FormatPointRecord(settings, 2, 3));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "For point with coordinates (2,3)");
    EXPECT_EQ(lines[1].substr(0, 36), "Day \t SoilK0Decay \t SatSuction \t Sat");
    const auto day152 = Fields(lines[2]);
    const auto day153 = Fields(lines[3]);
    ASSERT_EQ(day152.size(), 26u);
    EXPECT_EQ(day152[0], "152");
    EXPECT_EQ(day152[1], "2.500000");        // static raster, repeated
    EXPECT_EQ(day153[1], "2.500000");
    // No raster was written for this field, so it shows the -9999 fill.
    EXPECT_EQ(day152[2], "-9999.000000");    // no file at all
    EXPECT_EQ(day152[9], "-0.100000");       // climate in tenths
    EXPECT_EQ(day152[19], "152.250000");     // NPP
    // Day 153 has no NPP file, so only that day falls back to -9999 while days 152 and 154 still
    // read.
    EXPECT_EQ(day153[19], "-9999.000000");   // day file missing
    EXPECT_EQ(Fields(lines[4])[19], "154.250000");
    EXPECT_EQ(lines[2].substr(lines[2].size() - 3), " \t ");

    // Row 1, column 1 reads the first element.
    const auto first = Fields(Lines(FormatPointRecord(settings, 1, 1))[2]);
    // 1525 tenths from the first element of day 152.
    EXPECT_EQ(first[9], "152.500000");
    EXPECT_EQ(first[1], "1.500000");
}

TEST_F(PointRecordFixture, WritesAndOverwritesPointData) {
    // An empty string means the record was written.
    EXPECT_EQ(RecordPoint(settings, 1, 1), "");
    EXPECT_EQ(RecordPoint(settings, 2, 3), "");
    const auto bytes = testing::ReadAll(dir.File("PointData.txt"));
    // The second call replaces the file, so it holds only the (2,3) record.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), FormatPointRecord(settings, 2, 3));
    // A directory that does not exist makes opening PointData.txt fail and return the message.
    SetPathField(settings.outputDir, dir.File("no/such/dir"));
    EXPECT_EQ(RecordPoint(settings, 1, 1), "Couldn't open output file");
}

TEST_F(PointRecordFixture, ValidatesRowAndColumn) {
    struct Case {
        const char* row;
        const char* column;
        const char* message;
    };
    // Rows run 1..2 and columns 1..3. ("0","9") reports the column even though the row is also
    // bad. " 2abc" is accepted as row 2, and "x" and "" are rejected.
    const Case cases[] = {
        {"1", "1", ""},         {"2", "3", ""},           {"0", "1", "Invalid Row."},
        {"3", "1", "Invalid Row."}, {"1", "4", "Invalid Column."}, {"0", "9", "Invalid Column."},
        {"x", "1", "Invalid Row."}, {"1", "", "Invalid Column."}, {" 2abc", "2", ""},
    };
    for (const Case& c : cases) {
        int row = 0, column = 0;
        EXPECT_EQ(ValidatePoint(settings, c.row, c.column, row, column), c.message)
            << c.row << "," << c.column;
    }
}

}  // namespace
}  // namespace ostrel
