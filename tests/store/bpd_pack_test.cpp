// The stored image byte for byte: header, body order, alignment, the two
// arrays, group order and numbering, numeric defaults and the packing fixes.
#include "store/bpd_layout.h"
#include "tests/store/ppd_builder.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

using namespace psui::test::store;
namespace bpd = psui::store::bpd;
using bpd::LoadLE;

namespace {

// Offsets are in bytes from the start of the image, and nothing checks them against its size, so a
// caller must pass one that lies inside.
WORD U16(const psui::store::PackedPpd& p, DWORD at) {
    return LoadLE<WORD>(p.data() + at);
}
DWORD U32(const psui::store::PackedPpd& p, DWORD at) {
    return LoadLE<DWORD>(p.data() + at);
}
// Reads up to the first zero byte, so it relies on the packer having stored the terminator with
// the string.
std::string StrAt(const psui::store::PackedPpd& p, DWORD at) {
    return reinterpret_cast<const char*>(p.data() + at);
}

TEST(BpdPack, HeaderAndBodyFollowTheStoredLayout) {
    PpdBuilder b(u"/d/a.ppd");
    b.ppd()->pstrNickName = b.Str("Nick");
    b.ppd()->pstrPassword = b.Str("pw");
    b.ppd()->pstrReserved3 = b.Str("r3");
    b.ppd()->wChecksum = 0xBEEF;
    b.ppd()->dwJobTimeout = 77;
    // Each entry takes 16 bytes from offset 132 on, so entry 2 starts at 132 + 32 = 164. The
    // checks below find its 3, 2 and 20 at 164, 168 and 176.
    b.ppd()->customParams[2] = {3, 2, 0, 10, 20};
    UIGROUP* g = b.Group("Duplex", UIGRP_DUPLEX, false, "None");
    b.Option(g, "None", "Off", "<<>>");
    b.Font("Courier", "", 7);
    const psui::store::PackedPpd p = b.Pack();

    ASSERT_EQ(U32(p, 0), p.size());
    EXPECT_EQ(p.size() % 4, 0u);
    EXPECT_EQ(U16(p, 12), 3);
    EXPECT_EQ(U16(p, 14), 0xBEEF);
    EXPECT_EQ(U32(p, 24), 400000u);
    EXPECT_EQ(U32(p, 40), 77u);
    EXPECT_EQ(U32(p, 132 + 32), 3u);
    EXPECT_EQ(U16(p, 132 + 36), 2);
    EXPECT_EQ(U32(p, 132 + 44), 20u);
    // The slots stay zero although a Duplex group exists: the stored bytes do not carry this
    // table, and it is filled only in the image built from them.
    for (DWORD at = 252; at < 348; at += 4) EXPECT_EQ(U32(p, at), 0u) << "apBuiltinGroups at " << at;

    // Body: path (2 x 9 chars = 18, padded to 20), then the header strings in
    // their stored order (Nick, Password, Reserved3), then the two arrays.
    EXPECT_EQ(U32(p, 4), 360u);
    EXPECT_EQ(U16(p, 360), u'/');
    // The path has 8 characters, so its terminator is the unit at 360 + 16.
    EXPECT_EQ(U16(p, 376), 0);
    EXPECT_EQ(U32(p, 8), 380u);
    EXPECT_EQ(StrAt(p, 380), "Nick");
    EXPECT_EQ(U32(p, 32), 388u);
    // Nothing was set for the field at 36, so it stays zero and takes no room in the body: "pw"
    // fills 388 to 391 with its padding and "r3" follows at 392.
    EXPECT_EQ(U32(p, 36), 0u);
    EXPECT_EQ(U32(p, 240), 392u);
    EXPECT_EQ(StrAt(p, 392), "r3");
    EXPECT_EQ(U32(p, 352), 396u);  // order dependencies: empty, 4 bytes
    EXPECT_EQ(U16(p, 396), 0);
    // The entry size is written even when the array has no entries, which makes an empty array 4
    // bytes long and puts the next one at 400.
    EXPECT_EQ(U16(p, 398), 12);
    EXPECT_EQ(U32(p, 356), 400u);
    EXPECT_EQ(U16(p, 402), 8);

    // Group record, its name and translation, then its option and strings.
    const DWORD grp = U32(p, 248);
    EXPECT_EQ(grp, 404u);
    EXPECT_EQ(U32(p, grp + 0), 0u);
    EXPECT_EQ(StrAt(p, U32(p, grp + 4)), "Duplex");
    EXPECT_EQ(U32(p, grp + 4), grp + 40);
    EXPECT_EQ(U32(p, grp + 8), Hash("Duplex"));
    EXPECT_EQ(U32(p, grp + 16), 0u);  // the default's position
    // Size of one option record in this group; the option's name starts that many bytes after the
    // record, as checked below.
    EXPECT_EQ(U32(p, grp + 20), 20u);
    EXPECT_EQ(U16(p, grp + 24), UIGRP_DUPLEX);
    const DWORD opt = U32(p, grp + 36);
    // The group record takes 40 bytes and "Duplex" with its terminator 7, padded to 8. The group
    // has no translation, so the option follows at once.
    EXPECT_EQ(opt, grp + 40 + 8);
    EXPECT_EQ(U32(p, opt + 4), opt + 20);
    EXPECT_EQ(StrAt(p, U32(p, opt + 12)), "Off");
    EXPECT_EQ(StrAt(p, U32(p, opt + 16)), "<<>>");
    const DWORD font = U32(p, 348);
    EXPECT_EQ(font, U32(p, opt + 16) + 8);
    EXPECT_EQ(U16(p, font + 20), 7);
    EXPECT_EQ(StrAt(p, U32(p, font + 12)), "");
    // The font is the last piece: a 24-byte record, "Courier" in 8 bytes, and the empty string,
    // which still takes 4 because its terminator is stored and padded. That gives 492 + 36 = 528
    // bytes.
    EXPECT_EQ(font + 24 + 8 + 4, p.size());
    // Padding is zero: the byte after "Nick\0" up to the next piece.
    EXPECT_EQ(p[385], 0);
    EXPECT_EQ(p[387], 0);
}

TEST(BpdPack, GroupsSortDocumentFirstAndArraysUseFeatureNumbers) {
    PpdBuilder b;
    UIGROUP* a = b.Group("A", UIGRP_GENERIC, true);
    b.Option(a, "a0");
    b.Option(a, "a1");
    UIGROUP* bb = b.Group("B");
    b.Option(bb, "b0");
    UIGROUP* c = b.Group("C", UIGRP_GENERIC, true);
    b.Option(c, "c0");
    UIGROUP* d = b.Group("D");
    b.Option(d, "d0");
    b.Option(d, "d1");
    b.Constraint("A", "a1", "D", "d1");
    b.Constraint("B", nullptr, "C", nullptr);
    // Entries that cannot be resolved, for an unknown feature here or an unknown option below, are
    // kept and marked, so the count and the positions of the others do not change.
    b.Constraint("Missing", nullptr, "B", nullptr);
    b.Constraint("B", "b0", "D", "nope");
    b.OrderDep("D", "d1", 5 * 256, ODS_PROLOG);
    b.OrderDep("C", nullptr, 7 * 256, ODS_ANYSETUP);
    b.OrderDep("Nothing", nullptr, 1, ODS_ANYSETUP);
    ImagePtr image = b.Image();
    ASSERT_TRUE(image);

    std::string order;
    for (const UIGROUP* g = image->pUiGroups; g; g = g->pNext)
        order += std::string(g->pstrName) + std::to_string(g->wSortIndex);
    // B and D come before the installable A and C, each kind in the order it was added, and the
    // sort index starts again at 0 for the second kind. The arrays use the position in the whole
    // list instead: B 0, D 1, A 2, C 3.
    EXPECT_EQ(order, "B0D1A0C1");
    EXPECT_EQ(image->cGroups, 2);
    EXPECT_EQ(image->cInstallableGroups, 2);

    const UICONSTRAINTARRAY& cons = *image->pConstraintArray;
    ASSERT_EQ(cons.wCount, 4);
    EXPECT_EQ(cons.wEntrySize, 8);
    auto entry = [&](int k) {
        const UICONSTRAINTENTRY& e = cons[k];
        return std::to_string(e.wFeature1) + "," + std::to_string(e.wOption1) + "," + std::to_string(e.wFeature2) +
               "," + std::to_string(e.wOption2);
    };
    // A is feature 2 and a1 its option 1; D is feature 1 and d1 its option 1.
    EXPECT_EQ(entry(0), "2,1,1,1");
    EXPECT_EQ(entry(1), "0,255,3,255");
    EXPECT_EQ(cons[2].wFeature1, NO_FEATURE);
    // Feature B and its option b0 exist, but the unknown option on the other side is enough to
    // void the entry, and the mark always goes into the first feature.
    EXPECT_EQ(cons[3].wFeature1, NO_FEATURE);

    const ORDERDEPARRAY& deps = *image->pOrderDepArray;
    ASSERT_EQ(deps.wCount, 3);
    EXPECT_EQ(deps.wEntrySize, 12);
    EXPECT_EQ(deps[0].wFeature, 1);
    EXPECT_EQ(deps[0].wOption, 1);
    EXPECT_EQ(deps[0].psrOrder, 5 * 256);
    EXPECT_EQ(deps[0].wSection, ODS_PROLOG);
    EXPECT_EQ(deps[1].wFeature, 3);
    EXPECT_EQ(deps[1].wOption, ANY_OPTION);
    EXPECT_EQ(deps[2].wFeature, NO_FEATURE);
}

TEST(BpdPack, DefaultsBecomeNumbers) {
    struct Case {
        const char* name;
        WORD slot;
        const char* defaultOption;
        const char* firstOption;
        DWORD expected;
    };
    // A resolution default becomes the number its text starts with, even if no option has that
    // name; other groups store the option's position. Without a default the first option decides,
    // so "300x300dpi" gives 300. Text with no usable number gives 300, and "-5" does so too
    // instead of falling back to the first option's 600. An unknown slot name gives position 0.
    const Case cases[] = {
        {"Resolution", UIGRP_RESOLUTION, "600dpi", "300dpi", 600},
        {"Resolution", UIGRP_RESOLUTION, nullptr, "300x300dpi", 300},
        {"Resolution", UIGRP_RESOLUTION, nullptr, "1200dpi", 1200},
        {"Resolution", UIGRP_RESOLUTION, nullptr, "Best", 300},
        {"Resolution", UIGRP_RESOLUTION, "-5", "600dpi", 300},
        {"InputSlot", UIGRP_INPUTSLOT, "Lower", "Upper", 1},
        {"InputSlot", UIGRP_INPUTSLOT, "Nowhere", "Upper", 0},
        {"InputSlot", UIGRP_INPUTSLOT, nullptr, "Upper", 0},
    };
    for (const Case& c : cases) {
        PpdBuilder b;
        UIGROUP* g = b.Group(c.name, c.slot, false, c.defaultOption);
        b.Option(g, c.firstOption);
        // The second option differs from every expected resolution, so picking it by mistake would
        // show.
        b.Option(g, c.slot == UIGRP_RESOLUTION ? "2400dpi" : "Lower");
        ImagePtr image = b.Image();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pUiGroups->dwDefault, c.expected)
            << c.name << " default " << (c.defaultOption ? c.defaultOption : "(none)") << " first " << c.firstOption;
    }
}

