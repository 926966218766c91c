/*
 * Checks and writes the files a command was told to write. CheckWriteTarget turns away a target
 * that exists but is not a regular file, that sits in a missing directory, or that is the same
 * file as a protected input. TargetFile names a hidden temporary file beside the resolved target,
 * Commit renames it into place, and the destructor removes it if no commit succeeded.
 * WriteWholeFile fills that temporary file and checks each write, the flush and the close.
 * WriteTargetFile does these steps in order: check, write the temporary file, commit.
 */
#include "project/TargetFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "io/FileFaults.h"

namespace ostrel {

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Used only for an existing target that is not a regular file; any type not listed gets the
// general wording.
std::string KindOf(const fs::file_status& status) {
    switch (status.type()) {
        case fs::file_type::directory: return "a directory";
        case fs::file_type::fifo: return "a FIFO";
        case fs::file_type::block:
        case fs::file_type::character: return "a device";
        case fs::file_type::socket: return "a socket";
        default: return "not a regular file";
    }
}

// The file a path finally names: a symbolic link's target, resolved; the path itself
// otherwise (also when it does not exist yet).
std::string Resolved(const std::string& path) {
    std::error_code ec;
    // symlink_status does not follow the link; on an error it reports no link, so the path is kept
    // as given.
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
    // weakly_canonical resolves the link even when its target does not exist yet; if it fails, the
    // path is kept as given.
    const fs::path resolved = fs::weakly_canonical(path, ec);
    return ec ? path : resolved.string();
}

}  // namespace

std::optional<std::string> CheckWriteTarget(const std::string& target,
                                            const std::vector<ProtectedFile>& protectedFiles) {
    if (target.empty()) return std::string("no file name was given to write");
    std::error_code ec;
    // fs::status follows links, so a link is judged by the file it names; a missing file and an
    // error both count as not existing.
    const fs::file_status status = fs::status(target, ec);
    const bool exists = !ec && fs::exists(status);
    if (exists && !fs::is_regular_file(status))
        return Quoted(target) + " is " + KindOf(status) +
               "; only a regular file is written, so nothing was done";
    if (!exists) {
        // Uses the parent of the resolved path, so a dangling link is judged by the directory its
        // target would go in; a bare name such as "x.bin" has an empty parent, which becomes ".".
        fs::path parent = fs::path(Resolved(target)).parent_path();
        if (parent.empty()) parent = ".";
        if (!fs::is_directory(parent, ec))
            return "the directory " + Quoted(parent.string()) + " of " + Quoted(target) +
                   " does not exist";
        // A file that does not exist yet cannot be a protected input, so the equivalence loop is
        // skipped.
        return std::nullopt;
    }
    for (const ProtectedFile& input : protectedFiles) {
        if (input.path.empty()) continue;
        // equivalent fails with ec set when either path is missing, so a protected path that does
        // not exist never refuses the target.
        if (fs::equivalent(target, input.path, ec) && !ec)
            return Quoted(target) + " is " + input.role + " " + Quoted(input.path) +
                   ", which this command reads; write the result to another file";
    }
    return std::nullopt;
}

// The target is resolved here, so the temporary file goes in the link's target directory and the
// rename replaces that file, not the link; e.g. "out/dem.bin" in process 4242 gives
// "out/.dem.partial-4242-NNNNNN.bin".
TargetFile::TargetFile(std::string target) : m_target(Resolved(target)) {
    const fs::path path(m_target);
    const fs::path directory = path.parent_path();
    // Hidden, named after this process and object so that two writers never share one, and
    // with the target's extension for writers that choose their format by the name.
    const std::string name = "." + path.stem().string() + ".partial-" +
                             std::to_string(::getpid()) + "-" +
                             std::to_string(reinterpret_cast<std::uintptr_t>(this) % 1000000) +
                             path.extension().string();
    // A target with no directory gets a temporary file in the current directory.
    m_temporary = (directory.empty() ? fs::path(name) : directory / name).string();
}

TargetFile::~TargetFile() { Discard(); }

void TargetFile::Discard() {
    // After a commit the temporary path names the target itself, so removing it would delete the
    // result.
    if (m_committed) return;
    std::error_code ec;
    // The error code is ignored, so a writer that made no file leaves nothing to do.
    fs::remove(m_temporary, ec);
}

std::optional<std::string> TargetFile::Commit() {
    std::error_code ec;
    if (!fs::is_regular_file(m_temporary, ec))
        return "cannot write " + Quoted(m_target) + ": the writer made no file";
    const fs::file_status existing = fs::status(m_target, ec);
    // The rename puts the temporary file in place, so a replaced regular file's permissions are
    // copied onto it first; a failure to copy them does not stop the commit.
    if (!ec && fs::is_regular_file(existing))
        fs::permissions(m_temporary, existing.permissions(), ec);
    // Cleared so that an errno left by the earlier filesystem calls is not reported as the
    // rename's reason.
    errno = 0;
    if (!RenameFile(m_temporary, m_target)) {
        // The reason is taken before Discard, whose calls may change errno.
        const std::string reason = std::strerror(errno);
        Discard();
        return "cannot write " + Quoted(m_target) + ": " + reason;
    }
    m_committed = true;
    return std::nullopt;
}

std::optional<std::string> WriteWholeFile(const std::string& path, std::string_view bytes) {
    errno = 0;
    // When FileFaultInjected reports a fault for creating this path, no file is opened and ENOSPC
    // is the reason.
    std::FILE* file = FileFaultInjected(FileOperation::Create, path)
                          ? (errno = ENOSPC, nullptr)
                          : std::fopen(path.c_str(), "wb");
    // EIO stands in when fopen failed without setting errno.
    if (!file) return std::string(std::strerror(errno != 0 ? errno : EIO));
    bool ok = true;
    int error = 0;
    // An injected write fault writes half the bytes and reports ENOSPC, leaving a partial
    // temporary file for the caller to discard.
    if (FileFaultInjected(FileOperation::Write, path)) {
        std::fwrite(bytes.data(), 1, bytes.size() / 2, file);
        ok = false;
        error = ENOSPC;
    } else if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        ok = false;
        error = errno;
    }
    if (ok && std::fflush(file) != 0) {
        ok = false;
        error = errno;
    }
    // A full disk may show only here, when the last buffered block is written.
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok) return std::nullopt;
    return std::string(std::strerror(error != 0 ? error : EIO));
}

// The target is checked before any file is made; if writing or committing fails, the TargetFile
// destructor removes the temporary file.
std::optional<std::string> WriteTargetFile(const std::string& target, std::string_view bytes,
                                           const std::vector<ProtectedFile>& protectedFiles) {
    if (auto refused = CheckWriteTarget(target, protectedFiles)) return refused;
    TargetFile file(target);
    if (auto failed = WriteWholeFile(file.TemporaryPath(), bytes))
        return "cannot write " + Quoted(target) + ": " + *failed;
    return file.Commit();
}

}  // namespace ostrel
