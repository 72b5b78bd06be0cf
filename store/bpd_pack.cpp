// Packing a parsed PPDOBJ into the stored image: the groups sorted into their
// feature order, the fixes applied before packing, and the bytes laid out
// piece by piece in the stored order with explicit little-endian writes.
#include "store/bpd_layout.h"
#include "store/keyword_number.h"
#include "store/ppd_image.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace psui::store::bpd;

namespace {

// PrepareForPacking raises a smaller dwFreeVM to this floor: 0 becomes 102400, while 200000 stays
// as it is.
constexpr DWORD kMinFreeVM = 102400;
// The largest WORD, so it also ends the position walks: the last usable position is 0xFFFE, and
// pos stops before it can wrap to 0.
constexpr WORD kNotFound = 0xFFFF;

// Shifts the hash left one bit, then XORs in the next byte: "A4" gives 65, then 130 ^ 52 = 182.
// Bytes go in unsigned, so a character above 127 is not sign-extended. The unpacker compares a
// stored hash with the one it computes from the name, so a change here must be matched there.
DWORD NameHash(const char* name) {
    DWORD hash = 0;
    for (const char* p = name; *p; ++p) hash = (hash << 1) ^ static_cast<BYTE>(*p);
    return hash;
}

// Position of the list element with this name (hash first, then the bytes).
template <typename T>
WORD FindPosition(const T* head, const char* name) {
    if (name == nullptr) return kNotFound;
    const DWORD hash = NameHash(name);
    WORD pos = 0;
    for (const T* item = head; item && pos != kNotFound; item = item->pNext, ++pos)
        if (item->dwHash == hash && item->pstrName && std::strcmp(item->pstrName, name) == 0) return pos;
    return kNotFound;
}

// A feature and option named by an order dependency or constraint, as numbers.
struct Selection {
    // A number in the sorted group list, so the list must be in its final order before any lookup.
    WORD feature;
    WORD option;
};

// Names to positions for one pack, built once: walking the groups for every
// constraint made packing quadratic in the features. Each name maps to its
// first match within the first 0xFFFF positions, the item FindPosition would
// return; an item whose stored hash is not its name's hash is never matched
// by the walk, so it is left out.
class NameIndex {
public:
    // The map keys are views of the parsed object's own strings, so that object must outlive the
    // index and keep its names and lists unchanged. emplace ignores a name already present, which
    // keeps the first of two duplicates.
    explicit NameIndex(const PPDOBJ* ppd) {
        WORD pos = 0;
        for (const UIGROUP* g = ppd->pUiGroups; g && pos != kNotFound; g = g->pNext, ++pos) {
            groups_.push_back(g);
            if (Matchable(g)) features_.emplace(g->pstrName, pos);
        }
        // One slot per group, sized once, so a feature number indexes groups_ and options_ alike.
        options_.resize(groups_.size());
    }

    // With a feature at position 3, its second option gives {3, 1} and a null option gives {3,
    // ANY_OPTION}. An option name that is not found makes the feature kNotFound too, so callers
    // need to test only the feature.
    Selection Lookup(const char* feature, const char* option) {
        if (feature == nullptr) return {kNotFound, kNotFound};
        const auto f = features_.find(feature);
        if (f == features_.end()) return {kNotFound, kNotFound};
        if (option == nullptr) return {f->second, ANY_OPTION};
        const WORD o = OptionPosition(f->second, option);
        return {o == kNotFound ? kNotFound : f->second, o};
    }

private:
    template <typename T>
    static bool Matchable(const T* item) {
        return item->pstrName != nullptr && item->dwHash == NameHash(item->pstrName);
    }

    // Short option lists are walked; a longer one is indexed on first use.
    WORD OptionPosition(WORD feature, const char* option) {
        constexpr std::size_t kIndexFrom = 16;
        const UIOPTION* head = groups_[feature]->pOptions;
        OptionIndex& index = options_[feature];
        if (!index.built) {
            index.built = true;
            WORD pos = 0;
            for (const UIOPTION* o = head; o && pos != kNotFound; o = o->pNext, ++pos)
                if (Matchable(o)) index.byName.emplace(o->pstrName, pos);
            // The threshold counts distinct matchable names, not list items. Clearing a small map
            // leaves it empty, and that is what selects the walk on this and later lookups.
            if (index.byName.size() < kIndexFrom) index.byName.clear();
            index.walk = index.byName.empty();
        }
        if (index.walk) return FindPosition(head, option);
        const auto it = index.byName.find(option);
        return it == index.byName.end() ? kNotFound : it->second;
    }

