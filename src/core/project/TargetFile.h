// The one way a command writes a file the user named: the target is checked before any work
// (it must be a regular file or not exist yet, in an existing directory, and must not be one
// of the command's own inputs), the content goes to a temporary file beside the target, and
// only a complete, closed file is renamed into place. On failure only the temporary file,
// which this command made, is removed: whatever was at the target stays as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// A file the command reads (or the project file) that it must not write over, and what it is
// to the command ("the project file", "the elevation raster", "a day file of Daily_NPP").
struct ProtectedFile {
    std::string path;
    std::string role;
};

// Nothing when `target` may be written; otherwise the reason, naming the target and, for a
// protected file, that file's path and role. A symbolic link is judged by the file it names.
// Refused: a directory, FIFO, device or socket; a missing or non-directory parent; the same
// file (by filesystem equivalence, so "dem.bin" and "./x/../dem.bin" match) as a protected one.
std::optional<std::string> CheckWriteTarget(const std::string& target,
                                            const std::vector<ProtectedFile>& protectedFiles = {});

// A file being written: TemporaryPath() beside the target, Commit() renames it into place.
// Destroyed without a successful Commit() it removes the temporary file and nothing else.
class TargetFile {
public:
    // `target` should have passed CheckWriteTarget. The temporary name keeps the target's
    // extension, so writers that choose a format by the name choose the same one.
    explicit TargetFile(std::string target);
    ~TargetFile();
    TargetFile(const TargetFile&) = delete;
    TargetFile& operator=(const TargetFile&) = delete;

    const std::string& Target() const { return m_target; }
    const std::string& TemporaryPath() const { return m_temporary; }

    // Renames the complete temporary file over the target (a replaced file keeps its
    // permissions; a symbolic link stays a link and its file is replaced). Nothing on success,
    // otherwise the reason naming the target.
    std::optional<std::string> Commit();

    // Removes the temporary file now (also what the destructor does before Commit()).
    void Discard();

private:
    std::string m_target;     // the file finally written (a link's target resolved)
    std::string m_temporary;
    bool m_committed = false;
};

// Checks the target, writes `bytes` through a TargetFile and commits it: the usual path for
// a command whose whole output is in memory. Nothing on success, otherwise the reason.
std::optional<std::string> WriteTargetFile(const std::string& target, std::string_view bytes,
                                           const std::vector<ProtectedFile>& protectedFiles = {});

// Writes `bytes` to `path` (already a temporary path) and checks every write and the close,
// so a full disk is seen even when it shows only at close. Nothing on success, otherwise the
// reason (strerror text).
std::optional<std::string> WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace ostrel
