// Unpacking: a packed image is checked record by record (every offset,
// record, string, list, count and constraint entry) and laid out as the
// native image in the same pass, each record read once. The native image is
// one allocation holding a copy of the packed bytes, which the strings and
// the two arrays point into, the native records and the slot of the
// constraint index, which the first constraint question fills. The checks
// only say yes or no; the reason for a rejected image comes from
// WhyImageRejected, which accepts exactly the same images.
#include "store/bpd_checks.h"
#include "store/bpd_layout.h"
#include "store/constraint_index.h"
#include "store/ppd_image.h"

#include <algorithm>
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
// a multiple of kReadAlign. A binary PPD file is read into a block aligned to
// it: the kernel's copy into a destination 8 or 16 bytes past a 32-byte
// boundary ran several times slower (bench/README.md).
constexpr std::size_t kReadAlign = 64;
constexpr std::size_t kPackedBytesAt = (sizeof(PPDOBJ) + kReadAlign - 1) & ~(kReadAlign - 1);

// Checks the packed image at kPackedBytesAt in a block of capacity bytes and
// lays out the native image around it while the block has room; the pieces
// that do not fit are only counted. The body holds every piece once, in the
// stored order (the header's strings; each group, its strings, then its
// options each followed by their strings; the fonts): each record and string
// must start where the pieces checked before it end. This rules out cycles,
// and lists or strings shared between records, which would let a small file
// unpack into a huge image or make every check rescan one long string; the
// work stays linear in the image size.
class Unpacker {
public:
    enum class Outcome { Built, Rejected, NeedsRoom };

    Unpacker(BYTE* block, std::size_t capacity, std::size_t n)
        : w_{block, capacity, block + kPackedBytesAt, n, CB_PPDHEADER, 0, 0} {
        assert(capacity >= kPackedBytesAt + n);
    }

    // Built: the image starts the block. NeedsRoom: the image checks out but
    // needs a block of Needed() bytes.
    Outcome Run() {
        if (!Header()) return Outcome::Rejected;
        w_.used = kPackedBytesAt + w_.n;
        auto* ppd = new (w_.base) PPDOBJ{};
        if (!HeaderStrings() || !Groups(ppd) || !Fonts(ppd) || !w_.SettleLast() || !OrderDeps() ||
            !Array(kConstraints, CB_UICONSTRAINTENTRY, &constraints_))
            return Outcome::Rejected;
        const WORD cConstraints = w_.Get<WORD>(constraints_ + kArrayCount);
        if (!psui::store::ConstraintEntriesInRange(w_.p + constraints_ + kArrayEntries, cConstraints,
                                                   counts_.data(), static_cast<DWORD>(counts_.size())))
            return Outcome::Rejected;
        FillHeader(ppd);
        ppd->pOrderDepArray = TakeOrderDeps();
        ppd->pConstraintArray = TakeConstraints(cConstraints);
        if (auto* index = static_cast<CONSTRAINTINDEX*>(w_.Take(sizeof(CONSTRAINTINDEX), alignof(CONSTRAINTINDEX))))
            ppd->pConstraintIndex = new (index) CONSTRAINTINDEX{static_cast<DWORD>(counts_.size()), options_,
                                                                cConstraints, {nullptr}};
        return w_.used <= w_.capacity ? Outcome::Built : Outcome::NeedsRoom;
    }
    std::size_t Needed() const { return w_.used; }

private:
    // Where the walk stands, and its checks. The loops work on a copy of it
    // in locals: as members of the unpacker its fields were stored and loaded
    // again around every write of a native record, which the compiler could
    // not tell apart from them.
    struct Walk {
        BYTE* base;
        std::size_t capacity;
        BYTE* p;  // the packed bytes
        std::size_t n;
        DWORD end;  // where the pieces checked so far end
        // Not next to end: the compiler merged the two stores of a string's
        // check into one 8-byte store, and the next check's load of pending
        // alone then waited for it.
        std::size_t used;  // how far the native image has got
        DWORD pending;     // a string not yet known to end before the next piece; 0: none

        template <typename T>
        T Get(DWORD at) const { return LoadLE<T>(p + at); }
        char* Str(DWORD field) const {
            const DWORD off = Get<DWORD>(field);
            return off ? reinterpret_cast<char*>(p + off) : nullptr;
        }