    struct OptionIndex {
        bool built = false;
        bool walk = false;
        std::unordered_map<std::string_view, WORD> byName;
    };
    std::vector<const UIGROUP*> groups_;
    std::unordered_map<std::string_view, WORD> features_;
    std::vector<OptionIndex> options_;
};

// For the resolution group the default is a number of dpi, not a position: the default's name, or
// else the first option's, is read as a number, and a result of 0 or less becomes 300. For other
// groups it is the option's position.
DWORD GroupDefault(const UIGROUP* group) {
    if (group->wIndex == UIGRP_RESOLUTION) {
        const char* name = group->pstrDefault;
        if (name == nullptr && group->pOptions) name = group->pOptions->pstrName;
        const long dpi = psui::store::KeywordLeadingNumber(name);
        return dpi > 0 ? static_cast<DWORD>(std::min<long>(dpi, std::numeric_limits<LONG>::max())) : 300;
    }
    const WORD pos = FindPosition(group->pOptions, group->pstrDefault);
    // 0 stands both for the first option and for a default that is missing or unknown. The
    // unpacker accepts 0 even for an empty option list, but rejects other positions at or beyond
    // the option count.
    return pos == kNotFound ? 0 : pos;
}

void NormaliseMedia(MEDIAOPTION* m) {
    // Compared as unsigned, a negative coordinate counts as a huge one: -1 becomes 0xFFFFFFFF and
    // is beyond any smaller limit.
    auto u = [](PSREAL v) { return static_cast<DWORD>(v); };
    // A size lacking one dimension has neither. For 595 by 0 both become 0, and the steps below
    // then bring all four image edges to 0 as well.
    if (m->psrWidth == 0 || m->psrHeight == 0) m->psrWidth = m->psrHeight = 0;
    if (u(m->psrImgRight) > u(m->psrWidth)) m->psrImgRight = m->psrWidth;
    if (u(m->psrImgTop) > u(m->psrHeight)) m->psrImgTop = m->psrHeight;
    if (u(m->psrImgLeft) >= u(m->psrImgRight) || u(m->psrImgBottom) >= u(m->psrImgTop)) {
        m->psrImgLeft = 0;
        m->psrImgBottom = 0;
        m->psrImgTop = m->psrHeight;
    }
}

// The growing image. Every piece starts 4-aligned and is zero-padded.
class ImageWriter {
public:
    // Returns an offset, not a pointer, because growing the vector may move its bytes. The size is
    // tested first so that neither Align4 nor the subtraction can wrap. A 13-byte request takes 16
    // bytes.
    DWORD Reserve(DWORD size) {
        const DWORD at = static_cast<DWORD>(bytes_.size());
        if (size > BPD_MAX_FILE_SIZE || at > BPD_MAX_FILE_SIZE - Align4(size)) throw std::bad_alloc();
        // The zero fill is relied on: it supplies string terminators, null references, list ends
        // and the pad fields that are not written.
        bytes_.resize(at + Align4(size), 0);
        return at;
    }
    // T sets how many bytes are written, 2 or 4, so it must match the field's stored width. The
    // offset must lie in space already reserved.
    template <typename T>
    void Put(DWORD at, T value) { StoreLE(bytes_.data() + at, value); }
    void Ref(DWORD at, DWORD target) { Put<DWORD>(at, target); }

