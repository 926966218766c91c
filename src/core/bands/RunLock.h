// The lock a model run (or a climate interpolation, whose rasters the model run reads) holds
// on its output directory, so that a second run into the same directory is refused at its
// start instead of both failing later on each other's half-written files. The lock file
// names the holder (host, process, start time); the lock itself is an advisory lock on it,
// which the system releases on any exit of the process, even a kill, so a stale file never
// blocks the next run.
#pragma once

#include <optional>
#include <string>

#include "project/ProjectSettings.h"

namespace ostrel {

// The file name, in the project's output directory.
inline constexpr const char* kRunLockFileName = "ostrel-run.lock";

class RunLock {
public:
    RunLock() = default;
    ~RunLock();  // releases the lock and removes the file
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // Takes the lock of the project's output directory. Nothing on success; otherwise the
    // reason: another run holds it (named from the file), or the file cannot be made.
    std::optional<std::string> Acquire(const ProjectSettings& settings);
    void Release();

private:
    int m_fd = -1;
    std::string m_path;
};

}  // namespace ostrel
