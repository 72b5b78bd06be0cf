// Lookup tables for the constraint questions, so that one costs a few
// comparisons instead of a walk over the whole constraint array. Every answer
// equals the walk's (see SearchUiConstraints). An unpacked image carries only
// a slot for them: most users of an image never ask a constraint question, so
// the first question builds the tables and later ones reuse them.
#pragma once

#include "ppd/ppdobj.h"

#include <atomic>
#include <cstddef>

namespace psui::store {

struct ConstraintTables {
    DWORD cFeatures;
    UIGROUP* const* apGroups;     // by feature number
    const DWORD* adwOptionCount;  // by feature number
    const DWORD* adwFirstOption;  // by feature number: first flag in abSwitchedOff
    const BYTE* abSwitchedOff;    // 1 for an option named "None" or "False"
    // Entries are grouped by what they rule out: slot adwFirstOption[f] + f
    // holds those naming no option of feature f, and slot adwFirstOption[f] +
    // f + 1 + o those naming option o of f. Slot s is aEntries[adwSlot[s] ..
    // adwSlot[s + 1]), ordered by wFeature1 and within it by array order.
    // Entries that match nothing are left out.
    const DWORD* adwSlot;
    const UICONSTRAINTENTRY* aEntries;
};

}  // namespace psui::store

// What an unpacked image's pConstraintIndex addresses (inside the image's
// block): the counts the verifier found, which bound the build's walks, and
// the tables once a question has built them. The image is shared by threads
// that read it without a lock, so the tables are published once, by
// compare-exchange; they are freed with the image (PpdDelete).
struct CONSTRAINTINDEX {
    DWORD cFeatures;
    DWORD cOptions;
    DWORD cConstraints;
    mutable std::atomic<const psui::store::ConstraintTables*> tables;
};

namespace psui::store {

// The image's tables, built by the first caller; null for an object without
// a slot (a parsed object, an image built by hand) or when there was no
// memory to build them: the walk answers then, with the same answers.
const ConstraintTables* ConstraintIndex(const PPDOBJ* ppd);
// The tables when a question has built them already; never builds (for the
// lookups that are no constraint question).
const ConstraintTables* BuiltConstraintIndex(const PPDOBJ* ppd);

// Frees the slot's tables, if built (PpdDelete; tests with a slot of their own).
void FreeConstraintTables(const CONSTRAINTINDEX* slot);

// The load's check of the stored constraint entries (count of them, 8 bytes
// each, little-endian as stored): whether every entry whose first feature is
// not NO_FEATURE names two features below cFeatures and, of each, no option
// (ANY_OPTION) or one below its count in optionCounts. WhyImageRejected
// names the first entry that is not.
bool ConstraintEntriesInRange(const BYTE* entries, DWORD count, const DWORD* optionCounts, DWORD cFeatures);

// Carves aligned pieces out of one block; with a null base it only measures,
// so the same code sizes the block and then fills it.
class BlockCarver {
public:
    explicit BlockCarver(BYTE* base) : base_(base) {}
    void* Take(std::size_t size, std::size_t align = 8) {
        used_ = (used_ + align - 1) & ~(align - 1);
        void* p = base_ ? base_ + used_ : nullptr;
        used_ += size;
        return p;
    }
    template <typename T>
    T* TakeArray(std::size_t n) { return static_cast<T*>(Take(sizeof(T) * n, alignof(T))); }
    std::size_t Used() const { return used_; }
    bool Filling() const { return base_ != nullptr; }

private:
    BYTE* base_;
    std::size_t used_ = 0;
};

// The index's answer to SearchUiConstraints.
BOOL IndexSearchUiConstraints(const ConstraintTables* index, WORD feature1, WORD option1, WORD feature2,
                              WORD option2);

// The entries that can rule out option2 of feature2, as up to two runs each
// ordered by wFeature1: those naming option2 and, when they apply, those
// naming no option of feature2.
struct EntryRun {
    const UICONSTRAINTENTRY* begin;
    const UICONSTRAINTENTRY* end;
};
void IndexCandidates(const ConstraintTables* index, WORD feature2, WORD option2, EntryRun* named, EntryRun* any);

// Whether the first half of entry e holds for option1 of its first feature.
bool IndexFirstMatches(const ConstraintTables* index, const UICONSTRAINTENTRY& e, WORD option1);

}  // namespace psui::store
