/*
 * Turns the run's list of written files, each with its count of NaN and infinite values, into one
 * warning line. Each path is cut to its file name and split into an output name and a trailing day
 * number. Counts are summed per output, and outputs are listed in the order they first appear.
 * Each output names at most eight of its days.
 */
#include "model/NonFiniteReport.h"

#include <cctype>
#include <map>

#include "project/PathRoutines.h"

namespace ostrel {

namespace {

struct OutputCount {
    std::vector<std::string> days;
    long long values = 0;
};

// "Daily_GPP31.bin" -> ("Daily_GPP", "31"); a name without a day number keeps its name.
std::pair<std::string, std::string> SplitDay(const std::string& fileName) {
    std::string stem = fileName, extension;
    const auto dot = fileName.rfind('.');
    // The `dot > 0` test keeps a name that starts with its only dot, such as ".bin", whole as the
    // stem.
    if (dot != std::string::npos && dot > 0) {
        stem = fileName.substr(0, dot);
        extension = fileName.substr(dot);
    }
    std::size_t digits = stem.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(stem[digits - 1]))) --digits;
    // A stem with no trailing digits, or one made only of digits ("31.bin"), keeps the full name
    // with its extension and gets no day. Otherwise "Daily_GPP31.bin" stops the scan at index 9
    // and drops the extension.
    if (digits == stem.size() || digits == 0) return {fileName, ""};
    return {stem.substr(0, digits), stem.substr(digits)};
}

}  // namespace

std::optional<std::string> DescribeNonFiniteOutputs(
    const std::vector<std::pair<std::string, long long>>& files) {
    if (files.empty()) return std::nullopt;
    std::map<std::string, OutputCount> outputs;
    // The map sorts by name, so this separate list keeps the order in which outputs first appear.
    std::vector<std::string> order;
    long long total = 0;
    for (const auto& [path, count] : files) {
        const auto [output, day] = SplitDay(FileNameOfPath(path));
        auto [it, added] = outputs.try_emplace(output);
        if (added) order.push_back(output);
        if (!day.empty()) it->second.days.push_back(day);
        it->second.values += count;
        total += count;
    }
    constexpr std::size_t kNamedDays = 8;
    std::string text = std::to_string(total) + " NaN or infinite values reached " +
                       std::to_string(files.size()) + " output file" +
                       (files.size() == 1 ? "" : "s") + ": ";
    for (std::size_t i = 0; i < order.size(); ++i) {
        const OutputCount& o = outputs[order[i]];
        if (i > 0) text += "; ";
        text += order[i] + " (";
        if (!o.days.empty()) {
            text += o.days.size() == 1 ? "day " : "days ";
            for (std::size_t d = 0; d < o.days.size() && d < kNamedDays; ++d)
                text += (d > 0 ? ", " : "") + o.days[d];
            // Example: an output with 10 days names the first eight, then adds " and 2 more".
            if (o.days.size() > kNamedDays)
                text += " and " + std::to_string(o.days.size() - kNamedDays) + " more";
            text += ": ";
        }
        text += std::to_string(o.values) + (o.values == 1 ? " value)" : " values)");
    }
    return text;
}

}  // namespace ostrel
