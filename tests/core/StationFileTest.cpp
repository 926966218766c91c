/*
 * Checks how ParseStationText reads a station file: a four-value header, then day lines of eight
 * values, keeping only the days between the first and last simulated day. Day lines before the
 * first day are skipped, and lines after the last day are never parsed. Missing-value markers pass
 * through unchanged, while other radiation values are converted using the day length. Each
 * rejected file must produce an error that names the file and the offending line or value.
 */
#include <gtest/gtest.h>

#include "model/SolarGeometry.h"
#include "model/StationFile.h"

namespace ostrel {
namespace {

// Four header values; the third is read as the elevation (checked below as 100).
const char* kHeader = "45.0 -75.0 100.0 -75.0\n";

TEST(StationFile, KeepsTheSimulatedDaysAndConvertsRadiation) {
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
    // The run covers days 151 to 153, so only three day lines are kept.
    ASSERT_TRUE(ParseStationText(text, "s.txt", 151, 153, data, error)) << error;
    ASSERT_EQ(data.days.size(), 3u);
    EXPECT_EQ(data.header.elevation, 100.0);
    EXPECT_EQ(data.days[0].day, 151);
    // The markers 9999 and -1 are stored as they are, not converted.
    EXPECT_EQ(data.days[0].dewPoint, 9999.0);
    EXPECT_EQ(data.days[0].globalRad, 9999.0);
    EXPECT_EQ(data.days[0].wind, -1.0);
    EXPECT_EQ(data.days[1].globalRad, 0.0);
    EXPECT_EQ(data.days[2].tmax, 23.0);
    // Radiation becomes value × 1000 / (0.85 × day length in hours × 3600); with a 15 h day, 20000
    // gives 2e7 / 45900 ≈ 435.7.
    EXPECT_DOUBLE_EQ(data.days[2].globalRad,
                     20000.0 * 1000 / (0.85 * DayLength(data.header, 153) * 3600));
}

TEST(StationFile, Day366IsReadWhenTheRunNeedsIt) {
    StationData data;
    std::string error;
    // A last day of 366 makes the day-366 line required and kept.
    ASSERT_TRUE(ParseStationText(std::string(kHeader) + "365 1 0 0 0 0 1 1\n366 1 0 0 0 0 1 1\n",
                                 "s", 365, 366, data, error))
        << error;
    EXPECT_EQ(data.days.back().day, 366);
}

struct BadStation {
    const char* what;
    std::string text;
    const char* expectedInError;
};

// Day numbers must run without gaps from the first simulated day, so disorder, an out-of-year
// number and a missing last day all surface as an expected-versus-found day or a missing line.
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StationData data;
        std::string error;
        // Every case uses the range 151 to 153 and the name s.txt, which the error must contain.
        EXPECT_FALSE(ParseStationText(c.text, "s.txt", 151, 153, data, error));
        EXPECT_NE(error.find(c.expectedInError), std::string::npos) << error;
        EXPECT_NE(error.find("s.txt"), std::string::npos) << error;
    }
}

TEST(StationFile, MissingFileIsAnError) {
    StationData data;
    std::string error;
    // An unopenable path fails, and the error quotes the path.
    EXPECT_FALSE(ReadStationFile("/nonexistent/station.txt", 1, 2, data, error));
    EXPECT_NE(error.find("/nonexistent/station.txt"), std::string::npos);
}

}  // namespace
}  // namespace ostrel
