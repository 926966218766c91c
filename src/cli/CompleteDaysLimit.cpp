/*
 * Trims a project's day range to the days its run finished. It either leaves the settings alone,
 * lowers endDay with a note, or fails with the completeness check's reason for the first day.
 */
#include "CompleteDaysLimit.h"

#include <iostream>

#include "project/CompletedDays.h"

namespace ostrel::cli {

bool LimitToCompleteDays(const std::string& command, ProjectSettings& settings) {
    const int last = LastCompleteDay(settings);
    if (last >= settings.endDay) return true;
    if (last < settings.startDay) {
        std::cerr << command << ": no day of the run is complete ("
                  << *CheckDayComplete(settings, settings.startDay) << ")\n";
        return false;
    }
    // Example: with days 1..10 and last complete day 7, the note names days 8..10 and endDay
    // becomes 7.
    std::cerr << command << ": note: days " << last + 1 << ".." << settings.endDay
              << " are left out: the run stopped during day " << last + 1
              << " (the last complete day is " << last << ")\n";
    settings.endDay = last;
    return true;
}

}  // namespace ostrel::cli
