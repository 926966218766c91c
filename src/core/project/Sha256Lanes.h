// SHA-256 of up to eight streams at once, one in each 32-bit lane of the processor's 256-bit
// AVX2 registers. Where the processor lacks the SHA instructions this folds several files'
// blocks about seven times faster than the portable code does one file's.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ostrel {

inline constexpr int kSha256Lanes = 8;

// Folds `count` whole 64-byte blocks into each of `lanes` (1 to kSha256Lanes) states: stream i
// folds the count * 64 bytes at blocks[i] into the eight words at states[i]. Each state gets
// the words Sha256CompressPortable would give it. Returns false, having done nothing, where
// the processor lacks AVX2 (so a call with no blocks only asks).
bool Sha256CompressLanes(std::uint32_t* const states[], const unsigned char* const blocks[],
                         int lanes, std::size_t count);

}  // namespace ostrel