        // The next size bytes of the native image, or null once it no longer fits.
        [[gnu::always_inline]] void* Take(std::size_t size, std::size_t align) {
            used = (used + align - 1) & ~(align - 1);
            // used stays far below overflow: the image and its records are bounded.
            void* at = used + size <= capacity ? base + used : nullptr;
            used += size;
            return at;
        }

        // Whether a piece may start at next (inside the image, as the callers
        // have checked): at or after where the pieces checked before it end.
        // A string that starts well is scanned for its NUL only when the
        // piece after it does not settle the question: a NUL just before that
        // piece bounds the string, without reading the long invocation
        // strings that make up most of an image's bytes. While a string is
        // pending, end is its first byte and one, so such a piece follows it.
        [[gnu::always_inline]] bool Follows(std::size_t next) {
            assert(next <= n);
            if (pending != 0) {
                assert(end == pending + 1);
                if (next > pending && p[next - 1] == 0) {
                    pending = 0;
                    return true;
                }
                if (!SettleByScan()) return false;
            }
            return next >= end;
        }
        bool SettleByScan() {
            const std::size_t nul = FindNul(p, std::exchange(pending, 0), n);
            end = static_cast<DWORD>(nul) + 1;
            return nul < n;
        }
        bool SettleLast() { return pending == 0 || SettleByScan(); }

        // A record of this size at off: 4-aligned, after the pieces before it
        // (so after the header), inside the image.
        [[gnu::always_inline]] bool Piece(DWORD off, DWORD size) {
            if (off % 4 != 0 || off > n || size > n - off || !Follows(off)) return false;
            end = off + size;
            return true;
        }
        [[gnu::always_inline]] bool String(DWORD off) {
            if (off == 0) return true;
            if (off >= n || !Follows(off)) return false;
            pending = off;
            end = off + 1;
            return true;
        }
        [[gnu::always_inline]] bool Name(DWORD off, DWORD nameField, DWORD hashField) {
            const DWORD name = Get<DWORD>(off + nameField);
            if (name >= n || !Follows(name)) return false;
            std::size_t nul;
            const DWORD hash = NulAndNameHash(p, name, n, &nul);
            if (nul >= n || hash != Get<DWORD>(off + hashField)) return false;
            end = static_cast<DWORD>(nul) + 1;
            return true;
        }
    };

    bool Header() {
        const std::size_t n = w_.n;
        if (n < BPD_MIN_FILE_SIZE || n > BPD_MAX_FILE_SIZE || w_.Get<DWORD>(kCbImage) != n ||
            w_.Get<WORD>(kFormatVersion) != BPD_FORMAT_VERSION)
            return false;
        const DWORD path = w_.Get<DWORD>(kPpdFile);
        if (path % 2 != 0 || path < CB_PPDHEADER || path >= n) return false;
        for (DWORD at = path; at + 1 < n; at += 2)
            if (w_.Get<WORD>(at) == 0) {
                w_.end = at + 2;
                return true;
            }
        return false;
    }

    bool HeaderStrings() {
        bool ok = true;
        const PPDOBJ offsetsOnly{};
        ForEachHeaderString(offsetsOnly, [&](DWORD at, const char*) { ok = ok && w_.String(w_.Get<DWORD>(at)); });
        return ok;
    }

