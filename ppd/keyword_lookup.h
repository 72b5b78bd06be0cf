// The reader's lookup of keyword names in the keyword table, inline so that
// the dispatcher pays no call for the one lookup of each entry.
//
// 101 names (the rows and the two job-control aliases), found by a hash of
// the name's length and its first and last eight bytes (fewer, overlapping,
// for shorter names), which takes a handful of instructions whatever the
// length. Those bytes and the length cover a name of up to 16 bytes exactly,
// so a probe compares them as two words and only longer names compare their
// middle bytes, with no strlen or strcmp. It is inlined into the dispatcher
// with its cold paths out of line.
//
// The hash's seed was chosen (offline, by trying seeds in turn) so that the
// 101 names take 101 different slots of 512: a known name is found at the
// first probe, and an unknown one nearly always at the first or second. The
// 512 slots are bytes that index the names, so the table stays within 4 KB.
// Slots of whole names clustered the probes. Linear probing stays, so a name
// added later that collides is still found.
#pragma once

#include <cstdint>
#include <cstring>

#include "ppd/parser.h"

namespace psui::ppd::keyword_lookup {

constexpr DWORD kSlots = 512;
constexpr DWORD kNames = NUM_KEYWORDS + 2;
constexpr std::uint64_t kSeed = 396112;  // see above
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
        std::uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full) ^ cch ^ kSeed;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        return static_cast<DWORD>(h >> 55);  // kSlots == 512
    }
};

struct Name {
    std::uint64_t a, b;
    const char* pstrName;
    WORD wRowPlus1;  // 1 + row in keywordTable, with kAliasBit for an alias
    BYTE cch;
};

// Filled before main (zero, so every lookup misses, until then): the names,
// and per slot 1 + the index of its name, or 0 when the slot is free.
extern Name g_names[kNames];
extern BYTE g_slots[kSlots];
static_assert(kNames < 256, "slots index names by a byte");

// The row of the name whose words are key (pText, cch as NameKey took them).
[[gnu::always_inline]] inline KEYWORDENTRY* FindKey(const NameKey& key, const char* pText, std::size_t cch,
                                                    bool bJclAlias) {
    // 101 of 512 slots are taken: a free slot always ends the probe.
    for (DWORD i = key.Slot();; i = (i + 1) % kSlots) {
        const BYTE taken = g_slots[i];
        if (taken == 0) return nullptr;
        const Name& slot = g_names[taken - 1];
        if (slot.a == key.a && slot.b == key.b && slot.cch == cch &&
            (cch <= 16 || std::memcmp(slot.pstrName + 8, pText + 8, cch - 16) == 0)) {
            if ((slot.wRowPlus1 & kAliasBit) != 0 && !bJclAlias) return nullptr;
            return &keywordTable[(slot.wRowPlus1 & ~kAliasBit) - 1];
        }
    }
}

[[gnu::always_inline]] inline KEYWORDENTRY* Find(const char* pText, std::size_t cch, bool bJclAlias) {
    if (cch > MAX_KEYWORD_LEN) return nullptr;  // no name is that long
    return FindKey(NameKey(pText, cch), pText, cch, bJclAlias);
}

// The answer for the previous name of up to 16 bytes (which its words hold
// whole), with the aliases: entries come in runs of one keyword (thousands
// of *UIConstraints in a row), and a repeat skips the hash and the probe.
struct LastFind {
    std::uint64_t a = 0, b = 0;
    std::size_t cch = 0;  // 0: nothing kept (no name is empty)
    KEYWORDENTRY* entry = nullptr;
};

[[gnu::always_inline]] inline KEYWORDENTRY* FindRepeated(const char* pText, std::size_t cch, LastFind& last) {
    if (cch > MAX_KEYWORD_LEN) return nullptr;
    const NameKey key(pText, cch);
    if (cch == last.cch && key.a == last.a && key.b == last.b) return last.entry;
    KEYWORDENTRY* entry = FindKey(key, pText, cch, true);
    if (cch <= 16) last = LastFind{key.a, key.b, cch, entry};
    return entry;
}

}  // namespace psui::ppd::keyword_lookup
