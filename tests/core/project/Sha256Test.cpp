// SHA-256 against the published test vectors, whole and fed in uneven pieces.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace ostrel