    bool Groups(PPDOBJ* ppd) {
        Walk w = w_;
        const DWORD cDoc = w.Get<WORD>(kCGroups), cInst = w.Get<WORD>(kCInstallableGroups), cGroups = cDoc + cInst;
        auto* groups = static_cast<UIGROUP*>(w.Take(sizeof(UIGROUP) * cGroups, alignof(UIGROUP)));
        counts_.reserve(std::min<std::size_t>(cGroups, w.n / CB_UIGROUP));
        std::uint32_t slotsTaken = 0;
        static_assert(MAX_BUILTIN_GROUPS <= 32);
        UIGROUP** link = &ppd->pUiGroups;
        DWORD count = 0;
        for (DWORD off = w.Get<DWORD>(kUiGroups); off != 0; off = w.Get<DWORD>(off + kGrpNext), ++count) {
            if (!w.Piece(off, CB_UIGROUP) || count == cGroups || !w.Name(off, kGrpName, kGrpHash) ||
                !w.String(w.Get<DWORD>(off + kGrpXlation)))
                return false;
            const bool installable = count >= cDoc;
            const WORD slot = w.Get<WORD>(off + kGrpIndex);
            if (w.Get<BOOL>(off + kGrpInstallable) != (installable ? 1 : 0) ||
                w.Get<WORD>(off + kGrpSortIndex) != (installable ? count - cDoc : count) ||
                w.Get<WORD>(off + kGrpUiType) > UITYPE_PICKMANY || slot > UIGRP_GENERIC ||
                w.Get<DWORD>(off + kGrpCbOption) != OptionSizeForSlot(slot))
                return false;
            if (slot < MAX_BUILTIN_GROUPS) {
                if (slotsTaken & (1u << slot)) return false;
                slotsTaken |= 1u << slot;
            }
            UIGROUP* g = groups ? FillGroup(w, off, new (&groups[count]) UIGROUP) : nullptr;
            bool ok;
            switch (slot) {
            case UIGRP_PAGESIZE: ok = Options<MEDIAOPTION>(w, off, g); break;
            case UIGRP_RESOLUTION: ok = Options<RESOPTION>(w, off, g); break;
            default:
                ok = OptionSizeForSlot(slot) == CB_OPTION24 ? Options<OPTION24>(w, off, g)
                                                            : Options<UIOPTION>(w, off, g);
            }
            if (!ok) return false;
            if (g) {
                if (slot < MAX_BUILTIN_GROUPS) ppd->apBuiltinGroups[slot] = g;
                *link = g;
                link = &g->pNext;
            }
        }
        w_ = w;
        return count == cGroups;
    }

    // Every field is set, so the record is not zeroed first (zeroing took a
    // rep stos, slow to start, per group).
    static UIGROUP* FillGroup(const Walk& w, DWORD off, UIGROUP* g) {
        g->pNext = nullptr;
        g->pstrName = w.Str(off + kGrpName);
        g->dwHash = w.Get<DWORD>(off + kGrpHash);
        g->pstrXlation = w.Str(off + kGrpXlation);
        g->pstrDefault = nullptr;  // the union's bytes beyond dwDefault
        g->dwDefault = w.Get<DWORD>(off + kGrpDefault);
        g->cbOption = w.Get<DWORD>(off + kGrpCbOption);
        g->wIndex = w.Get<WORD>(off + kGrpIndex);
        g->wFlags = w.Get<WORD>(off + kGrpFlags);
        g->wUiType = w.Get<WORD>(off + kGrpUiType);
        g->wSortIndex = w.Get<WORD>(off + kGrpSortIndex);
        g->bInstallable = w.Get<BOOL>(off + kGrpInstallable);
        g->pOptions = nullptr;
        return g;
    }

    // A group's options, each laid out as an Option; g is the group's native
    // record, or null when it did not fit.
    template <typename Option>
    [[gnu::always_inline]] bool Options(Walk& w, DWORD group, UIGROUP* g) {
        constexpr DWORD size = std::is_same_v<Option, MEDIAOPTION>  ? CB_MEDIAOPTION
                               : std::is_same_v<Option, RESOPTION> ? CB_RESOPTION
                               : std::is_same_v<Option, OPTION24>  ? CB_OPTION24
                                                                   : CB_UIOPTION;
        static_assert(psui::ppd::NativeOptionSize(size) == sizeof(Option));
        UIOPTION** link = g ? &g->pOptions : nullptr;
        DWORD count = 0;
        for (DWORD off = w.Get<DWORD>(group + kGrpOptions); off != 0; off = w.Get<DWORD>(off + kOptNext), ++count) {
            if (!w.Piece(off, size) || !w.Name(off, kOptName, kOptHash) || !w.String(w.Get<DWORD>(off + kOptXlation)) ||
                !w.String(w.Get<DWORD>(off + kOptInvocation)))
                return false;
            if constexpr (std::is_same_v<Option, MEDIAOPTION>) {
                if (!w.String(w.Get<DWORD>(off + kMediaPageRegion))) return false;
            } else if constexpr (std::is_same_v<Option, RESOPTION>) {
                if (!w.String(w.Get<DWORD>(off + kResReserved)) || !w.String(w.Get<DWORD>(off + kResSetResolution)))
                    return false;
            }
            void* at = w.Take(sizeof(Option), 8);
            if (at == nullptr || link == nullptr) continue;
            // Every field is set below, so the record is not zeroed first.
            Option* o = new (at) Option;
            o->pNext = nullptr;
            FillOption(w, off, o);
            *link = o;
            link = &o->pNext;
        }
        options_ += count;
        counts_.push_back(count);
        const DWORD def = w.Get<DWORD>(group + kGrpDefault);
        return std::is_same_v<Option, RESOPTION> || def == 0 || def < count;
    }

