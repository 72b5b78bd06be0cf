// The printer sheet's item tree: every item in its order with its name,
// identifier, level, kind, range and help for a small PPD, the demo printer
// and a few corpus PPDs; the items a PPD without trays or installable
// options lacks; the device-font item alone on another code page; the
// installed options' marks on trays and forms when the sheet opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "query/bin_enum.h"
#include "resources/string_table.h"
#include "store/ppd_cache.h"
#include "tests/platform/font_dir_fixture.h"
#include "tests/ui/printer_sheet_fixture.h"
#include "ui/printer/font_items.h"
#include "ui/printer/form_tray_items.h"
#include "ui/framework/items.h"

namespace psui::test::printersheet {
namespace {

using psui::test::ui::document::ScopedEnv;

// Opens the printer sheet on scratch printers and checks the item array it builds, along with the
// pointers and counts that UIDATA keeps into that array. For small PPDs written for the tests,
// ExpectTree compares the whole array with a table of rows. For larger PPDs, ExpectSheetOfPpd
// works out the expected counts from the parsed PPD itself, so no rows need to be written down.
// Fonts, code page and country are set up before a sheet opens, since they decide which items
// appear and what they start with.
constexpr int kHeading = -1;
// A feature item carries the address of its UIGROUP, which differs from run to run, so a row can
// only ask for a value of at least this. The fixed identifiers, 1 to 9 and the trays from 256,
// stay below it.
constexpr ULONG_PTR kFeature = 0x10000;  // stands for "an installable feature's record"

// The bounds count only for up-down items. A heading's identifier is never compared, because
// ExpectTree leaves the row before it gets there.
struct ExpectedItem {
    const char* name;
    ULONG_PTR id;
    int level;
    int type;  // TVOT_*, or kHeading
    DWORD help;
    LONG sel;  // for a heading: its icon
    LONG low = 0, high = 0;
};

// The count is asserted first, so a missing item ends the check instead of indexing past the
// array. A failed ASSERT leaves only this function, and the calling test goes on.
void ExpectTree(const OpenedSheet& sheet, const std::vector<ExpectedItem>& expected) {
    ASSERT_EQ(sheet.count(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const OPTITEM& item = sheet.item(static_cast<int>(i));
        const ExpectedItem& e = expected[i];
        SCOPED_TRACE("item " + std::to_string(i) + " " + e.name);
        EXPECT_EQ(Label(item.pName), e.name);
        EXPECT_EQ(item.Level, e.level);
        EXPECT_EQ(item.HelpIndex, e.help);
        EXPECT_EQ(item.Sel, e.sel);
        // A heading has no option type, so everything below, which reads through that pointer,
        // must be skipped.
        if (e.type == kHeading) {
            EXPECT_EQ(item.pOptType, nullptr);
            continue;
        }
        ASSERT_NE(item.pOptType, nullptr);
        EXPECT_EQ(item.pOptType->Type, e.type);
        if (e.id == kFeature) EXPECT_GE(item.UserData, kFeature);
        else EXPECT_EQ(item.UserData, e.id);
        // An up-down item keeps its range in its second parameter, the low bound in IconID and the
        // high one in lParam. The first parameter holds the unit's text and icon.
        if (e.type == TVOT_UDARROW) {
            EXPECT_EQ(item.pOptType->pOptParam[1].IconID, static_cast<ULONG_PTR>(e.low));
            EXPECT_EQ(item.pOptType->pOptParam[1].lParam, e.high);
        }
    }
}

std::vector<std::string> Choices(const OPTITEM& item) { return psui::test::ui::document::ChoiceLabels(item); }

TEST(PrinterSheetTree, EveryItemInItsOrder) {
    FontDir fonts({kDejaVuSans, kLiberationSans});
    PSUI_REQUIRE_FONTS(fonts);
    // Code page 1252 gives the sheet its substitution table with one line per face. Under 932 a
    // single device-font item takes that place, which would shift the positions in PrinterItem.
    ScopedEnv acp("PSUI_ACP", "1252");
    ScopedEnv us("PSUI_COUNTRY", "1");
    ScratchPrinter printer(PrinterSheetPpd());
    OpenedSheet sheet(printer.handle());
    ASSERT_EQ(sheet.opened(), 1);
    EXPECT_EQ(sheet.info().Result, 0u);
    EXPECT_EQ(sheet.sheet()->pDlgPage, reinterpret_cast<DLGPAGE*>(CPSUI_PDLGPAGE_PRINTERPROP));
    EXPECT_EQ(sheet.sheet()->pfnCallBack, &PrinterPropertyCallback);
    // The memory is in KB: 2097152 bytes / 1024 = 2048. Tray identifiers count up from 256 with
    // Manual Feed after the input slots, while the font lines all share 7. The feeder starts on
    // choice 1, Not Installed, because its PPD default is False.
    ExpectTree(sheet, {
        {"#141", 1, 1, TVOT_UDARROW, 1020, 2048, 100, 32767},
        {"#64798", 0, 1, kHeading, 1027, IDI_CPSUI_FORMTRAYASSIGN},
        {"Upper Tray", 256, 2, TVOT_LISTBOX, 1028, 1},  // Letter: the default form
        {"Envelope Tray", 257, 2, TVOT_LISTBOX, 1028, 0},
        {"Manual Feed", 258, 2, TVOT_LISTBOX, 1028, 1},
        {"#104", 6, 1, TVOT_2STATES, 1024, 0},
        {"#109", 0, 1, kHeading, 1025, IDI_CPSUI_FONTSUB},
        {"DejaVu Sans", 7, 2, TVOT_LISTBOX, 1026, 0},
        {"Liberation Sans", 7, 2, TVOT_LISTBOX, 1026, 0},
        {"#130", 0, 1, kHeading, 1029, 0},
        {"#131", 8, 2, TVOT_UDARROW, 1030, 0, 0, 32767},
        {"#132", 9, 2, TVOT_UDARROW, 1031, 240, 0, 32767},
        {"#115", 0, 1, kHeading, 1032, IDI_CPSUI_INSTALLABLE_OPTION},
        {"Envelope Feeder", kFeature, 2, TVOT_LISTBOX, 1032, 1},
        {"Installed Memory", kFeature, 2, TVOT_LISTBOX, 1032, 0},
    });
    EXPECT_EQ(sheet.item(kMemory).pOptType->pOptParam[0].pData, psui::ui::StringIdOrText(IDS_KBYTES));
    EXPECT_EQ(sheet.item(kMemory).pOptType->pOptParam[0].IconID, ULONG_PTR{IDI_CPSUI_MEM});
    EXPECT_EQ(sheet.item(kJobTimeout).pOptType->pOptParam[0].pData, psui::ui::StringIdOrText(IDS_SECONDS));
    EXPECT_TRUE(sheet.item(kTableHeader).Flags & OPTIF_COLLAPSE);

    const OPTITEM& upper = sheet.item(kUpperTray);
    EXPECT_EQ(ChoiceText(upper, 0), "#103");
    EXPECT_EQ(ChoiceText(upper, 1), "Letter");
    // The extra choice is the empty assignment at 0, so the forms start at choice 1.
    EXPECT_EQ(upper.pOptType->Count, sheet.ui()->cForms + 1);
    EXPECT_EQ(upper.pOptType->Style, OTS_LBCB_SORT);
    EXPECT_EQ(upper.pOptType->pOptParam[0].IconID, ULONG_PTR{IDI_CPSUI_EMPTY});
    EXPECT_EQ(upper.pOptType->pOptParam[1].IconID, ULONG_PTR{IDI_CPSUI_STD_FORM});
    ASSERT_NE(upper.pExtChkBox, nullptr);
    EXPECT_EQ(upper.pExtChkBox->pTitle, psui::ui::StringIdOrText(IDS_DRAW_ONLY_FROM_SELECTED));
    EXPECT_EQ(upper.pExtChkBox->pCheckedName, psui::ui::StringIdOrText(IDS_DEFAULT_TRAY));
    // One box can serve all trays because its checked and locked states are flags of each item.
    // The marks on forms are flags of the choices instead, so trays sharing an option type would
    // also share their marks.
    EXPECT_EQ(sheet.item(kEnvelopeTray).pExtChkBox, upper.pExtChkBox) << "one check box for all trays";
    EXPECT_NE(sheet.item(kEnvelopeTray).pOptType, upper.pOptType) << "each tray marks its own forms";

    const OPTITEM& line = sheet.item(kFirstLine);
    EXPECT_EQ(Choices(line), (std::vector<std::string>{"#101", "Courier", "Helvetica"}));
    EXPECT_EQ(sheet.item(kSecondLine).pOptType, line.pOptType) << "the lines share their choices";
    EXPECT_EQ(Choices(sheet.item(kFeeder)), (std::vector<std::string>{"Installed", "Not Installed"}));
    EXPECT_EQ(sheet.item(kFeeder).pOptType->pOptParam[0].IconID, ULONG_PTR{IDI_CPSUI_INSTALLABLE_OPTION});

    UIDATA* u = sheet.ui();
    // The group pointers lead into the sheet's own array, to the first item after each heading,
    // and the counts leave the heading out. A change made through them is a change to the sheet.
    EXPECT_EQ(u->pFormTrayItems, &sheet.item(kUpperTray));
    EXPECT_EQ(u->cFormTrayItems, 3);
    EXPECT_EQ(u->pFontSubstItems, &sheet.item(kFirstLine));
    EXPECT_EQ(u->cFontSubstItems, 2);
    EXPECT_EQ(u->pFeatureItems, &sheet.item(kFeeder));
    EXPECT_EQ(u->cFeatureItems, 2);

    PROPSHEETUI_INFO_HEADER header{};
    // The open sheet's own info is reused with another reason. This needs no undoing, since the
    // destructor sets the destroy reason itself before its call.
    sheet.info().Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
    EXPECT_EQ(DrvDevicePropertySheets(&sheet.info(), reinterpret_cast<LPARAM>(&header)), 1);
    EXPECT_EQ(header.Flags, PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE);
    EXPECT_EQ(header.IconID, ULONG_PTR{IDI_CPSUI_POSTSCRIPT});
}

// The code page is not set and only one face is asked for. That doesn't matter here, because the
// trays come before the font items and their positions don't depend on them.
TEST(PrinterSheetTree, TheFeederMissingRulesOutItsTrayAndTheTrayItsForms) {
    FontDir fonts({kDejaVuSans});
    PSUI_REQUIRE_FONTS(fonts);
    ScopedEnv us("PSUI_COUNTRY", "1");
    ScratchPrinter printer(PrinterSheetPpd());
    OpenedSheet sheet(printer.handle());
    ASSERT_EQ(sheet.opened(), 1);
    const int envelope = kEnvelopeTray;
    EXPECT_TRUE(sheet.item(envelope).Flags & OPTIF_DISABLED) << "no feeder installed";
    EXPECT_FALSE(sheet.item(kUpperTray).Flags & OPTIF_DISABLED);
    const OPTPARAM* forms = sheet.item(envelope).pOptType->pOptParam;
    // The forms are marked even though the tray itself is disabled, so the marks are already right
    // if the feeder is installed later.
    EXPECT_EQ(forms[ChoiceOf(sheet.item(envelope), "Legal")].Flags, OPTPF_HIDE | OPTPF_OVERLAY_WARNING_ICON);
    EXPECT_EQ(forms[ChoiceOf(sheet.item(envelope), "Letter")].Flags, 0);
    EXPECT_EQ(forms[0].Flags, 0) << "No Assignment is never marked";
    // The constraint on Legal names only the envelope slot, so the same form stays unmarked in the
    // upper tray's list.
    EXPECT_EQ(sheet.item(kUpperTray).pOptType->pOptParam[ChoiceOf(sheet.item(kUpperTray), "Legal")].Flags, 0);
}

TEST(PrinterSheetTree, WithoutTraysOrInstallableOptionsAndOnAnotherCodePage) {
    FontDir fonts({kDejaVuSans, kLiberationSans});
    PSUI_REQUIRE_FONTS(fonts);
    ScopedEnv acp("PSUI_ACP", "932");
    ScratchPrinter printer(Ppd(psui::test::query::kPageSizes));
    OpenedSheet sheet(printer.handle());
    ASSERT_EQ(sheet.opened(), 1);
    // With no trays the device-font item follows the memory item directly, so the positions in
    // PrinterItem don't hold for this sheet. The memory starts at 100, the low end of its range.
    ExpectTree(sheet, {
        {"#141", 1, 1, TVOT_UDARROW, 1020, 100, 100, 32767},
        {"#102", 5, 1, TVOT_2STATES, 1023, 1},  // the default record ignores device fonts here,
        {"#130", 0, 1, kHeading, 1029, 0},
        {"#131", 8, 2, TVOT_UDARROW, 1030, 0, 0, 32767},
        {"#132", 9, 2, TVOT_UDARROW, 1031, 240, 0, 32767},
    });
    // These are the choices of the device-font item. They show that the selection of 1 expected
    // above means No.
    const OPTPARAM* choices = sheet.item(1).pOptType->pOptParam;
    EXPECT_EQ(choices[0].pData, psui::ui::StringIdOrText(IDS_CPSUI_YES));
    EXPECT_EQ(choices[0].IconID, ULONG_PTR{IDI_CPSUI_YES});
    EXPECT_EQ(choices[1].pData, psui::ui::StringIdOrText(IDS_CPSUI_NO));
    EXPECT_EQ(choices[1].IconID, ULONG_PTR{IDI_CPSUI_NO});
    EXPECT_EQ(sheet.ui()->cFormTrayItems, 0);
    EXPECT_EQ(sheet.ui()->cFontSubstItems, 0);
    EXPECT_EQ(sheet.ui()->cFeatureItems, 0);
}

// What any printer's sheet must show of its PPD: one tray per input slot
// (and manual feed), one item per installable feature with options, its
// choices the feature's options, and device fonts as the table's choices.
void ExpectSheetOfPpd(const std::string& what, const std::string& ppdText) {
    SCOPED_TRACE(what);
    ScratchPrinter printer(ppdText);
    OpenedSheet sheet(printer.handle());
    ASSERT_EQ(sheet.opened(), 1);
    UIDATA* u = sheet.ui();
    const PPDOBJ* ppd = u->pPpd;
    const DWORD bins = PsEnumBinNames(nullptr, ppd);
    // The count from PsEnumBinNames includes one entry that gets no tray item, so 4 names make 3
    // trays. With just that entry, or with more than 256, the sheet has no tray items at all.
    EXPECT_EQ(u->cFormTrayItems, bins > 1 && bins <= 256 ? bins - 1 : 0);
    for (WORD t = 0; t < u->cFormTrayItems; ++t) {
        EXPECT_EQ(u->pFormTrayItems[t].UserData, 256u + t);
        EXPECT_EQ(u->pFormTrayItems[t].pOptType->Count, u->cForms + 1);
    }
    std::vector<const UIGROUP*> installable;
    const UIGROUP* group = ppd->pUiGroups;
    // The list holds the document's features first and the installable ones from index cGroups on.
    // The index must advance for every group, also for those without options, which get no item.
    for (WORD i = 0; group != nullptr; group = group->pNext, ++i)
        if (i >= ppd->cGroups && UIGROUP_CountOptions(group) > 0) installable.push_back(group);
    // Has to stop here on a mismatch, because the loop below uses the same index for both lists.
    ASSERT_EQ(u->cFeatureItems, installable.size());
    for (WORD i = 0; i < u->cFeatureItems; ++i) {
        const OPTITEM& item = u->pFeatureItems[i];
        EXPECT_EQ(item.UserData, reinterpret_cast<ULONG_PTR>(installable[i]));
        EXPECT_EQ(item.pOptType->Count, UIGROUP_CountOptions(installable[i]));
    }
    DWORD devFonts = 0;
    for (const DEVFONT* f = ppd->pDevFonts; f != nullptr; f = f->pNext) ++devFonts;
    // The first font line is read next, so a caller must have set a code page with a substitution
    // table and provided at least one font.
    ASSERT_GT(u->cFontSubstItems, 0);
    // The extra choice is the soft font at 0, ahead of the PPD's device fonts.
    EXPECT_EQ(u->pFontSubstItems[0].pOptType->Count, devFonts + 1);
    const OPTITEM& memory = sheet.item(0);
    EXPECT_EQ(memory.UserData, ITEMID_FREEMEM);
    // The exact amount depends on the PPD, so only the low end of the item's range is checked.
    EXPECT_GE(memory.Sel, 100);
}

TEST(PrinterSheetTree, TheDemoPrinter) {
    FontDir fonts({kDejaVuSans, kLiberationSans});
    PSUI_REQUIRE_FONTS(fonts);
    ScopedEnv acp("PSUI_ACP", "1252");
    ExpectSheetOfPpd("demo", psui::test::query::ReadFile(psui::test::SamplePpd()));
    {
        // ExpectSheetOfPpd closes its own sheet before it returns, so the printer is opened again
        // to compare the tray names and their order.
        ScratchPrinter printer(psui::test::query::ReadFile(psui::test::SamplePpd()));
        OpenedSheet sheet(printer.handle());
        ASSERT_EQ(sheet.opened(), 1);
        std::vector<std::string> trays;
        for (WORD t = 0; t < sheet.ui()->cFormTrayItems; ++t) trays.push_back(Label(sheet.ui()->pFormTrayItems[t].pName));
        EXPECT_EQ(trays, (std::vector<std::string>{"Multipurpose Tray", "Tray 2", "Tray 3", "Envelope Feeder",
                                                   "Manual Feed"}));
    }
}

TEST(PrinterSheetTree, CorpusPpds) {
    FontDir fonts({kDejaVuSans, kLiberationSans});
    PSUI_REQUIRE_FONTS(fonts);
    ScopedEnv acp("PSUI_ACP", "1252");
    const auto corpus = psui::test::CorpusDir();
    // The corpus is optional: is_directory also answers false for a path that doesn't exist, and
    // the test is then skipped, not failed.
    if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(corpus))
        if (entry.path().extension() == ".ppd") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    // A few with installable options, in name order, so every machine checks the same ones.
    int checked = 0;
    for (const auto& file : files) {
        const std::string text = psui::test::query::ReadFile(file);
        // This is a plain text search that picks PPDs likely to have both trays and installable
        // features. What the sheet must show is still worked out from the parsed PPD.
        if (text.find("*OpenGroup: InstallableOptions") == std::string::npos || text.find("*InputSlot") == std::string::npos)
            continue;
        ExpectSheetOfPpd(file.filename().string(), text);
        // Only files that passed the filter are counted, and a corpus with fewer than four of them
        // has just those checked.
        if (++checked == 4) break;
    }
}

}  // namespace
}  // namespace psui::test::printersheet
