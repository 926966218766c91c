// Eight streams folded at once give each stream the state the portable code gives it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "project/Sha256.h"
#include "project/Sha256Lanes.h"

namespace ostrel {
namespace {

TEST(Sha256Lanes, EachLaneAgreesWithThePortableCode) {
    std::uint32_t x = 2024;
    auto next = [&] { return x = x * 1103515245u + 12345u; };
    for (std::size_t count : {std::size_t{1}, std::size_t{2}, std::size_t{9}}) {
        for (int lanes = 1; lanes <= kSha256Lanes; ++lanes) {
            // Every lane its own blocks and its own starting state, so that a lane mixed up
            // with another, or a word out of place, shows. One more state than lanes, which
            // the call must leave alone.
            std::vector<std::vector<unsigned char>> data(static_cast<std::size_t>(lanes));
            std::uint32_t lanesState[kSha256Lanes + 1][8], portable[kSha256Lanes + 1][8];
            std::uint32_t* states[kSha256Lanes + 1];
            const unsigned char* blocks[kSha256Lanes];
            for (int l = 0; l <= lanes; ++l) {
                for (int k = 0; k < 8; ++k) lanesState[l][k] = portable[l][k] = next();
                states[l] = lanesState[l];
                if (l == lanes) break;
                data[l].resize(64 * count);
                for (unsigned char& byte : data[l]) byte = static_cast<unsigned char>(next() >> 24);
                blocks[l] = data[l].data();
                Sha256CompressPortable(portable[l], blocks[l], count);
            }
            if (!Sha256CompressLanes(states, blocks, lanes, count))
                GTEST_SKIP() << "this processor has no AVX2";
            for (int l = 0; l <= lanes; ++l)
                for (int k = 0; k < 8; ++k)
                    EXPECT_EQ(lanesState[l][k], portable[l][k])
                        << lanes << " lanes, " << count << " blocks, lane " << l << ", word " << k;
        }
    }
}

}  // namespace
}  // namespace ostrel
