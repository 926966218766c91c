// Exporting the daily rasters of one output, or its annual total, as one georeferenced file:
// a GeoTIFF with a band per day, or a CF NetCDF stack with a time axis. Values are float32 as
// the model wrote them (climate tenths as their unit), with the output's fill as no-data.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "project/ProjectSettings.h"

namespace ostrel {

enum class ExportFormat { GeoTiff, NetCdf };

struct ExportRequest {
    int slot = 0;
    bool total = false;    // the annual total (template + ".total") instead of day files
    int firstDay = 0;      // days of the year, both included
    int lastDay = 0;
    ExportFormat format = ExportFormat::GeoTiff;
    std::string path;
    int year = 2001;       // calendar year of the time axis
};

struct ExportResult {
    std::vector<int> days;         // the days written, in order (empty for a total or static)
    std::vector<int> missingDays;  // days in the range without a file (the retention rule)
};

// Nothing on failure, with `error` naming the file or the reason.
std::optional<ExportResult> ExportOutput(const ProjectSettings& settings,
                                         const ExportRequest& request, std::string& error);

}  // namespace ostrel
