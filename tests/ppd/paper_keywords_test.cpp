// Paper and media keywords: page sizes, custom sizes, margins, input slots and
// the built-in media and colour groups.
#include "tests/ppd/keywords_fixture.h"

namespace {

using namespace psui::test;

// PSREAL values here are fixed-point with 256 units to the point, so half a point is 128 and a
// quarter is 64.
constexpr PSREAL Pt(int points) { return points * 256; }

TEST(PaperKeywords, PageSizeEntriesBuildOneMediaOption) {
    // Any of the four entries may come first and create the paper size.
    auto ppd = ParsePpd(R"PPD(*ImageableArea A4/A4 Sheet: "18 19.5 577 824"
*PaperDimension A4: "595 842"
*PageSize A4/Ignored: "<</PageSize [595 842]>> setpagedevice"
*PageRegion A4: "<</PageSize [595 842]>> setpagedevice % region"
*PageSize Letter/US Letter: "<</PageSize [612 792]>> setpagedevice"
*PageSize Letter: "second invocation"
*ImageableArea Letter: "18 19 594 774"
*ImageableArea Letter: "0 0 612 792")PPD");
    ASSERT_TRUE(ppd);
    UIGROUP* group = ppd->apBuiltinGroups[UIGRP_PAGESIZE];
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(Str(group->pstrName), "PageSize");
    EXPECT_EQ(group->cbOption, CB_MEDIAOPTION);
    // Eight entries under three keywords and PaperDimension give just two options, in order of
    // first appearance; a repeated name never adds another.
    EXPECT_EQ(OptionNames(group), (std::vector<std::string>{"A4", "Letter"}));

    auto* a4 = FindOption<MEDIAOPTION>(group, "A4");
    EXPECT_EQ(Str(a4->pstrXlation), "A4 Sheet");  // the first translation seen
    EXPECT_EQ(Str(a4->pstrInvocation), "<</PageSize [595 842]>> setpagedevice");
    EXPECT_EQ(Str(a4->pstrPageRegion), "<</PageSize [595 842]>> setpagedevice % region");
    // 595 * 256 = 152320, and the height below is 842 * 256 = 215552.
    EXPECT_EQ(a4->psrWidth, 152320);
    EXPECT_EQ(a4->psrHeight, 215552);
    // The lower-left corner moves inward by one point.
    EXPECT_EQ(a4->psrImgLeft, Pt(19));
    // 19.5 plus the one-point inset is 20.5, stored as 20 * 256 + 128 = 5248. The right and top
    // edges are stored as given.
    EXPECT_EQ(a4->psrImgBottom, Pt(20) + 128);
    EXPECT_EQ(a4->psrImgRight, Pt(577));
    EXPECT_EQ(a4->psrImgTop, Pt(824));

    auto* letter = FindOption<MEDIAOPTION>(group, "Letter");
    EXPECT_EQ(Str(letter->pstrInvocation), "<</PageSize [612 792]>> setpagedevice");  // first wins
    // The later entry gives 0 for the left edge, and the inset makes it 1. The earlier entry would
    // have left 19.
    EXPECT_EQ(letter->psrImgLeft, Pt(1));  // numbers: the last entry wins
    EXPECT_EQ(letter->psrImgTop, Pt(792));
}

TEST(PaperKeywords, BadNumbersInPaperEntries) {
    // The log collects only while it is alive, so it has to be constructed before the parse.
    SkipLog skips;
    auto ppd = ParsePpd(R"PPD(*ImageableArea A4: "10 10 500 800"
*ImageableArea A4: "1 2 3"
*ImageableArea A4: "1 2 3 x"
*PaperDimension A4: "595"
*PaperDimension A5: "wide 595"
*PaperDimension B5: "516 729")PPD");
    ASSERT_TRUE(ppd);
    UIGROUP* group = ppd->apBuiltinGroups[UIGRP_PAGESIZE];
    auto* a4 = FindOption<MEDIAOPTION>(group, "A4");
    EXPECT_EQ(a4->psrImgLeft, Pt(11));  // the two bad entries stored nothing
    EXPECT_EQ(a4->psrImgRight, Pt(500));
    EXPECT_EQ(a4->psrWidth, Pt(595));  // the width stays although the height is missing
    EXPECT_EQ(a4->psrHeight, 0);
    // The option is created before its numbers are read, so A5 exists with zero sizes. The
    // readable 595 after "wide" is not stored, since reading stops at the first bad number.
    auto* a5 = FindOption<MEDIAOPTION>(group, "A5");
    EXPECT_EQ(a5->psrWidth, 0);
    EXPECT_EQ(a5->psrHeight, 0);
    // A skipped entry does not end the parse: B5 follows four of them and is read in full.
    EXPECT_EQ(FindOption<MEDIAOPTION>(group, "B5")->psrHeight, Pt(729));
    // The PaperDimension entry with only "595" is reported as skipped even though its width was
    // stored, so a report does not mean that nothing changed.
    EXPECT_EQ(skips.keywords(),
              (std::vector<std::string>{"ImageableArea", "ImageableArea", "PaperDimension", "PaperDimension"}));
}

TEST(PaperKeywords, SlotsNeedAPageRegionUnlessToldOtherwiseLater) {
    // Order matters here: an InputSlot entry sets bReqPageRgn to 1 even on an option that already
    // exists, so a False counts only when it comes after the slot's own entry.
    auto ppd = ParsePpd(R"PPD(*RequiresPageRegion Upper: False
*InputSlot Upper/Upper Tray: "0 setpapertray"
*InputSlot Lower: "1 setpapertray"
*RequiresPageRegion Lower: False
*RequiresPageRegion Manual: True
*RequiresPageRegion Envelope: Perhaps)PPD");
    ASSERT_TRUE(ppd);
    UIGROUP* group = ppd->apBuiltinGroups[UIGRP_INPUTSLOT];
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->cbOption, CB_OPTION24);
    // Entries that name a single slot leave the group flags alone; those are set by the name All.
    EXPECT_EQ(group->wFlags & (UIGRPF_REQPAGERGN_TRUE | UIGRPF_REQPAGERGN_FALSE), 0);
    EXPECT_EQ(OptionNames(group), (std::vector<std::string>{"Upper", "Lower", "Manual", "Envelope"}));
    // The early False was overwritten by the InputSlot entry that followed. That entry also
    // supplied the translation the option lacked.
    EXPECT_EQ(FindOption<SLOTOPTION>(group, "Upper")->bReqPageRgn, 1);
    EXPECT_EQ(Str(FindOption<SLOTOPTION>(group, "Upper")->pstrXlation), "Upper Tray");
    EXPECT_EQ(FindOption<SLOTOPTION>(group, "Lower")->bReqPageRgn, 0);
    EXPECT_EQ(FindOption<SLOTOPTION>(group, "Manual")->bReqPageRgn, 1);
    // RequiresPageRegion created this option by itself, so code that uses a slot must expect a
    // null invocation.
    EXPECT_EQ(FindOption<SLOTOPTION>(group, "Manual")->pstrInvocation, nullptr);
    EXPECT_EQ(FindOption<SLOTOPTION>(group, "Envelope")->bReqPageRgn, 0);  // a bad boolean stores 0
}

