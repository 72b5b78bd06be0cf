// The constraint marks on the document items: which choices the demo
// printer's installed options and the current selections rule out, marks
// that follow a choice once it is written back, and the conflicts dialog's
// Resolve landing in the devmode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sheets/front_end.h"
#include "tests/ui/doc_sheet_fixture.h"
#include "ui/document/constraint_marks.h"

namespace psui::test::ui::document {
namespace {

namespace d = psui::ui::docitem;

std::vector<int> Marked(const OPTITEM* item) {
    std::vector<int> out;
    for (WORD k = 0; k < item->pOptType->Count; ++k)
        if (item->pOptType->pOptParam[k].Flags & OPTPF_OVERLAY_WARNING_ICON) out.push_back(k);
    return out;
}

// The selection byte of a built-in feature in the devmode.
BYTE FeatureByte(const DocSheet& s, WORD group) {
    const UIGROUP* g = s.ui()->pPpd->apBuiltinGroups[group];
    return g != nullptr ? s.devmode().dmPrivate.aFeatures[g->wSortIndex] : 0xFF;
}

void Remark(const DocSheet& s) {
    DocPropShowConstraints(s.ui(), s.begin(), s.sheet()->cOptItem);
}

// With nothing installed: no duplex unit (both duplex modes), no lower tray
// (Tray 3), no envelope feeder.
TEST(DocumentConstraints, InstalledOptionsRuleOutChoices) {
    DocSheet s(DemoPpd());
    ASSERT_TRUE(s.Open());
    const struct {
        ULONG_PTR item;
        std::vector<int> marked;
    } table[] = {
        {d::Duplex, {1, 2}},
        {d::Resolution, {}},
        {d::InputSlot, {3, 4}},  // choice 0 is
                                 // "Automatically
                                 // Select"
        {d::HeaderPage, {3, 4}},
        {d::FirstPageTray, {3, 4}},
        {d::TrailerPage, {3, 4}},
        {d::OutputBin, {}},
        {d::MediaType, {}},  // nothing rules a media type out
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.item);
        const OPTITEM* item = s.Find(row.item);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(Marked(item), row.marked);
    }
}

TEST(DocumentConstraints, MarksFollowAChoiceWrittenBack) {
    DocSheet s(DemoPpd());
    ASSERT_TRUE(s.Open());
    // The rear bin rules out both staples.
    s.Choose(d::OutputBin, 1);
    Remark(s);
    EXPECT_EQ(Marked(s.Find(d::AdvStaple)), (std::vector<int>{1, 2}));
    s.Choose(d::OutputBin, 0);
    Remark(s);
    EXPECT_EQ(Marked(s.Find(d::AdvStaple)), std::vector<int>{});

    // Tray 3 rules out Legal, which leaves the form list.
    s.Choose(d::InputSlot, 3);
    Remark(s);
    const OPTITEM* form = s.Find(d::FormName);
    const LONG legal = FormIndex(s.ui(), u"Legal");
    ASSERT_GE(legal, 0);
    EXPECT_TRUE(form->pOptType->pOptParam[legal].Flags & OPTPF_OVERLAY_WARNING_ICON);
    EXPECT_TRUE(form->pOptType->pOptParam[legal].Flags & OPTPF_HIDE);
    s.Choose(d::InputSlot, 2);
    Remark(s);
    EXPECT_FALSE(form->pOptType->pOptParam[legal].Flags & OPTPF_HIDE);
}

// Duplex choices are none, short edge, long edge whatever order the PPD lists
// its options in: the mark goes on the choice of the option ruled out.
TEST(DocumentConstraints, DuplexMarksFollowTheOptionNotItsPosition) {
    const struct {
        const char* options;
        std::vector<int> marked;
    } cases[] = {
        {"*Duplex DuplexNoTumble: \"long\"\n*Duplex DuplexTumble: \"short\"\n", {2}},
        {"*Duplex DuplexTumble: \"short\"\n*Duplex DuplexNoTumble: \"long\"\n", {2}},
        {"*Duplex DuplexNoTumble: \"long\"\n", {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        DocSheet s(Ppd(std::string(psui::test::query::kPageSizes) +
                       "*OpenUI *Duplex: PickOne\n*DefaultDuplex: None\n*Duplex None: \"none\"\n" +
                       c.options +
                       "*CloseUI: *Duplex\n*OpenGroup: InstallableOptions\n*OpenUI *Unit: Boolean\n"
                       "*DefaultUnit: False\n*Unit True: \"\"\n*Unit False: \"\"\n*CloseUI: *Unit\n"
                       "*CloseGroup: InstallableOptions\n*UIConstraints: *Unit False *Duplex DuplexNoTumble\n"
                       "*UIConstraints: *Duplex DuplexNoTumble *Unit False\n"));
        ASSERT_TRUE(s.Open());
        EXPECT_EQ(Marked(s.Find(d::Duplex)), c.marked);
    }
}

// A paper size that a newly chosen tray rules out moves to the first allowed
// paper, and the devmode follows.
TEST(DocumentConstraints, RuledOutPaperMovesToAnAllowedOne) {
    DocSheet s(DemoPpd());
    ASSERT_TRUE(s.Open());
    const LONG legal = FormIndex(s.ui(), u"Legal");
    s.Choose(d::FormName, legal);
    ASSERT_EQ(std::u16string(s.devmode().dmPublic.dmFormName), u"Legal");
    s.Choose(d::InputSlot, 3);
    Remark(s);
    const OPTITEM* form = s.Find(d::FormName);
    EXPECT_NE(form->Sel, legal);
    EXPECT_EQ(std::u16string(s.devmode().dmPublic.dmFormName),
              std::u16string(s.ui()->pFormNames + form->Sel * CCH_FORMNAME_ENTRY));
}

// Answers every dialog with one command.
class Answer final : public psui::platform::sheets::FrontEnd {
public:
    explicit Answer(int command) : command_(command) {}
    psui::platform::sheets::UserAction NextAction(const psui::platform::sheets::SheetView&) override {
        return {};
    }
    bool ActionRefused(const psui::platform::sheets::UserAction&, const std::string&) override {
        return false;
    }
    std::optional<int> AnswerDialog(const psui::platform::sheets::DialogView&) override {
        ++dialogs;
        return command_;
    }
    int dialogs = 0;

private:
    int command_;
};

TEST(DocumentConstraints, ResolvedChoiceIsWrittenBack) {
    DocSheet s(DemoPpd());
    ASSERT_TRUE(s.Open());
    Answer resolve(static_cast<int>(CONFLICT_RESOLVE));
    psui::platform::sheets::ScopedFrontEnd frontEnd(&resolve);
    OPTITEM* slot = s.Find(d::InputSlot);
    s.Choose(d::InputSlot, 3);  // Tray 3 needs the lower tray installed
    ASSERT_EQ(s.devmode().dmPublic.dmDefaultSource, 258);
    EXPECT_EQ(CheckConstraintsDlg(s.ui(), slot, 1, FALSE), CONFLICT_RESOLVE);
    EXPECT_EQ(resolve.dialogs, 1);
    EXPECT_EQ(slot->Sel, 0);  // "Automatically Select" is never ruled out
    UnpackDocumentPropertiesItems(s.ui(), &s.devmode(), slot, 1);
    EXPECT_EQ(s.devmode().dmPublic.dmDefaultSource, DMBIN_FORMSOURCE);
}

// The Resolution list shows the options with a dpi only: each choice is
// asked about as the option whose dpi it shows, not by its position.
TEST(DocumentConstraints, ResolutionChoicesAreMarkedByTheirDpi) {
    DocSheet s(Ppd(std::string(psui::test::query::kPageSizes) + R"(*OpenUI *InputSlot: PickOne
*DefaultInputSlot: Lower
*InputSlot Upper/Upper Tray: "u"
*InputSlot Lower/Lower Tray: "l"
*CloseUI: *InputSlot
*OpenUI *Resolution: PickOne
*DefaultResolution: 300dpi
*Resolution Best/Best Quality: "b"
*Resolution 300dpi: "3"
*Resolution 600dpi: "6"
*CloseUI: *Resolution
*UIConstraints: *InputSlot Lower *Resolution 600dpi
)"));
    ASSERT_TRUE(s.Open());
    const OPTITEM* resolution = s.Find(d::Resolution);
    ASSERT_NE(resolution, nullptr);
    ASSERT_EQ(ChoiceLabels(*resolution), (std::vector<std::string>{"300", "600"}));
    // Paper Source "Lower Tray" (the default) is choice 2.
    s.Choose(d::InputSlot, 2);
    Remark(s);
    EXPECT_EQ(Marked(resolution), std::vector<int>{1});
}

// Media Type and Advanced Stapling keep their aFeatures bytes in step with
// the choice, so that a PPD constraint against a tray sees the user's media.
TEST(DocumentConstraints, MediaTypeAndStaplingReachTheConstraints) {
    DocSheet s(Ppd(std::string(psui::test::query::kPageSizes) + R"(*MediaDevice: True
*StapleDevice: True
*OpenUI *InputSlot: PickOne
*DefaultInputSlot: Upper
*InputSlot Upper/Upper Tray: "u"
*InputSlot Lower/Lower Tray: "l"
*CloseUI: *InputSlot
*OpenUI *MediaType: PickOne
*DefaultMediaType: Plain
*MediaType Plain/Plain Paper: "p"
*MediaType Film/Transparency: "t"
*CloseUI: *MediaType
*OpenUI *AdvStaple: PickOne
*DefaultAdvStaple: None
*AdvStaple None/Off: ""
*AdvStaple One/One Staple: "1"
*CloseUI: *AdvStaple
*UIConstraints: *MediaType Film *InputSlot Lower
*UIConstraints: *AdvStaple One *InputSlot Lower
)"));
    ASSERT_TRUE(s.Open());
    const OPTITEM* slot = s.Find(d::InputSlot);
    ASSERT_NE(slot, nullptr);
    const struct {
        ULONG_PTR item;
        WORD group;
    } cases[] = {{d::MediaType, UIGRP_MEDIATYPE}, {d::AdvStaple, UIGRP_ADVSTAPLE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const WORD written = s.Choose(c.item, 1);
        EXPECT_EQ(written, s.ui()->pPpd->apBuiltinGroups[c.group]->wSortIndex) << "the constraint question is asked";
        EXPECT_EQ(FeatureByte(s, c.group), 1);
        Remark(s);
        EXPECT_EQ(Marked(slot), std::vector<int>{2}) << "Lower Tray is ruled out";
        s.Choose(c.item, 0);
        EXPECT_EQ(FeatureByte(s, c.group), 0);
        Remark(s);
        EXPECT_TRUE(Marked(slot).empty());
    }
}

}  // namespace
}  // namespace psui::test::ui::document
