// Every input file a project names (rasters and the station file), each with what it is to
// the project, so that a command writing a file can refuse to write over one of them.
#pragma once

#include <vector>

#include "project/ProjectSettings.h"
#include "project/TargetFile.h"

namespace ostrel {

// The named inputs of `settings` in record order; empty path fields are left out. The role
// reads "the project's elevation raster (demFile)".
std::vector<ProtectedFile> ProjectInputFiles(const ProjectSettings& settings);

}  // namespace ostrel