    template <typename Option>
    static void FillOption(const Walk& w, DWORD off, Option* o) {
        o->pstrName = w.Str(off + kOptName);
        o->dwHash = w.Get<DWORD>(off + kOptHash);
        o->pstrXlation = w.Str(off + kOptXlation);
        o->pstrInvocation = w.Str(off + kOptInvocation);
        if constexpr (std::is_same_v<Option, MEDIAOPTION>) {
            o->pstrPageRegion = w.Str(off + kMediaPageRegion);
            o->psrWidth = w.Get<PSREAL>(off + kMediaWidth);
            o->psrHeight = w.Get<PSREAL>(off + kMediaHeight);
            o->psrImgLeft = w.Get<PSREAL>(off + kMediaImgLeft);
            o->psrImgBottom = w.Get<PSREAL>(off + kMediaImgBottom);
            o->psrImgRight = w.Get<PSREAL>(off + kMediaImgRight);
            o->psrImgTop = w.Get<PSREAL>(off + kMediaImgTop);
        } else if constexpr (std::is_same_v<Option, RESOPTION>) {
            o->pstrResReserved = w.Str(off + kResReserved);
            o->pstrSetResolution = w.Str(off + kResSetResolution);
            o->psrScreenAngle = w.Get<PSREAL>(off + kResScreenAngle);
            o->psrScreenFreq = w.Get<PSREAL>(off + kResScreenFreq);
        } else if constexpr (std::is_same_v<Option, OPTION24>) {
            // SLOTOPTION, VMOPTION and OPTION24 share this one native shape.
            o->dwReserved = w.Get<DWORD>(off + kOptTail);
        }
    }

    bool Fonts(PPDOBJ* ppd) {
        Walk w = w_;
        DEVFONT** link = &ppd->pDevFonts;
        for (DWORD off = w.Get<DWORD>(kDevFonts); off != 0; off = w.Get<DWORD>(off + kFontNext)) {
            if (!w.Piece(off, CB_DEVFONT) || !w.Name(off, kFontName, kFontHash) ||
                !w.String(w.Get<DWORD>(off + kFontXlation)))
                return false;
            void* at = w.Take(sizeof(DEVFONT), alignof(DEVFONT));
            if (at == nullptr) continue;
            // Every field is set, so the record is not zeroed first.
            DEVFONT* f = new (at) DEVFONT;
            f->pNext = nullptr;
            f->pstrName = w.Str(off + kFontName);
            f->dwHash = w.Get<DWORD>(off + kFontHash);
            f->pstrXlation = w.Str(off + kFontXlation);
            f->wEncoding = w.Get<WORD>(off + kFontEncoding);
            f->wCharSet = w.Get<WORD>(off + kFontCharSet);
            f->wFontIndex = w.Get<WORD>(off + kFontIndex);
            f->wPad = w.Get<WORD>(off + kFontPad);
            *link = f;
            link = &f->pNext;
        }
        w_ = w;
        return true;
    }

    // An array header at the field's offset, with count entries of entrySize
    // inside the image. The arrays are not pieces of the body's order.
    bool Array(DWORD field, WORD entrySize, DWORD* off) const {
        const std::size_t n = w_.n;
        *off = w_.Get<DWORD>(field);
        return *off != 0 && *off % 4 == 0 && *off >= CB_PPDHEADER && *off <= n && kArrayEntries <= n - *off &&
               w_.Get<WORD>(*off + kArrayEntrySize) == entrySize &&
               DWORD{w_.Get<WORD>(*off + kArrayCount)} * entrySize <= n - *off - kArrayEntries;
    }

