// ostrel-cli sample: writes a complete, deterministic sample project into a directory: the
// terrain and its derived rasters, land cover, soils, initial states and pools, a year of
// station weather, and the project settings file that names them all.
#pragma once

#include <optional>
#include <string>

namespace ostrel::cli {

struct SampleOptions {
    int lines = 200;
    int pixels = 250;
    bool fullYear = false;  // days 1..365 instead of a month of the growing season
    int days = 0;           // simulated days from the first one (0: the whole month or year)
    bool allInside = false; // every pixel inside the watershed mask
    bool roughTerrain = false;  // relief, soils and cover that change from cell to cell
    unsigned long long seed = 20240601;
};

// The first and last simulated day of the sample.
constexpr int kSampleStartDay = 166;
constexpr int kSampleEndDay = 196;

// The settings file's name inside the directory.
constexpr const char* kSampleProjectName = "sample.qxps";

// Builds the sample into `directory` (created when missing). Nothing on success, otherwise
// the reason. `projectPath` receives the settings file's path.
std::optional<std::string> BuildSampleProject(const std::string& directory,
                                              const SampleOptions& options,
                                              std::string& projectPath);

}  // namespace ostrel::cli
