// The PPD queries on small images: resolutions, options by form name, boolean
// features and duplex, default selections, and the constraint questions with
// their result bits, direction, "None"/"False" rule and the default repair.
#include "devmode/devmode.h"  // the devmode duplex values mapped to option keywords
#include "store/ppd_queries.h"
#include "tests/store/ppd_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace psui::test::store;

namespace {

// Builds small PPDs with PpdBuilder, packs them and puts questions to the resulting images. The
// first tests cover lookups by resolution, form name and boolean or duplex keyword. The
// ConstraintTest fixture then supplies five features, to which each test adds the constraints it
// needs before it takes the image. Selections are byte arrays holding one option index per
// feature, with document and installable features in separate arrays, and the default selections
// are checked together with their repair.
TEST(PpdQueries, Resolutions) {
    PpdBuilder none;
    // The image has a feature but no resolution group, so the default falls back to 300 while a
    // search for 300 still finds no option.
    none.Group("Duplex", UIGRP_DUPLEX);
    ImagePtr noRes = none.Image();
    EXPECT_EQ(PpdDefaultResolution(noRes.get()), 300u);
    EXPECT_EQ(PpdFindResolution(noRes.get(), 300), nullptr);

    PpdBuilder two;
    // The default names the second option, so an answer taken from the first one would show up as
    // 300.
    UIGROUP* res = two.Group("Resolution", UIGRP_RESOLUTION, false, "600dpi");
    two.Option(res, "300dpi");
    two.Option(res, "600dpi");
    ImagePtr image = two.Image();
    EXPECT_EQ(PpdDefaultResolution(image.get()), 600u);
    ASSERT_NE(PpdFindResolution(image.get(), 600), nullptr);
    EXPECT_STREQ(PpdFindResolution(image.get(), 600)->pstrName, "600dpi");
    EXPECT_EQ(PpdFindResolution(image.get(), 1200), nullptr);

    PpdBuilder mixed;
    mixed.Option(mixed.Group("Resolution", UIGRP_RESOLUTION), "300x600dpi");
    ImagePtr m = mixed.Image();
    // For a resolution with two numbers the first one counts: "300x600dpi" is found as 300 and not
    // as 600.
    EXPECT_EQ(PpdFindResolution(m.get(), 600), nullptr);
    EXPECT_NE(PpdFindResolution(m.get(), 300), nullptr);
}

TEST(PpdQueries, OptionsByFormNameTryTranslationThenKeywordExactly) {
    PpdBuilder b;
    UIGROUP* sizes = b.Group("PageSize", UIGRP_PAGESIZE);
    b.Option(sizes, "A4", "A4");
    b.Option(sizes, "Letter", "US Letter");
    // Each option is tried by translation and then by keyword before the next one is looked at.
    // "Letter" therefore stops at option 1 by its keyword; a pass over all translations first
    // would have returned option 2.
    b.Option(sizes, "Legal", "Letter");  // a translation naming another keyword comes later
    ImagePtr image = b.Image();
    UIOPTION* options = image->apBuiltinGroups[UIGRP_PAGESIZE]->pOptions;
    const struct {
        const char* name;
        WORD index;
    } cases[] = {{"Letter", 1}, {"US Letter", 1}, {"letter", 0xFFFF}, {"A4", 0}, {"", 0xFFFF}};
    for (const auto& c : cases) {
        // The start value is neither a valid index nor 0xFFFF, so a search that fails without
        // writing the index is noticed.
        WORD index = 1234;
        UIOPTION* found = PpdFindUiOptionWithXlation(options, c.name, &index);
        EXPECT_EQ(index, c.index) << c.name;
        EXPECT_EQ(found == nullptr, c.index == 0xFFFF) << c.name;
    }
}

TEST(PpdQueries, BooleanFeaturesAndDuplex) {
    PpdBuilder b;
    UIGROUP* feed = b.Group("ManualFeed", UIGRP_MANUALFEED);
    b.Option(feed, "True", nullptr, "feed-on");
    b.Option(feed, "False", nullptr, "feed-off");
    b.Option(b.Group("Duplex", UIGRP_DUPLEX), "None", nullptr, "simplex");
    ImagePtr image = b.Image();
    EXPECT_STREQ(PpdFindManualFeedCode(image.get(), TRUE), "feed-on");
    EXPECT_STREQ(PpdFindManualFeedCode(image.get(), FALSE), "feed-off");
    // There is no collate group in this PPD, and the missing feature gives null just as a missing
    // option does.
    EXPECT_EQ(PpdFindCollateCode(image.get(), TRUE), nullptr);
    EXPECT_EQ(PpdSupportDuplex(image.get()), TRUE);  // even with "None" only
    EXPECT_STREQ(PpdFindDuplexCode(image.get(), MapDevModeDuplexOption(DMDUP_SIMPLEX)), "simplex");
    // The horizontal value maps to "DuplexTumble", which this group does not offer.
    EXPECT_EQ(PpdFindDuplexCode(image.get(), MapDevModeDuplexOption(DMDUP_HORIZONTAL)), nullptr);

    // Values outside 1 to 3, such as 0 and 7, fall back to "None".
    const struct {
        SHORT dm;
        const char* keyword;
    } map[] = {{3, "DuplexTumble"}, {2, "DuplexNoTumble"}, {1, "None"}, {0, "None"}, {7, "None"}};
    for (const auto& m : map) EXPECT_STREQ(MapDevModeDuplexOption(m.dm), m.keyword) << m.dm;

    PpdBuilder empty;
    empty.Group("Duplex", UIGRP_DUPLEX);
    // A duplex group without options does not count as support. The temporary image lives until
    // the end of the full expression, so the pointer is good during the call.
    EXPECT_EQ(PpdSupportDuplex(empty.Image().get()), FALSE);
}

// Document features: Duplex 0, MediaType 1, Resolution 2; installable: Tray 3, Finisher 4.
class ConstraintTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Document and installable groups are mixed here on purpose, so the feature numbers the
        // tests use depend on the sorting done before packing. Option numbers follow the order of
        // the Option calls: Tray "True" is 0 and "False" is 1.
        UIGROUP* duplex = b_.Group("Duplex", UIGRP_DUPLEX, false, "None");
        b_.Option(duplex, "None");
        b_.Option(duplex, "DuplexNoTumble");
        UIGROUP* tray = b_.Group("Tray", UIGRP_GENERIC, true, "False");
        b_.Option(tray, "True");
        b_.Option(tray, "False");
        UIGROUP* media = b_.Group("MediaType", UIGRP_MEDIATYPE, false, "Plain");
        b_.Option(media, "Plain");
        b_.Option(media, "Transparency");
        UIGROUP* res = b_.Group("Resolution", UIGRP_RESOLUTION, false, "600dpi");
        b_.Option(res, "600dpi");
        UIGROUP* finisher = b_.Group("Finisher", UIGRP_GENERIC, true, "Stapler");
        b_.Option(finisher, "None");
        b_.Option(finisher, "Stapler");
    }
    PPDOBJ* Image() {
        // The assignment releases the image of an earlier call, so a pointer from that call must
        // not be used any more.
        image_ = b_.Image();
        return image_.get();
    }

    PpdBuilder b_;
    ImagePtr image_;
};

