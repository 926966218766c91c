// Helpers for the fuzz targets whose reader takes a path: the input goes to a file in a
// private directory of the fuzzing process, rewritten for every input.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace ostrel::fuzz {

inline const std::string& PrivateDirectory() {
    static const std::string dir = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ostrel-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return dir;
}

// Writes the bytes to `name` inside the private directory and returns its path.
inline std::string WriteInput(const char* name, const uint8_t* data, std::size_t size) {
    const std::string path = PrivateDirectory() + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
    return path;
}

}  // namespace ostrel::fuzz
