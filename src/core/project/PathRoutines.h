// Path routines shared by the run, the climate job and the viewers. Paths are byte strings;
// the native separator is '/', and splitting accepts both '/' and '\' so that templates and
// project files written elsewhere still split correctly. There is no drive part on POSIX.
#pragma once

#include <optional>
#include <string>

namespace ostrel {

struct PathParts {
    std::string directory;  // up to and including the last separator; empty when none
    std::string fileName;   // without extension
    std::string extension;  // from the last '.' of the final component; empty when none
};

PathParts SplitPath(const std::string& path);

// Joins a directory and a name, inserting one '/' when the directory is non-empty and does
// not already end with a separator.
std::string JoinPath(const std::string& directory, const std::string& name);

// directory + (file name followed by the decimal digits of n, '-' for negative n) + extension.
// "run/soiltemp/ST_Lyr1_.bin", 0 -> "run/soiltemp/ST_Lyr1_0.bin".
std::string BuildNumberedPath(const std::string& path, int n);

// When the file name has at least 3 characters and ends with the digits of n, the path with
// those digits removed; otherwise the path unchanged.
std::string StripNumberSuffix(const std::string& path, int n);

// File name + extension; empty for an empty path.
std::string FileNameOfPath(const std::string& path);

// The directory part (ending with a separator) when it is non-empty; nothing otherwise, so
// that callers leave their output as it was.
std::optional<std::string> DirectoryOfPath(const std::string& path);

// directory + the path's file name + extension; an empty path stays empty.
std::string ReplaceDirectory(const std::string& path, const std::string& directory);

// True when the path's directory part is non-empty and names an existing directory.
bool DirectoryExists(const std::string& path);

}  // namespace ostrel
