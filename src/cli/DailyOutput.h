// A daily output of a project named on the command line (its catalogue file prefix, e.g.
// Daily_NPP): the template of its day files and how a map window opens it (element type,
// decimals, title).
#pragma once

#include <string>

#include "project/ProjectSettings.h"

namespace ostrel::cli {

struct DailyOutput {
    int slot = -1;
    std::string outputTemplate;
    int typeCode = 4;
    int decimals = 2;
    std::string title;
};

// Fills `output` for the name; prints the reason to stderr (prefixed with `command`) and
// returns false when the name is no daily output of the project.
bool ResolveDailyOutput(const std::string& command, const ProjectSettings& settings,
                        const std::string& name, DailyOutput& output);

// Reads the project file and checks its grid and day range; prints the reason and returns
// false when it cannot be used.
bool ReadProject(const std::string& command, const std::string& path, ProjectSettings& settings);

}  // namespace ostrel::cli
