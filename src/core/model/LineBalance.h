// A daily balance kept line by line: every line of the grid owns one slot of sums that only
// the worker computing the line fills, and a day's slots are added in line order, so that the
// figures do not depend on the number of workers or ranks. A distributed run hands each rank's
// band of slots to rank 0 through a part file. The water and the carbon balance are both kept
// this way; each names its terms (the last one is the residual, worked out from the others)
// and writes its days as a csv file: day, pixels, then the basin mean of every term.
#pragma once

#include <array>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "bands/LineBand.h"

namespace ostrel {

template <int Terms>
struct BalanceDay {
    int day = 0;
    long long pixels = 0;
    std::array<double, Terms> mean{};  // basin means, residual included
};

// The parts that do not depend on the number of terms.
namespace balance_detail {
// A figure with nine decimals; -0.000000000 and 0.000000000 are one figure.
std::string FormatFigure(double value);
// The slots of a band as bytes to `path`, and back (the file is removed once read).
std::optional<std::string> WritePart(const std::string& path, const void* slots, std::size_t bytes);
std::optional<std::string> TakePart(const std::string& path, void* slots, std::size_t bytes,
                                    const LineBand& band, const char* what);
// The text of the file `path` (nothing when it cannot be read), and its replacement.
std::optional<std::string> ReadText(const std::string& path);
std::optional<std::string> ReplaceFile(const std::string& path, const std::string& text);
}  // namespace balance_detail

template <int Terms>
class LineBalance {
public:
    using Sums = std::array<double, Terms>;
    using Day = BalanceDay<Terms>;
    struct Line {
        Sums sum{};
        long long pixels = 0;
    };

    // One slot per line of the grid.
    void Allocate(int lines) {
        m_lines.assign(static_cast<std::size_t>(lines), Line{});
        m_days.clear();
    }
    Line& Slot(int line) { return m_lines[static_cast<std::size_t>(line)]; }

    // Adds the day's lines in line order, appends the day's basin means (the last term
    // from `residual`) and clears the slots.
    void CloseDay(int day, double (*residual)(const Sums& mean)) {
        Day result;
        result.day = day;
        Sums sum{};
        for (Line& line : m_lines) {
            for (int k = 0; k < Terms; ++k) sum[k] += line.sum[k];
            result.pixels += line.pixels;
            line = Line{};
        }
        if (result.pixels > 0)
            for (int k = 0; k < Terms; ++k)
                result.mean[k] = sum[k] / static_cast<double>(result.pixels);
        result.mean[Terms - 1] = residual(result.mean);
        m_days.push_back(result);
    }

    // A distributed run: every rank writes the slots of its band to its part file after the
    // day's phases (which clears them for the next day); once all have, rank 0 reads the
    // other ranks' parts into its slots and removes them, so that its day is the sum over
    // every line of the grid, as in a run alone. The reason when a part cannot be written or
    // read.
    std::optional<std::string> WriteBandPart(const std::string& path, const LineBand& band) {
        auto failed = balance_detail::WritePart(path, m_lines.data() + band.first,
                                                sizeof(Line) * static_cast<std::size_t>(band.count));
        std::fill_n(m_lines.begin() + band.first, band.count, Line{});
        return failed;
    }
    std::optional<std::string> TakeBandPart(const std::string& path, const LineBand& band,
                                            const char* what) {
        return balance_detail::TakePart(path, m_lines.data() + band.first,
                                        sizeof(Line) * static_cast<std::size_t>(band.count), band,
                                        what);
    }

    const std::vector<Day>& Days() const { return m_days; }

private:
    std::vector<Line> m_lines;
    std::vector<Day> m_days;
};

// The csv text: a header, then one row per day.
template <int Terms>
void WriteBalanceCsv(std::ostream& out, const std::array<const char*, Terms>& names,
                     const std::vector<BalanceDay<Terms>>& days) {
    out << "day,pixels";
    for (const char* name : names) out << ',' << name;
    out << '\n';
    for (const BalanceDay<Terms>& d : days) {
        out << d.day << ',' << d.pixels;
        for (double value : d.mean) out << ',' << balance_detail::FormatFigure(value);
        out << '\n';
    }
}

// The rows of a csv whose header names `names`; nothing when it is malformed or another
// balance's.
template <int Terms>
std::optional<std::vector<BalanceDay<Terms>>> ReadBalanceCsv(
    std::istream& in, const std::array<const char*, Terms>& names) {
    std::string line, header = "day,pixels";
    for (const char* name : names) header += std::string(",") + name;
    if (!std::getline(in, line) || line != header) return std::nullopt;
    std::vector<BalanceDay<Terms>> days;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::istringstream fields(line);
        BalanceDay<Terms> d;
        char comma = 0;
        if (!(fields >> d.day >> comma >> d.pixels)) return std::nullopt;
        for (double& value : d.mean)
            if (!(fields >> comma >> value) || comma != ',') return std::nullopt;
        days.push_back(d);
    }
    return days;
}

// Rewrites the file at `path` with `days`; a resumed run (firstDay > 0) keeps the rows of
// the days before `firstDay` that an earlier run wrote. When the earlier file cannot be read
// as this balance's (other columns, from an earlier version, or damaged), its rows are not
// kept and `earlierRowsLost` (when given) is set. The reason when it cannot be written.
template <int Terms>
std::optional<std::string> WriteBalanceFile(const std::string& path,
                                            const std::array<const char*, Terms>& names,
                                            const std::vector<BalanceDay<Terms>>& days,
                                            int firstDay, bool* earlierRowsLost = nullptr) {
    std::vector<BalanceDay<Terms>> rows;
    if (firstDay > 0) {
        if (auto text = balance_detail::ReadText(path); text && !text->empty()) {
            std::istringstream earlier(*text);
            if (auto kept = ReadBalanceCsv<Terms>(earlier, names)) {
                for (const BalanceDay<Terms>& d : *kept)
                    if (d.day < firstDay) rows.push_back(d);
            } else if (earlierRowsLost) {
                *earlierRowsLost = true;
            }
        }
    }
    rows.insert(rows.end(), days.begin(), days.end());
    std::ostringstream text;
    WriteBalanceCsv<Terms>(text, names, rows);
    return balance_detail::ReplaceFile(path, text.str());
}

}  // namespace ostrel
