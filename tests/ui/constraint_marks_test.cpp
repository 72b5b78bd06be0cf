// Constraint marks and the conflicts dialog outside a sheet: the paper list
// that hides what the trays rule out and moves a ruled-out selection, the
// mark of one choice, Resolve when nothing is allowed, and the About box.
#include <gtest/gtest.h>

#include <optional>
#include <vector>
#include <string>

#include "platform/sheets/front_end.h"
#include "resources/dialogs.h"
#include "resources/icons.h"
#include "store/ppd_queries.h"
#include "tests/ui/ui_fixture.h"
#include "ui/document/constraint_marks.h"
#include "ui/document/items.h"
#include "ui/framework/items.h"
#include "ui/framework/services.h"

namespace psui::test::ui {
namespace {

// The paper list as the document sheet packs it: one choice per supported form.
BOOL PackPaperList(ITEMPACK* pPack) {
    UIDATA* u = pPack->pUiData;
    if (OPTITEM* item = pPack->pItem) {
        item->cbSize = kCbOptItem;
        item->pOptType = pPack->pOptType;
        item->UserData = psui::ui::docitem::FormName;
        OPTPARAM* params = FillOutOptType(pPack->pOptType, TVOT_LISTBOX, static_cast<WORD>(u->cForms), u->hHeap);
        if (params == nullptr) return FALSE;
        for (DWORD k = 0; k < u->cForms; ++k) params[k].pData = u->pFormNames + k * CCH_FORMNAME_ENTRY;
        ++pPack->pItem;
        ++pPack->pOptType;
    }
    ++pPack->cItems;
    ++pPack->cOptTypes;
    return TRUE;
}

LONG FormPosition(const UIDATA* u, const std::u16string& name) {
    for (DWORD k = 0; k < u->cForms; ++k)
        if (Text(u->pFormNames + k * CCH_FORMNAME_ENTRY) == name) return static_cast<LONG>(k);
    return -1;
}

TEST(PaperMarks, RuledOutPapersDisappearAndASelectedOneMovesToTheFirstAllowed) {
    ScratchPrinter printer(ConstrainedPpd());
    auto u = Open(printer.handle());
    ASSERT_NE(u.get(), nullptr);
    COMPROPSHEETUI* sheet = PrepareDataForCommonUi(u.get(), CPSUI_PDLGPAGE_DOCPROP, PackPaperList);
    ASSERT_NE(sheet, nullptr);
    OPTITEM* paper = sheet->pOptItem;
    const LONG legal = FormPosition(u.get(), u"Legal");
    ASSERT_GE(legal, 0);

    // The envelope tray rules out Legal, so Legal goes while that tray is chosen.
    const WORD slotFeature = u->pPpd->apBuiltinGroups[UIGRP_INPUTSLOT]->wSortIndex;
    const WORD sizeFeature = u->pPpd->apBuiltinGroups[UIGRP_PAGESIZE]->wSortIndex;
    u->devmode.dmPrivate.aFeatures[slotFeature] = 1;
    paper->Sel = legal;
    DocPropShowConstraints(u.get(), paper, 1);
    const OPTPARAM& legalChoice = paper->pOptType->pOptParam[legal];
    EXPECT_EQ(legalChoice.Flags & (OPTPF_HIDE | OPTPF_OVERLAY_WARNING_ICON), OPTPF_HIDE | OPTPF_OVERLAY_WARNING_ICON);
    EXPECT_TRUE(paper->Flags & OPTIF_CHANGED);
    ASSERT_NE(paper->Sel, legal);
    EXPECT_FALSE(paper->pOptType->pOptParam[paper->Sel].Flags & OPTPF_HIDE);
    // The first allowed paper is what the devmode now holds.
    const std::u16string chosen = Text(u->pFormNames + paper->Sel * CCH_FORMNAME_ENTRY);
    EXPECT_EQ(Text(u->devmode.dmPublic.dmFormName), chosen);
    EXPECT_NE(u->devmode.dmPrivate.aFeatures[sizeFeature], 1);  // Legal is PageSize option 1

    // Back on the upper tray, Legal returns, unmarked.
    u->devmode.dmPrivate.aFeatures[slotFeature] = 0;
    paper->Flags = 0;
    DocPropShowConstraints(u.get(), paper, 1);
    EXPECT_EQ(legalChoice.Flags & (OPTPF_HIDE | OPTPF_OVERLAY_WARNING_ICON), 0);
    EXPECT_EQ(legalChoice.lParam, 0);
    EXPECT_TRUE(paper->Flags & OPTIF_CHANGED);
}

TEST(ChoiceMarks, MarkingRecordsTheResultAndFlagsOnlyRealChanges) {
    OPTPARAM params[2] = {};
    OPTTYPE type{kCbOptType, TVOT_LISTBOX, 0, 2, 0, 0, {}, {}, params};
    OPTITEM item{};
    item.pOptType = &type;
    const DWORD ruled = CONSTRAINT_INSTALLABLE | (3u << CONSTRAINT_FEATURE_SHIFT) | 1u;
    MarkSelectionConstrained(&item, 1, ruled);
    EXPECT_EQ(params[1].Flags, OPTPF_OVERLAY_WARNING_ICON);
    EXPECT_EQ(params[1].lParam, static_cast<LPARAM>(ruled));
    EXPECT_EQ(item.Flags, OPTIF_CHANGED);
    item.Flags = 0;
    MarkSelectionConstrained(&item, 1, ruled | 2);  // still marked: only the result changes
    EXPECT_EQ(item.Flags, 0u);
    EXPECT_EQ(params[1].lParam, static_cast<LPARAM>(ruled | 2));
    MarkSelectionConstrained(&item, 1, 0);
    EXPECT_EQ(params[1].Flags, 0);
    EXPECT_EQ(item.Flags, OPTIF_CHANGED);
    item.Flags = 0;
    MarkSelectionConstrained(&item, 2, ruled);  // past the choices: nothing
    EXPECT_EQ(item.Flags, 0u);
}

// A front end that gives every dialog the same command and keeps what it saw.
class Answering final : public psui::platform::sheets::FrontEnd {
public:
    explicit Answering(int command) : command_(command) {}
    psui::platform::sheets::UserAction NextAction(const psui::platform::sheets::SheetView&) override {
        return {psui::platform::sheets::ActionKind::Abort};
    }
    bool ActionRefused(const psui::platform::sheets::UserAction&, const std::string&) override { return false; }
    std::optional<int> AnswerDialog(const psui::platform::sheets::DialogView& dialog) override {
        dialogs.push_back(dialog);
        return command_;
    }
    std::vector<psui::platform::sheets::DialogView> dialogs;

private:
    int command_;
};

// Runs fn while every dialog it brings up is answered with `command`.
template <typename Fn>
std::vector<psui::platform::sheets::DialogView> WithAnswers(int command, Fn fn) {
    Answering frontEnd(command);
    psui::platform::sheets::ScopedFrontEnd installed(&frontEnd);
    fn();
    return frontEnd.dialogs;
}

TEST(ConflictsDialog, ResolveWithEveryChoiceRuledOutKeepsTheSelection) {
    ScratchPrinter printer(ConstrainedPpd());
    auto u = Open(printer.handle());
    ASSERT_NE(u.get(), nullptr);
    OPTPARAM params[2] = {};
    OPTTYPE type{kCbOptType, TVOT_LISTBOX, 0, 2, 0, 0, {}, {}, params};
    OPTITEM item{};
    item.pOptType = &type;
    item.pName = const_cast<PWSTR>(u"Everything Ruled Out");
    item.Sel = 1;
    for (WORD k = 0; k < 2; ++k) MarkSelectionConstrained(&item, k, CONSTRAINT_DOCUMENT | 0xFF);
    item.Flags = 0;
    INT_PTR answer = 0;
    auto dialogs = WithAnswers(IDC_RESOLVE, [&] { answer = CheckConstraintsDlg(u.get(), &item, 1, FALSE); });
    EXPECT_EQ(answer, CONFLICT_RESOLVE);
    EXPECT_EQ(item.Sel, 1);
    EXPECT_EQ(item.Flags & OPTIF_CHANGED, 0u);
    ASSERT_EQ(dialogs.size(), 1u);
    // Option 255 names no conflicting selection: both conflict lines stay empty.
    EXPECT_EQ(Control(dialogs[0], IDC_CONFLICT_FEATURE).text, "");
    EXPECT_EQ(Control(dialogs[0], IDC_CONFLICT_OPTION).text, "");
    EXPECT_EQ(Control(dialogs[0], IDC_CONFLICT_ITEM).text, "Everything Ruled Out");
}

TEST(AboutDialog, ShowsTheLogoAndClosesOnlyThroughOk) {
    auto dialogs = WithAnswers(IDOK, [] { psui::ui::ShowAboutDialog(nullptr); });
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].id, IDD_ABOUT);
    EXPECT_EQ(dialogs[0].caption, "About PostScript Driver");
    EXPECT_EQ(Control(dialogs[0], IDC_ABOUT_LOGO).text, "RUVORIDIZE");
    EXPECT_EQ(Control(dialogs[0], IDC_ABOUT_TITLE).text, "PostScript Level 2 Printer Driver");
    // Everything but OK is left to the dialog manager, the cancel command too.
    EXPECT_FALSE(AboutDlgProc(nullptr, WM_INITDIALOG, 0, 0));
    EXPECT_FALSE(AboutDlgProc(nullptr, WM_COMMAND, IDCANCEL, 0));
    EXPECT_NE(psui::platform::resources::FindBitmapSvg(psui::ui::ModuleInstance(), ABOUT_BITMAP_NAME), nullptr);
}

TEST(ModuleIcons, EveryItemIconIsAnSvgImage) {
    for (UINT id = IDI_MODULE_FIRST; id <= IDI_MODULE_LAST; ++id) {
        const char* svg = psui::platform::resources::FindIconSvg(psui::ui::ModuleInstance(), id);
        ASSERT_NE(svg, nullptr) << id;
        EXPECT_EQ(std::string(svg).rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u) << id;
    }
    EXPECT_EQ(psui::platform::resources::FindIconSvg(psui::ui::ModuleInstance(), IDI_MODULE_LAST + 1), nullptr);
}

}  // namespace
}  // namespace psui::test::ui
