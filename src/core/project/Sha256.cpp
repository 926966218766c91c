/*
 * Computes SHA-256 incrementally. Update collects bytes until a 64-byte block is full and passes
 * whole blocks straight from the caller's memory to Compress. Compress uses the processor's SHA
 * instructions when they are present and the portable rounds otherwise. HexDigest feeds the
 * padding and the bit length through Update itself, so the last blocks take the same path, and
 * then prints the eight state words. Sha256OfFile drives all of this over a file in one-megabyte
 * reads.
 */
#include "project/Sha256.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "project/Sha256RoundConstants.h"

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace ostrel {

namespace {

// Every call passes an n from 2 to 25, so the shift by 32 - n stays below 32.
constexpr std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// One round. Instead of shifting the eight working words along, the caller renames them: the
// round adds into d (the next e) and writes the next a into h.
inline void Round(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t& d,
                  std::uint32_t e, std::uint32_t f, std::uint32_t g, std::uint32_t& h,
                  std::uint32_t roundConstantPlusWord) {
    // This equals the standard choose function (e & f) ^ (~e & g) with one operation fewer;
    // majority likewise equals (a & b) ^ (a & c) ^ (b & c).
    const std::uint32_t choose = g ^ (e & (f ^ g));
    const std::uint32_t majority = (a & b) | (c & (a | b));
    const std::uint32_t t1 =
        h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + choose + roundConstantPlusWord;
    const std::uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + majority;
    d += t1;
    h = t1 + t2;
}

}  // namespace

Sha256::Sha256()
    : m_state{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
              0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

void Sha256CompressPortable(std::uint32_t state[8], const unsigned char* blocks,
                            std::size_t count) {
    for (; count > 0; --count, blocks += 64) {
        const unsigned char* p = blocks;
        std::uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = (std::uint32_t(p[4 * i]) << 24) | (std::uint32_t(p[4 * i + 1]) << 16) |
                   (std::uint32_t(p[4 * i + 2]) << 8) | std::uint32_t(p[4 * i + 3]);
        for (int i = 16; i < 64; ++i) {
            const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
        // Each call shifts the argument names by one place. After eight calls every word is back
        // under its own name, so the loop steps by 8 without copying any word.
        for (int i = 0; i < 64; i += 8) {
            Round(a, b, c, d, e, f, g, h, kSha256Round[i] + w[i]);
            Round(h, a, b, c, d, e, f, g, kSha256Round[i + 1] + w[i + 1]);
            Round(g, h, a, b, c, d, e, f, kSha256Round[i + 2] + w[i + 2]);
            Round(f, g, h, a, b, c, d, e, kSha256Round[i + 3] + w[i + 3]);
            Round(e, f, g, h, a, b, c, d, kSha256Round[i + 4] + w[i + 4]);
            Round(d, e, f, g, h, a, b, c, kSha256Round[i + 5] + w[i + 5]);
            Round(c, d, e, f, g, h, a, b, kSha256Round[i + 6] + w[i + 6]);
            Round(b, c, d, e, f, g, h, a, kSha256Round[i + 7] + w[i + 7]);
        }
        // Adding the working words back into the state is the feed-forward step; state then holds
        // the chain value for the next block.
        state[0] += a; state[1] += b; state[2] += c; state[3] += d;
        state[4] += e; state[5] += f; state[6] += g; state[7] += h;
    }
}

#if defined(__x86_64__)

namespace {

// Whether the processor has the SHA extensions (and SSE4.1, which the code below also uses).
bool HasShaInstructions() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Leaf 1 reports SSE4.1 in ECX and leaf 7, subleaf 0 reports SHA in EBX. A processor without
    // leaf 7 makes __get_cpuid_count fail, which is treated as no SHA support.
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_SSE4_1)) return false;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return (b & bit_SHA) != 0;
}

// Four rounds at a time with the processor's SHA instructions; the state is kept as the
// register pairs ABEF and CDGH those instructions work on.
__attribute__((target("sha,sse4.1"))) void CompressWithShaInstructions(
    std::uint32_t state[8], const unsigned char* blocks, std::size_t count) {
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0]));
    __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4]));
    // The instructions want the words packed as ABEF and CDGH, while state holds a..h in order.
    // These shuffles convert to that packing, and the ones after the loop convert back.
    const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
    for (; count > 0; --count, blocks += 64) {
        const __m128i abefBefore = abef, cdghBefore = cdgh;
        __m128i w[16];
        for (int r = 0; r < 16; ++r) {
            if (r < 4) {
                w[r] = _mm_shuffle_epi8(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * r)), byteSwap);
            } else {
                __m128i t = _mm_sha256msg1_epu32(w[r - 4], w[r - 3]);
                t = _mm_add_epi32(t, _mm_alignr_epi8(w[r - 1], w[r - 2], 4));
                w[r] = _mm_sha256msg2_epu32(t, w[r - 1]);
            }
            __m128i message = _mm_add_epi32(
                w[r], _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kSha256Round[4 * r])));
            // Each rnds2 call runs two rounds on the low two words of message, and shuffling with
            // 0x0E brings the high two down. So one iteration runs four rounds, and sixteen
            // iterations run all 64.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
            message = _mm_shuffle_epi32(message, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, message);
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    dcba = _mm_blend_epi16(feba, dchg, 0xF0);
    hgfe = _mm_alignr_epi8(dchg, feba, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), dcba);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), hgfe);
}

}  // namespace

