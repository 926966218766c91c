// A seam in the file layer for tests: a hook that makes chosen file operations fail the way
// a missing file, a short file, a full disk or a failed rename does, at a chosen file and
// call. Without a hook (always, outside tests) every operation runs as it is.
#pragma once

#include <functional>
#include <string>

namespace ostrel {

enum class FileOperation { Open, Create, Read, Write, Rename };

// Called before an operation on `path` (the source, for a rename); true makes it fail:
// Open and Create return no file (errno ENOENT / ENOSPC), Read moves fewer elements than
// asked, Write writes part of its block and fails with ENOSPC, Rename fails with EIO.
using FileFaultHook = std::function<bool(FileOperation operation, const std::string& path)>;

// Installs a hook (an empty one removes it). Not for use while file operations run.
void SetFileFaultHook(FileFaultHook hook);

// True when the installed hook fails this operation.
bool FileFaultInjected(FileOperation operation, const std::string& path);

// Renames `from` over `to` (same file system); false with errno set on failure.
bool RenameFile(const std::string& from, const std::string& to);

}  // namespace ostrel
