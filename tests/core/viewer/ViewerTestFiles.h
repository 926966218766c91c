// Scratch files for the viewer tests: a fresh directory per test and raw raster writers.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "PrivateTempDir.h"
#include "common/TestRasters.h"
#include <string>
#include <vector>

namespace ostrel::testing {

// Owns a fresh directory from TestTempDir and removes it with all its files when destroyed.
class ScratchDir {
public:
    ScratchDir() {
        m_path = TestTempDir("scratch");
    }
    ~ScratchDir() {
        std::error_code ec;
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(m_path, ec);
    }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// Reads the whole file as bytes; an unopened stream yields an empty vector.
inline std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Copies four bytes at offset at in the host's byte order; at + 4 must not exceed the size.
inline uint32_t U32(const std::vector<uint8_t>& b, std::size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Same as U32 for two bytes; at + 2 must not exceed the size.
inline uint16_t U16(const std::vector<uint8_t>& b, std::size_t at) {
    uint16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

}  // namespace ostrel::testing
