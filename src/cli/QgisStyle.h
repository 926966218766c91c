// A QGIS layer style (.qml) with the colour classes of a map window, so that QGIS draws a
// raster with the same breakpoints and colours as the program.
#pragma once

#include <string>

#include "viewer/Map.h"

namespace ostrel::cli {

// A discrete pseudocolour style of band 1: one item per colour interval of `map`, labelled as
// the legend labels it (scaled integers in their unit). `scale` converts the map's stored values to the values QGIS shows
// (0.1 for climate tenths whose .aux.xml gives that scale; 1 otherwise).
std::string QgisStyleText(const CMap& map, double scale);

}  // namespace ostrel::cli
