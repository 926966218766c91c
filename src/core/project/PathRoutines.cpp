/*
 * Splits paths into directory, name and extension and rebuilds them for numbered output names,
 * name lookups and directory swaps; every routine except JoinPath goes through SplitPath, so both
 * '/' and '\' count as separators.
 */
#include "project/PathRoutines.h"

#include <filesystem>
#include <system_error>

namespace ostrel {

namespace {
bool IsSeparator(char c) { return c == '/' || c == '\\'; }
}  // namespace

PathParts SplitPath(const std::string& path) {
    PathParts parts;
    const auto lastSep = path.find_last_of("/\\");
    const std::size_t nameStart = lastSep == std::string::npos ? 0 : lastSep + 1;
    parts.directory = path.substr(0, nameStart);
    const std::string name = path.substr(nameStart);
    // The dot is searched only in the final component: "a.b/c" has no extension, "a.tar.gz" gives
    // "a.tar" and ".gz", and ".profile" gives an empty name.
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos) {
        parts.fileName = name;
    } else {
        parts.fileName = name.substr(0, dot);
        parts.extension = name.substr(dot);
    }
    return parts;
}

std::string JoinPath(const std::string& directory, const std::string& name) {
    if (directory.empty() || IsSeparator(directory.back())) return directory + name;
    return directory + "/" + name;
}

std::string BuildNumberedPath(const std::string& path, int n) {
    const PathParts p = SplitPath(path);
    return p.directory + p.fileName + std::to_string(n) + p.extension;
}

std::string StripNumberSuffix(const std::string& path, int n) {
    const PathParts p = SplitPath(path);
    const std::string digits = std::to_string(n);
    // The digit-count check keeps compare's start from wrapping below zero; "ST_Lyr1_0.bin" with 0
    // becomes "ST_Lyr1_.bin", while "a1.bin" with 1 stays as it is because "a1" is under 3
    // characters.
    if (p.fileName.size() < 3 || p.fileName.size() < digits.size() ||
        p.fileName.compare(p.fileName.size() - digits.size(), digits.size(), digits) != 0)
        return path;
    return p.directory + p.fileName.substr(0, p.fileName.size() - digits.size()) + p.extension;
}

std::string FileNameOfPath(const std::string& path) {
    if (path.empty()) return {};
    const PathParts p = SplitPath(path);
    return p.fileName + p.extension;
}

std::optional<std::string> DirectoryOfPath(const std::string& path) {
    std::string dir = SplitPath(path).directory;
    if (dir.empty()) return std::nullopt;
    return dir;
}

std::string ReplaceDirectory(const std::string& path, const std::string& directory) {
    if (path.empty()) return path;
    return JoinPath(directory, FileNameOfPath(path));
}

bool DirectoryExists(const std::string& path) {
    std::string dir = SplitPath(path).directory;
    if (dir.empty()) return false;
    // Only the directory part is tested ("out/x.bin" asks about "out/"); '\' becomes '/' for the
    // POSIX filesystem, and the error_code overload turns a failed query into false instead of a
    // throw.
    for (char& c : dir)
        if (c == '\\') c = '/';
    std::error_code ec;
    return std::filesystem::is_directory(dir, ec);
}

}  // namespace ostrel
