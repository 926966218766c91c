#include "project/ProjectSettings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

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
    std::memset(&s, 0, sizeof s);
    int32_t* interval = &s.etInterval;
    for (int i = 0; i < kOutputIntervals; ++i) interval[i] = 1;
    return s;
}

bool ReadSettingsFile(const std::string& path, ProjectSettings& destination) {
    if (FileFaultInjected(FileOperation::Open, path)) {
        errno = ENOENT;
        return false;
    }
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    if (FileFaultInjected(FileOperation::Read, path)) return false;
    if (std::fread(&destination, kSettingsFileSize, 1, file.get()) != 1) return false;
    // A longer file is something else than a settings file (and would be saved cut).
    return std::fgetc(file.get()) == EOF && !std::ferror(file.get());
}

bool WriteSettingsFile(const std::string& path, const ProjectSettings& source) {
    if (FileFaultInjected(FileOperation::Create, path)) {
        errno = ENOSPC;
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    if (FileFaultInjected(FileOperation::Write, path)) {
        std::fwrite(&source, kSettingsFileSize / 2, 1, file);
        std::fclose(file);
        errno = ENOSPC;
        return false;
    }
    const bool written = std::fwrite(&source, kSettingsFileSize, 1, file) == 1;
    // A failed flush at close (full disk) also means the block did not reach the file.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

bool SettingsEqual(const ProjectSettings& a, const ProjectSettings& b) {
    return std::memcmp(&a, &b, kSettingsFileSize) == 0;
}

std::string PathField(const char (&field)[kPathSize]) {
    return std::string(field, strnlen(field, kPathSize));
}

bool SetPathField(char (&field)[kPathSize], const std::string& value) {
    if (value.size() > kMaxPathLength || value.find('\0') != std::string::npos) return false;
    std::memcpy(field, value.data(), value.size());
    field[value.size()] = '\0';
    return true;
}

}  // namespace ostrel
