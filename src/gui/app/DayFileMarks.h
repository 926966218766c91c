// Which days of a daily output map have a file to open, and why the others have none: the
// retention rule deleted it, the run has not completed the day (its record of complete
// days says so), or it is simply not there. The day list greys the days without a file.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "gui/app/CommandTable.h"
#include "project/ProjectSettings.h"

namespace ostrel::gui {

enum class DayFileState {
    HasFile,      // the file is there and its day complete
    Removed,      // the retention rule deleted it
    NotComplete,  // the run has not completed the day
    Missing,      // not there for another reason
};

struct DayFileMarks {
    int firstDay = 0;
    int lastDay = 0;
    std::vector<DayFileState> states;  // one per day, firstDay first
    // The output's retention interval; nothing when every day's file is kept.
    std::optional<int32_t> interval;
    int lastCompleteDay = 0;

    DayFileState State(int day) const { return states[static_cast<size_t>(day - firstDay)]; }
};

// The days of the project's run for the daily output of map command `id`.
DayFileMarks MarkDayFiles(const ProjectSettings& settings, CommandId id);

// The day list's status line: the retention interval, and how far the run got when it
// did not complete every day.
QString DayFilesStatus(const DayFileMarks& marks);

// Why `day` has no file to open; empty when it has one.
QString DayFileReason(const DayFileMarks& marks, int day);

}  // namespace ostrel::gui