    bool OrderDeps() {
        if (!Array(kOrderDeps, CB_ORDERDEPENTRY, &orderDeps_)) return false;
        const DWORD count = w_.Get<WORD>(orderDeps_ + kArrayCount);
        for (DWORD k = 0, e = orderDeps_ + kArrayEntries; k < count; ++k, e += CB_ORDERDEPENTRY) {
            const WORD feature = w_.Get<WORD>(e), option = w_.Get<WORD>(e + 2);
            if (feature != NO_FEATURE &&
                !(feature < counts_.size() && (option == ANY_OPTION || option < counts_[feature])))
                return false;
        }
        return true;
    }

    void FillHeader(PPDOBJ* ppd) const {
        ppd->cbImage = w_.Get<DWORD>(kCbImage);
        ForEachHeaderScalar(*ppd, [&](DWORD at, auto& field) {
            field = w_.Get<std::remove_reference_t<decltype(field)>>(at);
        });
        ppd->pwstrPpdFile = reinterpret_cast<WCHAR*>(w_.p + w_.Get<DWORD>(kPpdFile));
        ForEachHeaderString(*ppd, [&](DWORD at, char*& field) { field = w_.Str(at); });
    }

    // Where the native entries are the stored ones, the array is the stored
    // one (its header too: count, then entry size, both checked): saves
    // copying 74 KB for the most constrained corpus PPD.
    ORDERDEPARRAY* TakeOrderDeps() {
        if constexpr (kNativeIsStored<ORDERDEPENTRY>) return reinterpret_cast<ORDERDEPARRAY*>(w_.p + orderDeps_);
        const WORD count = w_.Get<WORD>(orderDeps_ + kArrayCount);
        void* at = w_.Take(sizeof(ORDERDEPARRAY) + CB_ORDERDEPENTRY * count, 8);
        if (at == nullptr) return nullptr;
        auto* array = new (at) ORDERDEPARRAY{count, static_cast<WORD>(CB_ORDERDEPENTRY)};
        DWORD e = orderDeps_ + kArrayEntries;
        for (WORD k = 0; k < count; ++k, e += CB_ORDERDEPENTRY)
            new (&array->Entries()[k]) ORDERDEPENTRY{w_.Get<WORD>(e), w_.Get<WORD>(e + 2), w_.Get<PSREAL>(e + 4),
                                                     w_.Get<WORD>(e + 8), w_.Get<WORD>(e + 10)};
        return array;
    }

    UICONSTRAINTARRAY* TakeConstraints(WORD count) {
        if constexpr (kNativeIsStored<UICONSTRAINTENTRY>)
            return reinterpret_cast<UICONSTRAINTARRAY*>(w_.p + constraints_);
        void* at = w_.Take(sizeof(UICONSTRAINTARRAY) + CB_UICONSTRAINTENTRY * count, 8);
        if (at == nullptr) return nullptr;
        auto* array = new (at) UICONSTRAINTARRAY{count, static_cast<WORD>(CB_UICONSTRAINTENTRY)};
        DWORD e = constraints_ + kArrayEntries;
        for (WORD k = 0; k < count; ++k, e += CB_UICONSTRAINTENTRY)
            new (&array->Entries()[k]) UICONSTRAINTENTRY{w_.Get<WORD>(e), w_.Get<WORD>(e + 2), w_.Get<WORD>(e + 4),
                                                         w_.Get<WORD>(e + 6)};
        return array;
    }

    Walk w_;
    std::vector<DWORD> counts_;  // options by feature number
    DWORD options_ = 0;
    DWORD orderDeps_ = 0, constraints_ = 0;
};

struct FreeBlock {
    void operator()(void* p) const { std::free(p); }
};
using Block = std::unique_ptr<BYTE, FreeBlock>;

// malloc may map a block this large on its own, and then raises the size it
// maps from to that of the block when it is freed. A block shrunk after
// mapping is freed smaller than the next load of the same file asks for, so
// every load mapped fresh pages and faulted each one in. Such a block keeps
// its slack instead.
constexpr std::size_t kMayBeMapped = 128 * 1024;

