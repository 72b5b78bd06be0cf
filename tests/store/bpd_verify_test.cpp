// A binary PPD file is untrusted: a small valid image, corrupted in each way
// that matters, must be rejected with a clear reason before anything points
// into it; the valid one unpacks into an image with every field in place.
#include "store/bpd_checks.h"
#include "store/bpd_layout.h"
#include "store/constraint_index.h"
#include "tests/store/ppd_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using namespace psui::test::store;
namespace bpd = psui::store::bpd;
using bpd::LoadLE;
using bpd::StoreLE;

namespace {

// Other tests count on this exact shape. Duplex is feature 0, PageSize 1 and the installable Tray3
// 2, and Duplex and Tray3 have two options each, so feature 3 or option 2 is the first value
// outside. Adding or reordering groups or options here means revising the numbers in the
// corruption table.
psui::store::PackedPpd Fixture() {
    PpdBuilder b(u"/drivers/fixture.ppd");
    b.ppd()->pstrNickName = b.Str("Fixture Printer");
    UIGROUP* duplex = b.Group("Duplex", UIGRP_DUPLEX, false, "DuplexNoTumble");
    b.Option(duplex, "None", "Off", "d0");
    b.Option(duplex, "DuplexNoTumble", "Long edge", "d1");
    UIGROUP* sizes = b.Group("PageSize", UIGRP_PAGESIZE, false, "A4");
    b.Media(sizes, "A4", 595 * 256, 842 * 256, 256, 256, 590 * 256, 830 * 256);
    UIGROUP* tray = b.Group("Tray3", UIGRP_GENERIC, true, "False");
    b.Option(tray, "True");
    b.Option(tray, "False");
    // The same pair is stored in both directions. The first entry therefore begins with feature 2
    // and the second with feature 0, which lets the corruptions below reach a first option in one
    // entry and a second option in the other.
    b.Constraint("Tray3", "False", "Duplex", "DuplexNoTumble");
    b.Constraint("Duplex", "DuplexNoTumble", "Tray3", "False");
    b.OrderDep("Duplex", nullptr, 256, ODS_DOCSETUP);
    b.Font("Courier", "Courier", 1);
    return b.Pack();
}

// Nineteen constraints, a few naming no option and one naming a feature
// the PPD lacks: the unpacker checks entries eight at a time and the rest
// (here the last three) one by one, and both must agree. With a feature of
// 255 options, which the eight-at-a-time check does not take, all are
// checked one by one.
constexpr WORD kManyConstraints = 19;
// With wideFeature set, Bins only raises the feature count from 2 to 3 and brings in the long
// option list. No constraint names it, so every option index tested later is still measured
// against a feature of two options.
psui::store::PackedPpd ManyConstraints(bool wideFeature) {
    PpdBuilder b(u"/drivers/many.ppd");
    UIGROUP* duplex = b.Group("Duplex", UIGRP_DUPLEX, false, "None");
    b.Option(duplex, "None");
    b.Option(duplex, "DuplexNoTumble");
    UIGROUP* tray = b.Group("Tray3", UIGRP_GENERIC, true, "False");
    b.Option(tray, "True");
    b.Option(tray, "False");
    if (wideFeature) {
        UIGROUP* bins = b.Group("Bins", UIGRP_GENERIC, false, "Bin0");
        for (int k = 0; k < 255; ++k) b.Option(bins, ("Bin" + std::to_string(k)).c_str());
    }
    const char* duplexOptions[] = {"None", "DuplexNoTumble", nullptr};
    const char* trayOptions[] = {"True", "False", nullptr};
    // The parity of k picks the direction, and k % 3 and (k / 3) % 3 pick the options, with index
    // 2 giving nullptr for no option. So k = 5 pairs Duplex without an option with Tray3 "False"
    // (5 % 3 = 2, 5 / 3 = 1), and k = 7 pairs "DuplexNoTumble" with Tray3 without an option.
    for (int k = 0; k < kManyConstraints; ++k) {
        if (k == 3) b.Constraint("Missing", "X", "Duplex", "None");
        else if (k % 2) b.Constraint("Duplex", duplexOptions[k % 3], "Tray3", trayOptions[(k / 3) % 3]);
        else b.Constraint("Tray3", trayOptions[k % 3], "Duplex", duplexOptions[(k / 3) % 3]);
    }
    return b.Pack();
}

// Links inside the packed image are byte offsets from its start, so a loaded value can be passed
// straight back in as the next position. The offset is not range-checked; callers follow links of
// a still valid image.
DWORD U32(const psui::store::PackedPpd& p, DWORD at) {
    return LoadLE<DWORD>(p.data() + at);
}
// StoreLE takes its width from the type of v, so the parameter type is what makes this write four
// bytes and Set16 two. Passing an int literal to StoreLE directly could overwrite the neighbouring
// field.
void Set32(psui::store::PackedPpd& p, DWORD at, DWORD v) {
    StoreLE(p.data() + at, v);
}
void Set16(psui::store::PackedPpd& p, DWORD at, WORD v) {
    StoreLE(p.data() + at, v);
}
DWORD FirstGroup(const psui::store::PackedPpd& p) {
    return U32(p, bpd::kUiGroups);
}
// Follows one link from the first group, which in the fixture gives PageSize. It reads the image
// as it is now, so it has to be called before that link is overwritten.
DWORD SecondGroup(const psui::store::PackedPpd& p) {
    return U32(p, FirstGroup(p) + bpd::kGrpNext);
}
DWORD Constraints(const psui::store::PackedPpd& p) {
    return U32(p, bpd::kConstraints);
}

TEST(BpdVerify, ValidImageUnpacksWithEveryFieldInPlace) {
    const psui::store::PackedPpd packed = Fixture();
    std::string error;
    ImagePtr image(UnpackPpdData(packed, &error));
    ASSERT_TRUE(image) << error;
    // The unpacked image keeps the packed size in cbImage, whatever the size of its own
    // allocation.
    EXPECT_EQ(image->cbImage, packed.size());
    EXPECT_EQ(std::u16string(image->pwstrPpdFile), u"/drivers/fixture.ppd");
    EXPECT_STREQ(image->pstrNickName, "Fixture Printer");
    EXPECT_EQ(image->pstrPassword, nullptr);
    EXPECT_EQ(image->cGroups, 2);
    EXPECT_EQ(image->cInstallableGroups, 1);

    const UIGROUP* duplex = image->apBuiltinGroups[UIGRP_DUPLEX];
    // The slot table and the list must lead to the same record, not to two equal ones. This stops
    // the test on failure because the lines below walk on from this pointer.
    ASSERT_EQ(duplex, image->pUiGroups);
    EXPECT_EQ(duplex->dwDefault, 1u);
    EXPECT_EQ(duplex->dwHash, Hash("Duplex"));
    EXPECT_STREQ(duplex->pOptions->pNext->pstrXlation, "Long edge");
    EXPECT_STREQ(duplex->pOptions->pNext->pstrInvocation, "d1");
    // The cast holds because options in the page size slot are MEDIAOPTION records. Checking the
    // first and the last number given to Media shows that the fields between them have not shifted
    // the rest.
    const auto* a4 = static_cast<const MEDIAOPTION*>(image->apBuiltinGroups[UIGRP_PAGESIZE]->pOptions);
    EXPECT_EQ(a4->psrWidth, 595 * 256);
    EXPECT_EQ(a4->psrImgTop, 830 * 256);
    // One list runs through the document groups and then the installable ones: Duplex, PageSize,
    // Tray3.
    const UIGROUP* tray = duplex->pNext->pNext;
    EXPECT_STREQ(tray->pstrName, "Tray3");
    EXPECT_EQ(tray->bInstallable, 1);
    // Tray3 stands third in the list but has wSortIndex 0, so this index is not the position in
    // the whole list.
    EXPECT_EQ(tray->wSortIndex, 0);
    EXPECT_EQ(tray->dwDefault, 1u);
    EXPECT_EQ(tray->pNext, nullptr);
    EXPECT_EQ(image->apBuiltinGroups[UIGRP_RESOLUTION], nullptr);
    ASSERT_TRUE(image->pDevFonts);
    EXPECT_EQ(image->pDevFonts->wFontIndex, 1);
    EXPECT_EQ(image->pConstraintArray->wCount, 2);
    // Constraints name features by position in the whole list, so Tray3 is 2 here. The entry comes
    // first because its Constraint call did.
    EXPECT_EQ((*image->pConstraintArray)[0].wFeature1, 2);
    EXPECT_EQ((*image->pOrderDepArray)[0].wSection, ODS_DOCSETUP);
    // The index is built by the first constraint question, once.
    EXPECT_EQ(psui::store::BuiltConstraintIndex(image.get()), nullptr);
    // BuiltConstraintIndex only looks and ConstraintIndex builds when needed, so the null check
    // above has to come before this call.
    const psui::store::ConstraintTables* index = psui::store::ConstraintIndex(image.get());
    ASSERT_TRUE(index);
    EXPECT_EQ(index->cFeatures, 3u);
    EXPECT_EQ(psui::store::BuiltConstraintIndex(image.get()), index);
    EXPECT_EQ(psui::store::ConstraintIndex(image.get()), index);
}

struct Corruption {
    const char* what;
    // Changes a fresh valid image in place, finding its targets by following the image's own
    // offsets instead of fixed positions.
    std::function<void(psui::store::PackedPpd&)> apply;
    const char* reason;  // a word the error must contain
};

TEST(BpdVerify, EachCorruptionIsRejectedWithItsReason) {
    // Each case is meant to trip one particular check. Where the change alone would be caught by a
    // different check first, the case also adjusts a related field so that the intended reason is
    // the one reported.
    const Corruption cases[] = {
        {"exactly 376 bytes",
         [](psui::store::PackedPpd& p) {
             // The first four bytes hold cbImage. It is set to the new length so that the minimum
             // size is what fails, not the comparison of cbImage with the real length.
             p.resize(376);
             Set32(p, 0, 376);
         },
         "small"},
        {"shorter than cbImage", [](psui::store::PackedPpd& p) { p.pop_back(); }, "cbImage"},
        {"cbImage too small", [](psui::store::PackedPpd& p) { Set32(p, 0, U32(p, 0) - 4); }, "cbImage"},
        {"other format version", [](psui::store::PackedPpd& p) { Set16(p, bpd::kFormatVersion, 2); },
         "wFormatVersion"},
        {"no PPD path", [](psui::store::PackedPpd& p) { Set32(p, bpd::kPpdFile, 0); }, "pwstrPpdFile"},
        {"odd PPD path", [](psui::store::PackedPpd& p) { Set32(p, bpd::kPpdFile, 361); }, "pwstrPpdFile"},
        {"unterminated PPD path",
         [](psui::store::PackedPpd& p) {
             // The path starts at the last two bytes of the image, and those become a character
             // other than NUL, so the scan reaches the end with no terminator.
             Set32(p, bpd::kPpdFile, U32(p, 0) - 2);
             Set16(p, U32(p, 0) - 2, 'x');
         },
         "terminated"},
        {"nickname past the end", [](psui::store::PackedPpd& p) { Set32(p, bpd::kNickName, U32(p, 0)); },
         "string"},
        {"nickname in the header", [](psui::store::PackedPpd& p) { Set32(p, bpd::kNickName, 100); },
         "string"},
        {"unterminated nickname",
         [](psui::store::PackedPpd& p) {
             Set32(p, bpd::kNickName, U32(p, 0) - 1);
             p.back() = 'x';
         },
         "string"},
        {"groups past the end", [](psui::store::PackedPpd& p) { Set32(p, bpd::kUiGroups, U32(p, 0) - 8); },
         "outside"},
        {"groups in the header", [](psui::store::PackedPpd& p) { Set32(p, bpd::kUiGroups, 200); }, "outside"},
        {"groups misaligned", [](psui::store::PackedPpd& p) { Set32(p, bpd::kUiGroups, FirstGroup(p) + 2); },
         "outside"},
        {"group linked to itself", [](psui::store::PackedPpd& p) { Set32(p, FirstGroup(p), FirstGroup(p)); },
         "backwards"},
        {"group linked back", [](psui::store::PackedPpd& p) { Set32(p, SecondGroup(p), FirstGroup(p)); },
         "backwards"},
        {"option size of another kind",
         [](psui::store::PackedPpd& p) { Set32(p, FirstGroup(p) + bpd::kGrpCbOption, 48); }, "size"},
        {"unknown slot", [](psui::store::PackedPpd& p) { Set16(p, FirstGroup(p) + bpd::kGrpIndex, 30); },
         "slot"},
        {"two groups in one slot",
         [](psui::store::PackedPpd& p) {
             // Duplex already fills this slot. The option size is changed along with the slot
             // number, or the size check would speak up before the duplicate slot was noticed.
             Set16(p, SecondGroup(p) + bpd::kGrpIndex, UIGRP_DUPLEX);
             Set32(p, SecondGroup(p) + bpd::kGrpCbOption, 20);
         },
         "slot"},
        {"option linked to itself",
         [](psui::store::PackedPpd& p) {
             // The link is the first field of an option, so writing at o sets it. The error says
             // option 1 because the bad link is followed from option 0 to reach the next one.
             DWORD o = U32(p, FirstGroup(p) + bpd::kGrpOptions);
             Set32(p, o, o);
         },
         "group 0, option 1: option list links backwards"},
        {"wrong name hash", [](psui::store::PackedPpd& p) { Set32(p, FirstGroup(p) + bpd::kGrpHash, 1); },
         "group 0: group name"},
        {"default beyond the options",
         [](psui::store::PackedPpd& p) { Set32(p, FirstGroup(p) + bpd::kGrpDefault, 2); }, "default"},
        {"one group too many counted", [](psui::store::PackedPpd& p) { Set16(p, bpd::kCGroups, 3); },
         "groups"},
        {"one group too few counted",
         [](psui::store::PackedPpd& p) { Set16(p, bpd::kCInstallableGroups, 0); }, "groups"},
        {"installable group among document groups",
         [](psui::store::PackedPpd& p) { Set32(p, SecondGroup(p) + bpd::kGrpInstallable, 1); }, "sorted"},
        {"selection index out of place",
         [](psui::store::PackedPpd& p) { Set16(p, SecondGroup(p) + bpd::kGrpSortIndex, 200); },
         "group 1: wSortIndex"},
        {"unknown UI type", [](psui::store::PackedPpd& p) { Set16(p, FirstGroup(p) + bpd::kGrpUiType, 9); },
         "UI type"},
        {"constraint array missing", [](psui::store::PackedPpd& p) { Set32(p, bpd::kConstraints, 0); },
         "missing"},
        {"constraint count past the end", [](psui::store::PackedPpd& p) { Set16(p, Constraints(p), 0x4000); },
         "count"},
        {"constraint entry size", [](psui::store::PackedPpd& p) { Set16(p, Constraints(p) + 2, 12); },
         "entry size"},
        {"constraint feature outside", [](psui::store::PackedPpd& p) { Set16(p, Constraints(p) + 8, 3); },
         "outside"},
        {"constraint option outside", [](psui::store::PackedPpd& p) { Set16(p, Constraints(p) + 10, 2); },
         "constraint 0 names"},
        {"second constraint's option outside",
         [](psui::store::PackedPpd& p) { Set16(p, Constraints(p) + 4 + 8 + 2, 2); }, "constraint 1 names"},
        {"order dependency feature outside",
         [](psui::store::PackedPpd& p) { Set16(p, U32(p, bpd::kOrderDeps) + 4, 7); },
         "order dependency 0 names"},
        {"font list past the end",
         [](psui::store::PackedPpd& p) { Set32(p, bpd::kDevFonts, U32(p, 0) - 20); },
         "font 0: font at offset"},
        // Every piece is stored once: lists or strings shared between records
        // would let a small file unpack into a huge image (a few thousand
        // groups sharing one long option list) or make each check rescan one
        // long string.
        {"a group sharing another's options",
         [](psui::store::PackedPpd& p) {
             // The third group, Tray3, is given the list of the first. That list lies earlier in
             // the image than the point the checks have reached, so sharing shows up as a backward
             // link.
             Set32(p, U32(p, SecondGroup(p) + bpd::kGrpNext) + bpd::kGrpOptions,
                   U32(p, FirstGroup(p) + bpd::kGrpOptions));
         },
         "backwards"},
        {"two option names in one string",
         [](psui::store::PackedPpd& p) {
             // The second option takes over the first one's name, "None", and the matching hash as
             // well. With the old hash the name check would fail before the overlap was found.
             const DWORD first = U32(p, FirstGroup(p) + bpd::kGrpOptions), second = U32(p, first + bpd::kOptNext);
             Set32(p, second + bpd::kOptName, U32(p, first + bpd::kOptName));
             Set32(p, second + bpd::kOptHash, Hash("None"));
         },
         "overlaps"},
    };
    for (const Corruption& c : cases) {
        // A new fixture for each case keeps one corruption from hiding or causing the next. The
        // checks below do not stop the test, so one run reports all failing cases.
        psui::store::PackedPpd p = Fixture();
        c.apply(p);
        std::string error;
        ImagePtr image(UnpackPpdData(p, &error));
        EXPECT_FALSE(image) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

// Walks everything an accepted image offers, so a sanitizer sees any read
// outside it.
void Touch(const PPDOBJ* image) {
    // The nickname and the invocation may be null in an accepted image and are tested for it.
    // Names and the constraint array are used without a test, because the checks must have refused
    // an image that lacks them.
    std::size_t sum = std::strlen(image->pstrNickName ? image->pstrNickName : "");
    for (const UIGROUP* g = image->pUiGroups; g; g = g->pNext)
        for (const UIOPTION* o = g->pOptions; o; o = o->pNext)
            sum += std::strlen(o->pstrName) + (o->pstrInvocation ? std::strlen(o->pstrInvocation) : 0);
    for (const DEVFONT* f = image->pDevFonts; f; f = f->pNext) sum += std::strlen(f->pstrName);
    // wOption2 is the last field of an entry, so reading it reaches the entry's final bytes.
    for (WORD k = 0; k < image->pConstraintArray->wCount; ++k) sum += (*image->pConstraintArray)[k].wOption2;
    EXPECT_GT(sum, 0u);
}

// Names are hashed while their NUL is looked for, several bytes at a time;
// the hash must be the byte loop's, which the packer stored, and the NUL the
// first one, for every length, wherever the name ends relative to the words
// read and to the end of the image.
TEST(BpdVerify, NameScanFindsTheFirstNulAndTheByteLoopsHash) {
    for (std::size_t length = 0; length <= 40; ++length) {
        for (std::size_t from : {0, 1, 7, 13}) {
            for (std::size_t after : {0, 1, 5, 8, 15, 16, 30}) {  // bytes past the NUL, then the image ends
                // The filler is not zero, so the only NULs are those written below, and bytes
                // after the name would spoil the hash if they were taken in.
                std::vector<BYTE> bytes(from + length + 1 + after, 0x5A);
                DWORD expected = 0;
                for (std::size_t k = 0; k < length; ++k) {
                    // Values run from 0x81 to 0xFF, so none is zero and all have the top bit set,
                    // which a word-wise search for zero bytes must not mistake for a NUL. The
                    // first two bytes are 0x81 and 0xA6, giving the hash 0x81 and then 0x102 ^
                    // 0xA6 = 0x1A4. From 33 bytes on, the first byte has been shifted out
                    // entirely.
                    bytes[from + k] = static_cast<BYTE>(0x80 + (k * 37) % 127 + 1);
                    expected = (expected << 1) ^ bytes[from + k];
                }
                bytes[from + length] = 0;
                // Two bytes on, this NUL often falls in the same word as the real one, so taking
                // the wrong one of the two would show.
                if (after > 2) bytes[from + length + 2] = 0;  // a later NUL does not count
                std::size_t nul = 0;
                const DWORD hash = bpd::NulAndNameHash(bytes.data(), from, bytes.size(), &nul);
                EXPECT_EQ(nul, from + length) << length << " " << from << " " << after;
                EXPECT_EQ(hash, expected) << length << " " << from << " " << after;
            }
            // No NUL before the end: the scan says so.
            std::vector<BYTE> open(from + length, 'x');
            // With from and length both 0 the buffer is empty, and the scan must return 0 without
            // reading anything.
            std::size_t nul = 0;
            bpd::NulAndNameHash(open.data(), from, open.size(), &nul);
            EXPECT_EQ(nul, open.size()) << length << " " << from;
        }
    }
}

// The unpack's own checks and the explaining ones must accept the same
// images: one that only the explaining ones reject would be used, one that
// only the unpack rejects would have no reason.
void ExpectCheckersAgree(const psui::store::PackedPpd& p, const PPDOBJ* image, const std::string& where) {
    const std::string why = psui::store::WhyImageRejected(p);
    // An empty reason stands for acceptance, so the two sides must be both true or both false.
    EXPECT_EQ(image != nullptr, why.empty()) << where << ": " << why;
}

TEST(BpdVerify, NoSingleByteChangeOrTruncationEscapesTheChecks) {
    const psui::store::PackedPpd valid = Fixture();
    for (std::size_t at = 0; at < valid.size(); ++at) {
        // Rejection is not demanded, since a change can be harmless, for instance when the byte
        // already had that value. What must hold is that an accepted image can be walked and that
        // both sets of checks agree.
        for (BYTE value : {BYTE{0x00}, BYTE{0x01}, BYTE{0x80}, BYTE{0xFF}}) {
            psui::store::PackedPpd p = valid;
            p[at] = value;
            ImagePtr image{UnpackPpdData(p)};
            if (image) Touch(image.get());
            ExpectCheckersAgree(p, image.get(), "byte " + std::to_string(at) + " set to " + std::to_string(value));
        }
    }
    for (std::size_t size = 0; size < valid.size(); ++size) {
        psui::store::PackedPpd p(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(size));
        // cbImage follows the cut, otherwise every shortened image would fail on its length and
        // the later checks would never see a truncated record. Below four bytes there is no room
        // for the field.
        if (p.size() >= 4) Set32(p, 0, static_cast<DWORD>(size));
        ImagePtr image{UnpackPpdData(p)};
        if (image) Touch(image.get());
        ExpectCheckersAgree(p, image.get(), "cut to " + std::to_string(size) + " bytes");
    }
}

TEST(BpdVerify, EveryConstraintEntryIsCheckedWhereverItStands) {
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "a feature of 255 options" : "two options each");
        const psui::store::PackedPpd good = ManyConstraints(wide);
        const WORD cFeatures = wide ? 3 : 2;
        const DWORD array = Constraints(good);
        ASSERT_EQ(LoadLE<WORD>(good.data() + array), kManyConstraints);
        // Entries start after a four-byte head and take eight bytes each, in the order first
        // feature, first option, second feature, second option. Entry 3 names the absent feature,
        // and the last part of this test relies on it being stored as NO_FEATURE.
        ASSERT_EQ(LoadLE<WORD>(good.data() + array + 4 + 8 * 3), NO_FEATURE);
        {
            std::string error;
            ImagePtr image(UnpackPpdData(good, &error));
            ASSERT_TRUE(image) << error;
            ASSERT_EQ(image->cGroups + image->cInstallableGroups, cFeatures);
        }
        // The entries name the two-option features only, so option 2 is outside.
        struct Field {
            const char* what;
            DWORD offset;
            WORD value;
        };
        // The values sit just past the limit or far beyond it. 0x1FF shares its low byte with
        // 0xFF, so a check that looked at one byte only could confuse them. NO_FEATURE excuses an
        // entry only as its first feature; as the second it is simply out of range.
        const Field fields[] = {{"first feature", 0, cFeatures},
                                {"first option", 2, 2},
                                {"first option", 2, 0xFFFF},
                                {"second feature", 4, static_cast<WORD>(cFeatures + 7)},
                                {"second option", 6, 300},
                                {"second option", 6, 0x1FF},
                                {"second feature", 4, NO_FEATURE}};
        // These are the ends of both blocks of eight (0, 7, 8, 15), some inner places, and the
        // first and last of the remainder (16, 18). Entry 3 is left out because changes to its
        // later fields are accepted.
        for (WORD k : {0, 1, 5, 7, 8, 15, 16, 18})
            for (const Field& f : fields) {
                psui::store::PackedPpd p = good;
                Set16(p, array + 4 + 8 * k + f.offset, f.value);
                std::string error;
                ImagePtr image(UnpackPpdData(p, &error));
                EXPECT_FALSE(image) << f.what << " " << f.value << " of entry " << k;
                // The whole message is compared, so the right entry must be named and not merely
                // the right kind of error.
                EXPECT_EQ(error, "constraint " + std::to_string(k) + " names a feature or option outside the PPD")
                    << f.what << " " << f.value << " of entry " << k;
            }
        // An entry that names no first feature is not checked further.
        psui::store::PackedPpd p = good;
        // Option 300 and feature 9 would each be refused in any other entry of this array.
        Set16(p, array + 4 + 8 * 3 + 2, 300);
        Set16(p, array + 4 + 8 * 3 + 4, 9);
        std::string error;
        ImagePtr image(UnpackPpdData(p, &error));
        EXPECT_TRUE(image) << error;
    }
}

}  // namespace
