// The copies in aFeatures of the public fields that name a feature's option.
#include "devmode/devmode.h"
#include "ppd_fixture.h"
#include "store/ppd_queries.h"

#include <gtest/gtest.h>

#include <cstring>

using psui::test::devmode::PpdFixture;

namespace {

// Fixture for the tests that copy public fields into feature selections. The 0x55 fill differs
// from the option indexes and from the 0xFF expected below, so a selection still holding 0x55 was
// not written.
class OptionsTest : public ::testing::Test {
protected:
    OptionsTest() {
        pageSize = f.AddGroup("PageSize", UIGRP_PAGESIZE, {{"Letter", "US Letter"}, {"A4"}, {"Postcard", ""}});
        slot = f.AddGroup("InputSlot", UIGRP_INPUTSLOT, {{"Upper"}, {"Lower"}});
        // The entry "abc" is no resolution but still takes index 1, so 600dpi sits at index 2.
        resolution = f.AddGroup("Resolution", UIGRP_RESOLUTION, {{"300dpi"}, {"abc"}, {"600dpi"}}, 300);
        // With no "True" option, dmCollate = 1 has nothing to select, while 0 finds "False" at
        // index 0.
        collate = f.AddGroup("Collate", UIGRP_COLLATE, {{"False"}});
        bin = f.AddGroup("OutputBin", UIGRP_OUTPUTBIN, {{"Upper"}, {"Rear"}});
        SetDefaultDevMode(&dm, nullptr, f.ppd(), FALSE);
        // Must follow SetDefaultDevMode, or the defaults could overwrite the fill.
        std::memset(dm.dmPrivate.aFeatures, 0x55, sizeof(dm.dmPrivate.aFeatures));
    }
    // Selections are indexed by the group's wSortIndex, not by the order of the AddGroup calls.
    BYTE Sel(const UIGROUP* g) const { return dm.dmPrivate.aFeatures[g->wSortIndex]; }

public:
    // Public because the case table forms pointers such as &OptionsTest::slot, which C++ refuses
    // for protected members named through the base class.
    PpdFixture f;
    UIGROUP *pageSize, *slot, *resolution, *collate, *bin;
    DRVDEVMODE dm;
};

// Each row sets one public field and passes only that field's bit. A user source is stored as its
// distance from DMBIN_USER (256): 260 gives 4, although InputSlot has just two options, so the
// index is not held to the option count. DMBIN_FORMSOURCE lies below 256 and gives 0xFF.
TEST_F(OptionsTest, EachFieldGivesItsFeaturesSelection) {
    struct Case {
        const char* what;
        DWORD field;
        void (*set)(DEVMODEW&);
        UIGROUP* OptionsTest::*group;
        BYTE expected;
    } cases[] = {
        {"600 dpi is the option in its place among all (the constraints count every option)", DM_PRINTQUALITY, [](DEVMODEW& d) { d.dmPrintQuality = 600; }, &OptionsTest::resolution, 2},
        {"resolution the PPD lacks", DM_PRINTQUALITY, [](DEVMODEW& d) { d.dmPrintQuality = 1200; }, &OptionsTest::resolution, 0xFF},
        {"user source 260", DM_DEFAULTSOURCE, [](DEVMODEW& d) { d.dmDefaultSource = 260; }, &OptionsTest::slot, 4},
        {"form source", DM_DEFAULTSOURCE, [](DEVMODEW& d) { d.dmDefaultSource = DMBIN_FORMSOURCE; }, &OptionsTest::slot, 0xFF},
        {"collate without True", DM_COLLATE, [](DEVMODEW& d) { d.dmCollate = 1; }, &OptionsTest::collate, 0xFF},
        {"collate off", DM_COLLATE, [](DEVMODEW& d) { d.dmCollate = 0; }, &OptionsTest::collate, 0},
        {"form by translation", DM_FORMNAME, [](DEVMODEW& d) { std::memcpy(d.dmFormName, u"US Letter", 20); }, &OptionsTest::pageSize, 0},
        {"form by keyword", DM_FORMNAME, [](DEVMODEW& d) { std::memcpy(d.dmFormName, u"A4", 6); }, &OptionsTest::pageSize, 1},
        {"an empty form name names no page size", DM_FORMNAME, [](DEVMODEW&) {}, &OptionsTest::pageSize, 0xFF},
        {"form names are case-sensitive", DM_FORMNAME, [](DEVMODEW& d) { std::memcpy(d.dmFormName, u"a4", 6); }, &OptionsTest::pageSize, 0xFF},
    };
    for (const Case& c : cases) {
        // The rows share one record. Without both resets an earlier row's selection would count as
        // touched, and the empty-name row would still see "A4" from the row before it.
        std::memset(dm.dmPrivate.aFeatures, 0x55, sizeof(dm.dmPrivate.aFeatures));
        std::memset(dm.dmPublic.dmFormName, 0, sizeof(dm.dmPublic.dmFormName));
        c.set(dm.dmPublic);
        // The feature's index comes back even when no option matches and the selection becomes
        // 0xFF.
        EXPECT_EQ(DevModeFieldsToOptions(&dm, c.field, f.ppd()), (this->*c.group)->wSortIndex) << c.what;
        EXPECT_EQ(Sel(this->*c.group), c.expected) << c.what;
        int touched = 0;
        for (BYTE b : dm.dmPrivate.aFeatures) touched += b != 0x55;
        EXPECT_LE(touched, 1) << c.what << ": only its own feature";
    }
}

// The fixture's PPD has no duplex group, so DM_DUPLEX has no feature to write to and the answer is
// 0xFFFF.
TEST_F(OptionsTest, MissingGroupChangesNothingAndAnswersNoFeature) {
    dm.dmPublic.dmDuplex = DMDUP_VERTICAL;
    BYTE before[64];
    std::memcpy(before, dm.dmPrivate.aFeatures, 64);
    EXPECT_EQ(DevModeFieldsToOptions(&dm, DM_DUPLEX, f.ppd()), 0xFFFF);
    EXPECT_EQ(std::memcmp(before, dm.dmPrivate.aFeatures, 64), 0);
    // The last step that ran decides the answer: InputSlot after Collate.
    EXPECT_EQ(DevModeFieldsToOptions(&dm, DM_COLLATE | DM_DEFAULTSOURCE, f.ppd()), slot->wSortIndex);
}

// 0xFFFFFFFF also contains DM_DEFAULTSOURCE, yet the InputSlot selection keeps its fill: the value
// is a request of its own, not the sum of its bits.
TEST_F(OptionsTest, AllBitsMeanTheOutputBinOnly) {
    dm.dmPrivate.outputBin = 1;
    EXPECT_EQ(DevModeFieldsToOptions(&dm, 0xFFFFFFFF, f.ppd()), bin->wSortIndex);
    EXPECT_EQ(Sel(bin), 1);
    EXPECT_EQ(Sel(slot), 0x55);
}

// Undo writes 0xFF, the same value a field without a matching option leaves.
TEST_F(OptionsTest, UndoClearsTheFiveMirroredFeaturesButNotTheOutputBin) {
    UndoDevModeOptions(f.ppd(), dm.dmPrivate.aFeatures);
    for (const UIGROUP* g : {pageSize, slot, resolution, collate}) EXPECT_EQ(Sel(g), 0xFF) << g->pstrName;
    EXPECT_EQ(Sel(bin), 0x55);
}

TEST(DevModeFieldsToOptions, FeaturesBeyondTheRecordHaveNoSelection) {
    PpdFixture f;
    f.AddGenericFeatures(64);
    const UIGROUP* slot = f.AddGroup("InputSlot", UIGRP_INPUTSLOT, {{"Upper"}, {"Lower"}});
    // The generic features take indexes 0 to 63, which puts InputSlot one past the last selection;
    // the rest of the test depends on that.
    ASSERT_EQ(slot->wSortIndex, 64);
    struct {
        DRVDEVMODE dm;
        BYTE guard[16];
    } buf;
    SetDefaultDevMode(&buf.dm, nullptr, f.ppd(), FALSE);
    // Filled after the defaults are set, so a changed guard byte points to one of the two calls
    // below.
    std::memset(buf.guard, 0xCC, sizeof(buf.guard));
    // A valid source that would give selection 1 (257 - 256), so the 0xFFFF below is due to the
    // feature's index alone.
    buf.dm.dmPublic.dmDefaultSource = 257;
    EXPECT_EQ(DevModeFieldsToOptions(&buf.dm, DM_DEFAULTSOURCE, f.ppd()), 0xFFFF);
    UndoDevModeOptions(f.ppd(), buf.dm.dmPrivate.aFeatures);
    for (BYTE b : buf.guard) ASSERT_EQ(b, 0xCC);
}

}  // namespace

