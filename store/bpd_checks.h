// What the binary PPD file's two checkers share: the unpacker's, which checks
// each record as it lays it out and says only yes or no, and the explaining
// one, which runs once an image has failed and names the first check it
// fails. Both accept exactly the same images; the scans here are theirs.
#pragma once

#include "platform/cpu/kernel_paths.h"
#include "store/bpd_layout.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace psui::store::bpd {

// The first NUL at or after at, or n.
inline std::size_t FindNul(const BYTE* p, std::size_t at, std::size_t n) {
    const void* nul = at < n ? std::memchr(p + at, 0, n - at) : nullptr;
    return nul ? static_cast<std::size_t>(static_cast<const BYTE*>(nul) - p) : n;
}

// Eight bytes, the first one lowest.
[[gnu::always_inline]] inline std::uint64_t LoadEight(const BYTE* p) {
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
    return x;
}

// For the eight bytes of x, first byte lowest, the XOR of byte j shifted
// left by 7 - j: eight steps of (hash << 1) ^ byte, folded pairwise.
[[gnu::always_inline]] inline std::uint64_t FoldEight(std::uint64_t x) {
    const std::uint64_t pairs = ((x & 0x00FF00FF00FF00FFull) << 1) ^ ((x >> 8) & 0x00FF00FF00FF00FFull);
    const std::uint64_t quads = ((pairs & 0x0000FFFF0000FFFFull) << 2) ^ ((pairs >> 16) & 0x0000FFFF0000FFFFull);
    return ((quads & 0xFFFFFFFFull) << 4) ^ (quads >> 32);
}

// The bytes of x that are zero, flagged by their top bit; the lowest flag is
// the first zero byte (flags above it may be wrong).
[[gnu::always_inline]] inline std::uint64_t ZeroBytes(std::uint64_t x) {
    return (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
}

#if defined(__SSE2__) && defined(__x86_64__)
// A name shorter than 16 bytes at p, from one 16-byte load: its length and
// hash, with no branch on the length (lengths vary from name to name, so a
// loop's exit was mispredicted about once a name). False when the 16 bytes
// hold no NUL. The hash folds the bytes as FoldEight does, in 16-bit, 32-bit
// and 64-bit lanes, as if the name were 16 bytes long, then shifts it back.
[[gnu::always_inline]] inline bool ShortNameHash(const BYTE* p, DWORD* hash, unsigned* length) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_setzero_si128())));
    if (zeros == 0) return false;
    const auto k = static_cast<unsigned>(std::countr_zero(zeros));
    alignas(16) static constexpr BYTE kLeading[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const __m128i name = _mm_and_si128(x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLeading + 16 - k)));
    const __m128i pairs = _mm_xor_si128(_mm_slli_epi16(_mm_and_si128(name, _mm_set1_epi16(0xFF)), 1),
                                        _mm_srli_epi16(name, 8));
    const __m128i quads = _mm_xor_si128(_mm_slli_epi32(_mm_and_si128(pairs, _mm_set1_epi32(0xFFFF)), 2),
                                        _mm_srli_epi32(pairs, 16));
    const __m128i eights = _mm_xor_si128(_mm_slli_epi64(_mm_and_si128(quads, _mm_set1_epi64x(0xFFFFFFFF)), 4),
                                         _mm_srli_epi64(quads, 32));
    const auto first = static_cast<std::uint64_t>(_mm_cvtsi128_si64(eights));
    const auto second = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(eights, eights)));
    *hash = static_cast<DWORD>(((first << 8) ^ second) >> (16 - k));
    *length = k;
    return true;
}
#endif

// A name's end and its hash, (hash << 1) ^ byte over the bytes before the
// NUL (the byte loop the names' hash fields were computed with), in one
// scan: names are short, and the NUL is found in the words that are hashed. *nul is n when there is none
// before n (the hash is then of no use).
[[gnu::always_inline]] inline DWORD NulAndNameHash(const BYTE* p, std::size_t from, std::size_t n, std::size_t* nul) {
#if defined(__SSE2__) && defined(__x86_64__)
    // Nine names in ten are shorter than 16 bytes.
    DWORD shortHash;
    unsigned length;
    if (n >= 16 && from <= n - 16 && !platform::cpu::PortablePathsOnly() &&
        ShortNameHash(p + from, &shortHash, &length)) {
        *nul = from + length;
        return shortHash;
    }
#endif
    DWORD hash = 0;
    std::size_t at = from;
    for (; n >= 8 && at <= n - 8; at += 8) {
        const std::uint64_t x = LoadEight(p + at);
        if (const std::uint64_t zeros = ZeroBytes(x); zeros != 0) {
            const unsigned k = static_cast<unsigned>(std::countr_zero(zeros)) / 8;
            *nul = at + k;
            const std::uint64_t head = x & ((std::uint64_t{1} << (8 * k)) - 1);
            return (hash << k) ^ static_cast<DWORD>(FoldEight(head) >> (8 - k));
        }
        hash = (hash << 8) ^ static_cast<DWORD>(FoldEight(x));
    }
    for (; at < n; ++at) {
        if (p[at] == 0) {
            *nul = at;
            return hash;
        }
        hash = (hash << 1) ^ p[at];
    }
    *nul = n;
    return hash;
}

}  // namespace psui::store::bpd

namespace psui::store {

// Why the packed image fails its checks: the first check it fails, naming the
// record it concerns by its index in its list; empty when it passes them
// all, as UnpackPpdData's are. Slower than the unpack's own checks.
std::string WhyImageRejected(std::span<const BYTE> image);

}  // namespace psui::store
