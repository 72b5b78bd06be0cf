// CRC-16/XMODEM (polynomial 0x1021, MSB first, no reflection, no final XOR).
// Long buffers are folded 64 bytes at a time with carry-less multiplication
// where the processor has it (256 bytes at a time where it multiplies 32-byte
// registers); the rest uses sixteen-byte table slicing. All equal the
// byte-by-byte table update, which is what the checksum is defined as. The
// checksum is taken over each whole PPD, so its speed shows in every parse
// (Checksum benchmark).
#include <array>
#include <cstdint>

#include "platform/cpu/kernel_paths.h"
#include "ppd/parser.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

using Crc16Tables = std::array<std::array<WORD, 256>, 16>;

constexpr Crc16Tables MakeTables() {
    Crc16Tables t{};
    for (unsigned b = 0; b < 256; ++b) {
        unsigned crc = b << 8;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) : (crc << 1);
        t[0][b] = static_cast<WORD>(crc);
    }
    // t[k][b]: the register after byte b followed by k zero bytes.
    for (int k = 1; k < 16; ++k) {
        for (unsigned b = 0; b < 256; ++b) {
            WORD prev = t[k - 1][b];
            t[k][b] = static_cast<WORD>((prev << 8) ^ t[0][prev >> 8]);
        }
    }
    return t;
}

constexpr Crc16Tables kTables = MakeTables();

WORD SliceUpdate(WORD crc, const BYTE* p, std::size_t cb) {
    const auto& t = kTables;
    while (cb >= 16) {
        crc = static_cast<WORD>(t[15][(crc >> 8) ^ p[0]] ^ t[14][(crc & 0xFF) ^ p[1]] ^ t[13][p[2]] ^
                                t[12][p[3]] ^ t[11][p[4]] ^ t[10][p[5]] ^ t[9][p[6]] ^ t[8][p[7]] ^
                                t[7][p[8]] ^ t[6][p[9]] ^ t[5][p[10]] ^ t[4][p[11]] ^ t[3][p[12]] ^
                                t[2][p[13]] ^ t[1][p[14]] ^ t[0][p[15]]);
        p += 16;
        cb -= 16;
    }
    while (cb-- > 0) crc = static_cast<WORD>((crc << 8) ^ t[0][(crc >> 8) ^ *p++]);
    return crc;
}

#if defined(__x86_64__)

// x^k mod P, the polynomial's remainder of degree below 16.
constexpr std::uint64_t XPowMod(unsigned k) {
    std::uint64_t r = 1;
    for (unsigned i = 0; i < k; ++i) {
        r <<= 1;
        if (r & 0x10000) r ^= 0x11021;
    }
    return r;
}

// A 128-bit accumulator A is kept congruent to the message so far modulo P,
// with bit i the coefficient of x^i (the bytes loaded reversed, so that the
// first byte is the highest). Appending 128·n bits multiplies by x^(128·n):
// A_hi·x^(128n+64) + A_lo·x^(128n), each factor reduced to 16 bits first, so
// every product fits in 128 bits. Four accumulators hide the multiply latency.
#define PSUI_FOLD_TARGET __attribute__((target("pclmul,ssse3")))

PSUI_FOLD_TARGET inline __m128i Reversed() {
    return _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}

PSUI_FOLD_TARGET inline __m128i Load(const BYTE* p) {
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), Reversed());
}

PSUI_FOLD_TARGET inline __m128i Fold(__m128i a, __m128i k, __m128i next) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x11), _mm_clmulepi64_si128(a, k, 0x00)), next);
}

PSUI_FOLD_TARGET WORD FoldUpdate(WORD crc, const BYTE* p, std::size_t cb) {
    const __m128i by4 = _mm_set_epi64x(static_cast<long long>(XPowMod(512 + 64)), static_cast<long long>(XPowMod(512)));
    const __m128i by1 = _mm_set_epi64x(static_cast<long long>(XPowMod(128 + 64)), static_cast<long long>(XPowMod(128)));
    // A starting register value enters as an XOR into the first two bytes.
    __m128i a0 = _mm_xor_si128(Load(p), _mm_set_epi64x(static_cast<long long>(std::uint64_t{crc} << 48), 0));
    __m128i a1 = Load(p + 16), a2 = Load(p + 32), a3 = Load(p + 48);
    std::size_t at = 64;
    for (; cb - at >= 64; at += 64) {
        a0 = Fold(a0, by4, Load(p + at));
        a1 = Fold(a1, by4, Load(p + at + 16));
        a2 = Fold(a2, by4, Load(p + at + 32));
        a3 = Fold(a3, by4, Load(p + at + 48));
    }
    __m128i a = Fold(Fold(Fold(a0, by1, a1), by1, a2), by1, a3);
    for (; cb - at >= 16; at += 16) a = Fold(a, by1, Load(p + at));
    // The register of A taken as a 16-byte message is the CRC so far.
    alignas(16) BYTE bytes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes), _mm_shuffle_epi8(a, Reversed()));
    return SliceUpdate(SliceUpdate(0, bytes, 16), p + at, cb - at);
}

