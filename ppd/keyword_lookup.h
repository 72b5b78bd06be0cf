// The reader's lookup of keyword names in the keyword table, inline so that
// the dispatcher pays no call for the one lookup of each entry.
//
// 101 names (the rows and the two job-control aliases) in 256 slots, found by
// a hash of the name's length and its first and last eight bytes (fewer,
// overlapping, for shorter names), which takes a handful of instructions
// whatever the length. Those bytes and the length cover a name of up to 16
// bytes exactly, so a probe compares them as two words and only longer names
// compare their middle bytes. Against the earlier 127-slot table probed with
// HashKeyword and strcmp: instructions per parse -7 % (cnprc650x1g), -6 %
// (demo PPD); inlined into the dispatcher with its cold paths out of line,
// -3.5 % more.
#pragma once

#include <cstdint>
#include <cstring>

#include "ppd/parser.h"

namespace psui::ppd::keyword_lookup {

constexpr DWORD kSlots = 256;
constexpr WORD kAliasBit = 0x8000;  // an alias: the row it is read as

// The words a name is hashed and compared by; reads only the cch bytes at p.
struct NameKey {
    std::uint64_t a = 0, b = 0;
    std::size_t cch = 0;

    NameKey(const char* p, std::size_t n) : cch(n) {
        if (n >= 8) {
            std::memcpy(&a, p, 8);
            std::memcpy(&b, p + n - 8, 8);
        } else if (n >= 4) {
            std::uint32_t lo, hi;
            std::memcpy(&lo, p, 4);
            std::memcpy(&hi, p + n - 4, 4);
            a = lo | (std::uint64_t{hi} << 32);
        } else if (n > 0) {
            a = static_cast<BYTE>(p[0]) | (static_cast<BYTE>(p[n / 2]) << 8) | (static_cast<BYTE>(p[n - 1]) << 16);
        }
    }

    DWORD Slot() const {
        std::uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full) ^ cch;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        return static_cast<DWORD>(h >> 56);  // kSlots == 256
    }
};

struct Slot {
    std::uint64_t a, b;
    const char* pstrName;
    WORD wRowPlus1;  // 1 + row in keywordTable, with kAliasBit for an alias; 0 when free
    BYTE cch;
};

// Filled before main (zero, so every lookup misses, until then).
extern Slot g_slots[kSlots];

[[gnu::always_inline]] inline KEYWORDENTRY* Find(const char* pText, std::size_t cch, bool bJclAlias) {
    if (cch > MAX_KEYWORD_LEN) return nullptr;  // no name is that long
    const NameKey key(pText, cch);
    // 101 of 256 slots are taken: a free slot always ends the probe.
    for (DWORD i = key.Slot();; i = (i + 1) % kSlots) {
        const Slot& slot = g_slots[i];
        if (slot.wRowPlus1 == 0) return nullptr;
        if (slot.a == key.a && slot.b == key.b && slot.cch == cch &&
            (cch <= 16 || std::memcmp(slot.pstrName + 8, pText + 8, cch - 16) == 0)) {
            if ((slot.wRowPlus1 & kAliasBit) != 0 && !bJclAlias) return nullptr;
            return &keywordTable[(slot.wRowPlus1 & ~kAliasBit) - 1];
        }
    }
}

}  // namespace psui::ppd::keyword_lookup