TEST(BpdPack, FixesAppliedBeforePacking) {
    PpdBuilder b;
    b.ppd()->dwFreeVM = 1000;
    b.ppd()->bCustomPageSize = 1;
    UIGROUP* slots = b.Group("InputSlot", UIGRP_INPUTSLOT);
    // The flag is set on the group alone; packing has to carry it to each of its options.
    slots->wFlags = UIGRPF_REQPAGERGN_TRUE;
    b.Option(slots, "Upper");
    b.Option(slots, "Lower");
    UIGROUP* sizes = b.Group("PageSize", UIGRP_PAGESIZE);
    // The numbers are width, height, then left, bottom, right and top of the imageable area. A
    // zero width clears the whole record, the valid height included.
    b.Media(sizes, "Zero", 0, 792 * 256, 10, 10, 500, 500);
    // Right 700 and top 900 lie outside the page and are cut to 612 and 792; the left edge of 18
    // is inside and stays.
    b.Media(sizes, "Big", 612 * 256, 792 * 256, 18 * 256, 18 * 256, 700 * 256, 900 * 256);
    // Left 600 lies beyond right 100. The result has left and bottom at 0 and the top at the page
    // height of 792, while the right edge stays at 100.
    b.Media(sizes, "Inverted", 612 * 256, 792 * 256, 600 * 256, 18 * 256, 100 * 256, 700 * 256);
    ImagePtr image = b.Image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->dwFreeVM, 102400u);
    EXPECT_EQ(image->bCustomPageSize, 0);
    for (const UIOPTION* o = image->apBuiltinGroups[UIGRP_INPUTSLOT]->pOptions; o; o = o->pNext)
        EXPECT_EQ(static_cast<const SLOTOPTION*>(o)->bReqPageRgn, 1) << o->pstrName;

    // The cast holds only because options of the page size group are media records; options of
    // other groups have other types.
    const auto* zero = static_cast<const MEDIAOPTION*>(image->apBuiltinGroups[UIGRP_PAGESIZE]->pOptions);
    EXPECT_EQ(zero->psrWidth, 0);
    EXPECT_EQ(zero->psrHeight, 0);
    EXPECT_EQ(zero->psrImgLeft, 0);
    EXPECT_EQ(zero->psrImgBottom, 0);
    EXPECT_EQ(zero->psrImgRight, 0);
    EXPECT_EQ(zero->psrImgTop, 0);
    const auto* big = static_cast<const MEDIAOPTION*>(zero->pNext);
    EXPECT_EQ(big->psrImgRight, 612 * 256);
    EXPECT_EQ(big->psrImgTop, 792 * 256);
    EXPECT_EQ(big->psrImgLeft, 18 * 256);
    const auto* inverted = static_cast<const MEDIAOPTION*>(big->pNext);
    EXPECT_EQ(inverted->psrImgLeft, 0);
    EXPECT_EQ(inverted->psrImgBottom, 0);
    EXPECT_EQ(inverted->psrImgRight, 100 * 256);
    EXPECT_EQ(inverted->psrImgTop, 792 * 256);
}

