// The check a job makes of its own settings copy before it touches any file: a record with an
// impossible grid, day range or output tree fails the job at once with a reason that names the
// field, its value and what is allowed.
#pragma once

#include <optional>
#include <string>

#include "project/ProjectSettings.h"

namespace ostrel {

// Largest grid a job accepts.
constexpr int kMaxJobLines = 4800;
constexpr int kMaxJobPixels = 5700;

// The checks of the record's own values, without looking at the file system: lines 1..4800,
// pixels 1..5700, 1 <= startDay <= endDay <= 366, both resolutions >= 1, nppFactor >= 1.
// Nothing when they hold, otherwise the reason.
std::optional<std::string> CheckJobRecordValues(const ProjectSettings& settings);

// Nothing when the record can be run, otherwise the reason. Always checked: lines 1..4800,
// pixels 1..5700, 1 <= startDay <= endDay <= 366, both resolutions >= 1, nppFactor >= 1.
// `modelRun` true: every output template of the catalogue must be set and its directory must
// exist (the run reads the climate rasters and writes into every sub-directory). `modelRun`
// false (the climate interpolation): the seven climate templates must be set and their
// directory must exist.
std::optional<std::string> CheckJobSettings(const ProjectSettings& settings, bool modelRun);

// Creates the missing directories of the output templates that CheckJobSettings requires for
// the same `modelRun`. Nothing on success, otherwise the reason (which directory, why).
std::optional<std::string> CreateOutputDirectories(const ProjectSettings& settings,
                                                   bool modelRun);

}  // namespace ostrel