TEST_F(ConstraintTest, AnyOptionEntryRulesOutExceptWhenSwitchedOffAndOnlyInItsDirection) {
    b_.Constraint("Duplex", nullptr, "MediaType", "Transparency");
    PPDOBJ* ppd = Image();
    // doc is indexed by document feature number; inst starts at the first installable feature, so
    // inst[0] is Tray (feature 3) and inst[1] is Finisher (feature 4).
    BYTE doc[3] = {1, 0, NO_SELECTION};  // DuplexNoTumble, Plain
    BYTE inst[2] = {1, 1};
    // The answer carries the kind of the ruling feature, its number shifted left by 8 and its
    // selected option: here Duplex is 0 and its option is 1.
    EXPECT_EQ(PpdFeatureConstrained(ppd, inst, doc, 1, 1), CONSTRAINT_DOCUMENT | (0u << 8) | 1u);
    EXPECT_EQ(PpdFeatureConstrained(ppd, inst, doc, 1, 0), 0u);
    doc[0] = 0;  // "None"
    EXPECT_EQ(PpdFeatureConstrained(ppd, inst, doc, 1, 1), 0u);
    // The reverse question: Transparency chosen does not rule out a duplex option.
    doc[0] = 1;
    doc[1] = 1;
    EXPECT_EQ(PpdFeatureConstrained(ppd, inst, doc, 0, 1), 0u);
    // Asking about no particular option gives 0, even though Duplex is on and one of the media
    // options is ruled out.
    EXPECT_EQ(PpdFeatureConstrained(ppd, inst, doc, 1, ANY_OPTION), 0u);
    EXPECT_TRUE(SearchUiConstraints(ppd, 0, 1, 1, 1));
    EXPECT_FALSE(SearchUiConstraints(ppd, 1, 1, 0, 1));
    // A selection that cannot be looked up counts as switched on.
    EXPECT_TRUE(SearchUiConstraints(ppd, 0, ANY_OPTION, 1, 1));
    EXPECT_EQ(FeatureSelectionNone(ppd, 0, 0), TRUE);
    EXPECT_EQ(FeatureSelectionNone(ppd, 0, ANY_OPTION), FALSE);
}

