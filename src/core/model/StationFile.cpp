/*
 * Reads a station's text file into a header and one record per simulated day. ReadStationFile
 * loads the whole file, and ParseStationText tokenises it line by line. Parsing first collects the
 * four header numbers, then takes eight-number day lines that must start at startDay and follow
 * without gaps. It stops once the last wanted day is taken, so later lines are never examined.
 * Every failure fills `error` with the file name, and usually the line number, and returns false.
 */
#include "model/StationFile.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "model/SolarGeometry.h"

namespace ostrel {

namespace {

constexpr int kHeaderTokens = 4;
constexpr int kDayTokens = 8;

// Splits a line at blanks, tabs, carriage returns and other white space.
std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> tokens;
    std::istringstream in(line);
    std::string token;
    while (in >> token) tokens.push_back(token);
    return tokens;
}

// A whole token as a finite number; false for text such as "n/a" or "12x".
bool ToNumber(const std::string& token, double& value) {
    // errno is cleared first, so an ERANGE left by an earlier call does not reject a valid token.
    errno = 0;
    char* end = nullptr;
    value = std::strtod(token.c_str(), &end);
    // end at the start means no digits were read, and a non-null *end means trailing text.
    // Overflow and non-finite results such as "inf" or "nan" are rejected too.
    return end != token.c_str() && *end == '\0' && errno != ERANGE && std::isfinite(value);
}

std::string Where(const std::string& name, int lineNumber) {
    return "station file " + name + ", line " + std::to_string(lineNumber) + ": ";
}

}  // namespace

bool ParseStationText(const std::string& text, const std::string& name, int startDay,
                      int endDay, StationData& data, std::string& error) {
    // Earlier contents of `data` are dropped, so after a failure it holds only the records before
    // the failing line.
    data = StationData{};
    // The number of records wanted; for example, days 32..59 give 28.
    const std::size_t wanted = static_cast<std::size_t>(endDay - startDay + 1);
    data.days.reserve(wanted);

    constexpr const char* kHeaderNames[kHeaderTokens] = {
        "station latitude", "station longitude", "station elevation", "reference longitude"};
    constexpr const char* kDayNames[kDayTokens] = {
        "day of year", "maximum temperature", "minimum temperature", "the unused value",
        "dew point",   "precipitation",       "global radiation",    "wind"};

    double header[kHeaderTokens];
    int headerCount = 0;
    int lineNumber = 0;
    std::istringstream in(text);
    std::string line;
    // Lines after the last wanted day are never read, so text or errors there cannot fail the
    // parse.
    while (data.days.size() < wanted && std::getline(in, line)) {
        ++lineNumber;
        const std::vector<std::string> tokens = Tokens(line);
        if (tokens.empty()) continue;
        std::size_t next = 0;

        // The header may share no line with a day: its 4 numbers end their line.
        if (headerCount < kHeaderTokens) {
            // The four header values may spread over several lines, since headerCount carries
            // across lines.
            for (; next < tokens.size() && headerCount < kHeaderTokens; ++next, ++headerCount)
                if (!ToNumber(tokens[next], header[headerCount])) {
                    error = Where(name, lineNumber) + "the " + kHeaderNames[headerCount] +
                            " \"" + tokens[next] + "\" is not a number";
                    return false;
                }
            if (next < tokens.size()) {
                error = Where(name, lineNumber) + "the header has " + std::to_string(kHeaderTokens) +
                        " values (latitude, longitude, elevation, reference longitude); this "
                        "line has more";
                return false;
            }
            // The header is stored only once its fourth value arrives; a header cut short is
            // reported after the loop.
            if (headerCount == kHeaderTokens)
                data.header = {header[0], header[1], header[2], header[3]};
            continue;
        }

        if (tokens.size() != kDayTokens) {
            error = Where(name, lineNumber) + "a day line has " + std::to_string(kDayTokens) +
                    " values; this one has " + std::to_string(tokens.size());
            return false;
        }
        double v[kDayTokens];
        for (int k = 0; k < kDayTokens; ++k)
            if (!ToNumber(tokens[k], v[k])) {
                error = Where(name, lineNumber) + "the " + kDayNames[k] + " \"" + tokens[k] +
                        "\" is not a number";
                return false;
            }
        // The day must be a whole number: 12.5 converts to a number but is rejected.
        if (v[0] != std::trunc(v[0])) {
            error = Where(name, lineNumber) + "the day of year \"" + tokens[0] +
                    "\" is not a whole number";
            return false;
        }
        // Every line before the simulated period is skipped, whatever its day (a record may
        // start with a day 0 or with the end of the previous year numbered below 1).
        if (data.days.empty() && v[0] < startDay) continue;
        // Each kept line must carry startDay plus the number of records so far. For example, with
        // startDay 32 and two records kept, the next line must be day 34.
        const int expected = startDay + static_cast<int>(data.days.size());
        if (v[0] != expected) {
            error = Where(name, lineNumber) + "expected day " + std::to_string(expected) +
                    ", found day " + tokens[0] +
                    " (the day lines must follow each other without gaps, from the first "
                    "simulated day)";
            return false;
        }
        const int day = expected;
        StationDay record{};
        record.day = day;
        record.tmax = v[1];
        record.tmin = v[2];
        record.dewPoint = v[4];
        record.precip = v[5];
        record.globalRad = v[6];
        record.wind = v[7];
        // Radiation that is present is divided over 85% of the day length: amount x 1000 / (0.85 x
        // day length x 3600). For example, 20 with a day length of 10 gives 20000 / 30600 = 0.654.
        // The header must therefore be complete before any day, which the branch above ensures.
        if (!IsMissingRadiation(record.globalRad))
            record.globalRad =
                record.globalRad * 1000 / (0.85 * DayLength(data.header, day) * 3600);
        data.days.push_back(record);
    }

    // An empty file, or one with fewer than four header numbers, fails here.
    if (headerCount < kHeaderTokens) {
        error = "station file " + name + ": the header has " + std::to_string(headerCount) +
                " of its 4 values (latitude, longitude, elevation, reference longitude)";
        return false;
    }
    // Names the first day without a line: the data ran out before endDay.
    if (data.days.size() < wanted) {
        error = "station file " + name + ": no line for day " +
                std::to_string(startDay + static_cast<int>(data.days.size())) +
                " (the run needs days " + std::to_string(startDay) + ".." +
                std::to_string(endDay) + ")";
        return false;
    }
    return true;
}

bool ReadStationFile(const std::string& path, int startDay, int endDay, StationData& data,
                     std::string& error) {
    // Opened in binary so the parser sees the bytes unchanged; carriage returns are dropped as
    // white space by the tokeniser.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open station file " + path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    // Only bad() marks a read error, because reaching the end of the file is expected after
    // reading it whole.
    if (file.bad()) {
        error = "cannot read station file " + path;
        return false;
    }
    return ParseStationText(text.str(), path, startDay, endDay, data, error);
}

}  // namespace ostrel