TEST(PaperKeywords, RequiresPageRegionForAllSlots) {
    struct Case {
        const char* text;
        WORD flags;
    };
    // True and False have separate bits and neither clears the other, so giving both leaves both
    // set. A value that is not a boolean sets neither.
    const Case cases[] = {
        {"*RequiresPageRegion All: True", UIGRPF_REQPAGERGN_TRUE},
        {"*RequiresPageRegion All: False", UIGRPF_REQPAGERGN_FALSE},
        {"*RequiresPageRegion All: False\n*RequiresPageRegion All: True",
         UIGRPF_REQPAGERGN_TRUE | UIGRPF_REQPAGERGN_FALSE},
        {"*RequiresPageRegion All: Sometimes", 0},
    };
    for (const Case& c : cases) {
        auto ppd = ParsePpd(c.text);
        ASSERT_TRUE(ppd) << c.text;
        UIGROUP* group = ppd->apBuiltinGroups[UIGRP_INPUTSLOT];
        ASSERT_NE(group, nullptr) << "the group exists before any slot: " << c.text;
        EXPECT_EQ(Str(group->pstrName), "InputSlot");
        EXPECT_EQ(group->pOptions, nullptr) << "All names no slot: " << c.text;
        // The whole word is compared, so a stray flag of another kind would fail here too.
        EXPECT_EQ(group->wFlags, c.flags) << c.text;
    }
}