TEST_F(ConstraintTest, DocumentFeaturesAreAskedBeforeInstallableOnes) {
    b_.Constraint("Tray", "False", "MediaType", "Transparency");
    b_.Constraint("Duplex", "DuplexNoTumble", "MediaType", "Transparency");
    PPDOBJ* ppd = Image();
    BYTE doc[3] = {1, 0, NO_SELECTION};
    BYTE inst[2] = {1, 1};
    // Both constraints apply at this point, since Tray is "False" and Duplex is on. The result
    // names Duplex, feature 0 with option 1.
    EXPECT_EQ(PpdFeatureConstrained(ppd, inst, doc, 1, 1), CONSTRAINT_DOCUMENT | 1u);
    doc[0] = 0;
    // With Duplex off only Tray is left. Its number in the result is the overall one, 3, not its
    // index 0 in inst: (3 << 8) | 1 = 769 below the kind bit.
    EXPECT_EQ(PpdFeatureConstrained(ppd, inst, doc, 1, 1), CONSTRAINT_INSTALLABLE | (3u << 8) | 1u);
    inst[0] = 0;
    EXPECT_EQ(PpdFeatureConstrained(ppd, inst, doc, 1, 1), 0u);
    // A feature never rules out its own options.
    b_.Constraint("MediaType", "Plain", "MediaType", "Transparency");
    // The constraint was added after the first image was made, so a new image is needed and ppd
    // has to be set again.
    ppd = Image();
    doc[1] = 0;
    EXPECT_EQ(PpdFeatureConstrained(ppd, inst, doc, 1, 1), 0u);
}

TEST_F(ConstraintTest, DefaultSelections) {
    PPDOBJ* ppd = Image();
    // The fill value differs from every expected result, so an entry the functions leave unwritten
    // would fail the comparison.
    std::vector<BYTE> doc(ppd->cGroups, 0x55), inst(ppd->cInstallableGroups, 0x55);
    EXPECT_EQ(PpdDefaultDocumentStickyFeatures(ppd, doc.data()), 3);
    // Resolution stays without a selection although its group names "600dpi" as the default.
    EXPECT_EQ(doc, (std::vector<BYTE>{0, 0, NO_SELECTION}));
    EXPECT_EQ(PpdDefaultPrinterStickyFeatures(ppd, inst.data()), 2);
    EXPECT_EQ(inst, (std::vector<BYTE>{1, 1}));
}

TEST_F(ConstraintTest, InstallableDefaultsThatExcludeEachOtherAreRepairedOnce) {
    // Tray False rules out Finisher Stapler: Finisher moves to its first allowed option.
    b_.Constraint("Tray", "False", "Finisher", "Stapler");
    PPDOBJ* ppd = Image();
    BYTE inst[2];
    PpdDefaultPrinterStickyFeatures(ppd, inst);
    EXPECT_EQ(inst[0], 1);
    EXPECT_EQ(inst[1], 0);
}

TEST_F(ConstraintTest, WhenEveryOptionIsRuledOutTheRulingFeatureMoves) {
    // Together the two entries cover both Finisher options, the first without naming one and the
    // second by naming "None". Finisher has nowhere to go, so Tray changes and Finisher keeps
    // "Stapler".
    b_.Constraint("Tray", "False", "Finisher", nullptr);
    b_.Constraint("Tray", "False", "Finisher", "None");
    PPDOBJ* ppd = Image();
    BYTE inst[2];
    PpdDefaultPrinterStickyFeatures(ppd, inst);
    EXPECT_EQ(inst[0], 0) << "Tray moves to True, which rules out nothing";
    EXPECT_EQ(inst[1], 1);
    // Without document selections the question is about an installable feature, and the 1 counts
    // within those: Finisher, which is feature 4 overall.
    EXPECT_EQ(PpdFeatureConstrained(ppd, inst, nullptr, 1, inst[1]), 0u);
}

TEST_F(ConstraintTest, EntriesNamingMissingFeaturesMatchNothing) {
    b_.Constraint("Ghost", nullptr, "MediaType", "Transparency");
    b_.Constraint("Duplex", "Nope", "MediaType", "Transparency");
    PPDOBJ* ppd = Image();
    // Entries that cannot be resolved are kept in the array, so the searches below really do meet
    // them.
    ASSERT_EQ(ppd->pConstraintArray->wCount, 2);
    // The loop covers all five features, and option 2 lies past the last option of each.
    for (WORD f = 0; f < 5; ++f)
        for (WORD o = 0; o < 3; ++o) EXPECT_FALSE(SearchUiConstraints(ppd, f, o, 1, 1)) << f << "/" << o;
    // An entry whose feature is missing must not match a question that itself passes NO_FEATURE.
    EXPECT_FALSE(SearchUiConstraints(ppd, NO_FEATURE, 0, 1, 1));
}

}  // namespace
