// Lookup tables built into a PPD image when it is unpacked, so that the
// constraint question costs a few comparisons instead of a walk over the whole
// constraint array. Every answer equals the walk's (see SearchUiConstraints).
#pragma once

#include "ppd/ppdobj.h"

#include <cstddef>

struct CONSTRAINTINDEX {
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

namespace psui::store {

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

// Builds the index of an image whose groups, options and constraint array are
// in place, given their counts; with a measuring carver it only sizes the
// index and does not touch the image. With anyBad it also says whether an
// entry that names a first feature names any feature or option outside the
// image: the unpacker's check of the array, made in the same walk.
const CONSTRAINTINDEX* BuildConstraintIndex(BlockCarver& carver, const PPDOBJ* image, DWORD cFeatures,
                                            DWORD cOptions, DWORD cConstraints, bool* anyBad = nullptr);

// The index's answer to SearchUiConstraints.
BOOL IndexSearchUiConstraints(const CONSTRAINTINDEX* index, WORD feature1, WORD option1, WORD feature2,
                              WORD option2);

// The entries that can rule out option2 of feature2, as up to two runs each
// ordered by wFeature1: those naming option2 and, when they apply, those
// naming no option of feature2.
struct EntryRun {
    const UICONSTRAINTENTRY* begin;
    const UICONSTRAINTENTRY* end;
};
void IndexCandidates(const CONSTRAINTINDEX* index, WORD feature2, WORD option2, EntryRun* named, EntryRun* any);

// Whether the first half of entry e holds for option1 of its first feature.
bool IndexFirstMatches(const CONSTRAINTINDEX* index, const UICONSTRAINTENTRY& e, WORD option1);

}  // namespace psui::store