// Constraints and order dependencies name features and options; in long lists
// the names are looked up through an index, which must give the walk's
// answers: the first item of a name, none for an item whose stored hash is
// not its name's (the walk compares hashes first), the 8-bit option number.
TEST(BpdPack, LongListsResolveNamesAsTheWalkDoes) {
    PpdBuilder b;
    for (int i = 0; i < 40; ++i) b.Option(b.Group(("F" + std::to_string(i)).c_str()), "x");
    UIGROUP* first = b.Group("Twice");  // feature 40
    UIGROUP* second = b.Group("Twice");  // feature 41: never named
    b.Option(second, "x");
    UIGROUP* stale = b.Group("Stale");  // feature 42, hash not its name's
    // Flipping one bit leaves the name intact but makes the stored hash wrong, so a lookup has to
    // pass over this group and find the next "Stale".
    stale->dwHash ^= 1;
    UIGROUP* stale2 = b.Group("Stale");  // feature 43
    for (int i = 0; i < 40; ++i) b.Option(first, ("o" + std::to_string(i)).c_str());
    b.Option(first, "o7");  // option 40, a second "o7"
    UIOPTION* wrong = b.Option(first, "late");  // option 41, hash not its name's
    wrong->dwHash ^= 1;
    b.Option(first, "late");  // option 42
    b.Option(stale2, "y");
    b.Constraint("Twice", "o7", "F39", "x");
    b.Constraint("Twice", "late", "Stale", nullptr);
    b.Constraint("Twice", "o39", "Stale", "y");
    b.Constraint("Twice", "nope", "F0", nullptr);
    b.Constraint("F0", "x", "Missing", nullptr);
    b.OrderDep("Stale", "y", 256, ODS_ANYSETUP);
    // There is no option named "o40", although position 40 exists and holds the second "o7", so
    // this entry must stay unresolved.
    b.OrderDep("Twice", "o40", 256, ODS_ANYSETUP);
    // Packed bytes, not an image: the unpacker refuses the planted hashes.
    const psui::store::PackedPpd packed = b.Pack();
    ASSERT_FALSE(packed.empty());
    using bpd::kArrayCount, bpd::kArrayEntries, bpd::kArrayEntrySize, bpd::kConstraints, bpd::kOrderDeps;
    // Writes the array's count and the first words of entry k as text, such as "5:40,7,39,0" for
    // feature 40 option 7 against feature 39 option 0. Stepping by the stored entry size lets it
    // serve both arrays, whose entries differ in length. For unresolved entries only the first
    // word is asked for, as that is where the mark is.
    auto array = [&](DWORD ref, int k, int fields) {
        const DWORD at = U32(packed, ref);
        std::string s = std::to_string(U16(packed, at + kArrayCount)) + ":";
        for (int i = 0; i < fields; ++i)
            s += (i ? "," : "") + std::to_string(U16(packed, at + kArrayEntries + k * U16(packed, at + kArrayEntrySize) + 2 * i));
        return s;
    };
    EXPECT_EQ(array(kConstraints, 0, 4), "5:40,7,39,0");
    EXPECT_EQ(array(kConstraints, 1, 4), "5:40,42,43,255");
    EXPECT_EQ(array(kConstraints, 2, 4), "5:40,39,43,0");
    EXPECT_EQ(array(kConstraints, 3, 1), "5:65535");
    EXPECT_EQ(array(kConstraints, 4, 1), "5:65535");
    EXPECT_EQ(array(kOrderDeps, 0, 2), "2:43,0");
    EXPECT_EQ(array(kOrderDeps, 1, 1), "2:65535");
}

