// The screenshot tests show a daily map of the run the environment names: the last day of the
// project that still has its file (the retention rule may have deleted the others).
#pragma once

#include <QFileInfo>
#include <QString>

#include "gui/app/OstrelApp.h"
#include "project/PathRoutines.h"

namespace ostrel::gui::test {

// The last day of the current project whose file of output `slot` exists; the start day when
// none does.
inline int LastDayWithFile(const COstrelApp& app, int slot) {
    const ProjectSettings& settings = app.Settings();
    int day = settings.endDay;
    while (day > settings.startDay &&
           !QFileInfo::exists(QString::fromStdString(
               BuildNumberedPath(PathField(settings.outputPaths[slot]), day))))
        --day;
    return day;
}

}  // namespace ostrel::gui::test
