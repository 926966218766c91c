// The record of complete days beside a run's outputs: a model run rewrites it before it
// touches any output (nothing of the days it will write counts as complete) and after every
// day that every process has finished, so that a run killed in the middle of a day (node
// loss, Ctrl-C, a full disk) leaves a record of the last day whose files are all whole.
// A resumed run and the commands that read day files trust only the days it names.
#pragma once

#include <optional>
#include <string>

#include "project/ProjectSettings.h"

namespace ostrel {

// The file name, in the project's output directory.
inline constexpr const char* kCompletedDaysFileName = "ostrel-completed-days.txt";

struct CompletedDays {
    int firstDay = 0;    // the first day the run simulated (the project's startDay then)
    int throughDay = 0;  // every day firstDay..throughDay is complete; firstDay - 1 is the
                         // initial state; below that, nothing is complete yet
};

// outputDir + "/ostrel-completed-days.txt".
std::string CompletedDaysPath(const ProjectSettings& settings);

// The record, or nothing when there is none (no run has written one) or it cannot be read.
std::optional<CompletedDays> ReadCompletedDays(const ProjectSettings& settings);

// Writes the record (through a temporary file, renamed into place). Nothing on success,
// otherwise the reason naming the file.
std::optional<std::string> WriteCompletedDays(const ProjectSettings& settings,
                                              const CompletedDays& days);

// Nothing when day `day` (a day of the project's run, or startDay - 1 for the initial
// state) is recorded as complete; otherwise the reason: no record, a record of another
// period, or the last complete day.
std::optional<std::string> CheckDayComplete(const ProjectSettings& settings, int day);

// The last day of startDay..endDay whose files the record calls complete; startDay - 1 (or
// less) when none is. Without a record, or with a record of another period, endDay: files
// written before the record existed are taken as they are.
int LastCompleteDay(const ProjectSettings& settings);

}  // namespace ostrel
