// What `ostrel-cli --help` says of import and export: the same texts in ostrel-cli, which
// lists the commands, and in ostrel-cli-gis, which runs them.
#pragma once

namespace ostrel::cli {

// Followed by " Kinds: " and the kind names in ostrel-cli-gis, which knows them.
inline constexpr const char* kImportDescription =
    "Convert a raster that GDAL reads (GeoTIFF, ASCII grid, NETCDF:file.nc:variable, ...) "
    "into the headerless input raster of a kind, on the project's grid, and set the "
    "project's path of that kind. The raster must lie on the project's grid (size, corners, "
    "WGS 84) unless --resample is given.";

inline constexpr const char* kExportDescription =
    "Write the daily rasters of one output (or its annual total) as one georeferenced file: "
    "a GeoTIFF with one band per day, or a CF NetCDF stack with a time axis (several outputs "
    "in one NetCDF file); float32, WGS 84 from the project's corners, the output's fill "
    "value as no-data at inactive pixels";

}  // namespace ostrel::cli
