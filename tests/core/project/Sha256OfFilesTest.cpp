// Files digested together give the digests each file gives on its own, whatever their sizes,
// and a file that cannot be read fails alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "PrivateTempDir.h"
#include "project/Sha256.h"
#include "project/Sha256OfFiles.h"

namespace ostrel {
namespace {

// Files of these sizes, each with its own bytes; a size below zero is a file that is missing.
std::vector<std::string> WriteFiles(const std::vector<long>& sizes) {
    const auto dir = testing::TestTempDir();
    std::vector<std::string> paths;
    std::uint32_t x = 7;
    for (std::size_t f = 0; f < sizes.size(); ++f) {
        paths.push_back((dir / ("file" + std::to_string(f))).string());
        if (sizes[f] < 0) continue;
        std::string bytes(static_cast<std::size_t>(sizes[f]), '\0');
        for (char& c : bytes) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
        std::ofstream(paths.back(), std::ios::binary) << bytes;
    }
    return paths;
}

void ExpectAsEachOnItsOwn(const std::vector<std::string>& paths,
                          const std::vector<FileSha256>& together, const std::string& how) {
    ASSERT_EQ(together.size(), paths.size()) << how;
    for (std::size_t f = 0; f < paths.size(); ++f) {
        std::string hex;
        std::uint64_t size = 0;
        const bool read = Sha256OfFile(paths[f], hex, size);
        EXPECT_EQ(together[f].read, read) << how << ", file " << f;
        if (!read) continue;
        EXPECT_EQ(together[f].size, size) << how << ", file " << f;
        EXPECT_EQ(together[f].hex, hex) << how << ", file " << f;
    }
}

TEST(Sha256OfFiles, AgreesWithEachFileOnItsOwn) {
    // Around the padding's edges (55, 56, 63, 64, 65) and across the pieces files are read in
    // (256 kB): groups of eight where files end at different points, a missing file among
    // them, and groups of equal sizes as a day's climate rasters are.
    const long piece = 256 * 1024;
    const std::vector<std::vector<long>> calls = {
        {0, 1, 55, 56, 63, 64, 65, 1000, piece + 100, -1, 2 * piece + 64, 3 * piece, 130},
        std::vector<long>(7, 250 * 200 * 2),
        std::vector<long>(9, piece),
        {-1, 64 * 5 + 3},
        {-1},
        {},
    };
    for (const auto& sizes : calls) {
        const auto paths = WriteFiles(sizes);
        const std::string how = std::to_string(sizes.size()) + " files";
        ExpectAsEachOnItsOwn(paths, Sha256OfFiles(paths), how);
        std::vector<FileSha256> inLanes;
        if (!Sha256OfFilesInLanes(paths, inLanes)) GTEST_SKIP() << "this processor has no AVX2";
        ExpectAsEachOnItsOwn(paths, inLanes, how + " in lanes");
    }
}

}  // namespace
}  // namespace ostrel