// The block to read or copy an image of n bytes into, before its native
// records are counted: room for them too. All corpus PPDs but one need less
// than half the file's size and 4 KB (the largest ones 0.17 to 0.4 times);
// the rest grow the block (Unpack).
std::size_t FirstCapacity(std::size_t n) {
    return (kPackedBytesAt + n + n / 2 + 4096 + kReadAlign - 1) & ~(kReadAlign - 1);
}

Block AllocateBlock(std::size_t capacity) {
    Block block(static_cast<BYTE*>(std::aligned_alloc(kReadAlign, capacity)));
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

// Resizing the block that holds the bytes keeps them, wherever it ends up;
// the native records then point into the old block, so a moved block is laid
// out again. Whether it moved.
bool Resize(Block& block, std::size_t size) {
    const auto old = reinterpret_cast<std::uintptr_t>(block.get());
    void* resized = std::realloc(block.get(), size);
    if (resized == nullptr) throw std::bad_alloc();
    (void)block.release();
    block.reset(static_cast<BYTE*>(resized));
    return reinterpret_cast<std::uintptr_t>(resized) != old;
}

// Checks the image of n bytes at kPackedBytesAt in block (capacity bytes)
// and lays out its native image there, with the block grown to fit it, or
// shrunk to it when it is small.
PPDOBJ* Unpack(Block block, std::size_t capacity, std::size_t n, std::string* error) {
    try {
        Unpacker::Outcome outcome;
        std::size_t needed;
        {
            Unpacker unpacker(block.get(), capacity, n);
            outcome = unpacker.Run();
            needed = unpacker.Needed();
        }
        if (outcome == Unpacker::Outcome::Rejected) {
            if (error) {
                *error = psui::store::WhyImageRejected({block.get() + kPackedBytesAt, n});
                assert(!error->empty() && "the two checkers disagree");
                if (error->empty()) *error = "image fails its checks";
            }
            return nullptr;
        }
        bool moved = false;
        if (outcome == Unpacker::Outcome::NeedsRoom || (capacity < kMayBeMapped && needed < capacity))
            moved = Resize(block, needed);
        if (outcome == Unpacker::Outcome::NeedsRoom || moved) {
            // The checks passed once; the same bytes pass them again.
            [[maybe_unused]] const Unpacker::Outcome again = Unpacker(block.get(), needed, n).Run();
            assert(again == Unpacker::Outcome::Built);
        }
        return reinterpret_cast<PPDOBJ*>(block.release());
    } catch (const std::bad_alloc&) {
        if (error) *error = "out of memory";
        return nullptr;
    }
}

}  // namespace

PPDOBJ* UnpackPpdData(std::span<const BYTE> image, std::string* error) {
    const std::size_t n = image.size();
    // Too small or too large for an image: nothing to copy.
    if (n < BPD_MIN_FILE_SIZE || n > BPD_MAX_FILE_SIZE) {
        if (error) *error = psui::store::WhyImageRejected(image);
        return nullptr;
    }
    Block block;
    const std::size_t capacity = FirstCapacity(n);
    try {
        block = AllocateBlock(capacity);
    } catch (const std::bad_alloc&) {
        if (error) *error = "out of memory";
        return nullptr;
    }
    std::memcpy(block.get() + kPackedBytesAt, image.data(), n);
    return Unpack(std::move(block), capacity, n, error);
}

PPDOBJ* psui::store::UnpackBinaryPpdFile(const WCHAR* ppdPath, std::string* why) {
    Block block;
    std::size_t capacity = 0;
    const std::size_t size = ReadBinaryPpdFile(
        ppdPath,
        [&block, &capacity](std::size_t n) {
            capacity = FirstCapacity(n);
            block.reset(static_cast<BYTE*>(std::aligned_alloc(kReadAlign, capacity)));
            return block ? block.get() + kPackedBytesAt : nullptr;
        },
        why);
    if (size == 0) return nullptr;
    return Unpack(std::move(block), capacity, size, why);
}

void PpdDelete(PPDOBJ* image) {
    // An image is one block with no arena, and its constraint index once a
    // question has built it; a parsed object is released with PPDOBJ_Delete,
    // which frees its arena.
    assert((image == nullptr || image->pHeap == nullptr) && "PpdDelete given a parsed PPD object");
    if (image) psui::store::FreeConstraintTables(image->pConstraintIndex);
    std::free(image);
}