namespace {

// A feature past the record's 64 selections has none, so it can't rule out
// anything, whatever lies beyond the record.
TEST(DocumentSelections, FeaturesPastTheRecordTakeNoPartInConstraints) {
    PpdFixture f;
    f.AddGenericFeatures(70);
    // Laid out like a UICONSTRAINTARRAY, a count and an entry size followed by the entries. The
    // PPD keeps a pointer to this local, so it has to live until the query is done.
    struct {
        WORD wCount = 1, wEntrySize = CB_UICONSTRAINTENTRY;
        UICONSTRAINTENTRY entry{66, ANY_OPTION, 0, 0};  // any option of F66 rules out F0's first
    } constraints;
    f->pConstraintArray = reinterpret_cast<UICONSTRAINTARRAY*>(&constraints);
    struct {
        DRVDEVMODE dm;
        BYTE beyond[16] = {};  // would read as "option 0 chosen"
    } buf;
    SetDefaultDevMode(&buf.dm, nullptr, f.ppd(), FALSE);
    BYTE printer[1] = {0};
    // Asks about the very option the constraint names. Reading selection 66 from the zeroed bytes
    // past the record would report a conflict instead of 0.
    EXPECT_EQ(PpdFeatureConstrained(f.ppd(), printer, buf.dm.dmPrivate.aFeatures, 0, 0), 0u);
}

}  // namespace
