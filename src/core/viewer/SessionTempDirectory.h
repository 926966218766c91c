// The private directory of this running program below the system temporary directory. The
// colour files of the open maps and the animation frames live there, so that two maps of
// the same file name, or two running programs, never share a colour file. Created on first
// use with owner-only access, removed with its contents when the program ends.
#pragma once

#include <string>

namespace ostrel {

// The directory, ending with '/'; empty when it cannot be created.
std::string SessionTempDirectory();

// A fresh colour file path for a map whose raster is named `mapName` (file name with
// extension): a directory of its own inside the session directory, then the name, then
// ".aux" (Daily_NPP180.bin gives .../<n>/Daily_NPP180.bin.aux). Every call gives another
// directory, so two open maps of one file name keep separate colour files. Empty when the
// directory cannot be created.
std::string ColorFilePath(const std::string& mapName);

// Removes a colour file and, when it was handed out by ColorFilePath, its directory.
void DeleteColorFile(const std::string& path);

// Removes the directory with its contents now instead of when the program ends; a later use
// creates a new one.
void RemoveSessionTempDirectory();

// Removes the directory when it goes out of scope. A command that holds the stop signals
// declares it after the object that holds them, so that the directory is gone before a
// signal may end the program: a signal that came after the command's work would otherwise
// kill it before the removal at the program's end.
class SessionTempDirectoryScope {
public:
    SessionTempDirectoryScope() = default;
    ~SessionTempDirectoryScope() { RemoveSessionTempDirectory(); }
    SessionTempDirectoryScope(const SessionTempDirectoryScope&) = delete;
    SessionTempDirectoryScope& operator=(const SessionTempDirectoryScope&) = delete;
};

}  // namespace ostrel
