// SHA-256 (FIPS 180-4) over a stream of bytes fed in pieces, so that a file can be digested
// while it is read for another purpose, without a second pass over it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ostrel {

// Fold `count` whole 64-byte blocks into the eight state words: in portable code, and with
// the processor's SHA instructions (x86-64), which digest several times faster; the second
// returns false, having done nothing, where the processor lacks them (so a call with no blocks
// only asks). The digest uses the second where it can; both give the same words.
void Sha256CompressPortable(std::uint32_t state[8], const unsigned char* blocks,
                            std::size_t count);
bool Sha256CompressWithShaInstructions(std::uint32_t state[8], const unsigned char* blocks,
                                       std::size_t count);

class Sha256 {
public:
    Sha256();
    void Update(const void* data, std::size_t size);
    // The digest as 64 lower-case hex digits, as sha256sum prints it. Ends the stream: call
    // Update no more afterwards.
    std::string HexDigest();
    // Bytes fed so far.
    std::uint64_t Size() const { return m_length; }
    // For streams whose whole blocks are folded in elsewhere, several at once: counts `count`
    // 64-byte blocks as fed and returns the state words, into which the caller then folds
    // them. Only while no byte waits to fill a block (every Update so far fed whole blocks).
    std::uint32_t* StateForBlocks(std::size_t count) {
        m_length += 64 * std::uint64_t{count};
        return m_state.data();
    }

private:
    // Folds `count` whole 64-byte blocks into the state.
    void Compress(const unsigned char* blocks, std::size_t count);

    std::array<std::uint32_t, 8> m_state;
    std::array<unsigned char, 64> m_buffer{};
    std::size_t m_buffered = 0;
    std::uint64_t m_length = 0;
};

// A file as a run record lists it: what it is to the run, its path, size and digest.
struct FileDigest {
    std::string what;
    std::string path;
    std::uint64_t size = 0;
    std::string sha256;
};

// The digest of a whole file, read once in large pieces; nothing when it cannot be read.
bool Sha256OfFile(const std::string& path, std::string& hex, std::uint64_t& size);

}  // namespace ostrel
