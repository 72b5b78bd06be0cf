// The load's check of stored constraint entries against the PPD's features
// and option counts, on every path it takes (sixteen entries at a time with
// byte tables for up to 127 features of fewer than 255 options, one by one
// otherwise and for the rest), compared with the rule written out plainly.
#include "store/bpd_layout.h"
#include "store/constraint_index.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct Entry {
    WORD f1, o1, f2, o2;
};

bool HalfInRange(const std::vector<DWORD>& counts, WORD feature, WORD option) {
    return feature < counts.size() && (option == ANY_OPTION || option < counts[feature]);
}

bool AllInRange(const std::vector<DWORD>& counts, const std::vector<Entry>& entries) {
    for (const Entry& e : entries)
        if (e.f1 != NO_FEATURE && !(HalfInRange(counts, e.f1, e.o1) && HalfInRange(counts, e.f2, e.o2)))
            return false;
    return true;
}

bool CheckedInRange(const std::vector<DWORD>& counts, const std::vector<Entry>& entries) {
    std::vector<BYTE> stored(entries.size() * CB_UICONSTRAINTENTRY + 1);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        BYTE* at = stored.data() + k * CB_UICONSTRAINTENTRY;
        psui::store::bpd::StoreLE(at, entries[k].f1);
        psui::store::bpd::StoreLE(at + 2, entries[k].o1);
        psui::store::bpd::StoreLE(at + 4, entries[k].f2);
        psui::store::bpd::StoreLE(at + 6, entries[k].o2);
    }
    return psui::store::ConstraintEntriesInRange(stored.data(), static_cast<DWORD>(entries.size()),
                                                 counts.empty() ? nullptr : counts.data(),
                                                 static_cast<DWORD>(counts.size()));
}

// A value near the edges that matter: the feature count, an option count,
// the markers, the byte and word limits.
WORD Near(std::mt19937& rng, DWORD limit) {
    const WORD edges[] = {0, 1, 15, 16, 17, 127, 128, 254, ANY_OPTION, 256, 0x7FFF, 0x8000, 0xFFFE, NO_FEATURE};
    switch (rng() % 4) {
    case 0: return edges[rng() % std::size(edges)];
    case 1: return static_cast<WORD>(limit + rng() % 3 - 1);
    default: return static_cast<WORD>(limit ? rng() % limit : 0);
    }
}

TEST(ConstraintEntriesInRange, AgreesWithTheRuleOnEveryPath) {
    struct Shape {
        DWORD features;
        DWORD maxCount;  // option counts up to this
    };
    // Byte tables from one (up to 15 features) to all eight (127), and the
    // ones that do not fit them: 128 features, or a count of 255 or more.
    const Shape shapes[] = {{0, 4},   {1, 3},    {2, 2},   {15, 9},   {16, 254}, {17, 5},   {47, 40},
                            {84, 12}, {112, 30}, {127, 254}, {128, 6}, {20, 255}, {5, 300}};
    const std::size_t lengths[] = {0, 1, 15, 16, 17, 31, 32, 47, 100};
    std::mt19937 rng(20261219);
    for (const Shape& shape : shapes) {
        std::vector<DWORD> counts(shape.features);
        for (DWORD& c : counts) c = rng() % (shape.maxCount + 1);
        if (!counts.empty()) counts[rng() % counts.size()] = shape.maxCount;
        for (std::size_t length : lengths) {
            for (int round = 0; round < 60; ++round) {
                // Mostly sound entries, with a few fields pushed to an edge.
                std::vector<Entry> entries(length);
                for (Entry& e : entries) {
                    const auto pick = [&](WORD* f, WORD* o) {
                        *f = static_cast<WORD>(shape.features ? rng() % shape.features : 0);
                        *o = counts.empty() || counts[*f] == 0 || rng() % 5 == 0
                                 ? ANY_OPTION
                                 : static_cast<WORD>(rng() % counts[*f]);
                    };
                    pick(&e.f1, &e.o1);
                    pick(&e.f2, &e.o2);
                }
                const int edits = round % 3 == 0 ? 0 : 1 + static_cast<int>(rng() % 2);
                for (int k = 0; k < edits && length > 0; ++k) {
                    Entry& e = entries[rng() % length];
                    WORD* fields[] = {&e.f1, &e.o1, &e.f2, &e.o2};
                    const std::size_t which = rng() % 4;
                    const DWORD limit = which % 2 == 0 || counts.empty() ? shape.features
                                                                          : counts[std::min<std::size_t>(
                                                                                *fields[which - 1], counts.size() - 1)];
                    *fields[which] = Near(rng, limit);
                }
                ASSERT_EQ(CheckedInRange(counts, entries), AllInRange(counts, entries))
                    << shape.features << " features, " << length << " entries, round " << round;
            }
        }
    }
}

}  // namespace
