// Converting a raster that GDAL reads (GeoTIFF, ASCII grid, a NetCDF variable, ...) into the
// headerless raster of one input kind on the project's grid.
#pragma once

#include <optional>
#include <string>

#include "gis/ImportKinds.h"
#include "project/ProjectSettings.h"

namespace ostrel {

enum class Resampling { None, Nearest, Average, Mode };

// "nearest", "average", "mode" -> the method; nothing for any other text.
std::optional<Resampling> ParseResampling(const std::string& text);

struct ImportRequest {
    std::string source;       // anything GDAL opens, e.g. "dem.tif" or "NETCDF:x.nc:lai"
    std::string destination;  // the headerless raster to write
    int band = 1;
    // None: the source must lie on the project's grid (same size, corners and WGS 84); it is
    // then copied value for value. Otherwise it is warped onto the grid with this method.
    Resampling resampling = Resampling::None;
    // The stored value is source value x scale + offset (LAI in m2/m2 x 10 -> tenths).
    double scale = 1.0;
    double offset = 0.0;
};

struct ImportResult {
    long long noDataPixels = 0;   // pixels written as the kind's no-data value
    // Pixels of a byte kind whose averaged or scaled value had a fraction, rounded to the
    // nearest whole value.
    long long roundedPixels = 0;
};

// Writes the destination (through a temporary file, so a failed import leaves an earlier
// file as it was). On failure returns nothing and sets `error`: a source on another grid
// names both grids; a value that does not fit the kind's element type names the first such
// pixel (1-based line and pixel).
std::optional<ImportResult> ImportRaster(const ProjectSettings& settings, const ImportKind& kind,
                                         const ImportRequest& request, std::string& error);

}  // namespace ostrel
