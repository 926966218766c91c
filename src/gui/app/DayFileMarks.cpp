/*
 * Works out, for each day of a project's run, whether the daily output map of one map command has
 * a file to open, and turns the result into text for the day list. MarkDayFiles reads the run's
 * last complete day and the output's retention rule, replays that rule over the completed days to
 * collect the days it deleted, then checks each day's file on disk. DayFilesStatus and
 * DayFileReason only read the marks it returns.
 */
#include "gui/app/DayFileMarks.h"

#include <QFileInfo>
#include <algorithm>
#include <set>

#include "gui/app/MapCommands.h"
#include "project/CompletedDays.h"
#include "project/OutputCatalogue.h"

namespace ostrel::gui {

DayFileMarks MarkDayFiles(const ProjectSettings& settings, CommandId id) {
    DayFileMarks marks;
    marks.firstDay = settings.startDay;
    // The max keeps lastDay no earlier than firstDay, so a project whose end day precedes its
    // start day still gets one entry in states rather than none.
    marks.lastDay = std::max(settings.startDay, settings.endDay);
    // The record lives in the output directory; without one there is none to read.
    marks.lastCompleteDay =
        PathField(settings.outputDir).empty() ? marks.lastDay : LastCompleteDay(settings);
    const std::optional<int> slot = MapCommandSlot(id);
    // The days whose files the rule deleted at the end of the days the run completed.
    std::set<int> removed;
    if (slot) {
        bool previousDay = false;
        if (const int32_t* interval = RetentionInterval(settings, *slot, &previousDay)) {
            marks.interval = *interval;
            // The replay stops at the last complete day, so only days the run finished can have
            // deleted a file.
            for (int day = marks.firstDay; day <= std::min(marks.lastDay, marks.lastCompleteDay); ++day)
                if (const std::optional<int> gone =
                        RetentionDayToDelete(*slot, *interval, day, settings.startDay))
                    removed.insert(*gone);
        }
    }
    for (int day = marks.firstDay; day <= marks.lastDay; ++day) {
        const QString path = QString::fromStdString(MapCommandPath(settings, id, day));
        DayFileState state = DayFileState::HasFile;
        // A day past the last complete day is NotComplete whether or not its file exists.
        if (day > marks.lastCompleteDay)
            state = DayFileState::NotComplete;
        else if (path.isEmpty() || !QFileInfo(path).isFile())
            state = removed.count(day) ? DayFileState::Removed : DayFileState::Missing;
        marks.states.push_back(state);
    }
    return marks;
}

QString DayFilesStatus(const DayFileMarks& marks) {
    QString text;
    // No interval and an interval of 1 both read as every day kept; 0 or below reads as none kept.
    if (!marks.interval || *marks.interval == 1)
        text = "Every day's file is kept (retention interval 1).";
    else if (*marks.interval <= 0)
        text = QString("No day's file is kept (retention interval %1).").arg(*marks.interval);
    else
        text = QString("A file is kept every %1 days (retention interval %1).").arg(*marks.interval);
    // Nothing is added when the last complete day reaches or passes lastDay.
    if (marks.lastCompleteDay < marks.firstDay)
        text += " The run has completed no day yet.";
    else if (marks.lastCompleteDay < marks.lastDay)
        text += QString(" The run has completed days %1-%2.").arg(marks.firstDay).arg(marks.lastCompleteDay);
    return text + " Greyed days have no file.";
}

QString DayFileReason(const DayFileMarks& marks, int day) {
    // Days outside the run are answered first, because State would index states out of range for
    // them.
    if (day < marks.firstDay || day > marks.lastDay) return "Not a day of the run.";
    switch (marks.State(day)) {
        case DayFileState::HasFile:
            return {};
        case DayFileState::Removed:
            return QString("Deleted by the retention rule (interval %1).").arg(marks.interval.value_or(0));
        case DayFileState::NotComplete:
            return marks.lastCompleteDay < marks.firstDay
                       ? QString("Not complete: the run has completed no day yet.")
                       : QString("Not complete: the run's last complete day is %1.").arg(marks.lastCompleteDay);
        case DayFileState::Missing:
            break;
    }
    return "No file: the run did not write it, or it was moved or deleted.";
}

}  // namespace ostrel::gui
