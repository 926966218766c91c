/*
 * Turns a project's corner coordinates into a grid georeference. GeoreferenceOf derives the origin
 * and the per-pixel steps from the settings. The resulting struct reports whether it spans an
 * area, gives its affine transform in GDAL order and gives a one-line description for messages.
 */
#include "project/Georeference.h"

#include <cmath>
#include <cstdio>

namespace ostrel {

const char* const kWgs84EsriWkt =
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
    "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";

bool GridGeoreference::HasExtent() const {
    return std::isfinite(pixelX) && std::isfinite(pixelY) && pixelX != 0.0 && pixelY != 0.0;
}

std::array<double, 6> GridGeoreference::Transform() const {
    return {originX, pixelX, 0.0, originY, 0.0, pixelY};
}

std::string GridGeoreference::Describe() const {
    char text[256];
    std::snprintf(text, sizeof text,
                  "%d lines x %d pixels, upper-left corner (lon %.6f, lat %.6f), "
                  "pixel size %.9g x %.9g degrees",
                  lines, pixels, originX, originY, pixelX, pixelY);
    return text;
}

GridGeoreference GeoreferenceOf(const ProjectSettings& s) {
    GridGeoreference g;
    g.lines = s.lines;
    g.pixels = s.pixels;
    g.originX = s.ulLongitude;
    g.originY = s.ulLatitude;
    // Example: ulLongitude 10, lrLongitude 12 and 400 pixels give pixelX 0.005. With zero pixels
    // or lines the step stays 0, so HasExtent reports false.
    if (s.pixels > 0) g.pixelX = (double(s.lrLongitude) - double(s.ulLongitude)) / s.pixels;
    if (s.lines > 0) g.pixelY = (double(s.lrLatitude) - double(s.ulLatitude)) / s.lines;
    return g;
}

}  // namespace ostrel
