// The float input rasters must hold finite numbers inside the watershed: one NaN or infinity
// in a biomass pool, a soil carbon pool, the initial water table or soil temperature, the
// soil depth or the terrain spreads through the day's steps into many outputs. This check
// reads them once before a job writes anything.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "project/ProjectSettings.h"
#include "project/Sha256.h"

namespace ostrel {

// The first NaN or infinity at an active pixel (watershed mask and land cover both not 0;
// every pixel when those rasters cannot be read) of the float inputs the job reads: the
// terrain (elevation, slope, aspect) for the climate interpolation; elevation, soil depth,
// initial water table and soil temperature, the carbon and biomass pools and, with the
// pedotransfer functions, the soil composition for the model run. The reason names the
// raster, its file, the line and the pixel (both counted from 1). Rasters that are missing
// or of the wrong size are left to the job, which reports them in its own words. `more`
// names further float rasters the job reads as inputs (a resumed run: the state an earlier
// run left), checked the same way. With `digests`, every raster the check reads through to its
// end (the float rasters, the watershed mask and the land cover) is added to it with its
// size and SHA-256, taken from the very rows the check reads. The rasters are checked side by
// side on `threads` workers; the reason is the one a single pass in line order gives.
struct NamedRaster {
    std::string what;  // "state raster of day 172"
    std::string path;
};
std::optional<std::string> FindNonFiniteInput(const ProjectSettings& settings, bool modelRun,
                                              const std::vector<NamedRaster>& more = {},
                                              std::vector<FileDigest>* digests = nullptr,
                                              int threads = 1);

}  // namespace ostrel
