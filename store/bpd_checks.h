// What the binary PPD file's two checkers share: the unpacker's, which checks
// each record as it lays it out and says only yes or no, and the explaining
// one, which runs once an image has failed and names the first check it
// fails. Both accept exactly the same images; the scans here are theirs.
#pragma once

#include "store/bpd_layout.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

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

// A name's hash, (hash << 1) ^ byte over p[from .. end), eight bytes at a
// time; n bounds the loads. The same value as the byte loop, which the
// names' hash fields were computed with.
inline DWORD NameHash(const BYTE* p, std::size_t from, std::size_t end, std::size_t n) {
    DWORD hash = 0;
    std::size_t at = from;
    for (; at + 8 <= end; at += 8) {
        hash = (hash << 8) ^ static_cast<DWORD>(FoldEight(LoadEight(p + at)));
    }
    const std::size_t k = end - at;
    if (k != 0 && n >= 8 && at <= n - 8) {
        const std::uint64_t x = LoadEight(p + at) & ((std::uint64_t{1} << (8 * k)) - 1);
        return (hash << k) ^ static_cast<DWORD>(FoldEight(x) >> (8 - k));
    }
    for (; at < end; ++at) hash = (hash << 1) ^ p[at];
    return hash;
}

// The bytes of x that are zero, flagged by their top bit; the lowest flag is
// the first zero byte (flags above it may be wrong).
[[gnu::always_inline]] inline std::uint64_t ZeroBytes(std::uint64_t x) {
    return (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
}

// The low k bytes, k from 0 to 8.
[[gnu::always_inline]] inline std::uint64_t LowBytes(unsigned k) { return k >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * k)) - 1; }

// FindNul and NameHash in one scan, for names, which are short: the NUL
// found in the same words that are hashed. *nul is n when there is none
// before n (the hash is then of no use).
[[gnu::always_inline]] inline DWORD NulAndNameHash(const BYTE* p, std::size_t from, std::size_t n, std::size_t* nul) {
    // Nine names in ten are shorter than 16 bytes: two words, with no branch
    // on where the NUL is. Lengths vary from name to name, so a loop's exit
    // was mispredicted about once a name. Word i holds bytes 8i .. 8i + 7,
    // hashed as if the name were 16 bytes long, then shifted back.
    if (n >= 16 && from <= n - 16) {
        const std::uint64_t w0 = LoadEight(p + from), w1 = LoadEight(p + from + 8);
        const unsigned k0 = static_cast<unsigned>(std::countr_zero(ZeroBytes(w0))) / 8;  // 8: none
        const unsigned k1 = static_cast<unsigned>(std::countr_zero(ZeroBytes(w1))) / 8;
        const unsigned length = k0 < 8 ? k0 : 8 + k1;
        if (length < 16) {
            const std::uint64_t x = (FoldEight(w0 & LowBytes(k0)) << 8) ^ FoldEight(w1 & LowBytes(length - k0));
            *nul = from + length;
            return static_cast<DWORD>(x >> (16 - length));
        }
    }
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
