// The scaled copy of a project: the checks of the scaling dialog (factor, new folders), the
// parameters of the scaling job for a project, the climate file copy and the new settings
// record that describes the coarser grid and points at the scaled files.
#pragma once

#include <optional>
#include <string>

#include "scaling/ScalingJob.h"
#include "project/ProjectSettings.h"

namespace ostrel {

struct ScaledGrid {
    int32_t horzResolution = 0;
    int32_t vertResolution = 0;
    int32_t lines = 0;
    int32_t pixels = 0;
};

// "Scaling factor is too small" below 2, "Scaling factor is too large" above the smaller of
// lines and pixels; empty when the factor is accepted.
std::string CheckScalingFactor(int32_t factor, int32_t lines, int32_t pixels);

// The grid of the project scaled by an accepted factor: resolutions x f, lines and pixels / f
// (remainder dropped).
ScaledGrid ScaleGrid(const ProjectSettings& settings, int32_t factor);

// A folder for the scaled inputs: given, existing, and none of the folders the job reads its
// rasters from (compared as folders on disk, so a trailing separator or another spelling of
// the same folder makes no difference).
bool IsValidScaledInputDirectory(const ProjectSettings& settings, const std::string& folder);

// A folder for the scaled project's outputs: given, existing, and not the project's own
// output directory.
bool IsValidScaledOutputDirectory(const ProjectSettings& settings, const std::string& folder);

// Fills the job's parameters: every scaled raster of the project with its destination in
// `inputFolder` (optional rasters only when the project names them). A reason when a needed
// raster is not named or a destination path would be too long.
std::optional<std::string> PrepareScaling(const ProjectSettings& settings, int32_t factor,
                                          const std::string& inputFolder,
                                          ScalingParameters& parameters);

// Copies the station climate file into `inputFolder` under its own name, replacing a file of
// that name; a copy onto itself is skipped. False when the copy failed.
bool CopyClimateFile(const ProjectSettings& settings, const std::string& inputFolder);

// The record of the scaled project: the grid and resolutions of the scaled grid, the corners
// of the centred area that was scaled, every input path moved into `inputFolder`, the output
// directory `outputFolder` with every output template rebuilt below it. A reason when a path
// would exceed the field.
std::optional<std::string> BuildScaledSettings(const ProjectSettings& settings, int32_t factor,
                                               const std::string& inputFolder,
                                               const std::string& outputFolder,
                                               ProjectSettings& scaled);

}  // namespace ostrel