bool Sha256CompressWithShaInstructions(std::uint32_t state[8], const unsigned char* blocks,
                                       std::size_t count) {
    // The local static is initialised once, thread-safely, so cpuid runs only on the first call.
    static const bool available = HasShaInstructions();  // the processor does not change
    if (!available) return false;
    CompressWithShaInstructions(state, blocks, count);
    return true;
}

#else

bool Sha256CompressWithShaInstructions(std::uint32_t*, const unsigned char*, std::size_t) {
    return false;
}

#endif

void Sha256::Compress(const unsigned char* blocks, std::size_t count) {
    if (!Sha256CompressWithShaInstructions(m_state.data(), blocks, count))
        Sha256CompressPortable(m_state.data(), blocks, count);
}

void Sha256::Update(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    m_length += size;
    // A partial block waits in m_buffer and is topped up first. If the input runs out before the
    // block reaches 64 bytes, the function returns without compressing: 10 bytes buffered plus 20
    // new leaves 30 buffered.
    if (m_buffered > 0) {
        const std::size_t take = std::min(size, m_buffer.size() - m_buffered);
        std::memcpy(m_buffer.data() + m_buffered, p, take);
        m_buffered += take;
        p += take;
        size -= take;
        if (m_buffered < m_buffer.size()) return;
        Compress(m_buffer.data(), 1);
        m_buffered = 0;
    }
    const std::size_t blocks = size / 64;
    Compress(p, blocks);
    p += blocks * 64;
    size -= blocks * 64;
    std::memcpy(m_buffer.data(), p, size);
    m_buffered = size;
}

std::string Sha256::HexDigest() {
    // The length is taken before padding, because the Update calls below also add to m_length.
    const std::uint64_t bits = m_length * 8;
    const unsigned char one = 0x80, zero = 0;
    Update(&one, 1);
    while (m_buffered != 56) Update(&zero, 1);
    unsigned char length[8];
    for (int i = 0; i < 8; ++i) length[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    Update(length, 8);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (std::uint32_t word : m_state)
        for (int shift = 28; shift >= 0; shift -= 4) hex += kDigits[(word >> shift) & 0xF];
    // Restores the count of bytes fed, so Size after the digest excludes the padding.
    m_length = bits / 8;
    return hex;
}

bool Sha256OfFile(const std::string& path, std::string& hex, std::uint64_t& size) {
    // A failed fopen leaves the pointer null, and unique_ptr never passes null to fclose.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return false;
    Sha256 digest;
    // Left uninitialised: the reads fill what is digested, and clearing a megabyte for each
    // of the day's climate rasters cost more than digesting them.
    constexpr std::size_t kBufferSize = 1 << 20;
    const auto buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
    std::size_t got = 0;
    // fread returns 0 both at end of file and on a read error, and ferror below tells the two
    // apart. An empty file skips the loop and gets the digest of no bytes.
    while ((got = std::fread(buffer.get(), 1, kBufferSize, file.get())) > 0)
        digest.Update(buffer.get(), got);
    if (std::ferror(file.get())) return false;
    size = digest.Size();
    hex = digest.HexDigest();
    return true;
}

}  // namespace ostrel
