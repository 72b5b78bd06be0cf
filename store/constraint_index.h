// Lookup tables built into a PPD image when it is unpacked, so that the
// constraint question costs a few comparisons instead of a walk over the whole
// constraint array. Every answer equals the walk's (see SearchUiConstraints).
#pragma once

#include "ppd/ppdobj.h"

#include <cstddef>

struct CONSTRAINTINDEX {
    DWORD cFeatures;
    UIGROUP* const* apGroups;       // by feature number
    const DWORD* adwOptionCount;    // by feature number
    const DWORD* adwFirstOption;    // by feature number: first flag in abSwitchedOff
    const BYTE* abSwitchedOff;      // 1 for an option named "None" or "False"
    // The entries that can rule out a choice of feature f2 are
    // aEntries[adwBucket[f2] .. adwBucket[f2 + 1]), sorted by wFeature1 and
    // within one wFeature1 in array order. Entries that match nothing are left out.
    const DWORD* adwBucket;
    const UICONSTRAINTENTRY* aEntries;
};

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
// index and does not touch the image.
const CONSTRAINTINDEX* BuildConstraintIndex(BlockCarver& carver, const PPDOBJ* image, DWORD cFeatures,
                                            DWORD cOptions, DWORD cConstraints);

// The index's answer to SearchUiConstraints.
BOOL IndexSearchUiConstraints(const CONSTRAINTINDEX* index, WORD feature1, WORD option1, WORD feature2,
                              WORD option2);

// Whether entry e says that option1 of its first feature rules out option2
// of its second (both numbered as the entry numbers them).
bool IndexEntryMatches(const CONSTRAINTINDEX* index, const UICONSTRAINTENTRY& e, WORD option1, WORD option2);

// The entries that can rule out a choice of feature2, in ruling-feature order.
inline const UICONSTRAINTENTRY* IndexBucketBegin(const CONSTRAINTINDEX* x, WORD feature2) {
    return x->aEntries + (feature2 < x->cFeatures ? x->adwBucket[feature2] : 0);
}
inline const UICONSTRAINTENTRY* IndexBucketEnd(const CONSTRAINTINDEX* x, WORD feature2) {
    return x->aEntries + (feature2 < x->cFeatures ? x->adwBucket[feature2 + 1] : 0);
}