TEST(PaperKeywords, CustomPageSizeAndItsParameters) {
    SkipLog skips;
    auto ppd = ParsePpd(R"PPD(*CustomPageSize False: "ignored"
*CustomPageSize True: "pop pop pop setpagedevice"
*CustomPageSize True: "second"
*ParamCustomPageSize Width: 1 points 1 1224
*ParamCustomPageSize Height: 2 points 1.5 1224.25
*ParamCustomPageSize WidthOffset: 3 real 0 0
*ParamCustomPageSize HeightOffset: 6 points 0 0
*ParamCustomPageSize Orientation: 5 int 0 3
*ParamCustomPageSize Depth: 1 points 1 1224
*ParamCustomPageSize HeightOffset: 4 inches 0 0
*ParamCustomPageSize HeightOffset: 4 points 0
*MaxMediaWidth: "1224"
*MaxMediaHeight: 1584.5)PPD");
    ASSERT_TRUE(ppd);
    // The False entry neither sets the flag nor stores its text, which leaves room for the first
    // True entry. The second True entry is then ignored.
    EXPECT_EQ(ppd->bCustomPageSize, 1);
    EXPECT_EQ(Str(ppd->pstrCustomPageSize), "pop pop pop setpagedevice");
    const CUSTOMPARAM& width = ppd->customParams[CUSTOMPARAM_WIDTH];
    EXPECT_EQ(width.dwOrder, 1u);
    // The type word is stored as a number: "points" gives 2 and "real" gives 1.
    EXPECT_EQ(width.wType, 2);
    EXPECT_EQ(width.psrMin, 256);
    // 1224 * 256 = 313344. The limits are converted like any other length, so 1.5 becomes 384 and
    // 1224.25 ends in 64.
    EXPECT_EQ(width.psrMax, 313344);
    EXPECT_EQ(ppd->customParams[CUSTOMPARAM_HEIGHT].psrMin, 384);
    EXPECT_EQ(ppd->customParams[CUSTOMPARAM_HEIGHT].psrMax, 1224 * 256 + 64);
    EXPECT_EQ(ppd->customParams[CUSTOMPARAM_WIDTHOFFSET].wType, 1);
    EXPECT_EQ(ppd->customParams[CUSTOMPARAM_ORIENTATION].dwOrder, 5u);
    // An int parameter has its limits scaled as well: the maximum of 3 is stored as 768, so
    // readers must divide by 256.
    EXPECT_EQ(ppd->customParams[CUSTOMPARAM_ORIENTATION].psrMax, Pt(3));
    // Order 6, an unknown type and a missing maximum store nothing.
    EXPECT_EQ(ppd->customParams[CUSTOMPARAM_HEIGHTOFFSET].dwOrder, 0u);
    // The width is quoted in the text and the height is not; both forms are read.
    EXPECT_EQ(ppd->psrMaxMediaWidth, Pt(1224));
    EXPECT_EQ(ppd->psrMaxMediaHeight, Pt(1584) + 128);
    // Order 6 and the missing maximum are errors; Depth and inches are ignored.
    EXPECT_EQ(skips.keywords(), (std::vector<std::string>{"ParamCustomPageSize", "ParamCustomPageSize"}));

    auto none = ParsePpd("*CustomPageSize False: \"x\"");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->bCustomPageSize, 0);
    EXPECT_EQ(none->pstrCustomPageSize, nullptr);
}

TEST(PaperKeywords, HardwareMarginsNeedFourNumbers) {
    auto ppd = ParsePpd(R"PPD(*HWMargins: 12 12 12
*HWMargins: 18 12.5 18 24)PPD");
    ASSERT_TRUE(ppd);
    EXPECT_EQ(ppd->bHWMargins, 1);  // the three-number entry was skipped, so the next one counts
    EXPECT_EQ(ppd->hwMargins[0], Pt(18));
    // 12.5 points is 12 * 256 + 128 = 3200.
    EXPECT_EQ(ppd->hwMargins[1], Pt(12) + 128);
    EXPECT_EQ(ppd->hwMargins[2], Pt(18));
    EXPECT_EQ(ppd->hwMargins[3], Pt(24));

    auto bad = ParsePpd("*HWMargins: 1 2 3 four");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->bHWMargins, 0);
    // The numbers before "four" are readable but not stored. Margins are taken only as a complete
    // set, unlike PaperDimension, which keeps a width without its height.
    EXPECT_EQ(bad->hwMargins[0], 0);
}

