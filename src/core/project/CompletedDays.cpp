/*
 * Reads, writes and checks the completed-days record, a small key-value text file in the output
 * directory that names the run's first day and the last day whose outputs are all whole. The
 * reader accepts any lines it does not know. The writer writes the whole text through
 * WriteTargetFile. CheckDayComplete and LastCompleteDay both build on ReadCompletedDays and ignore
 * a record whose first day is not the project's startDay.
 */
#include "project/CompletedDays.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "project/PathRoutines.h"
#include "project/TargetFile.h"

namespace ostrel {

std::string CompletedDaysPath(const ProjectSettings& settings) {
    return JoinPath(PathField(settings.outputDir), kCompletedDaysFileName);
}

std::optional<CompletedDays> ReadCompletedDays(const ProjectSettings& settings) {
    std::ifstream in(CompletedDaysPath(settings));
    if (!in) return std::nullopt;
    std::string line, key;
    CompletedDays days;
    bool first = false, through = false;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int value = 0;
        // Lines that are not a word followed by an integer are skipped, such as the leading "#"
        // line, whose second field is not a number. If a key repeats, its last value wins.
        if (!(fields >> key >> value)) continue;
        if (key == "first-day") first = true, days.firstDay = value;
        if (key == "complete-through-day") through = true, days.throughDay = value;
    }
    // A record missing either key is treated like no record at all.
    if (!first || !through) return std::nullopt;
    return days;
}

std::optional<std::string> WriteCompletedDays(const ProjectSettings& settings,
                                              const CompletedDays& days) {
    const std::string text =
        "# Written by the model run: every output file of the days first-day..complete-through-"
        "day is complete\n"
        "first-day " + std::to_string(days.firstDay) + "\n" +
        "complete-through-day " + std::to_string(days.throughDay) + "\n";
    return WriteTargetFile(CompletedDaysPath(settings), text);
}

std::optional<std::string> CheckDayComplete(const ProjectSettings& settings, int day) {
    const auto record = ReadCompletedDays(settings);
    const std::string path = CompletedDaysPath(settings);
    if (!record)
        return "day " + std::to_string(day) + " is not recorded as complete: " + path +
               " is missing or unreadable (no run has finished a day into this output directory)";
    if (record->firstDay != settings.startDay)
        return "day " + std::to_string(day) + " is not recorded as complete: " + path +
               " belongs to a run that began on day " + std::to_string(record->firstDay) +
               ", not on the project's first day " + std::to_string(settings.startDay);
    // For example, with firstDay 152: throughDay 151 gives "only the initial state is complete",
    // throughDay 155 with day 160 gives "the last complete day is 155", and day 151 passes once
    // throughDay is at least 151.
    if (day > record->throughDay) {
        const std::string last =
            record->throughDay >= record->firstDay
                ? "the last complete day is " + std::to_string(record->throughDay)
                : std::string(record->throughDay == record->firstDay - 1
                                  ? "only the initial state is complete"
                                  : "no day is complete");
        return "day " + std::to_string(day) + " is not complete (the run stopped during it or "
               "before it; " + last + ")";
    }
    return std::nullopt;
}

int LastCompleteDay(const ProjectSettings& settings) {
    const auto record = ReadCompletedDays(settings);
    // With no usable record, every day up to endDay is taken as it stands.
    if (!record || record->firstDay != settings.startDay) return settings.endDay;
    // This clamps a record that runs past the project's end; with throughDay 400 and endDay 365
    // the result is 365. It can fall below startDay when no day is complete.
    return std::min(record->throughDay, static_cast<int>(settings.endDay));
}

}  // namespace ostrel
