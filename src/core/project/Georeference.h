// Where a project's grid lies on the Earth. The corner latitudes and longitudes of the
// settings are the outer corners of the grid in WGS 84 (east and north positive): the origin
// is the upper-left corner and the pixel size is the span divided by the pixel or line count.
#pragma once

#include <array>
#include <string>

#include "project/ProjectSettings.h"

namespace ostrel {

struct GridGeoreference {
    int lines = 0;
    int pixels = 0;
    double originX = 0.0;  // longitude of the upper-left corner
    double originY = 0.0;  // latitude of the upper-left corner
    double pixelX = 0.0;   // degrees per column (positive when lrLongitude > ulLongitude)
    double pixelY = 0.0;   // degrees per line (negative when the grid runs north to south)

    // True when the corners span a grid (both pixel sizes non-zero and finite).
    bool HasExtent() const;
    // The affine transform in GDAL's order: originX, pixelX, 0, originY, 0, pixelY.
    std::array<double, 6> Transform() const;
    // "lines x pixels, lon W..E, lat S..N" style text naming the grid, for messages.
    std::string Describe() const;
};

GridGeoreference GeoreferenceOf(const ProjectSettings& settings);

// WGS 84 as an ESRI-style WKT, the form a .prj sidecar holds.
extern const char* const kWgs84EsriWkt;

}  // namespace ostrel
