// The time series of a daily output: for every simulated day that has a file, the average of
// the output over a rectangle of the grid, counting only active pixels (watershed mask not 0
// and land cover not 0; inactive pixels hold fill values), in the output's unit (the 16-bit
// climate outputs, stored in tenths, divided by 10). The averaging runs as a job
// (job kind 2); the text file of a series holds one line "%d\t%.10f\n" per point.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jobs/Job.h"
#include "project/ProjectSettings.h"

namespace ostrel {

// A state output of a run from day 1 to day 366 has files for days 0 ... 366.
constexpr int kMaxSeriesDays = 367;

struct SeriesPoint {
    int32_t day = 0;
    float value = 0.0f;
    bool operator==(const SeriesPoint&) const = default;
};

// Parameters and result of the averaging job.
struct CurvePointsParameters : JobParameters {
    std::string m_szSeriesTemplate;  // output template (the day file path without its day)
    std::string m_szMaskPath;        // watershed mask (uint8)
    std::string m_szLandCoverPath;   // land cover (uint8); empty: the mask alone decides
    int32_t m_nFirstDay = 0;
    int32_t m_nLastDay = 0;
    int32_t m_nSeriesPixels = 0;     // raster columns; the lines come from the settings copy
    int32_t m_nX0 = 0, m_nY0 = 0, m_nX1 = 0, m_nY1 = 0;  // zero-based, inclusive
    int32_t m_nSeriesType = 4;       // element type code of the output
    int32_t m_nMaskType = 0;
    int32_t m_nMaskOutside = 0;

    // Result: one point per day that has a file, ascending.
    std::vector<SeriesPoint> m_fSeries;
};

// Worker of job kind 2. Fails when a parameter is out of range, the mask or a day file has
// the wrong size, a day has no active pixel in the rectangle, no day has a file, or the user
// stops it.
int RunCurvePointsThread(Job& job);

// The first day whose file an output template has: startDay - 1 for the state outputs that
// the run writes for the day before the first (soil B, saturated suction, saturated Kv,
// saturation deficit, unsaturated storage, water table), startDay otherwise.
int SeriesFirstDay(const ProjectSettings& settings, const std::string& outputTemplate);

// Fills the parameters of a series over the rectangle (x0, y0)-(x1, y1) (zero-based,
// inclusive) of the output whose template is given. A reason when the rectangle lies outside
// the grid or the type is unknown.
std::optional<std::string> PrepareCurvePoints(const ProjectSettings& settings,
                                              const std::string& outputTemplate,
                                              int32_t typeCode, int32_t x0, int32_t y0,
                                              int32_t x1, int32_t y1,
                                              CurvePointsParameters& parameters);

// A value as the graph keeps it: printed with `decimals` digits and read back.
float RoundToDecimals(float value, int decimals);

// The text of a saved series: "%d\t%.10f\n" per point, in the order given.
std::string FormatSeriesText(const std::vector<SeriesPoint>& points);

// Writes FormatSeriesText to `path`. False when the file cannot be created or written.
bool WriteSeriesFile(const std::string& path, const std::vector<SeriesPoint>& points);

}  // namespace ostrel
