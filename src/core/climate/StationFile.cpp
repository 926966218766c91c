/*
 * Parses the base-station climate text into a StationData of header, day records and warnings.
 * ReadStationFile reads from disk and ParseStationText from memory; each wraps its input in a
 * LineSource callback and hands it to ParseStationLines, which does all checking. That parser
 * first collects the four header numbers, which may span several lines, then takes lines of eight
 * numbers. It skips days before startDay and requires consecutive days up to endDay. Radiation is
 * converted with DayLength(header), which works because no day line is parsed before the header is
 * complete. Every error names the file and, where there is one, the line.
 */
#include "climate/StationFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <system_error>

#include "climate/SolarGeometry.h"
#include "io/FileFaults.h"

namespace ostrel {

namespace {

// The number of values in the header and on each day line.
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
    // errno is cleared first, so that the ERANGE test below sees only what this strtod call set.
    errno = 0;
    char* end = nullptr;
    // Example: "12x" stops at 'x' and fails; "1e999" sets ERANGE and fails; "inf" and "nan" parse
    // fully but are not finite and fail; "" leaves end at the start and fails.
    value = std::strtod(token.c_str(), &end);
    // The whole token, so that a NUL byte inside it is not taken for its end.
    return end != token.c_str() && end == token.c_str() + token.size() && errno != ERANGE &&
           std::isfinite(value);
}

// A token as shown in a message: quoted, bytes that do not print (a byte-order mark, a
// control character) written as \xNN, and cut after 40 bytes.
std::string Shown(const std::string& token, bool quoted = true) {
    // A 50-byte token shows its first 40 bytes followed by "(cut; the token is 50 bytes long)",
    // and a byte 0xef shows as \xef.
    constexpr std::size_t kShown = 40;
    std::string text = quoted ? "\"" : "";
    for (std::size_t i = 0; i < token.size() && i < kShown; ++i) {
        const unsigned char c = static_cast<unsigned char>(token[i]);
        if (c >= 0x20 && c < 0x7f) {
            text += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            text += hex;
        }
    }
    if (quoted) text += '"';
    if (token.size() > kShown)
        text += " (cut; the token is " + std::to_string(token.size()) + " bytes long)";
    return text;
}

std::string Where(const std::string& name, int lineNumber) {
    return "station file " + name + ", line " + std::to_string(lineNumber) + ": ";
}

// Plausible limits of a station's daily values; a value beyond them is most likely a typo
// (500 for 50.0) and is named in a warning. Missing-value markers are not judged.
struct NatureLimit {
    // Index of the checked value within a day line's eight numbers.
    int token;
    const char* name;
    double low, high;
    const char* unit;
};
constexpr NatureLimit kNatureLimits[] = {
    {1, "maximum temperature", -90.0, 60.0, "degrees C"},
    {2, "minimum temperature", -90.0, 60.0, "degrees C"},
    {4, "dew point", -90.0, 60.0, "degrees C"},
    {5, "precipitation", 0.0, 2000.0, "mm/day"},
    {7, "wind", 0.0, 120.0, "m/s"},
};

std::string FormatLimit(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// v holds a day line's numbers in file order, so limit.token picks the value to check. Each value
// outside its limits adds one warning and nothing is rejected: a tmax of 500 gives "the maximum
// temperature 500 is far outside nature (-90 to 60 degrees C); the run goes on with it".
void JudgeDay(const double (&v)[kDayTokens], const std::string& name, int lineNumber, int day,
              std::vector<std::string>& warnings) {
    for (const NatureLimit& limit : kNatureLimits) {
        const double value = v[limit.token];
        // The dew point's missing marker lies outside the limits and must not be reported.
        if (limit.token == 4 && value == kMissingDewPoint) continue;
        if (limit.token == 7 && value < 0.0) continue;  // negative wind: missing
        if (value >= limit.low && value <= limit.high) continue;
        char text[64];
        std::snprintf(text, sizeof text, "%g", value);
        warnings.push_back(Where(name, lineNumber) + "day " + std::to_string(day) + ": the " +
                           limit.name + " " + text + " is far outside nature (" +
                           FormatLimit(limit.low) + " to " + FormatLimit(limit.high) + " " +
                           limit.unit + "); the run goes on with it");
    }
}

// Reads the next line of at most kMaxStationLine bytes; `tooLong` tells a longer one.
using LineSource = std::function<bool(std::string& line, bool& tooLong)>;

bool ParseStationLines(const LineSource& nextLine, const std::string& name, int startDay,
                       int endDay, StationData& data, std::string& error) {
    // data starts empty. On failure it keeps whatever was parsed before the error.
    data = StationData{};
    // Example: startDay 1 and endDay 365 want 365 records.
    const std::size_t wanted = static_cast<std::size_t>(endDay - startDay + 1);
    data.days.reserve(wanted);

    constexpr const char* kHeaderNames[kHeaderTokens] = {
        "station latitude", "station longitude", "station elevation", "reference longitude"};
    constexpr const char* kDayNames[kDayTokens] = {
        "day of year", "maximum temperature", "minimum temperature", "the unused value",
        "dew point",   "precipitation",       "global radiation",    "wind"};

    double header[kHeaderTokens];
    int headerCount = 0;
    int headerLine = 0;
    int lineNumber = 0;
    std::string line;
    bool tooLong = false;
    // The loop ends as soon as the last wanted day is stored, so lines after endDay are never read
    // or checked.
    while (data.days.size() < wanted && nextLine(line, tooLong)) {
        ++lineNumber;
        if (tooLong) {
            error = Where(name, lineNumber) + "the line is longer than " +
                    std::to_string(kMaxStationLine) +
                    " bytes; a station file holds short lines of numbers (is it a text file?)";
            return false;
        }
        const std::vector<std::string> tokens = Tokens(line);
        // Blank lines are skipped but still counted, so messages show the file's own line numbers.
        if (tokens.empty()) continue;
        std::size_t next = 0;

        // The header may share no line with a day: its 4 numbers end their line.
        if (headerCount < kHeaderTokens) {
            if (headerCount == 0) headerLine = lineNumber;
            const int before = headerCount;
            // The header may be split over several lines: "46.5 8.0" followed by "1500 7.5" fills
            // it in two steps.
            for (; next < tokens.size() && headerCount < kHeaderTokens; ++next, ++headerCount)
                if (!ToNumber(tokens[next], header[headerCount])) {
                    error = Where(name, lineNumber) + "the " + kHeaderNames[headerCount] + " " +
                            Shown(tokens[next]) + " is not a number";
                    return false;
                }
            // Any token left once the header is full is an error. Example: a first line "46.5 8.0
            // 1500 7.5 1" has before = 0 and 5 tokens, which gives the second message; if earlier
            // lines already held part of the header, the first message names the line where it
            // began.
            if (next < tokens.size()) {
                if (before > 0)
                    error = "station file " + name + ", line " + std::to_string(headerLine) +
                            ": the header has " + std::to_string(before) + " of its " +
                            std::to_string(kHeaderTokens) +
                            " values (latitude, longitude, elevation, reference longitude); "
                            "line " + std::to_string(lineNumber) + " holds " +
                            std::to_string(tokens.size()) + " values";
                else
                    error = Where(name, lineNumber) + "the header has " +
                            std::to_string(kHeaderTokens) +
                            " values (latitude, longitude, elevation, reference longitude); "
                            "this line has " + std::to_string(tokens.size());
                return false;
            }
            // The header is stored only once all four values are read; day lines are not reached
            // before that.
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
                error = Where(name, lineNumber) + "the " + kDayNames[k] + " " +
                        Shown(tokens[k]) + " is not a number";
                return false;
            }
        // "12.0" passes as day 12, while "12.5" is refused.
        if (v[0] != std::trunc(v[0])) {
            error = Where(name, lineNumber) + "the day of year " + Shown(tokens[0]) +
                    " is not a whole number";
            return false;
        }
        // Every line before the simulated period is skipped, whatever its day (a record may
        // start with a day 0 or with the end of the previous year numbered below 1).
        if (data.days.empty() && v[0] < startDay) continue;
        // Example: with startDay 100 and two days stored, the next line must be day 102. A line
        // for day 104, or any day below startDay once a day is kept, ends the parse.
        const int expected = startDay + static_cast<int>(data.days.size());
        if (v[0] != expected) {
            error = Where(name, lineNumber) + "expected day " + std::to_string(expected) +
                    ", found day " + Shown(tokens[0], false) +
                    " (the day lines must follow each other without gaps, from the first "
                    "simulated day)";
            return false;
        }
        const int day = expected;
        JudgeDay(v, name, lineNumber, day, data.warnings);
        StationDay record{};
        record.day = day;
        record.tmax = v[1];
        record.tmin = v[2];
        record.dewPoint = v[4];
        record.precip = v[5];
        record.globalRad = v[6];
        record.wind = v[7];
        // Missing markers are kept as they are, so IsMissingRadiation still recognizes them later.
        // Example: a token of 20 on a 12-hour day gives 20 x 1000 / (0.85 x 12 x 3600) = 20000 /
        // 36720, about 0.545.
        if (!IsMissingRadiation(record.globalRad))
            record.globalRad =
                record.globalRad * 1000 / (0.85 * DayLength(data.header, day) * 3600);
        data.days.push_back(record);
    }

    // The input ended before four header values were found; an empty input ends here with 0.
    if (headerCount < kHeaderTokens) {
        error = "station file " + name + ": the header has " + std::to_string(headerCount) +
                " of its 4 values (latitude, longitude, elevation, reference longitude)";
        return false;
    }
    // The input ended before endDay; the message names the first day with no line.
    if (data.days.size() < wanted) {
        error = "station file " + name + ": no line for day " +
                std::to_string(startDay + static_cast<int>(data.days.size())) +
                " (the run needs days " + std::to_string(startDay) + ".." +
                std::to_string(endDay) + ")";
        return false;
    }
    return true;
}

}  // namespace

bool ParseStationText(const std::string& text, const std::string& name, int startDay,
                      int endDay, StationData& data, std::string& error) {
    std::size_t at = 0;
    // Lines are cut at '\n' only. A '\r' before it stays in the line, and Tokens treats it as
    // white space.
    const LineSource nextLine = [&text, &at](std::string& line, bool& tooLong) {
        if (at >= text.size()) return false;
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        // A line that is too long is handed over empty with tooLong set, and the parser stops at
        // once.
        tooLong = end - at > kMaxStationLine;
        line.assign(text, at, tooLong ? 0 : end - at);
        // Skipping the '\n' moves at past the end on the last line, so a trailing newline produces
        // no extra empty line.
        at = end + 1;
        return true;
    };
    return ParseStationLines(nextLine, name, startDay, endDay, data, error);
}

bool ReadStationFile(const std::string& path, int startDay, int endDay, StationData& data,
                     std::string& error) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // Only a path that exists and is not a regular file is refused here; a status lookup that
    // fails is left to fopen to report.
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        error = "station file " + path + " is " +
                (std::filesystem::is_directory(status) ? "a directory" : "not a regular file") +
                "; the climate data must be a text file";
        return false;
    }
    errno = 0;
    // The unique_ptr closes the file with fclose on every return path. When FileFaultInjected
    // reports the open, no file is opened at all.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        FileFaultInjected(FileOperation::Open, path) ? nullptr : std::fopen(path.c_str(), "rb"),
        std::fclose);
    if (!file) {
        error = "cannot open station file " + path + ": " +
                std::strerror(errno != 0 ? errno : ENOENT);
        return false;
    }
    bool readError = false;
    // A century of daily lines is a few megabytes; a file that runs on much further before the
    // run's last day (blank lines without end) is refused rather than read for minutes.
    constexpr long long kMaxStationBytes = 64LL << 20;
    long long bytesRead = 0;
    bool tooBig = false;
    const LineSource nextLine = [&](std::string& line, bool& tooLong) {
        line.clear();
        tooLong = false;
        // Checked before each line: once more than 64 MiB (67108864 bytes) of lines have been
        // consumed, input ends and tooBig records why.
        if (bytesRead > kMaxStationBytes) {
            tooBig = true;
            return false;
        }
        int c = std::getc(file.get());
        if (c == EOF) {
            readError = std::ferror(file.get()) != 0;
            return false;
        }
        // Up to the line end, or one byte past the longest line a station file may hold.
        for (; c != EOF && c != '\n'; c = std::getc(file.get())) {
            // Reading stops after 4096 bytes. The rest of the line is left unread because the
            // parser fails on tooLong.
            if (line.size() == kMaxStationLine) {
                tooLong = true;
                break;
            }
            line += static_cast<char>(c);
        }
        // Each line counts its length plus one for its newline.
        bytesRead += static_cast<long long>(line.size()) + 1;
        // A last line without a newline is still returned; a read error during it is recorded.
        if (c == EOF) readError = std::ferror(file.get()) != 0;
        return true;
    };
    const bool ok = ParseStationLines(nextLine, path, startDay, endDay, data, error);
    // A read error or the size limit ends input early, so the parser has only reported missing
    // lines. These checks replace its message with the real cause.
    if (readError) {
        error = "cannot read station file " + path + ": " + std::strerror(errno);
        return false;
    }
    if (tooBig) {
        error = "station file " + path + ": more than 64 MiB without the lines of days " +
                std::to_string(startDay) + ".." + std::to_string(endDay) +
                "; is it the station file?";
        return false;
    }
    return ok;
}

}  // namespace ostrel
