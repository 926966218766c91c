#include "project/Sha256Lanes.h"

#include "project/Sha256RoundConstants.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ostrel {

#if defined(__x86_64__)

namespace {

#define OSTREL_AVX2 __attribute__((target("avx2"), always_inline)) inline

// Element j of row i becomes element i of row j: eight lanes' eight words become eight words
// each holding all lanes, and back.
OSTREL_AVX2 void Transpose(__m256i r[8]) {
    const __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]);  // r0[0] r1[0] r0[1] r1[1] | [4] [5]
    const __m256i t1 = _mm256_unpackhi_epi32(r[0], r[1]);  // r0[2] r1[2] r0[3] r1[3] | [6] [7]
    const __m256i t2 = _mm256_unpacklo_epi32(r[2], r[3]);
    const __m256i t3 = _mm256_unpackhi_epi32(r[2], r[3]);
    const __m256i t4 = _mm256_unpacklo_epi32(r[4], r[5]);
    const __m256i t5 = _mm256_unpackhi_epi32(r[4], r[5]);
    const __m256i t6 = _mm256_unpacklo_epi32(r[6], r[7]);
    const __m256i t7 = _mm256_unpackhi_epi32(r[6], r[7]);
    const __m256i u0 = _mm256_unpacklo_epi64(t0, t2);  // rows 0-3 of column 0 | of column 4
    const __m256i u1 = _mm256_unpackhi_epi64(t0, t2);  // column 1 | column 5
    const __m256i u2 = _mm256_unpacklo_epi64(t1, t3);  // column 2 | column 6
    const __m256i u3 = _mm256_unpackhi_epi64(t1, t3);  // column 3 | column 7
    const __m256i u4 = _mm256_unpacklo_epi64(t4, t6);  // the same of rows 4-7
    const __m256i u5 = _mm256_unpackhi_epi64(t4, t6);
    const __m256i u6 = _mm256_unpacklo_epi64(t5, t7);
    const __m256i u7 = _mm256_unpackhi_epi64(t5, t7);
    r[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
    r[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
    r[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
    r[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
    r[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
    r[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
    r[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
    r[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

// AVX2 has no rotate: two shifts and an or.
template <int n>
OSTREL_AVX2 __m256i Rotr(__m256i x) {
    return _mm256_or_si256(_mm256_srli_epi32(x, n), _mm256_slli_epi32(x, 32 - n));
}

OSTREL_AVX2 __m256i Add(__m256i x, __m256i y) { return _mm256_add_epi32(x, y); }
OSTREL_AVX2 __m256i Xor(__m256i x, __m256i y) { return _mm256_xor_si256(x, y); }

// One round in every lane, the working words renamed by the caller as in the portable code:
// the round adds into d (the next e) and writes the next a into h.
OSTREL_AVX2 void Round(__m256i a, __m256i b, __m256i c, __m256i& d, __m256i e, __m256i f, __m256i g,
                       __m256i& h, __m256i word, int i) {
    const __m256i choose = Xor(g, _mm256_and_si256(e, Xor(f, g)));
    const __m256i majority =
        _mm256_or_si256(_mm256_and_si256(a, b), _mm256_and_si256(c, _mm256_or_si256(a, b)));
    const __m256i sigmaE = Xor(Xor(Rotr<6>(e), Rotr<11>(e)), Rotr<25>(e));
    const __m256i sigmaA = Xor(Xor(Rotr<2>(a), Rotr<13>(a)), Rotr<22>(a));
    const __m256i t1 =
        Add(Add(h, sigmaE), Add(choose, Add(word, _mm256_set1_epi32(int(kSha256Round[i])))));
    d = Add(d, t1);
    h = Add(t1, Add(sigmaA, majority));
}

// Word i of the schedule from i - 16 .. i - 1, kept in a ring of sixteen.
OSTREL_AVX2 __m256i NextWord(__m256i w[16], int i) {
    const __m256i w15 = w[(i - 15) & 15], w2 = w[(i - 2) & 15];
    const __m256i s0 = Xor(Xor(Rotr<7>(w15), Rotr<18>(w15)), _mm256_srli_epi32(w15, 3));
    const __m256i s1 = Xor(Xor(Rotr<17>(w2), Rotr<19>(w2)), _mm256_srli_epi32(w2, 10));
    w[i & 15] = Add(Add(w[i & 15], s0), Add(w[(i - 7) & 15], s1));
    return w[i & 15];
}

// The first sixteen rounds take the message words, the rest the schedule's.
OSTREL_AVX2 __m256i Word(__m256i w[16], int i) { return i < 16 ? w[i] : NextWord(w, i); }

// Eight rounds from round i.
OSTREL_AVX2 void EightRounds(__m256i s[8], __m256i w[16], int i) {
    Round(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], Word(w, i), i);
    Round(s[7], s[0], s[1], s[2], s[3], s[4], s[5], s[6], Word(w, i + 1), i + 1);
    Round(s[6], s[7], s[0], s[1], s[2], s[3], s[4], s[5], Word(w, i + 2), i + 2);
    Round(s[5], s[6], s[7], s[0], s[1], s[2], s[3], s[4], Word(w, i + 3), i + 3);
    Round(s[4], s[5], s[6], s[7], s[0], s[1], s[2], s[3], Word(w, i + 4), i + 4);
    Round(s[3], s[4], s[5], s[6], s[7], s[0], s[1], s[2], Word(w, i + 5), i + 5);
    Round(s[2], s[3], s[4], s[5], s[6], s[7], s[0], s[1], Word(w, i + 6), i + 6);
    Round(s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[0], Word(w, i + 7), i + 7);
}

__attribute__((target("avx2"))) void CompressLanes(std::uint32_t* const states[],
                                                   const unsigned char* const blocks[], int lanes,
                                                   std::size_t count) {
    // Lanes without a stream fold a block of zeros, over and over, into a state nobody reads.
    alignas(32) static const unsigned char kZeroBlock[64] = {};
    std::uint32_t unusedState[8] = {};
    const unsigned char* from[kSha256Lanes];
    std::size_t step[kSha256Lanes];
    std::uint32_t* to[kSha256Lanes];
    for (int l = 0; l < kSha256Lanes; ++l) {
        const bool used = l < lanes;
        from[l] = used ? blocks[l] : kZeroBlock;
        step[l] = used ? 64 : 0;
        to[l] = used ? states[l] : unusedState;
    }
    __m256i state[8];
    for (int l = 0; l < kSha256Lanes; ++l)
        state[l] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to[l]));
    Transpose(state);
    // Message words are big-endian: reverse the bytes of each 32-bit element.
    const __m256i byteSwap = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12,
                                              3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    for (; count > 0; --count) {
        __m256i w[16];
        for (int half = 0; half < 2; ++half) {
            __m256i* rows = w + 8 * half;
            for (int l = 0; l < kSha256Lanes; ++l)
                rows[l] = _mm256_shuffle_epi8(
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from[l] + 32 * half)),
                    byteSwap);
            Transpose(rows);
        }
        for (int l = 0; l < kSha256Lanes; ++l) from[l] += step[l];
        __m256i s[8];
        for (int k = 0; k < 8; ++k) s[k] = state[k];
            // Unrolled, so that the ring's indices and the round constants are known when compiled.
#pragma GCC unroll 8
        for (int i = 0; i < 64; i += 8) EightRounds(s, w, i);
        for (int k = 0; k < 8; ++k) state[k] = Add(state[k], s[k]);
    }
    Transpose(state);
    for (int l = 0; l < kSha256Lanes; ++l)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to[l]), state[l]);
}

#undef OSTREL_AVX2

}  // namespace

bool Sha256CompressLanes(std::uint32_t* const states[], const unsigned char* const blocks[],
                         int lanes, std::size_t count) {
    // The processor does not change. The built-in also checks that the operating system saves
    // the 256-bit registers, without which AVX2 cannot be used.
    static const bool available = __builtin_cpu_supports("avx2");
    if (!available) return false;
    if (count > 0 && lanes > 0) CompressLanes(states, blocks, lanes, count);
    return true;
}

#else

bool Sha256CompressLanes(std::uint32_t* const*, const unsigned char* const*, int, std::size_t) {
    return false;
}

#endif

}  // namespace ostrel
