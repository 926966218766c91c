// ESRI .hdr sidecars beside the rasters a model run or a climate interpolation left on disk,
// so that GIS tools open the headerless outputs directly.
#pragma once

#include <optional>
#include <string>

#include "project/ProjectSettings.h"

namespace ostrel {

// Every output slot of the model run: the static soil rasters, each day file from startDay - 1
// to endDay that exists (the retention rule deletes some, and their old sidecars with them),
// the annual totals and, with pedotransfer, the derived texture raster. Nothing on success,
// otherwise the first file that could not be written.
std::optional<std::string> WriteRunSidecars(const ProjectSettings& settings);

// The seven climate rasters of every simulated day.
std::optional<std::string> WriteClimateSidecars(const ProjectSettings& settings);

}  // namespace ostrel
