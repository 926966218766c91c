// The daily average of an output over a rectangle of the grid (the whole grid: the basin
// mean), computed by the desktop's averaging job with its progress on standard error.
#pragma once

#include <string>
#include <vector>

#include "DailyOutput.h"
#include "project/ProjectSettings.h"
#include "viewer/TimeSeries.h"

namespace ostrel::cli {

// Columns x0..x1 and lines y0..y1, 1-based and inclusive. Returns the job's exit status: 0
// with `points` filled; otherwise the reason has been printed, prefixed with `command`.
int AverageOutputSeries(const std::string& command, const ProjectSettings& settings,
                        const DailyOutput& output, int x0, int y0, int x1, int y1,
                        std::vector<SeriesPoint>& points);

}  // namespace ostrel::cli
