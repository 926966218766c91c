// One output of two runs on the same grid compared: the map of B - A pixel by pixel with the
// statistics of the difference over the active pixels of A (watershed mask and land cover
// not 0), and the basin-mean series of the two runs compared day by day. The command line
// and the desktop's "Compare With..." both work from here, so they agree to the last digit.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "project/ProjectSettings.h"
#include "viewer/OutputMapCommands.h"
#include "viewer/TimeSeries.h"

namespace ostrel {

// The output a map file of a project is: its slot, the kind of file and its day (0 for
// files that are not day files); nothing when the path is no output of the project.
struct ComparedOutput {
    int slot = -1;
    OutputFileKind kind = OutputFileKind::Day;
    int day = 0;
};
std::optional<ComparedOutput> FindOutputOfPath(const ProjectSettings& settings,
                                               const std::string& path, int day);

// The element type an output's files are written in.
int OutputTypeCode(int slot, OutputFileKind kind);

// A reason naming both projects when their grids differ in lines or pixels.
std::optional<std::string> GridMismatch(const ProjectSettings& a, const std::string& nameA,
                                        const ProjectSettings& b, const std::string& nameB);

struct MapDifference {
    std::vector<double> values;  // B - A per pixel, line after line
    long long activePixels = 0;
    long long differingPixels = 0;
    double mean = 0, minimum = 0, maximum = 0;
    double largest = 0;  // the difference of largest magnitude (the first of equals)
    int largestLine = 0, largestPixel = 0;  // 1-based
};

// Reads the two rasters (of `typeCode`, `a`'s grid) and the mask and land cover of `a`, and
// works out B - A. A reason, naming the file, when a file is missing or of another size, or
// when `a` has no active pixel.
std::optional<std::string> DifferenceOfMaps(const ProjectSettings& a, const std::string& pathA,
                                            const std::string& pathB, int typeCode,
                                            MapDifference& result);

// The difference as raster bytes of the output's type: float32 as it is, integers saturated
// at the limits of their type.
std::string DifferenceBytes(const std::vector<double>& values, int typeCode);

// "OUTPUT, B - A over N active pixels: mean .., min .., max ..; K pixels differ; largest
// difference .. at line L, pixel P" (or "...; no pixel differs")
std::string FormatMapDifference(const std::string& output, const MapDifference& d);

// Decimals that show a difference of `magnitude` with about three significant digits: never
// fewer than the output's own, never more than a map holds.
int DifferenceDecimals(double magnitude, int outputDecimals);

// The precision a difference map of the output is opened with: float outputs as above (from
// the output's own decimals); integer outputs, whose values a map does not scale, at the
// output's own (tenths of the climate outputs shown in their unit).
int DifferenceMapDecimals(int slot, OutputFileKind kind, double magnitude);

struct SeriesDifferenceRow {
    int day = 0;
    double a = 0, b = 0;
    double Difference() const { return b - a; }
};

struct SeriesDifference {
    std::vector<SeriesDifferenceRow> rows;  // the days both series have, ascending
    std::vector<int> onlyA, onlyB;          // days one series has and the other lacks
    double mean = 0, minimum = 0, maximum = 0;
    double largest = 0;  // the daily difference of largest magnitude (the first of equals)
    int largestDay = 0;
    int differingDays = 0;
};

// Pairs the two series by day and sums up B - A; no rows when they share no day.
SeriesDifference DifferenceOfSeries(const std::vector<SeriesPoint>& a,
                                    const std::vector<SeriesPoint>& b);

// The table "Day\tA\tB\tB - A" (values "%.10f") and the summary line
// "OUTPUT basin mean, B - A over N days: mean .., min .., max ..; K days differ; largest
// difference .. on day D" (or "...; no day differs"), with the days only one series has
// named after it.
std::string FormatSeriesDifference(const std::string& output, const SeriesDifference& d);

}  // namespace ostrel