    // Null becomes reference 0, but an empty string still gets a piece of its own. A 6-character
    // string needs 7 bytes and takes 8.
    DWORD String(const char* s) {
        if (s == nullptr) return 0;
        const auto len = static_cast<DWORD>(std::strlen(s));
        const DWORD at = Reserve(len + 1);
        std::memcpy(bytes_.data() + at, s, len);
        return at;
    }
    DWORD WideString(const WCHAR* s) {
        if (s == nullptr) return 0;
        DWORD len = 0;
        while (s[len]) ++len;
        const DWORD at = Reserve((len + 1) * 2);
        for (DWORD i = 0; i < len; ++i) Put<WORD>(at + 2 * i, s[i]);
        return at;
    }
    psui::store::PackedPpd Take() { return std::move(bytes_); }
    DWORD Size() const { return static_cast<DWORD>(bytes_.size()); }

private:
    psui::store::PackedPpd bytes_;
};

// The array is written even with no entries, since the unpacker rejects a zero reference to it.
// The count is a WORD, so entries past 0xFFFF are dropped.
void PackOrderDeps(ImageWriter& w, const PPDOBJ* ppd, NameIndex& names) {
    DWORD n = 0;
    for (const ORDERDEP* d = ppd->pOrderDeps; d && n < 0xFFFF; d = d->pNext) ++n;
    const DWORD at = w.Reserve(kArrayEntries + n * CB_ORDERDEPENTRY);
    w.Ref(kOrderDeps, at);
    w.Put<WORD>(at + kArrayCount, static_cast<WORD>(n));
    w.Put<WORD>(at + kArrayEntrySize, static_cast<WORD>(CB_ORDERDEPENTRY));
    DWORD e = at + kArrayEntries;
    for (const ORDERDEP* d = ppd->pOrderDeps; n > 0; d = d->pNext, --n, e += CB_ORDERDEPENTRY) {
        const Selection s = names.Lookup(d->pstrFeature, d->pstrOption);
        // A dependency whose names are not found keeps its place in the array, with kNotFound in
        // both fields.
        w.Put<WORD>(e, s.feature);
        w.Put<WORD>(e + 2, s.option);
        w.Put<PSREAL>(e + 4, d->psrOrder);
        w.Put<WORD>(e + 8, d->wSection);
    }
}

void PackConstraints(ImageWriter& w, const PPDOBJ* ppd, NameIndex& names) {
    DWORD n = 0;
    for (const UICONSTRAINT* c = ppd->pConstraints; c && n < 0xFFFF; c = c->pNext) ++n;
    const DWORD at = w.Reserve(kArrayEntries + n * CB_UICONSTRAINTENTRY);
    w.Ref(kConstraints, at);
    w.Put<WORD>(at + kArrayCount, static_cast<WORD>(n));
    w.Put<WORD>(at + kArrayEntrySize, static_cast<WORD>(CB_UICONSTRAINTENTRY));
    DWORD e = at + kArrayEntries;
    for (const UICONSTRAINT* c = ppd->pConstraints; n > 0; c = c->pNext, --n, e += CB_UICONSTRAINTENTRY) {
        const Selection s1 = names.Lookup(c->pstrFeature1, c->pstrOption1);
        const Selection s2 = names.Lookup(c->pstrFeature2, c->pstrOption2);
        // If either side is unknown, the first feature becomes NO_FEATURE, which marks the whole
        // entry; the other three fields are stored as looked up.
        const bool known = s1.feature != kNotFound && s2.feature != kNotFound;
        w.Put<WORD>(e, known ? s1.feature : NO_FEATURE);
        w.Put<WORD>(e + 2, s1.option);
        w.Put<WORD>(e + 4, s2.feature);
        w.Put<WORD>(e + 6, s2.option);
    }
}

// Strings are appended in the order the unpacker checks them: name, translation, invocation, then
// those of the tail. Swapping two would make a string start before the end of the one checked
// before it, and the image would be rejected.
void PackOption(ImageWriter& w, const UIGROUP* g, const UIOPTION* o, DWORD at) {
    const DWORD size = OptionSizeForSlot(g->wIndex);
    w.Put<DWORD>(at + kOptHash, o->dwHash);
    w.Ref(at + kOptName, w.String(o->pstrName));
    w.Ref(at + kOptXlation, w.String(o->pstrXlation));
    w.Ref(at + kOptInvocation, w.String(o->pstrInvocation));
    if (g->wIndex == UIGRP_PAGESIZE) {
        const auto* m = static_cast<const MEDIAOPTION*>(o);
        w.Ref(at + kMediaPageRegion, w.String(m->pstrPageRegion));
        w.Put(at + kMediaWidth, m->psrWidth);
        w.Put(at + kMediaHeight, m->psrHeight);
        w.Put(at + kMediaImgLeft, m->psrImgLeft);
        w.Put(at + kMediaImgBottom, m->psrImgBottom);
        w.Put(at + kMediaImgRight, m->psrImgRight);
        w.Put(at + kMediaImgTop, m->psrImgTop);
    } else if (g->wIndex == UIGRP_RESOLUTION) {
        const auto* r = static_cast<const RESOPTION*>(o);
        w.Ref(at + kResReserved, w.String(r->pstrResReserved));
        w.Ref(at + kResSetResolution, w.String(r->pstrSetResolution));
        w.Put(at + kResScreenAngle, r->psrScreenAngle);
        w.Put(at + kResScreenFreq, r->psrScreenFreq);
    } else if (g->wIndex == UIGRP_INPUTSLOT) {
        w.Put<BOOL>(at + kOptTail, static_cast<const SLOTOPTION*>(o)->bReqPageRgn);
    } else if (g->wIndex == UIGRP_VMOPTION) {
        w.Put<DWORD>(at + kOptTail, static_cast<const VMOPTION*>(o)->dwFreeVM);
    } else if (size == CB_OPTION24) {
        // A plain 20-byte option has no tail. Writing one for it would land on the string stored
        // right after the record.
        w.Put<DWORD>(at + kOptTail, static_cast<const OPTION24*>(o)->dwReserved);
    }
}

void PackGroup(ImageWriter& w, const UIGROUP* g, DWORD at) {
    const DWORD cbOption = OptionSizeForSlot(g->wIndex);
    w.Put<DWORD>(at + kGrpHash, g->dwHash);
    w.Put<DWORD>(at + kGrpDefault, GroupDefault(g));
    w.Put<DWORD>(at + kGrpCbOption, cbOption);
    w.Put<WORD>(at + kGrpIndex, g->wIndex);
    w.Put<WORD>(at + kGrpFlags, g->wFlags);
    w.Put<WORD>(at + kGrpUiType, g->wUiType);
    w.Put<WORD>(at + kGrpSortIndex, g->wSortIndex);
    // Stored as exactly 1 or 0, because the unpacker compares the field with those values.
    w.Put<BOOL>(at + kGrpInstallable, g->bInstallable ? 1 : 0);
    w.Ref(at + kGrpName, w.String(g->pstrName));
    w.Ref(at + kGrpXlation, w.String(g->pstrXlation));
    // Offset of the reference to fill in next: first the group's option field, then each option's
    // next field. The last one keeps the 0 from Reserve and ends the list.
    DWORD link = at + kGrpOptions;
    for (const UIOPTION* o = g->pOptions; o; o = o->pNext) {
        const DWORD rec = w.Reserve(cbOption);
        w.Ref(link, rec);
        PackOption(w, g, o, rec);
        link = rec + kOptNext;
    }
}

void PackFont(ImageWriter& w, const DEVFONT* f, DWORD at) {
    w.Put<DWORD>(at + kFontHash, f->dwHash);
    w.Put<WORD>(at + kFontEncoding, f->wEncoding);
    w.Put<WORD>(at + kFontCharSet, f->wCharSet);
    w.Put<WORD>(at + kFontIndex, f->wFontIndex);
    w.Put<WORD>(at + kFontPad, f->wPad);
    w.Ref(at + kFontName, w.String(f->pstrName));
    w.Ref(at + kFontXlation, w.String(f->pstrXlation));
}

}  // namespace

