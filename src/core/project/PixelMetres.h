// The ground size of a project's pixel in metres, from its corner coordinates on the WGS 84
// ellipsoid at the grid's central latitude, to check the resolutions the settings state.
#pragma once

#include <optional>
#include <string>

#include "project/Georeference.h"
#include "project/ProjectSettings.h"

namespace ostrel {

struct PixelMetres {
    double eastWest = 0.0;    // width of a pixel (along a parallel)
    double northSouth = 0.0;  // height of a pixel (along a meridian)
};

// Nothing when the corners span no grid.
std::optional<PixelMetres> PixelSizeInMetres(const GridGeoreference& grid);

// A sentence naming the resolution of the settings that differs from the corners' pixel
// size by more than `tolerance` (a fraction: 0.01 for 1 %), or nothing when both agree or the
// corners span no grid.
std::optional<std::string> ResolutionMismatch(const ProjectSettings& settings, double tolerance);

}  // namespace ostrel
