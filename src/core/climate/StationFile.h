// Reader of the base-station climate text file: a header of 4 numbers (latitude, longitude,
// elevation, reference longitude) and one line of 8 numbers per day (day of year, maximum and
// minimum temperature, an unused value, dew point, precipitation, daily global radiation,
// wind). Tokens are separated by blanks, tabs or line ends.
#pragma once

#include <string>
#include <vector>

#include "climate/StationRecords.h"

namespace ostrel {

struct StationData {
    StationHeader header{};
    std::vector<StationDay> days;  // one per simulated day, startDay first
    // Values far outside nature (a tmax of 500 for 50.0): kept, but each named with its file,
    // line and day so that the run can say so.
    std::vector<std::string> warnings;
};

// Longest line a station file may hold; a longer one (a file of zero bytes, a binary file)
// is refused at once instead of being read whole.
constexpr std::size_t kMaxStationLine = 4096;

// Reads the records of days startDay..endDay. Day lines before startDay are skipped; the kept
// lines must be startDay, startDay + 1, ... in order; reading stops once every simulated day
// has its line. A radiation token that is not missing (9999, or 0 or less) is turned from a
// daily total into a mean flux: token x 1000 / (0.85 x DayLength x 3600) W/m2.
// On failure returns false and sets `error` to a reason that names the file and the line.
// Only a regular file is read, line by line, and only as far as the run needs it.
bool ReadStationFile(const std::string& path, int startDay, int endDay, StationData& data,
                     std::string& error);

// The same on text already in memory; `name` stands for the file in messages.
bool ParseStationText(const std::string& text, const std::string& name, int startDay,
                      int endDay, StationData& data, std::string& error);

}  // namespace ostrel