// Splits the list by kind, keeping the order within each. Document A, installable X, document B
// become A, B, X with sort indexes 0, 1, 0 and counts 2 and 1. Only links change, so pointers to
// the groups stay valid.
void PpdSortUiGroups(PPDOBJ* ppd) {
    UIGROUP* heads[2] = {nullptr, nullptr};
    UIGROUP** tails[2] = {&heads[0], &heads[1]};
    WORD counts[2] = {0, 0};
    for (UIGROUP* g = ppd->pUiGroups; g;) {
        UIGROUP* next = g->pNext;
        const int kind = g->bInstallable ? 1 : 0;
        g->wSortIndex = counts[kind]++;
        g->pNext = nullptr;
        *tails[kind] = g;
        tails[kind] = &g->pNext;
        g = next;
    }
    *tails[0] = heads[1];  // installable groups follow the document groups
    // Read after the join above: with no document groups, tails[0] still points at heads[0], and
    // the join has just put the installable list there.
    ppd->pUiGroups = heads[0];
    ppd->cGroups = counts[0];
    ppd->cInstallableGroups = counts[1];
}

namespace psui::store {

// Changes the parsed object in place and must run before SerializePpd, which takes the group order
// and counts as it finds them.
void PrepareForPacking(PPDOBJ* ppd) {
    if (const UIGROUP* slots = ppd->apBuiltinGroups[UIGRP_INPUTSLOT];
        slots && (slots->wFlags & (UIGRPF_REQPAGERGN_TRUE | UIGRPF_REQPAGERGN_FALSE))) {
        // If both flags are set, TRUE wins. The value replaces what each slot option held before.
        const BOOL value = (slots->wFlags & UIGRPF_REQPAGERGN_TRUE) ? 1 : 0;
        for (UIOPTION* o = slots->pOptions; o; o = o->pNext) static_cast<SLOTOPTION*>(o)->bReqPageRgn = value;
    }
    PpdSortUiGroups(ppd);
    if (ppd->dwFreeVM < kMinFreeVM) ppd->dwFreeVM = kMinFreeVM;
    if (ppd->bCustomPageSize && ppd->psrMaxMediaWidth == 0 && ppd->psrMaxMediaHeight == 0)
        ppd->bCustomPageSize = 0;
    if (const UIGROUP* sizes = ppd->apBuiltinGroups[UIGRP_PAGESIZE])
        for (UIOPTION* o = sizes->pOptions; o; o = o->pNext) NormaliseMedia(static_cast<MEDIAOPTION*>(o));
}

// The header is reserved first so that its references can be filled in as the body grows. Running
// out of memory or passing the size limit gives an empty image, which SaveBinaryPpdData refuses to
// write.
PackedPpd SerializePpd(const PPDOBJ* ppd) try {
    ImageWriter w;
    w.Reserve(CB_PPDHEADER);
    ForEachHeaderScalar(*ppd, [&](DWORD at, auto value) { w.Put(at, value); });
    // Replaces the parsed object's own version, which the scalar pass has just copied to this
    // offset.
    w.Put<WORD>(kFormatVersion, BPD_FORMAT_VERSION);
    // The path must be the first piece of the body: the unpacker starts its order check where the
    // path ends.
    w.Ref(kPpdFile, w.WideString(ppd->pwstrPpdFile));
    ForEachHeaderString(*ppd, [&](DWORD at, const char* s) { w.Ref(at, w.String(s)); });
    NameIndex names(ppd);
    PackOrderDeps(w, ppd, names);
    PackConstraints(w, ppd, names);
    DWORD link = kUiGroups;
    for (const UIGROUP* g = ppd->pUiGroups; g; g = g->pNext) {
        const DWORD rec = w.Reserve(CB_UIGROUP);
        w.Ref(link, rec);
        PackGroup(w, g, rec);
        link = rec + kGrpNext;
    }
    // Fonts follow the last group because the unpacker checks them in that order.
    link = kDevFonts;
    for (const DEVFONT* f = ppd->pDevFonts; f; f = f->pNext) {
        const DWORD rec = w.Reserve(CB_DEVFONT);
        w.Ref(link, rec);
        PackFont(w, f, rec);
        link = rec + kFontNext;
    }
    // Written once nothing more will be appended; a size that differs from the file's gets the
    // image rejected on reading.
    w.Put<DWORD>(kCbImage, w.Size());
    return w.Take();
} catch (const std::bad_alloc&) {
    return {};
}

}  // namespace psui::store
