// SHA-256 against the published test vectors, whole and fed in uneven pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "project/Sha256.h"

namespace ostrel {
namespace {

struct Vector {
    std::string message;
    const char* digest;
};

TEST(Sha256, PublishedVectorsWholeAndInPieces) {
    const Vector vectors[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",  // 56 bytes: length block
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Vector& v : vectors) {
        Sha256 whole;
        whole.Update(v.message.data(), v.message.size());
        EXPECT_EQ(whole.Size(), v.message.size());
        EXPECT_EQ(whole.HexDigest(), v.digest) << v.message.size() << " bytes at once";
        // Pieces that straddle the 64-byte blocks in every way.
        Sha256 pieces;
        std::size_t at = 0;
        for (std::size_t piece = 1; at < v.message.size(); piece = piece % 131 + 1) {
            const std::size_t take = std::min(piece, v.message.size() - at);
            pieces.Update(v.message.data() + at, take);
            at += take;
        }
        EXPECT_EQ(pieces.HexDigest(), v.digest) << v.message.size() << " bytes in pieces";
    }
}

// The processor's SHA instructions fold blocks into the same state as the portable code (the
// digests above take the first where the processor has them, the second elsewhere).
TEST(Sha256, ProcessorInstructionsAndPortableCodeAgree) {
    std::vector<unsigned char> data(64 * 37);
    std::uint32_t x = 12345;
    for (unsigned char& byte : data)
        byte = static_cast<unsigned char>((x = x * 1103515245u + 12345u) >> 24);
    for (std::size_t blocks : {std::size_t{1}, std::size_t{2}, std::size_t{37}}) {
        std::uint32_t portable[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
        std::uint32_t processor[8];
        std::copy(portable, portable + 8, processor);
        Sha256CompressPortable(portable, data.data(), blocks);
        if (!Sha256CompressWithShaInstructions(processor, data.data(), blocks))
            GTEST_SKIP() << "this processor has no SHA instructions";
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(processor[i], portable[i]) << blocks << " blocks, word " << i;
    }
}

}  // namespace
}  // namespace ostrel