TEST(PaperKeywords, BuiltinOptionKeywordsLandInTheirGroups) {
    struct Row {
        const char* keyword;
        WORD slot;
        const char* group;
    };
    // The group name has its own column because it can differ from the keyword: HalftoneType300
    // fills "Halftone300", and CMMatch fills "CMMtach", the spelling the built-in table uses.
    const Row rows[] = {
        {"OutputBin", UIGRP_OUTPUTBIN, "OutputBin"},
        {"AdvStaple", UIGRP_ADVSTAPLE, "AdvStaple"},
        {"HalftoneType300", UIGRP_HALFTONE300, "Halftone300"},
        {"HalftoneType600", UIGRP_HALFTONE600, "Halftone600"},
        {"HalftoneType1200", UIGRP_HALFTONE1200, "Halftone1200"},
        {"ColorRenderDict300", UIGRP_CRD300, "ColorRenderDict300"},
        {"ColorRenderDict600", UIGRP_CRD600, "ColorRenderDict600"},
        {"ColorRenderDict1200", UIGRP_CRD1200, "ColorRenderDict1200"},
        {"RGBSource", UIGRP_RGBSOURCE, "RGBSource"},
        {"CMMatch", UIGRP_CMMATCH, "CMMtach"},
        {"ICCRGBSource", UIGRP_ICCRGBSOURCE, "ICCRGBSource"},
        {"ColorSimul", UIGRP_COLORSIMUL, "ColorSimul"},
        {"Jog", UIGRP_JOG, "Jog"},
        {"MiserMode", UIGRP_MISERMODE, "MiserMode"},
        {"TraySwitch", UIGRP_TRAYSWITCH, "TraySwitch"},
        {"MediaType", UIGRP_MEDIATYPE, "MediaType"},
        {"MonitorType", UIGRP_MONITORTYPE, "MonitorType"},
    };
    std::string text;
    // Each keyword gets a new option with a translation, a second option without one, and a repeat
    // of the first. For Jog the first line is *Jog First/First Jog: "Jog 1".
    for (const Row& r : rows) {
        text += std::string("*") + r.keyword + " First/First " + r.keyword + ": \"" + r.keyword + " 1\"\n";
        text += std::string("*") + r.keyword + " Second: \"" + r.keyword + " 2\"\n";
        text += std::string("*") + r.keyword + " First: \"replaced\"\n";
    }
    // All 17 keywords go through one parse, so a handler that wrote to another keyword's slot
    // would show up as a wrong name or an extra option.
    auto ppd = ParsePpd(text);
    ASSERT_TRUE(ppd);
    for (const Row& r : rows) {
        UIGROUP* group = ppd->apBuiltinGroups[r.slot];
        ASSERT_NE(group, nullptr) << r.keyword;
        EXPECT_EQ(Str(group->pstrName), r.group);
        EXPECT_EQ(group->wIndex, r.slot);
        EXPECT_EQ(group->cbOption, CB_OPTION24) << r.keyword;
        EXPECT_EQ(group->bInstallable, 0) << r.keyword;
        // The third entry finds "First" again instead of adding an option, so two names remain.
        ASSERT_EQ(OptionNames(group), (std::vector<std::string>{"First", "Second"})) << r.keyword;
        auto* first = FindOption<OPTION24>(group, "First");
        // The first invocation is kept and "replaced" is dropped.
        EXPECT_EQ(Str(first->pstrInvocation), std::string(r.keyword) + " 1");
        EXPECT_EQ(Str(first->pstrXlation), std::string("First ") + r.keyword);
        // The cast to OPTION24 relies on the cbOption checked above. The field beyond the common
        // part must read as zero because no entry here sets it.
        EXPECT_EQ(first->dwReserved, 0u);
    }
}

}  // namespace
