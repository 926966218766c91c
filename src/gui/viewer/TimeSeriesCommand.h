// The three "Time Series" commands of the View menu share one procedure: the daily average of
// the active map's output over a rectangle, computed behind the progress dialog and shown in
// the one time-series window.
#pragma once

#include <QPointer>
#include <QString>
#include <string>

#include "gui/viewer/ListGraphDlg.h"
#include "project/ProjectSettings.h"

namespace ostrel {
class CMap;
}

namespace ostrel::gui {

// What the series is taken from: the map window's map, the path its document opened and the
// document's day.
struct SeriesSource {
    const CMap* map = nullptr;
    std::string documentPath;
    int day = -1;
};

// Computes the series over columns x0..x1 and lines y0..y1 (zero-based, inclusive) and shows
// it in `window` (created when null). False, with nothing shown, when the day lies outside
// the simulated days, the rectangle outside the grid, or the job failed or was cancelled; the
// caller then shows its own message.
bool TimeSeries(const ProjectSettings& settings, const SeriesSource& source, int x0, int y0,
                int x1, int y1, QPointer<CListGraphDlg>& window, QWidget* parent = nullptr);

// The callers' messages.
inline const char* kEntireRegionFailed =
    "Based on the current mask, one of the day-files had no legal points.";
inline const char* kPointFailed = "Based on the current mask, one of the day-files had an illegal point.";
inline const char* kSubRegionFailed =
    "Based on the current mask, selected area for one of the day-files had no legal points.";

}  // namespace ostrel::gui
