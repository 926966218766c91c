// Exporting the daily rasters of outputs, or their run totals, or an input raster, as one
// georeferenced file: a
// GeoTIFF of one output with a band per day, or a CF NetCDF file of one or more outputs with a
// time axis. Values are float32 as the model wrote them (climate tenths in their unit); the
// output's fill marks no-data, written at every inactive pixel (mask 0 or land cover 0) and
// at missing station values.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "project/ProjectSettings.h"

namespace ostrel {

enum class ExportFormat { GeoTiff, NetCdf };

struct ExportRequest {
    std::vector<int> slots;  // the outputs; a GeoTIFF holds one
    std::string inputKind;   // instead of outputs: an input raster by its import kind ("dem")
    bool total = false;      // the run totals (template + ".total") instead of day files
    int firstDay = 0;        // days of the year, both included
    int lastDay = 0;
    ExportFormat format = ExportFormat::GeoTiff;
    std::string path;
    int year = 2001;         // calendar year of the time axis and the band dates
    int deflateLevel = 6;    // 0 (none) .. 9
    bool cog = false;        // a GeoTIFF as a cloud-optimised GeoTIFF with overviews
};

struct ExportResult {
    std::vector<int> days;         // the days written, in order (empty for a total or static)
    std::vector<int> missingDays;  // days in the range without a file (the retention rule)
};

// Nothing on failure, with `error` naming the file or the reason.
std::optional<ExportResult> ExportOutput(const ProjectSettings& settings,
                                         const ExportRequest& request, std::string& error);

// The calendar date "YYYY-MM-DD" of day of year `day` of `year` (day 1 is 1 January).
std::string CalendarDate(int year, int day);

}  // namespace ostrel
