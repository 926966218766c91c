#include "SettingsFile.h"

#include <CLI/CLI.hpp>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

#include "io/FileFaults.h"
#include "project/TargetFile.h"

namespace ostrel::cli {

namespace fs = std::filesystem;

std::optional<ProjectSettings> LoadSettings(const std::string& path, std::string& error) {
    const std::string prefix = "Error Reading Ostrel Project Settings File. " + path + ": ";
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        error = prefix + "no such file.";
        return std::nullopt;
    }
    if (!fs::is_regular_file(status)) {
        error = prefix + "not a regular file.";
        return std::nullopt;
    }
    const auto size = fs::file_size(path, ec);
    // A longer file is not a settings file either: it would be read cut, and saved cut.
    if (!ec && size != kSettingsFileSize) {
        error = prefix + "the file holds " + std::to_string(size) +
                " bytes; a project settings file holds exactly " +
                std::to_string(kSettingsFileSize) + ".";
        return std::nullopt;
    }
    ProjectSettings settings{};
    std::string reason;
    if (!ReadSettingsFile(path, settings, &reason)) {
        error = prefix + reason + ".";
        return std::nullopt;
    }
    return settings;
}

bool SaveSettings(const std::string& path, const ProjectSettings& settings, std::string& error,
                  const std::vector<ProtectedFile>& protectedFiles) {
    const std::string prefix = "Error Writing Ostrel Project Settings File. " + path + ": ";
    // The record is written into the file the path names: through a symbolic link into its
    // target (the link stays a link), never over a device, a pipe, a directory or an input.
    if (auto refused = CheckWriteTarget(path, protectedFiles)) {
        error = prefix + *refused + ".";
        return false;
    }
    TargetFile target(path);
    std::string reason;
    if (!WriteSettingsFile(target.TemporaryPath(), settings, &reason)) {
        error = prefix + reason + ".";
        return false;
    }
    if (auto failed = target.Commit()) {
        error = prefix + *failed + ".";
        return false;
    }
    return true;
}

void FailSettingsCommand(const std::string& message, int status) {
    std::cerr << message << '\n';
    throw CLI::RuntimeError(status);
}

}  // namespace ostrel::cli
