// The explaining checker of packed images: the checks of every offset,
// record, string, list, count and constraint entry, in the order the body
// stores its pieces, stopping at the first that fails to say which it is.
// The unpacker makes the same checks without the reasons and asks this one
// only once an image has failed them.
#include "store/bpd_checks.h"
#include "store/constraint_index.h"
#include "store/ppd_image.h"

#include <string>
#include <utility>
#include <vector>

using namespace psui::store::bpd;

namespace {

// What the checks found on the way: where the two arrays are, and each
// feature's option count, which bounds the entries' option numbers.
struct Plan {
    std::vector<DWORD> optionCounts;  // by feature number
    DWORD orderDeps = 0;
    DWORD constraints = 0;
};

class Verifier {
public:
    Verifier(std::span<const BYTE> image, std::string* error) : p_(image.data()), n_(image.size()), error_(error) {}

    // Everything but the constraint entries, which ConstraintEntriesInRange
    // checks on its own (ConstraintsFailed then gives the reason).
    bool Run(Plan* plan) {
        return Header() && HeaderStrings() && Groups(plan) && Fonts() && SettleLast() &&
               OrderDeps(plan, plan->optionCounts) &&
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
    // test of the sound case, then the same checks again in their order, to
    // find the reason.

    // A record of this size at off: 4-aligned, after the header, inside the image.
    bool Record(DWORD off, DWORD size, const char* what) {
        if (off % 4 == 0 && off >= CB_PPDHEADER && off <= n_ && size <= n_ - off) return true;
        return RecordFailed(off, what);
    }
    bool RecordFailed(DWORD off, const char* what) {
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
    bool SettleByScan() {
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
    bool StringFailed(DWORD off, const char* what) {
        if (off == 0) return Fail(std::string(what) + " is missing");
        const std::size_t nul = off < CB_PPDHEADER || off >= n_ ? n_ : FindNul(p_, off, n_);
        if (nul >= n_)
            return Fail(std::string(what) + " at offset " + std::to_string(off) + " is not a string inside the image");
        return Fail(std::string(what) + " at offset " + std::to_string(off) + " overlaps an earlier piece");
    }

    // The name is scanned once for its end and its hash, as the unpack does.
    bool NamedRecord(DWORD off, DWORD nameField, DWORD hashField, const char* what) {
        const DWORD name = Get<DWORD>(off + nameField);
        if (name >= CB_PPDHEADER && name < n_) {
            if (!Settle(name)) return false;
            std::size_t at = n_;
            const DWORD hash = name >= end_ ? NulAndNameHash(p_, name, n_, &at) : 0;
            if (at < n_ && Get<DWORD>(off + hashField) == hash) {
                end_ = static_cast<DWORD>(at) + 1;
                return true;
            }
        }
        return NamedRecordFailed(off, name, what);
    }
    bool NamedRecordFailed(DWORD off, DWORD name, const char* what) {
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

    bool Options(DWORD group, DWORD* count) {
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
            ++*count;
        }
        option_ = kNowhere;
        const DWORD def = Get<DWORD>(group + kGrpDefault);
        if (slot != UIGRP_RESOLUTION && def != 0 && def >= *count)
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
            DWORD options = 0;
            if (!Options(off, &options)) return false;
            plan->optionCounts.push_back(options);
        }
        group_ = kNowhere;
        if (count != cDoc + cInst) return Fail("fewer groups than cGroups and cInstallableGroups count");
        return true;
    }

    bool Fonts() {
        font_ = 0;
        for (DWORD off = Get<DWORD>(kDevFonts); off != 0; off = Get<DWORD>(off + kFontNext), ++font_) {
            if (!Settle(off) || !Record(off, CB_DEVFONT, "font")) return false;
            if (off < end_) return Fail("font list links backwards");
            end_ = off + CB_DEVFONT;
            if (!NamedRecord(off, kFontName, kFontHash, "font name") ||
                !String(Get<DWORD>(off + kFontXlation), false, "font translation"))
                return false;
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

}  // namespace

std::string psui::store::WhyImageRejected(std::span<const BYTE> image) {
    std::string why;
    Plan plan;
    Verifier verifier(image, &why);
    if (!verifier.Run(&plan)) return why;
    if (!ConstraintEntriesInRange(image.data() + plan.constraints + kArrayEntries,
                                  LoadLE<WORD>(image.data() + plan.constraints + kArrayCount),
                                  plan.optionCounts.data(), static_cast<DWORD>(plan.optionCounts.size())))
        verifier.ConstraintsFailed(plan);
    return why;
}
