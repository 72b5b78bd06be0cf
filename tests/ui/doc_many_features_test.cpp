// A PPD with more document features than a devmode has selection bytes
// (64): the built-in features come last, so their selection would lie past
// aFeatures. The sheet must open, mark and write every item back without
// touching anything past the devmode's arrays.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/sheets/view_model.h"
#include "resources/string_table.h"
#include "tests/ui/doc_sheet_fixture.h"

namespace psui::test::ui::document {
namespace {

namespace d = psui::ui::docitem;
using psui::platform::sheets::BuildSheetView;
using psui::platform::sheets::ItemView;
using psui::platform::sheets::SheetView;

constexpr int kExtraFeatures = 70;

std::string ManyFeaturesPpd() {
    std::string body = "*NUP: True\n*VormelDocDevice: True\n*OutputBinDevice: True\n*StapleDevice: True\n";
    for (int i = 0; i < kExtraFeatures; ++i) {
        const std::string name = "Feature" + std::to_string(i);
        body += "*OpenUI *" + name + ": PickOne\n*Default" + name + ": A\n*" + name + " A: \"a\"\n*" + name +
                " B: \"b\"\n*CloseUI: *" + name + "\n";
    }
    body += std::string(psui::test::query::kPageSizes) + R"(*OpenUI *InputSlot: PickOne
*DefaultInputSlot: Upper
*InputSlot Upper/Upper Tray: "upper"
*InputSlot Lower/Lower Tray: "lower"
*CloseUI: *InputSlot
*OpenUI *Duplex: PickOne
*DefaultDuplex: None
*Duplex None: "none"
*Duplex DuplexNoTumble: "long"
*Duplex DuplexTumble: "short"
*CloseUI: *Duplex
*OpenUI *OutputBin: PickOne
*DefaultOutputBin: Upper
*OutputBin Upper: "u"
*OutputBin Rear: "r"
*CloseUI: *OutputBin
*OpenUI *Collate: Boolean
*DefaultCollate: True
*Collate True: "c"
*Collate False: "n"
*CloseUI: *Collate
*UIConstraints: *Feature69 B *InputSlot Lower
*UIConstraints: *InputSlot Lower *Feature69 B
*UIConstraints: *Feature1 B *Duplex DuplexTumble
*UIConstraints: *Duplex DuplexTumble *Feature1 B
*UIConstraints: *OutputBin Rear *InputSlot Lower
*UIConstraints: *InputSlot Lower *OutputBin Rear
)";
    return Ppd(body);
}

TEST(DocumentManyFeatures, OpensMarksAndWritesBackWithinTheRecords) {
    DocSheet s(ManyFeaturesPpd());
    ASSERT_TRUE(s.Open());
    UIDATA* ui = s.ui();
    ASSERT_GT(ui->pPpd->cGroups, MAX_DEVMODE_FEATURES);
    EXPECT_LE(s.devmode().dmPrivate.wFeatureCount, MAX_DEVMODE_FEATURES);
    ASSERT_NE(s.Find(d::Duplex), nullptr);
    ASSERT_NE(s.Find(d::CoverPage), nullptr);

    // What follows the devmode in the instance must survive every write.
    const DWORD cForms = ui->cForms;
    WCHAR* const pFormNames = ui->pFormNames;
    const DWORD cInputSlots = ui->cInputSlots;

    // Every item to each of its choices (numbers: their bounds), then all at
    // once, each time followed by the marks.
    for (OPTITEM* item = s.begin(); item != s.end(); ++item) {
        if (item->pOptType == nullptr) continue;
        SCOPED_TRACE("item " + std::to_string(item->UserData));
        const OPTTYPE& t = *item->pOptType;
        const LONG last = t.Type == TVOT_UDARROW ? static_cast<LONG>(t.pOptParam[1].lParam) : t.Count - 1;
        for (LONG sel : {LONG{0}, last}) {
            item->Sel = sel;
            item->Flags ^= OPTIF_ECB_CHECKED;
            UnpackDocumentPropertiesItems(ui, &ui->devmode, item, 1);
            DocPropShowConstraints(ui, s.begin(), s.sheet()->cOptItem);
        }
    }
    EXPECT_EQ(ui->cForms, cForms);
    EXPECT_EQ(ui->pFormNames, pFormNames);
    EXPECT_EQ(ui->cInputSlots, cInputSlots);
    EXPECT_TRUE(psui::ui::ValidUiData(ui));

    // The built-in features past the selection bytes have none: writing a
    // tray involves nothing the constraints can see.
    const UIGROUP* slots = ui->pPpd->apBuiltinGroups[UIGRP_INPUTSLOT];
    ASSERT_NE(slots, nullptr);
    ASSERT_GE(slots->wSortIndex, MAX_DEVMODE_FEATURES);
    EXPECT_EQ(s.Choose(d::InputSlot, 2), 0xFFFF);
    // The features inside keep theirs: Feature1 against short-edge duplex.
    s.devmode().dmPrivate.aFeatures[1] = 1;  // Feature1 B
    DocPropShowConstraints(ui, s.begin(), s.sheet()->cOptItem);
    const OPTITEM* duplex = s.Find(d::Duplex);
    EXPECT_TRUE(duplex->pOptType->pOptParam[1].Flags & OPTPF_OVERLAY_WARNING_ICON);
}

// The PPD's own features keep their bytes up to the 64th; those past it are
// shown disabled with the reason, also in what a front end lists.
TEST(DocumentManyFeatures, FeaturesPastTheBytesAreDisabledWithTheReason) {
    DocSheet s(ManyFeaturesPpd());
    ASSERT_TRUE(s.Open());
    const PPDOBJ* ppd = s.ui()->pPpd;
    int kept = 0, shownDisabled = 0;
    for (const OPTITEM* item = s.begin(); item != s.end(); ++item) {
        const WORD feature = psui::ui::PpdFeatureOfItem(item->UserData);
        if (feature == 0xFFFF) continue;
        SCOPED_TRACE(feature);
        if (feature < MAX_DEVMODE_FEATURES) {
            ++kept;
            EXPECT_FALSE(item->Flags & OPTIF_DISABLED);
            EXPECT_EQ(item->Sel, s.devmode().dmPrivate.aFeatures[feature]);
        } else {
            ++shownDisabled;
            EXPECT_TRUE(item->Flags & OPTIF_DISABLED);
            ASSERT_EQ(item->pOptType->Count, 1);
            EXPECT_EQ(Label(item->pOptType->pOptParam[0].pData), Label(IDS_FEATURE_NOT_KEPT));
        }
    }
    EXPECT_GT(kept, 60);
    EXPECT_EQ(kept + shownDisabled, kExtraFeatures) << "every FeatureN, none of the built-in ones";
    EXPECT_GT(ppd->cGroups, MAX_DEVMODE_FEATURES);
    const SheetView view = BuildSheetView(*s.sheet(), "many");
    bool listed = false;
    for (const ItemView& item : view.items)
        if (item.name == "Feature69") {
            listed = true;
            EXPECT_TRUE(item.flags & OPTIF_DISABLED);
            ASSERT_EQ(item.choices.size(), 1u);
            EXPECT_EQ(item.choices[0].name, "Not available: settings keep only the first 64 features");
        }
    EXPECT_TRUE(listed);
}

}  // namespace
}  // namespace psui::test::ui::document
