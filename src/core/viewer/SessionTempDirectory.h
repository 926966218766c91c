// The private directory of this running program below the system temporary directory. The
// colour files of the open maps and the animation frames live there, so that two maps of
// the same file name in two programs never share a colour file. Created on first use with
// owner-only access, removed with its contents when the program ends.
#pragma once

#include <string>

namespace ostrel {

// The directory, ending with '/'; empty when it cannot be created.
std::string SessionTempDirectory();

// The colour file of a map whose raster is named `mapName` (file name with extension):
// the session directory, the name, then ".aux".
std::string ColorFilePath(const std::string& mapName);

}  // namespace ostrel
