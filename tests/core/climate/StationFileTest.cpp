/*
 * Tests the reader for station weather text: a header of four numbers, then one line of eight
 * numbers per day. ParseStationText takes the text, a file name used in messages, and the first
 * and last day of the run, and fills a StationData or an error string. ReadStationFile does the
 * same starting from a path. The cases check that only days inside the run are kept and that
 * radiation is converted. They also check that format faults name the file and line, that
 * implausible values are kept with a warning, and that things which are not line files are
 * refused.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "PrivateTempDir.h"

#include "climate/SolarGeometry.h"
#include "climate/StationFile.h"

namespace ostrel {
namespace {

// Latitude, longitude, elevation and reference longitude, in the order the header error message
// lists them; the elevation is checked below.
const char* kHeader = "45.0 -75.0 100.0 -75.0\n";

TEST(StationFile, KeepsTheSimulatedDaysAndConvertsRadiation) {
    // Lines before the start day (150, and even 0 or -2) are skipped without checking their day
    // number. Day 154 comes after the run's last day, so its junk is never parsed and raises no
    // error. A tab separates values just as a space does.
    const std::string text = std::string(kHeader) +
                             "0 20 10 0 8 0 15000 2\n"         // before the run: skipped,
                             "-2 20 10 0 8 0 15000 2\n"        // whatever the day number
                             "150 20 10 0 8 0 15000 2\n"
                             "151 21 11 0 9999 1.5 9999 -1\n"  // missing dew, radiation, wind
                             "152\t22 12 0 7 0 0 3\n"          // radiation 0: missing
                             "153 23 13 0 6 0 20000 4\n"
                             "154 not read\n";                 // after the run: not read
    StationData data;
    std::string error;
    // Run days 151 to 153, so exactly three days are kept.
    ASSERT_TRUE(ParseStationText(text, "s.txt", 151, 153, data, error)) << error;
    ASSERT_EQ(data.days.size(), 3u);
    EXPECT_EQ(data.header.elevation, 100.0);
    EXPECT_EQ(data.days[0].day, 151);
    // Missing markers pass through unchanged: 9999 for dew point and radiation, -1 for wind. A
    // 9999 radiation is not converted.
    EXPECT_EQ(data.days[0].dewPoint, 9999.0);
    EXPECT_EQ(data.days[0].globalRad, 9999.0);
    EXPECT_EQ(data.days[0].wind, -1.0);
    EXPECT_EQ(data.days[1].globalRad, 0.0);
    EXPECT_EQ(data.days[2].tmax, 23.0);
    // A present radiation value is multiplied by 1000 and divided by 0.85 x day length (hours) x
    // 3600. So 20000 on day 153 becomes 20000000 / (3060 x DayLength), with the day length taken
    // from the header's position.
    EXPECT_DOUBLE_EQ(data.days[2].globalRad,
                     20000.0 * 1000 / (0.85 * DayLength(data.header, 153) * 3600));
}

// A run that ends on day 366 gets that line read and kept as its last day.
TEST(StationFile, Day366IsReadWhenTheRunNeedsIt) {
    StationData data;
    std::string error;
    ASSERT_TRUE(ParseStationText(std::string(kHeader) + "365 1 0 0 0 0 1 1\n366 1 0 0 0 0 1 1\n",
                                 "s", 365, 366, data, error))
        << error;
    EXPECT_EQ(data.days.back().day, 366);
}

// One malformed input: a label for the trace, the text, and a fragment the error must contain.
struct BadStation {
    const char* what;
    std::string text;
    const char* expectedInError;
};

TEST(StationFile, ErrorsNameTheLineAndTheProblem) {
    const std::string h = kHeader;
    const BadStation cases[] = {
        {"empty file", "", "header has 0 of its 4 values"},
        {"short header", "45.0 -75.0 100.0\n", "header has 3 of its 4 values"},
        {"header with a fifth value", "45 -75 100 -75 1\n", "line 1: the header"},
        {"non-numeric header", "45.0 west 100.0 -75\n", "line 1: the station longitude \"west\""},
        {"short day line", h + "151 21 11 0 9 0 100\n", "line 2: a day line has 8 values; this one has 7"},
        {"non-numeric token", h + "151 21 11 0 9 0 100 2\n152 22 x12 0 9 0 100 2\n",
         "line 3: the minimum temperature \"x12\" is not a number"},
        {"gap in the days", h + "151 21 11 0 9 0 100 2\n153 22 12 0 9 0 100 2\n",
         "line 3: expected day 152, found day 153"},
        {"first day after the start", h + "152 21 11 0 9 0 100 2\n", "expected day 151, found day 152"},
        {"disorder", h + "151 1 1 0 9 0 1 2\n152 1 1 0 9 0 1 2\n150 1 1 0 9 0 1 2\n",
         "line 4: expected day 153, found day 150"},
        {"fractional day", h + "151.5 21 11 0 9 0 100 2\n", "not a whole number"},
        {"day beyond the year", h + "400 21 11 0 9 0 100 2\n", "expected day 151, found day 400"},
        {"too few day lines", h + "151 21 11 0 9 0 100 2\n152 1 1 0 9 0 1 2\n", "no line for day 153"},
        {"header short of a value before the days", "45.0 -75.0 100.0\n151 21 11 0 9 0 100 2\n",
         "line 1: the header has 3 of its 4 values (latitude, longitude, elevation, reference "
         "longitude); line 2 holds 8 values"},
        {"byte-order mark", "\xef\xbb\xbf" + h, "line 1: the station latitude \"\\xef\\xbb\\xbf45.0\""},
        {"long token", h + "151 " + std::string(100, '7') + "x 11 0 9 0 100 2\n",
         "\"7777777777777777777777777777777777777777\" (cut; the token is 101 bytes long)"},
        {"line of zero bytes", std::string(5000, '\0'), "line 1: the line is longer than 4096 bytes"},
        {"binary line", h + std::string(5000, '\x01'), "line 2: the line is longer than 4096 bytes"},
    };
    // Each case runs for days 151 to 153 on a fresh StationData and error. A long token is cut in
    // the message, with its full length of 101 bytes stated. Unprintable bytes appear as \x
    // escapes inside the quoted token. Any line over 4096 bytes is refused, whether it holds zero
    // bytes or binary.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StationData data;
        std::string error;
        EXPECT_FALSE(ParseStationText(c.text, "s.txt", 151, 153, data, error));
        EXPECT_NE(error.find(c.expectedInError), std::string::npos) << error;
        EXPECT_NE(error.find("s.txt"), std::string::npos) << error;
    }
}

TEST(StationFile, ValuesFarOutsideNatureAreKeptAndNamed) {
    // Implausible values are kept as read, and each adds a warning naming the file, line, day,
    // quantity and natural range. The -1 wind and 9999 dew point are missing markers and raise no
    // warning.
    const std::string text = std::string(kHeader) +
                             "151 500 11 0 9 0 100 2\n"      // 50.0 typed as 500
                             "152 21 -120 0 9999 0 100 -1\n" // missing dew point and wind
                             "153 21 11 0 9 3000 100 150\n";
    StationData data;
    std::string error;
    ASSERT_TRUE(ParseStationText(text, "s.txt", 151, 153, data, error)) << error;
    EXPECT_EQ(data.days[0].tmax, 500.0);
    // Only the first warning is checked in full; the rest are matched by fragment, in line order.
    const std::vector<std::string> expected = {
        "station file s.txt, line 2: day 151: the maximum temperature 500 is far outside "
        "nature (-90 to 60 degrees C); the run goes on with it",
        "line 3: day 152: the minimum temperature -120",
        "line 4: day 153: the precipitation 3000",
        "line 4: day 153: the wind 150",
    };
    ASSERT_EQ(data.warnings.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NE(data.warnings[i].find(expected[i]), std::string::npos) << data.warnings[i];
}

// The file reader goes line by line: a file without line ends, a device or a directory is
// refused at once, and agrees with the parser on a normal file.
TEST(StationFile, ReaderRefusesWhatIsNotALineFile) {
    const auto dir = testing::TestTempDir();
    const std::string zeros = (dir / "zeros.txt").string();
    {
        std::ofstream out(zeros, std::ios::binary);
        const std::string block(1 << 20, '\0');
        for (int i = 0; i < 8; ++i) out << block;
    }
    const std::string good = (dir / "good.txt").string();
    // The last day line has no trailing newline, yet both day 1 and day 2 must be read.
    std::ofstream(good) << kHeader << "1 1 0 0 0 0 1 1\n2 1 0 0 0 0 1 1";
    // /dev/zero is a device and the temporary directory is a directory, so both are refused. A
    // nullptr expectation marks the one case that must succeed.
    const struct {
        std::string path;
        const char* expected;
    } cases[] = {
        {zeros, "line 1: the line is longer than 4096 bytes"},
        {"/dev/zero", "/dev/zero is not a regular file"},
        {dir.string(), "is a directory"},
        {"/nonexistent/station.txt", "cannot open station file /nonexistent/station.txt: No such file"},
        {good, nullptr},
    };
    for (const auto& c : cases) {
        StationData data;
        std::string error;
        const bool ok = ReadStationFile(c.path, 1, 2, data, error);
        if (!c.expected) {
            EXPECT_TRUE(ok) << error;
            EXPECT_EQ(data.days.size(), 2u);
            continue;
        }
        EXPECT_FALSE(ok) << c.path;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(StationFile, MissingFileIsAnError) {
    StationData data;
    std::string error;
    EXPECT_FALSE(ReadStationFile("/nonexistent/station.txt", 1, 2, data, error));
    // The error names the path that could not be opened.
    EXPECT_NE(error.find("/nonexistent/station.txt"), std::string::npos);
}

}  // namespace
}  // namespace ostrel