// A parsed PPD with many features, each named by a constraint and an order
// dependency: every entry resolves to the feature and option it names (this
// size took seconds when each name was found by walking the features).
TEST(BpdPack, ManyFeaturesEachConstrainedResolve) {
    constexpr int kFeatures = 20000;
    // 7 and 20000 share no factor, so each feature is the second one of exactly one constraint: 0
    // pairs with 3, 1 with 10, and 19999 with 19996.
    auto other = [](int i) { return (i * 7 + 3) % kFeatures; };
    std::string text = "*PPD-Adobe: \"4.3\"\n*NickName: \"Many\"\n";
    for (int i = 0; i < kFeatures; ++i) {
        const std::string f = "F" + std::to_string(i);
        text += "*OpenUI *" + f + ": PickOne\n*" + f + " A: \"a\"\n*" + f + " B: \"b\"\n*CloseUI: *" + f + "\n";
    }
    for (int i = 0; i < kFeatures; ++i) {
        // B is the second option and A the first, hence the option numbers 1 and 0 expected below.
        text += "*UIConstraints: *F" + std::to_string(i) + " B *F" + std::to_string(other(i)) + " A\n";
        text += "*OrderDependency: 10 AnySetup *F" + std::to_string(other(i)) + " B\n";
    }
    psui::test::TempDir dir;
    const std::filesystem::path path = dir.path() / "many.ppd";
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // load reads it.
    std::ofstream(path, std::ios::binary) << text;
    ImagePtr image(psui::store::PpdLoadImage(path.u16string().c_str(), false));
    ASSERT_TRUE(image);
    const UICONSTRAINTARRAY& cons = *image->pConstraintArray;
    const ORDERDEPARRAY& deps = *image->pOrderDepArray;
    ASSERT_EQ(cons.wCount, kFeatures);
    ASSERT_EQ(deps.wCount, kFeatures);
    int wrong = 0;
    for (int i = 0; i < kFeatures; ++i) {
        const UICONSTRAINTENTRY& c = cons[i];
        const ORDERDEPENTRY& d = deps[i];
        const bool ok = c.wFeature1 == i && c.wOption1 == 1 && c.wFeature2 == other(i) && c.wOption2 == 0 &&
                        d.wFeature == other(i) && d.wOption == 1;
        // The count goes up only for a bad entry, and just the first three are reported, so a
        // broken lookup does not print thousands of failures. The check after the loop still shows
        // the full number.
        if (!ok && ++wrong <= 3) ADD_FAILURE() << "entry " << i << " resolves to the wrong feature or option";
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
