// ESRI .hdr sidecars (BIL layout) and their .prj: a headerless raster with these two files
// beside it opens directly in QGIS, ArcGIS and GDAL with its grid, element type, byte order,
// no-data value and WGS 84 georeference.
#pragma once

#include <optional>
#include <string>

#include "project/Georeference.h"

namespace ostrel {

// The sidecar name GDAL looks for: the raster's name with its last extension replaced by
// ".hdr" ("Daily_NPP152.bin" -> "Daily_NPP152.hdr", "Daily_NPP.bin.total" ->
// "Daily_NPP.bin.hdr").
std::string SidecarPath(const std::string& rasterPath, const char* extension = ".hdr");

// The text of the .hdr of a raster of element type `typeCode` on `grid`.
std::string EsriHeaderText(const GridGeoreference& grid, int typeCode,
                           std::optional<double> noData);

// Writes the .hdr (and, when the grid has an extent, the .prj) beside `rasterPath`.
// Nothing on success, otherwise the reason naming the file.
std::optional<std::string> WriteEsriSidecar(const std::string& rasterPath,
                                            const GridGeoreference& grid, int typeCode,
                                            std::optional<double> noData);

}  // namespace ostrel
