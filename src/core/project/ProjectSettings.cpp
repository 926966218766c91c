/*
 * Reads, writes and compares the fixed-size project record as one raw block and moves paths in and
 * out of its char[260] fields; fault-injection hooks let tests make each file step fail with a
 * chosen errno.
 */
#include "project/ProjectSettings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "io/FileFaults.h"

namespace ostrel {

namespace {
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;
}  // namespace

ProjectSettings MakeStartupSettings() {
    ProjectSettings s;
    // Zeroing every byte, padding included, makes a fresh record compare equal to one read back
    // from its own saved file under the byte-wise SettingsEqual.
    std::memset(&s, 0, sizeof s);
    int32_t* interval = &s.etInterval;
    // The 29 intervals are consecutive int32 fields from etInterval to snowDensityInterval,
    // offsets 29712 to 29824, so stepping the pointer reaches exactly them.
    for (int i = 0; i < kOutputIntervals; ++i) interval[i] = 1;
    return s;
}

namespace {

// Keeps the reason of a failure for a caller that asked for it; always false.
bool Failed(std::string* reason, const std::string& why) {
    if (reason) *reason = why;
    return false;
}

}  // namespace

bool ReadSettingsFile(const std::string& path, ProjectSettings& destination, std::string* reason) {
    if (FileFaultInjected(FileOperation::Open, path)) return Failed(reason, std::strerror(ENOENT));
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) return Failed(reason, std::strerror(errno));
    if (FileFaultInjected(FileOperation::Read, path)) return Failed(reason, std::strerror(EIO));
    // ferror tells a read error, reported through errno, from a file that simply ended early.
    if (std::fread(&destination, kSettingsFileSize, 1, file.get()) != 1)
        return Failed(reason, std::ferror(file.get()) ? std::strerror(errno)
                                                      : "the file is shorter than " +
                                                            std::to_string(kSettingsFileSize) +
                                                            " bytes");
    // A longer file is something else than a settings file (and would be saved cut).
    if (std::fgetc(file.get()) != EOF)
        return Failed(reason,
                      "the file is longer than " + std::to_string(kSettingsFileSize) + " bytes");
    if (std::ferror(file.get())) return Failed(reason, std::strerror(errno));
    return true;
}

bool WriteSettingsFile(const std::string& path, const ProjectSettings& source,
                       std::string* reason) {
    if (FileFaultInjected(FileOperation::Create, path)) return Failed(reason, std::strerror(ENOSPC));
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return Failed(reason, std::strerror(errno));
    if (FileFaultInjected(FileOperation::Write, path)) {
        // The injected write failure still leaves a half-written file behind, so tests see a
        // truncated file as well as the error.
        std::fwrite(&source, kSettingsFileSize / 2, 1, file);
        std::fclose(file);
        return Failed(reason, std::strerror(ENOSPC));
    }
    const bool written = std::fwrite(&source, kSettingsFileSize, 1, file) == 1;
    // errno is saved now because fclose may overwrite it; a failed write with errno unset is
    // reported as a short write.
    const int writeError = written ? 0 : errno;
    // A failed flush at close (full disk) also means the block did not reach the file.
    const bool closed = std::fclose(file) == 0;
    if (!written) return Failed(reason, writeError != 0 ? std::strerror(writeError) : "short write");
    if (!closed) return Failed(reason, std::strerror(errno));
    return true;
}

bool SettingsEqual(const ProjectSettings& a, const ProjectSettings& b) {
    return std::memcmp(&a, &b, kSettingsFileSize) == 0;
}

std::string PathField(const char (&field)[kPathSize]) {
    return std::string(field, strnlen(field, kPathSize));
}

bool SetPathField(char (&field)[kPathSize], const std::string& value) {
    // The 259-byte cap leaves room for the NUL at index 259, and an embedded NUL is refused
    // because PathField would cut the path there.
    if (value.size() > kMaxPathLength || value.find('\0') != std::string::npos) return false;
    std::memcpy(field, value.data(), value.size());
    field[value.size()] = '\0';
    return true;
}

}  // namespace ostrel