// The same folding on 32-byte registers, two blocks to a register, where the
// processor multiplies both halves at once: eight registers take sixteen
// blocks (256 bytes) per step, each lane multiplied by x^2048, and the sixteen
// lanes are folded into one in message order at the end.
#define PSUI_WIDE_TARGET __attribute__((target("vpclmulqdq,avx2,pclmul,ssse3")))

PSUI_WIDE_TARGET inline __m256i Load2(const BYTE* p) {
    const __m256i reversed = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,  //
                                              15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    return _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), reversed);
}

PSUI_WIDE_TARGET inline __m256i Fold2(__m256i a, __m256i k, __m256i next) {
    return _mm256_xor_si256(_mm256_xor_si256(_mm256_clmulepi64_epi128(a, k, 0x11), _mm256_clmulepi64_epi128(a, k, 0x00)),
                            next);
}

// cb >= 256.
PSUI_WIDE_TARGET WORD WideFoldUpdate(WORD crc, const BYTE* p, std::size_t cb) {
    const auto hi = static_cast<long long>(XPowMod(2048 + 64)), lo = static_cast<long long>(XPowMod(2048));
    const __m256i by8 = _mm256_set_epi64x(hi, lo, hi, lo);
    const __m128i by1 = _mm_set_epi64x(static_cast<long long>(XPowMod(128 + 64)), static_cast<long long>(XPowMod(128)));
    __m256i a0 = _mm256_xor_si256(Load2(p), _mm256_set_epi64x(0, 0, static_cast<long long>(std::uint64_t{crc} << 48), 0));
    __m256i a1 = Load2(p + 32), a2 = Load2(p + 64), a3 = Load2(p + 96);
    __m256i a4 = Load2(p + 128), a5 = Load2(p + 160), a6 = Load2(p + 192), a7 = Load2(p + 224);
    std::size_t at = 256;
    for (; cb - at >= 256; at += 256) {
        a0 = Fold2(a0, by8, Load2(p + at));
        a1 = Fold2(a1, by8, Load2(p + at + 32));
        a2 = Fold2(a2, by8, Load2(p + at + 64));
        a3 = Fold2(a3, by8, Load2(p + at + 96));
        a4 = Fold2(a4, by8, Load2(p + at + 128));
        a5 = Fold2(a5, by8, Load2(p + at + 160));
        a6 = Fold2(a6, by8, Load2(p + at + 192));
        a7 = Fold2(a7, by8, Load2(p + at + 224));
    }
    __m128i a = _mm256_castsi256_si128(a0);
    a = Fold(a, by1, _mm256_extracti128_si256(a0, 1));
    for (__m256i lanes : {a1, a2, a3, a4, a5, a6, a7}) {
        a = Fold(a, by1, _mm256_castsi256_si128(lanes));
        a = Fold(a, by1, _mm256_extracti128_si256(lanes, 1));
    }
    for (; cb - at >= 16; at += 16) a = Fold(a, by1, Load(p + at));
    alignas(16) BYTE bytes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes), _mm_shuffle_epi8(a, Reversed()));
    return SliceUpdate(SliceUpdate(0, bytes, 16), p + at, cb - at);
}

bool HaveWideFold() {
    static const bool have = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("avx2") &&
               __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
    }();
    return have;
}

#undef PSUI_WIDE_TARGET

bool HaveFold() {
    static const bool have = [] {
        __builtin_cpu_init();  // may run before the constructors that would do it
        return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
    }();
    return have;
}

#undef PSUI_FOLD_TARGET
#endif

}  // namespace

const WORD* Crc16Table() {
    return kTables[0].data();
}

namespace psui::ppd {

WORD Crc16Update(WORD crc, const BYTE* p, std::size_t cb) {
#if defined(__x86_64__)
    if (cb >= 128 && !platform::cpu::PortablePathsOnly()) {
        if (cb >= 256 && HaveWideFold()) return WideFoldUpdate(crc, p, cb);
        if (HaveFold()) return FoldUpdate(crc, p, cb);
    }
#endif
    return SliceUpdate(crc, p, cb);
}

}  // namespace psui::ppd
