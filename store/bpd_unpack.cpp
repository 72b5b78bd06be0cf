// Unpacking: a packed image is verified in full (every offset, record, string,
// list, count and constraint entry) and only then turned into the native
// image, one allocation holding a copy of the packed bytes, which the strings
// and the two arrays point into, the native records and the slot of the
// constraint index, which the first constraint question fills.
#include "store/bpd_layout.h"
#include "store/constraint_index.h"
#include "store/ppd_image.h"

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

using namespace psui::store::bpd;

namespace {

// The first NUL at or after at, or n.
inline std::size_t FindNul(const BYTE* p, std::size_t at, std::size_t n) {
    const void* nul = at < n ? std::memchr(p + at, 0, n - at) : nullptr;
    return nul ? static_cast<std::size_t>(static_cast<const BYTE*>(nul) - p) : n;
}

// Eight bytes, the first one lowest.
inline std::uint64_t LoadEight(const BYTE* p) {
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
    return x;
}

// For the eight bytes of x, first byte lowest, the XOR of byte j shifted
// left by 7 - j: eight steps of (hash << 1) ^ byte, folded pairwise.
inline std::uint64_t FoldEight(std::uint64_t x) {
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

// A group's options are options[first .. first + count) of the plan: one
// list for all groups saves an allocation per group.
struct GroupPlan {
    DWORD offset;
    DWORD first;
    DWORD count;
};

// What verification found: where every record is.
struct Plan {
    std::vector<GroupPlan> groups;
    std::vector<DWORD> options;
    std::vector<DWORD> fonts;
    std::vector<DWORD> optionCounts;  // by feature number, for the pair checks
    DWORD orderDeps = 0;
    DWORD constraints = 0;
};

class Verifier {
public:
    Verifier(std::span<const BYTE> image, std::string* error) : p_(image.data()), n_(image.size()), error_(error) {}

    // Everything but the constraint entries, which ConstraintEntriesInRange
    // checks on its own (ConstraintsFailed then gives the reason).
    bool Run(Plan* plan) {
        return Header() && HeaderStrings() && Groups(plan) && Fonts(plan) && SettleLast() &&
               Counts(plan) && OrderDeps(plan, plan->optionCounts) &&
               Array(kConstraints, CB_UICONSTRAINTENTRY, "constraint array", &plan->constraints);
    }

    // The reason for a constraint array whose check failed.
    bool ConstraintsFailed(const Plan& plan) {
        static const DWORD kNoOptions = 0;
        const DWORD* counts = plan.optionCounts.empty() ? &kNoOptions : plan.optionCounts.data();
        const DWORD k = FirstBadConstraint(plan.constraints, counts, plan.optionCounts.size(),
                                           Get<WORD>(plan.constraints + kArrayCount));
        return Fail("constraint " + std::to_string(k) + " names a feature or option outside the PPD");
    }

private:
    // The reason names the record it concerns by its index in its list, so
    // that a rejected file can be told apart from another.
    bool Fail(const std::string& what) {
        if (!error_) return false;
        // A string checked before this one comes first, as it stands first.
        if (pending_.off != 0 && !SettleByScan()) return false;
        std::string where;
        if (group_ != kNowhere) where = "group " + std::to_string(group_);
        if (option_ != kNowhere) where += ", option " + std::to_string(option_);
        if (font_ != kNowhere) where = "font " + std::to_string(font_);
        *error_ = where.empty() ? what : where + ": " + what;
        return false;
    }
    template <typename T>
    T Get(DWORD at) const { return LoadLE<T>(p_ + at); }

    // The checks made for every record and string come in two halves: the
    // test of the sound case, inline, and out of line the same checks again
    // in their order, for the reason. With the reasons inline, each call
    // saved and restored most registers around a few compares.

    // A record of this size at off: 4-aligned, after the header, inside the image.
    bool Record(DWORD off, DWORD size, const char* what) {
        if (off % 4 == 0 && off >= CB_PPDHEADER && off <= n_ && size <= n_ - off) return true;
        return RecordFailed(off, what);
    }
    [[gnu::cold, gnu::noinline]] bool RecordFailed(DWORD off, const char* what) {
        return Fail(std::string(what) + " at offset " + std::to_string(off) + " lies outside the image");
    }

    bool String(DWORD off, bool required, const char* what) {
        if (off == 0 && !required) return true;
        if (off >= CB_PPDHEADER && off < n_) {
            if (!Settle(off)) return false;
            if (off >= end_) {
                pending_ = {off, what, group_, option_, font_};
                end_ = off + 1;
                return true;
            }
        }
        return StringFailed(off, what);
    }

    // A string that starts well is scanned for its NUL only when the piece
    // after it does not settle the question: a NUL just before that piece
    // bounds the string, without reading the long invocation strings that
    // make up most of an image's bytes. Until then end_ is the string's first
    // byte and one.
    struct PendingString {
        DWORD off = 0;  // 0: none
        const char* what = nullptr;
        DWORD group, option, font;  // the record it belongs to, for the reason
    };
    // Before the piece at next is checked.
    bool Settle(std::size_t next) {
        if (pending_.off == 0) return true;
        if (next > pending_.off && next <= n_ && p_[next - 1] == 0) {
            pending_.off = 0;
            return true;
        }
        return SettleByScan();
    }
    [[gnu::noinline]] bool SettleByScan() {
        const PendingString s = std::exchange(pending_, PendingString{});
        const std::size_t nul = FindNul(p_, s.off, n_);
        if (nul < n_) {
            end_ = static_cast<DWORD>(nul) + 1;
            return true;
        }
        group_ = s.group;
        option_ = s.option;
        font_ = s.font;
        return Fail(std::string(s.what) + " at offset " + std::to_string(s.off) + " is not a string inside the image");
    }
    bool SettleLast() { return pending_.off == 0 || SettleByScan(); }
    [[gnu::cold, gnu::noinline]] bool StringFailed(DWORD off, const char* what) {
        if (off == 0) return Fail(std::string(what) + " is missing");
        const std::size_t nul = off < CB_PPDHEADER || off >= n_ ? n_ : FindNul(p_, off, n_);
        if (nul >= n_)
            return Fail(std::string(what) + " at offset " + std::to_string(off) + " is not a string inside the image");
        return Fail(std::string(what) + " at offset " + std::to_string(off) + " overlaps an earlier piece");
    }

    // The name is scanned once for its end, then hashed. Inline: the call
    // saved and restored six registers for a few compares.
    [[gnu::always_inline]] bool NamedRecord(DWORD off, DWORD nameField, DWORD hashField, const char* what) {
        const DWORD name = Get<DWORD>(off + nameField);
        if (name >= CB_PPDHEADER && name < n_) {
            if (!Settle(name)) return false;
            const std::size_t at = name >= end_ ? FindNul(p_, name, n_) : n_;
            if (at < n_ && Get<DWORD>(off + hashField) == NameHash(p_, name, at, n_)) {
                end_ = static_cast<DWORD>(at) + 1;
                return true;
            }
        }
        return NamedRecordFailed(off, name, what);
    }
    [[gnu::cold, gnu::noinline]] bool NamedRecordFailed(DWORD off, DWORD name, const char* what) {
        if (name == 0) return StringFailed(name, what);
        const std::size_t at = name < CB_PPDHEADER || name >= n_ ? n_ : FindNul(p_, name, n_);
        if (at >= n_)
            return Fail(std::string(what) + " at offset " + std::to_string(name) + " is not a string inside the image");
        if (name < end_)
            return Fail(std::string(what) + " at offset " + std::to_string(name) + " overlaps an earlier piece");
        return Fail(std::string(what) + " at offset " + std::to_string(off) + " has a wrong hash");
    }
    // The body holds every piece once, in the stored order (the header's
    // strings; each group, its strings, then its options each followed by
    // their strings; the fonts): each record and string must start where the
    // pieces checked before it end. This rules out cycles, and lists or
    // strings shared between records, which would let a small file unpack
    // into a huge image or make every check rescan one long string; the work
    // stays linear in the image size.

    bool Header() {
        if (n_ < BPD_MIN_FILE_SIZE) return Fail("image too small");
        if (n_ > BPD_MAX_FILE_SIZE) return Fail("image too large");
        if (Get<DWORD>(kCbImage) != n_) return Fail("cbImage does not match the image size");
        if (Get<WORD>(kFormatVersion) != BPD_FORMAT_VERSION) return Fail("unsupported wFormatVersion");
        const DWORD path = Get<DWORD>(kPpdFile);
        if (path == 0) return Fail("pwstrPpdFile is missing");
        if (path % 2 != 0 || path < CB_PPDHEADER || path >= n_) return Fail("pwstrPpdFile lies outside the image");
        for (DWORD at = path; at + 1 < n_; at += 2)
            if (Get<WORD>(at) == 0) {
                end_ = at + 2;
                return true;
            }
        return Fail("pwstrPpdFile is not terminated inside the image");
    }

    bool HeaderStrings() {
        bool ok = true;
        const PPDOBJ offsetsOnly{};
        ForEachHeaderString(offsetsOnly, [&](DWORD at, const char*) {
            ok = ok && String(Get<DWORD>(at), false, "header string");
        });
        return ok;
    }

    bool Options(DWORD group, GroupPlan* plan, std::vector<DWORD>* options) {
        const WORD slot = Get<WORD>(group + kGrpIndex);
        const DWORD size = Get<DWORD>(group + kGrpCbOption);
        if (slot > UIGRP_GENERIC) return Fail("group with an unknown slot");
        if (size != OptionSizeForSlot(slot)) return Fail("option record size does not match its group");
        option_ = 0;
        for (DWORD off = Get<DWORD>(group + kGrpOptions); off != 0; off = Get<DWORD>(off + kOptNext), ++option_) {
            if (!Settle(off) || !Record(off, size, "option")) return false;
            if (off < end_) return Fail("option list links backwards");
            end_ = off + size;
            if (!NamedRecord(off, kOptName, kOptHash, "option name") ||
                !String(Get<DWORD>(off + kOptXlation), false, "option translation") ||
                !String(Get<DWORD>(off + kOptInvocation), false, "option invocation"))
                return false;
            if (slot == UIGRP_PAGESIZE && !String(Get<DWORD>(off + kMediaPageRegion), false, "page region"))
                return false;
            if (slot == UIGRP_RESOLUTION && (!String(Get<DWORD>(off + kResReserved), false, "resolution string") ||
                                             !String(Get<DWORD>(off + kResSetResolution), false, "resolution string")))
                return false;
            options->push_back(off);
            ++plan->count;
        }
        option_ = kNowhere;
        const DWORD def = Get<DWORD>(group + kGrpDefault);
        if (slot != UIGRP_RESOLUTION && def != 0 && def >= plan->count)
            return Fail("group default is not one of its options");
        return true;
    }

    bool Groups(Plan* plan) {
        const DWORD cDoc = Get<WORD>(kCGroups), cInst = Get<WORD>(kCInstallableGroups);
        bool slotTaken[MAX_BUILTIN_GROUPS] = {};
        DWORD count = 0;
        for (DWORD off = Get<DWORD>(kUiGroups); off != 0; off = Get<DWORD>(off + kGrpNext), ++count) {
            group_ = count;
            if (!Settle(off) || !Record(off, CB_UIGROUP, "group")) return false;
            if (off < end_) return Fail("group list links backwards");
            end_ = off + CB_UIGROUP;
            if (count == cDoc + cInst) return Fail("more groups than cGroups and cInstallableGroups count");
            if (!NamedRecord(off, kGrpName, kGrpHash, "group name") ||
                !String(Get<DWORD>(off + kGrpXlation), false, "group translation"))
                return false;
            const BOOL installable = Get<BOOL>(off + kGrpInstallable);
            const bool wantInstallable = count >= cDoc;
            if (installable != (wantInstallable ? 1 : 0)) return Fail("groups are not sorted by kind");
            if (Get<WORD>(off + kGrpSortIndex) != (wantInstallable ? count - cDoc : count))
                return Fail("wSortIndex does not match the group's position");
            if (Get<WORD>(off + kGrpUiType) > UITYPE_PICKMANY) return Fail("group with an unknown UI type");
            const WORD slot = Get<WORD>(off + kGrpIndex);
            if (slot < MAX_BUILTIN_GROUPS && std::exchange(slotTaken[slot], true))
                return Fail("two groups claim one built-in slot");
            plan->groups.push_back({off, static_cast<DWORD>(plan->options.size()), 0});
            if (!Options(off, &plan->groups.back(), &plan->options)) return false;
        }
        group_ = kNowhere;
        if (count != cDoc + cInst) return Fail("fewer groups than cGroups and cInstallableGroups count");
        return true;
    }

    bool Fonts(Plan* plan) {
        font_ = 0;
        for (DWORD off = Get<DWORD>(kDevFonts); off != 0; off = Get<DWORD>(off + kFontNext), ++font_) {
            if (!Settle(off) || !Record(off, CB_DEVFONT, "font")) return false;
            if (off < end_) return Fail("font list links backwards");
            end_ = off + CB_DEVFONT;
            if (!NamedRecord(off, kFontName, kFontHash, "font name") ||
                !String(Get<DWORD>(off + kFontXlation), false, "font translation"))
                return false;
            plan->fonts.push_back(off);
        }
        font_ = kNowhere;
        return true;
    }

    // An array header at the field's offset, with count entries of entrySize inside the image.
    bool Array(DWORD field, WORD entrySize, const char* what, DWORD* off) {
        *off = Get<DWORD>(field);
        if (*off == 0) return Fail(std::string(what) + " is missing");
        if (!Record(*off, kArrayEntries, what)) return false;
        if (Get<WORD>(*off + kArrayEntrySize) != entrySize) return Fail(std::string(what) + " has a wrong entry size");
        if (DWORD{Get<WORD>(*off + kArrayCount)} * entrySize > n_ - *off - kArrayEntries)
            return Fail(std::string(what) + " count runs past the image");
        return true;
    }
    static bool ValidPair(const std::vector<DWORD>& counts, WORD feature, WORD option) {
        return feature < counts.size() && (option == ANY_OPTION || option < counts[feature]);
    }

    static bool Counts(Plan* plan) {
        plan->optionCounts.reserve(plan->groups.size());
        for (const GroupPlan& g : plan->groups) plan->optionCounts.push_back(g.count);
        return true;
    }

    bool OrderDeps(Plan* plan, const std::vector<DWORD>& groups) {
        if (!Array(kOrderDeps, CB_ORDERDEPENTRY, "order-dependency array", &plan->orderDeps)) return false;
        const DWORD count = Get<WORD>(plan->orderDeps + kArrayCount);
        for (DWORD k = 0, e = plan->orderDeps + kArrayEntries; k < count; ++k, e += CB_ORDERDEPENTRY) {
            const WORD feature = Get<WORD>(e);
            if (feature != NO_FEATURE && !ValidPair(groups, feature, Get<WORD>(e + 2)))
                return Fail("order dependency " + std::to_string(k) + " names a feature or option outside the PPD");
        }
        return true;
    }

    // Only for the reason, once the image has failed.
    DWORD FirstBadConstraint(DWORD array, const DWORD* counts, std::size_t cFeatures, DWORD count) const {
        DWORD k = 0;
        for (DWORD e = array + kArrayEntries; k < count; ++k, e += CB_UICONSTRAINTENTRY)
            if (Get<WORD>(e) != NO_FEATURE && !(PairInRange(counts, cFeatures, Get<WORD>(e), Get<WORD>(e + 2)) &&
                                                PairInRange(counts, cFeatures, Get<WORD>(e + 4), Get<WORD>(e + 6))))
                break;
        return k;
    }
    static bool PairInRange(const DWORD* counts, std::size_t cFeatures, WORD feature, WORD option) {
        const bool known = feature < cFeatures;
        const DWORD options = counts[known ? feature : 0];
        return known & ((option == ANY_OPTION) | (option < options));
    }

    const BYTE* p_;
    std::size_t n_;
    std::string* error_;
    DWORD end_ = CB_PPDHEADER;  // where the pieces checked so far end
    static constexpr DWORD kNowhere = ~0u;
    DWORD group_ = kNowhere, option_ = kNowhere, font_ = kNowhere;  // the record being checked
    PendingString pending_;
};

// The native entries of the two arrays are the stored ones, field for field:
// on a little-endian machine they are copied as they stand.
template <typename Entry>
constexpr bool kNativeIsStored = false;
template <>
constexpr bool kNativeIsStored<UICONSTRAINTENTRY> =
    std::endian::native == std::endian::little && sizeof(UICONSTRAINTENTRY) == CB_UICONSTRAINTENTRY &&
    offsetof(UICONSTRAINTENTRY, wOption1) == 2 && offsetof(UICONSTRAINTENTRY, wFeature2) == 4 &&
    offsetof(UICONSTRAINTENTRY, wOption2) == 6 && std::is_trivially_copyable_v<UICONSTRAINTENTRY>;
template <>
constexpr bool kNativeIsStored<ORDERDEPENTRY> =
    std::endian::native == std::endian::little && sizeof(ORDERDEPENTRY) == CB_ORDERDEPENTRY &&
    offsetof(ORDERDEPENTRY, wOption) == 2 && offsetof(ORDERDEPENTRY, psrOrder) == 4 &&
    offsetof(ORDERDEPENTRY, wSection) == 8 && offsetof(ORDERDEPENTRY, wPad) == 10 &&
    sizeof(PSREAL) == 4 && std::is_trivially_copyable_v<ORDERDEPENTRY>;

// Where the packed bytes sit in the image block: after the header record, at
// a multiple of kReadAlign, as Builder takes them. A binary PPD file is read
// into a block aligned to it: the kernel's copy into a destination 8 or 16
// bytes past a 32-byte boundary ran seven times slower on our machines (140
// us instead of 20 for the largest corpus PPD's binary file).
constexpr std::size_t kReadAlign = 64;
constexpr std::size_t kPackedBytesAt = (sizeof(PPDOBJ) + kReadAlign - 1) & ~(kReadAlign - 1);

// Lays out the native image in one block; with a measuring carver it only
// sizes it. The packed bytes come right after the header record, where a
// binary PPD file is read to (UnpackBinaryPpdFile), and the strings point
// into them; so do the two arrays where their native entries are the stored
// ones.
class Builder {
public:
    Builder(psui::store::BlockCarver& carver, const Plan& plan, std::span<const BYTE> image)
        : c_(carver), plan_(plan), image_(image) {}

    PPDOBJ* Build() {
        auto* ppd = c_.TakeArray<PPDOBJ>(1);
        bytes_ = static_cast<BYTE*>(c_.Take(image_.size(), kReadAlign));
        assert(!c_.Filling() || bytes_ == reinterpret_cast<BYTE*>(ppd) + kPackedBytesAt);
        auto* groups = c_.TakeArray<UIGROUP>(plan_.groups.size());
        std::vector<UIOPTION*> options;
        options.reserve(plan_.options.size());
        for (const GroupPlan& g : plan_.groups) TakeOptions(g, &options);
        auto* fonts = c_.TakeArray<DEVFONT>(plan_.fonts.size());
        const WORD cOrderDeps = LoadLE<WORD>(image_.data() + plan_.orderDeps + kArrayCount);
        const WORD cConstraints = LoadLE<WORD>(image_.data() + plan_.constraints + kArrayCount);
        void* orderDeps = kNativeIsStored<ORDERDEPENTRY>
                              ? nullptr
                              : c_.Take(sizeof(ORDERDEPARRAY) + CB_ORDERDEPENTRY * cOrderDeps, 8);
        void* constraints = kNativeIsStored<UICONSTRAINTENTRY>
                                ? nullptr
                                : c_.Take(sizeof(UICONSTRAINTARRAY) + CB_UICONSTRAINTENTRY * cConstraints, 8);
        if (c_.Filling()) {
            if (bytes_ != image_.data()) std::memcpy(bytes_, image_.data(), image_.size());
            FillHeader(new (ppd) PPDOBJ{});
            FillGroups(ppd, groups, options);
            FillFonts(ppd, fonts);
            ppd->pOrderDepArray = FillOrderDeps(orderDeps, cOrderDeps);
            ppd->pConstraintArray = FillConstraints(constraints, cConstraints);
        }
        auto* index = c_.TakeArray<CONSTRAINTINDEX>(1);
        if (c_.Filling())
            ppd->pConstraintIndex = new (index) CONSTRAINTINDEX{static_cast<DWORD>(plan_.groups.size()),
                                                                static_cast<DWORD>(plan_.options.size()),
                                                                cConstraints, {nullptr}};
        return ppd;
    }

private:
    // Every offset read here was checked by the verifier; these only restate it.
    template <typename T>
    T Get(DWORD at) const {
        assert(at <= image_.size() && sizeof(T) <= image_.size() - at);
        return LoadLE<T>(bytes_ + at);
    }
    char* Str(DWORD field) const {
        const DWORD off = Get<DWORD>(field);
        assert(off < image_.size());
        return off ? reinterpret_cast<char*>(bytes_ + off) : nullptr;
    }

    void TakeOptions(const GroupPlan& g, std::vector<UIOPTION*>* out) {
        const WORD slot = LoadLE<WORD>(image_.data() + g.offset + kGrpIndex);
        const std::size_t size = psui::ppd::NativeOptionSize(OptionSizeForSlot(slot));
        // Measuring, a group's options are one piece: the records are
        // multiples of 8 bytes, so taking them one by one leaves no gaps.
        if (!c_.Filling() && size % 8 == 0) {
            c_.Take(size * g.count, 8);
            return;
        }
        for (DWORD k = 0; k < g.count; ++k) {
            void* p = c_.Take(size, 8);
            if (!c_.Filling()) continue;
            switch (slot) {
            case UIGRP_PAGESIZE: out->push_back(new (p) MEDIAOPTION{}); break;
            case UIGRP_RESOLUTION: out->push_back(new (p) RESOPTION{}); break;
            default:
                if (OptionSizeForSlot(slot) == CB_OPTION24) out->push_back(new (p) OPTION24{});
                else out->push_back(new (p) UIOPTION{});
            }
        }
    }

    void FillHeader(PPDOBJ* ppd) const {
        ppd->cbImage = Get<DWORD>(kCbImage);
        ForEachHeaderScalar(*ppd, [&](DWORD at, auto& field) {
            field = Get<std::remove_reference_t<decltype(field)>>(at);
        });
        ppd->pwstrPpdFile = reinterpret_cast<WCHAR*>(bytes_ + Get<DWORD>(kPpdFile));
        ForEachHeaderString(*ppd, [&](DWORD at, char*& field) { field = Str(at); });
    }

    void FillOption(WORD slot, DWORD off, UIOPTION* o) const {
        o->pstrName = Str(off + kOptName);
        o->dwHash = Get<DWORD>(off + kOptHash);
        o->pstrXlation = Str(off + kOptXlation);
        o->pstrInvocation = Str(off + kOptInvocation);
        if (slot == UIGRP_PAGESIZE) {
            auto* m = static_cast<MEDIAOPTION*>(o);
            m->pstrPageRegion = Str(off + kMediaPageRegion);
            m->psrWidth = Get<PSREAL>(off + kMediaWidth);
            m->psrHeight = Get<PSREAL>(off + kMediaHeight);
            m->psrImgLeft = Get<PSREAL>(off + kMediaImgLeft);
            m->psrImgBottom = Get<PSREAL>(off + kMediaImgBottom);
            m->psrImgRight = Get<PSREAL>(off + kMediaImgRight);
            m->psrImgTop = Get<PSREAL>(off + kMediaImgTop);
        } else if (slot == UIGRP_RESOLUTION) {
            auto* r = static_cast<RESOPTION*>(o);
            r->pstrResReserved = Str(off + kResReserved);
            r->pstrSetResolution = Str(off + kResSetResolution);
            r->psrScreenAngle = Get<PSREAL>(off + kResScreenAngle);
            r->psrScreenFreq = Get<PSREAL>(off + kResScreenFreq);
        } else if (OptionSizeForSlot(slot) == CB_OPTION24) {
            // SLOTOPTION, VMOPTION and OPTION24 share this one native shape.
            static_cast<OPTION24*>(o)->dwReserved = Get<DWORD>(off + kOptTail);
        }
    }

    void FillGroups(PPDOBJ* ppd, UIGROUP* groups, const std::vector<UIOPTION*>& options) const {
        UIGROUP** link = &ppd->pUiGroups;
        std::size_t nextOption = 0;
        for (std::size_t i = 0; i < plan_.groups.size(); ++i) {
            const DWORD off = plan_.groups[i].offset;
            UIGROUP* g = new (&groups[i]) UIGROUP{};
            g->pstrName = Str(off + kGrpName);
            g->dwHash = Get<DWORD>(off + kGrpHash);
            g->pstrXlation = Str(off + kGrpXlation);
            g->dwDefault = Get<DWORD>(off + kGrpDefault);
            g->cbOption = Get<DWORD>(off + kGrpCbOption);
            g->wIndex = Get<WORD>(off + kGrpIndex);
            g->wFlags = Get<WORD>(off + kGrpFlags);
            g->wUiType = Get<WORD>(off + kGrpUiType);
            g->wSortIndex = Get<WORD>(off + kGrpSortIndex);
            g->bInstallable = Get<BOOL>(off + kGrpInstallable);
            UIOPTION** optionLink = &g->pOptions;
            for (DWORD k = 0; k < plan_.groups[i].count; ++k, ++nextOption) {
                UIOPTION* o = options[nextOption];
                FillOption(g->wIndex, plan_.options[nextOption], o);
                *optionLink = o;
                optionLink = &o->pNext;
            }
            if (g->wIndex < MAX_BUILTIN_GROUPS) ppd->apBuiltinGroups[g->wIndex] = g;
            *link = g;
            link = &g->pNext;
        }
    }

    void FillFonts(PPDOBJ* ppd, DEVFONT* fonts) const {
        DEVFONT** link = &ppd->pDevFonts;
        for (std::size_t i = 0; i < plan_.fonts.size(); ++i) {
            const DWORD off = plan_.fonts[i];
            DEVFONT* f = new (&fonts[i]) DEVFONT{};
            f->pstrName = Str(off + kFontName);
            f->dwHash = Get<DWORD>(off + kFontHash);
            f->pstrXlation = Str(off + kFontXlation);
            f->wEncoding = Get<WORD>(off + kFontEncoding);
            f->wCharSet = Get<WORD>(off + kFontCharSet);
            f->wFontIndex = Get<WORD>(off + kFontIndex);
            f->wPad = Get<WORD>(off + kFontPad);
            *link = f;
            link = &f->pNext;
        }
    }

    // Where the native entries are the stored ones, the array is the stored
    // one (its header too: count, then entry size, which the verifier checked):
    // saves copying 74 KB for the most constrained corpus PPD.
    ORDERDEPARRAY* FillOrderDeps(void* at, WORD count) const {
        if constexpr (kNativeIsStored<ORDERDEPENTRY>) return reinterpret_cast<ORDERDEPARRAY*>(bytes_ + plan_.orderDeps);
        auto* array = new (at) ORDERDEPARRAY{count, static_cast<WORD>(CB_ORDERDEPENTRY)};
        DWORD e = plan_.orderDeps + kArrayEntries;
        for (WORD k = 0; k < count; ++k, e += CB_ORDERDEPENTRY)
            new (&array->Entries()[k]) ORDERDEPENTRY{Get<WORD>(e), Get<WORD>(e + 2), Get<PSREAL>(e + 4),
                                                     Get<WORD>(e + 8), Get<WORD>(e + 10)};
        return array;
    }

    UICONSTRAINTARRAY* FillConstraints(void* at, WORD count) const {
        if constexpr (kNativeIsStored<UICONSTRAINTENTRY>)
            return reinterpret_cast<UICONSTRAINTARRAY*>(bytes_ + plan_.constraints);
        auto* array = new (at) UICONSTRAINTARRAY{count, static_cast<WORD>(CB_UICONSTRAINTENTRY)};
        DWORD e = plan_.constraints + kArrayEntries;
        for (WORD k = 0; k < count; ++k, e += CB_UICONSTRAINTENTRY)
            new (&array->Entries()[k])
                UICONSTRAINTENTRY{Get<WORD>(e), Get<WORD>(e + 2), Get<WORD>(e + 4), Get<WORD>(e + 6)};
        return array;
    }

    psui::store::BlockCarver& c_;
    const Plan& plan_;
    std::span<const BYTE> image_;
    BYTE* bytes_ = nullptr;
};

}  // namespace

namespace {

struct FreeBlock {
    void operator()(void* p) const { std::free(p); }
};
using Block = std::unique_ptr<BYTE, FreeBlock>;

// malloc may map a block this large on its own, and then raises the size it
// maps from to that of the block when it is freed. A block shrunk after
// mapping is freed smaller than the next load of the same file asks for, so
// every load mapped fresh pages and faulted each one in: 340 us instead of
// 140 us for the largest corpus PPD's binary file. Such a block keeps its
// slack instead.
constexpr std::size_t kMayBeMapped = 128 * 1024;

// Verifies the packed image and builds the native one in block (from
// malloc, or null; capacity bytes), which is grown to the image's size when
// it is smaller; the image's bytes are either in their place in the block
// already or copied there.
PPDOBJ* Unpack(Block block, std::size_t capacity, std::span<const BYTE> image, std::string* error) {
    Plan plan;
    try {
        Verifier verifier(image, error);
        if (!verifier.Run(&plan)) return nullptr;
        if (!psui::store::ConstraintEntriesInRange(image.data() + plan.constraints + kArrayEntries,
                                                   LoadLE<WORD>(image.data() + plan.constraints + kArrayCount),
                                                   plan.optionCounts.data(),
                                                   static_cast<DWORD>(plan.optionCounts.size()))) {
            verifier.ConstraintsFailed(plan);
            return nullptr;
        }
        psui::store::BlockCarver measure(nullptr);
        Builder(measure, plan, image).Build();
        const bool inPlace = block != nullptr;
        // Resizing the block that holds the bytes keeps them, wherever it ends up.
        if (measure.Used() > capacity || capacity < kMayBeMapped) {
            void* grown = std::realloc(block.get(), measure.Used());
            if (grown == nullptr) throw std::bad_alloc();
            block.release();
            block.reset(static_cast<BYTE*>(grown));
        }
        if (inPlace) image = {block.get() + kPackedBytesAt, image.size()};
        psui::store::BlockCarver fill(block.get());
        Builder builder(fill, plan, image);
        PPDOBJ* ppd = builder.Build();
        // The filling pass takes exactly what the measuring pass sized.
        assert(fill.Used() == measure.Used());
        block.release();
        return ppd;
    } catch (const std::bad_alloc&) {
        if (error) *error = "out of memory";
        return nullptr;
    }
}

}  // namespace

PPDOBJ* UnpackPpdData(std::span<const BYTE> image, std::string* error) { return Unpack(nullptr, 0, image, error); }

PPDOBJ* psui::store::UnpackBinaryPpdFile(const WCHAR* ppdPath, std::string* why) {
    Block block;
    std::size_t capacity = 0;
    const std::size_t size = ReadBinaryPpdFile(
        ppdPath,
        [&block, &capacity](std::size_t n) {
            // Room for the native records too: all corpus PPDs but one need
            // less than half the file's size and 4 KB (the largest ones 0.17
            // to 0.4 times). Growing the block later mostly moves it (the
            // verifier's lists are allocated after it), a copy of the whole
            // file; what is left over is given back or kept (Unpack).
            capacity = (kPackedBytesAt + n + n / 2 + 4096 + kReadAlign - 1) & ~(kReadAlign - 1);
            block.reset(static_cast<BYTE*>(std::aligned_alloc(kReadAlign, capacity)));
            return block ? block.get() + kPackedBytesAt : nullptr;
        },
        why);
    if (size == 0) return nullptr;
    const std::span<const BYTE> image(block.get() + kPackedBytesAt, size);
    return Unpack(std::move(block), capacity, image, why);
}

void PpdDelete(PPDOBJ* image) {
    // An image is one block with no arena, and its constraint index once a
    // question has built it; a parsed object is released with PPDOBJ_Delete,
    // which frees its arena.
    assert((image == nullptr || image->pHeap == nullptr) && "PpdDelete given a parsed PPD object");
    if (image) psui::store::FreeConstraintTables(image->pConstraintIndex);
    std::free(image);
}
