// Reading and writing settings files for the command line, with the reason of a failure.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "project/ProjectSettings.h"
#include "project/TargetFile.h"

namespace ostrel::cli {

// Reads a settings file. On failure returns nothing and sets `error` to
// "Error Reading Ostrel Project Settings File." followed by the reason (missing, not a
// regular file, unreadable, shorter than 32504 bytes).
std::optional<ProjectSettings> LoadSettings(const std::string& path, std::string& error);

// Writes the record through a temporary file in the same directory that replaces `path`
// only once it is complete, so a failed write never destroys the previous project. On
// failure sets `error` to "Error Writing Ostrel Project Settings File." plus the reason.
// A path that is not a regular file, or is one of `protectedFiles`, is refused untouched.
bool SaveSettings(const std::string& path, const ProjectSettings& settings, std::string& error,
                  const std::vector<ProtectedFile>& protectedFiles = {});

// Prints `message` to stderr and ends the command with a non-zero exit status.
[[noreturn]] void FailSettingsCommand(const std::string& message, int status = 1);

}  // namespace ostrel::cli
