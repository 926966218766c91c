// The digests of several files read together. Where the processor has AVX2 but not the SHA
// instructions, up to eight files are read in step and their blocks folded eight at once
// (Sha256CompressLanes); elsewhere each file is digested on its own, which is then as fast.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel {

struct FileSha256 {
    bool read = false;  // false when the file could not be opened or read; then nothing else
    std::uint64_t size = 0;
    std::string hex;  // as Sha256OfFile gives it
};

// How many files one Sha256OfFiles call digests at once on this processor: 8 where the
// lanes pay, else 1. Callers that spread files over threads give each thread this many.
int Sha256FilesDigestedTogether();

// The digest of each file, in the order of `paths`. A file that cannot be read fails alone.
std::vector<FileSha256> Sha256OfFiles(const std::vector<std::string>& paths);

// Sha256OfFiles's way where it reads files in step, open to tests on any processor with AVX2:
// returns false, having done nothing, without AVX2.
bool Sha256OfFilesInLanes(const std::vector<std::string>& paths, std::vector<FileSha256>& out);

}  // namespace ostrel
