// Slope and aspect from an elevation raster, so that a project needs only a DEM. Horn's
// third-order finite difference over the eight neighbours (Horn 1981, as GIS tools compute
// it), with the pixel sizes in metres of the project.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "project/ProjectSettings.h"
#include "project/SentinelValues.h"

namespace ostrel {

enum class TerrainMeasure { Slope, Aspect };

// Slope in degrees (0..90), or aspect in degrees of the direction the slope faces (0 = north,
// clockwise, [0, 360); -1 where the surface is flat). A neighbour outside the grid or without
// data is extrapolated linearly from the cells before it (its column, line or diagonal), or
// takes the centre's elevation. `dem` holds lines x pixels values, top row first.
std::vector<float> ComputeTerrain(const std::vector<float>& dem, int lines, int pixels,
                                  double pixelWidth, double pixelHeight, TerrainMeasure measure);

// Reads the project's DEM, writes slope or aspect to `destination` (through a temporary file).
// Nothing on success, otherwise the reason naming the file.
std::optional<std::string> DeriveTerrainRaster(const ProjectSettings& settings,
                                               TerrainMeasure measure,
                                               const std::string& destination);

}  // namespace ostrel
