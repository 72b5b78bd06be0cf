// The document sheet's entry points as applications call them: the size
// query and the quick path without a prompt, and the sheet itself run by the
// property-sheet host through scripted user actions: what the caller's
// output record holds after OK, Cancel, "Restore Defaults", a read-only
// sheet and the answers to a conflict.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sheets/scripted_front_end.h"
#include "store/ppd_cache.h"
#include "store/ppd_queries.h"
#include "store/spooler_info.h"
#include "tests/platform/sheet_fixture.h"
#include "tests/ui/ui_fixture.h"
#include "ui/document/items.h"
#include "ui/document/document_properties.h"

namespace psui::test::ui {
namespace {

using psui::platform::sheets::ScriptedFrontEnd;
using psui::platform::sheets::SheetView;
using psui::test::query::GuardedBuffer;

// With DM_PROMPT the call goes to the property-sheet host, and DM_COPY asks for the result in the
// output record. Sheet() takes this mode by default, and tests add DM_NOPERMISSION or DM_ADVANCED
// to it.
constexpr DWORD kShowAndCopy = DM_PROMPT | DM_COPY;
constexpr DWORD kNotSet = 0xEEEE;

// Each test gets a new fixture and so a printer of its own. One test can't see what another left
// on the printer.
class DocumentProperties : public ::testing::Test {
protected:
    DocumentProperties() : printer_(ConstrainedPpd(), "Office") {}

    HANDLE printer() const { return printer_.handle(); }
    // The entry points take a PWSTR, not a constant string, so the name lives in a member whose
    // buffer can be handed out writable. The pointer holds as long as name_ isn't changed.
    PWSTR name() { return name_.data(); }

    // The merged devmode the quick path gives for pdmIn (null: the printer's).
    DRVDEVMODE Merged(DEVMODEW* pdmIn = nullptr) {
        // Without DM_PROMPT no front end is needed, so this works outside Sheet(). A failed call
        // is reported here, but the test goes on with whatever the record holds, which starts as
        // zeros.
        DRVDEVMODE dm{};
        EXPECT_EQ(DrvDocumentProperties(nullptr, printer(), name(), &dm.dmPublic, pdmIn, DM_COPY), IDOK);
        return dm;
    }

    // What is left of a sheet after it has closed. Tests compare error with the empty string
    // first, because a script that went wrong makes the return value and the views meaningless.
    struct Run {
        LONG returned = 0;
        std::string transcript;
        std::string error;
        std::vector<SheetView> views;
    };

    // The sheet with a script of user actions, as an application asks for it.
    Run Sheet(const std::string& script, DEVMODEW* pdmOut, DEVMODEW* pdmIn = nullptr, DWORD fMode = kShowAndCopy) {
        // The order of these locals matters. The front end is given the stream, the recorder wraps
        // the front end, and the recorder is installed last, so on return it is taken out before
        // the objects it relies on are destroyed.
        std::ostringstream transcript;
        ScriptedFrontEnd frontEnd(transcript, ScriptedFrontEnd::Format::Text);
        EXPECT_TRUE(frontEnd.Load(script)) << frontEnd.Error();
        sheet_test::Recorder recorder(frontEnd);
        psui::platform::sheets::ScopedFrontEnd installed(&recorder);
        Run run;
        // The whole script runs inside this one call. The transcript, the error and the views are
        // therefore complete only after it, and they are taken out before the front end and the
        // recorder go away.
        run.returned = DrvDocumentProperties(nullptr, printer(), name(), pdmOut, pdmIn, fMode);
        run.transcript = transcript.str();
        run.error = frontEnd.Error();
        run.views = std::move(recorder.views);
        return run;
    }

    ScratchPrinter printer_;
    std::u16string name_ = u"Office";
};

// Gives the first item whose name matches exactly, or null. The pointer leads into the view's own
// list, so it is good only while that view lives, and callers must test it before use.
const psui::platform::sheets::ItemView* FindItem(const SheetView& view, const std::string& name) {
    for (const auto& item : view.items)
        if (item.name == name) return &item;
    return nullptr;
}

TEST_F(DocumentProperties, SizeQueriesAndTheQuickPath) {
    // Starting from the merged record gives a complete input that differs from the printer's only
    // in its copies. A 4 in the output can then only have come from pdmIn.
    DRVDEVMODE in = Merged();
    in.dmPublic.dmCopies = 4;
    in.dmPublic.dmFields |= DM_COPIES;
    // Whether the record is written is kept apart from the return value, because success doesn't
    // imply output: DM_MODIFY alone returns IDOK and still leaves the buffer untouched.
    struct Case {
        const char* what;
        HANDLE hPrinter;
        bool withOut;
        DWORD fMode;
        LONG expected;
        bool written;
    } cases[] = {
        {"mode 0 is a size query, even for no printer", nullptr, true, 0, CB_DOCUMENT_DEVMODE, false},
        {"no output record is a size query", printer(), false, DM_COPY, CB_DOCUMENT_DEVMODE, false},
        {"DM_COPY writes the merged record", printer(), true, DM_COPY, IDOK, true},
        {"DM_UPDATE writes it too", printer(), true, DM_UPDATE, IDOK, true},
        {"DM_MODIFY alone writes nothing", printer(), true, DM_MODIFY, IDOK, false},
        {"a printer that can't be opened as an instance", reinterpret_cast<HANDLE>(0x1234), true, DM_COPY, -1, false},
        {"DM_PROMPT without a property-sheet front end", printer(), true, DM_PROMPT | DM_COPY, -1, false},
    };
    for (const Case& c : cases) {
        GuardedBuffer out(CB_DOCUMENT_DEVMODE);
        const LONG r = DrvDocumentProperties(nullptr, c.hPrinter, name(), c.withOut ? out.as<DEVMODEW>() : nullptr,
                                             &in.dmPublic, c.fMode);
        EXPECT_EQ(r, c.expected) << c.what;
        EXPECT_TRUE(out.OnlyWritten(c.written ? CB_DOCUMENT_DEVMODE : 0)) << c.what;
        if (c.written) {
            EXPECT_EQ(out.as<DRVDEVMODE>()->dmPublic.dmCopies, 4) << c.what << ": pdmIn wins";
        }
    }
    EXPECT_EQ(DrvAdvancedDocumentProperties(nullptr, printer(), name(), nullptr, nullptr), CB_DOCUMENT_DEVMODE);
    EXPECT_EQ(DrvDocumentPropertySheets(nullptr, 0), -1) << "no request at all";

    // Without a PROPSHEETUI_INFO the request comes in lParam. The output pointer is null, so
    // DM_COPY still ends as a size query. cbOut starts at 0, so the size found there afterwards
    // was put in by the call, which returns the same number.
    DOCUMENTPROPERTYHEADER header{kCbDocumentPropertyHeader, 0, printer(), name(), nullptr, nullptr, 0, DM_COPY};
    EXPECT_EQ(DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&header)), CB_DOCUMENT_DEVMODE);
    EXPECT_EQ(header.cbOut, DWORD{CB_DOCUMENT_DEVMODE});
}

TEST_F(DocumentProperties, OutputOnlyOnOkInTheCallersGeneration) {
    // The orientation is changed before the cancel on purpose: the sheet's working copy then
    // differs from the input, and a write made too early would show in the guarded buffer.
    GuardedBuffer cancelled(CB_DOCUMENT_DEVMODE);
    Run run = Sheet("select Orientation Landscape\npress cancel\n", cancelled.as<DEVMODEW>());
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.returned, IDCANCEL);
    EXPECT_TRUE(cancelled.OnlyWritten(0)) << "Cancel leaves the output alone";

    GuardedBuffer ok(CB_DOCUMENT_DEVMODE);
    run = Sheet("select Orientation Landscape\nset \"Copy Count\" 3\npress ok\n", ok.as<DEVMODEW>());
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.returned, IDOK);
    ASSERT_TRUE(ok.OnlyWritten(CB_DOCUMENT_DEVMODE));
    const DRVDEVMODE* dm = ok.as<DRVDEVMODE>();
    EXPECT_EQ(dm->dmPublic.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(dm->dmPublic.dmCopies, 3);

    // An older caller gets its own, smaller layout back and nothing past it.
    DRVDEVMODE merged = Merged();
    std::vector<BYTE> older(CB_DOCUMENT_DEVMODE);
    // The buffer has room for a current record, but these header fields tell ConvertDevmode which
    // layout to produce. They must be filled in before the call.
    DEVMODEW* pdmOlder = reinterpret_cast<DEVMODEW*>(older.data());
    pdmOlder->dmSize = CB_DEVMODE_400;
    pdmOlder->dmSpecVersion = DM_SPECVERSION_400;
    pdmOlder->dmDriverExtra = CB_DRVEXTRA;
    pdmOlder->dmDriverVersion = DRIVER_VERSION;
    ASSERT_GT(ConvertDevmode(&merged.dmPublic, sizeof merged, pdmOlder, older.size()), 0);
    GuardedBuffer old(CB_DOCUMENT_DEVMODE);
    run = Sheet("select Orientation Landscape\npress ok\n", old.as<DEVMODEW>(), pdmOlder);
    EXPECT_EQ(run.returned, IDOK);
    EXPECT_EQ(old.as<DEVMODEW>()->dmSize, CB_DEVMODE_400);
    // The private part follows the smaller public part directly, so the last byte allowed is at
    // CB_DEVMODE_400 + CB_DRVEXTRA. A record in the current layout would run past that.
    EXPECT_TRUE(old.OnlyWritten(CB_DEVMODE_400 + CB_DRVEXTRA));
    EXPECT_EQ(old.as<DEVMODEW>()->dmOrientation, DMORIENT_LANDSCAPE);
}

TEST_F(DocumentProperties, RestoreDefaultsTakesEffectOnlyOnOkAndConfirmation) {
    DRVDEVMODE in = Merged();
    // The input has 7 copies and the script sets 5, so the output tells the outcomes apart: 5 is
    // the edited record, 7 would mean that the edit was lost.
    in.dmPublic.dmCopies = 7;
    in.dmPublic.dmFields |= DM_COPIES;

    DRVDEVMODE defaults{};
    {
        PPDOBJ* ppd = LoadPpdFile(printer(), TRUE);
        ASSERT_NE(ppd, nullptr);
        void* info = MyGetPrinterDriver(printer(), 2);
        ASSERT_NE(info, nullptr);
        // The expected defaults are built straight from the PPD and the driver's name, without the
        // sheet. The name is inside info, so info can be freed only after this call.
        SetDefaultDevMode(&defaults, static_cast<DRIVER_INFO_2W*>(info)->pName, ppd, IsMetricCountry());
        std::free(info);
        UnloadPpdFile(ppd);
    }
    // Each answer stands before the action whose message box it serves. The first OK is for the
    // box shown on choosing "Restore Defaults", and the answer that a case adds before "press ok"
    // is for the confirmation. In the third case the added answer goes to the box shown on
    // changing the choice back.
    const std::string choose =
        "answer OK\nselect \"Restore Defaults\" \"Restore Defaults\"\nset \"Copy Count\" 5\n";
    struct Case {
        const char* what;
        std::string script;
        SHORT copies;  // 0: the defaults, whole
    } cases[] = {
        {"confirmed", choose + "answer OK\npress ok\n", 0},
        {"declined: the record as edited", choose + "answer Cancel\npress ok\n", 5},
        {"chosen, then not chosen again", choose + "answer OK\nselect \"Restore Defaults\" \"Do Not Restore Defaults\"\npress ok\n", 5},
    };
    for (const Case& c : cases) {
        DRVDEVMODE out{};
        Run run = Sheet(c.script, &out.dmPublic, &in.dmPublic);
        EXPECT_EQ(run.error, "") << c.what;
        EXPECT_EQ(run.returned, IDOK) << c.what;
        if (c.copies == 0) {
            // The comparison covers the whole record, padding included, which is why both records
            // start zeroed.
            EXPECT_EQ(std::memcmp(&out, &defaults, sizeof out), 0) << c.what << ": the default devmode";
            // The transcript gives the style as a decimal number: with the Windows values, 1 for
            // MB_OKCANCEL and 4096 for MB_SYSTEMMODAL make 4097.
            EXPECT_NE(run.transcript.find("messagebox \"Restore driver Defaults\" \"Restoring Defaults.  Are you sure?\" "
                                          "style " + std::to_string(MB_OKCANCEL | MB_SYSTEMMODAL)),
                      std::string::npos)
                << run.transcript;
        } else {
            EXPECT_EQ(out.dmPublic.dmCopies, c.copies) << c.what;
        }
        // The choice reads 1 in the output even when the restore was confirmed or declined, the
        // same as after "Do Not Restore Defaults". A request to restore isn't carried along in the
        // record.
        EXPECT_EQ(out.dmPrivate.restoreChoice, 1u) << c.what;
    }
}

TEST_F(DocumentProperties, ReadOnlySheetChangesNothing) {
    DRVDEVMODE in = Merged();
    in.dmPublic.dmCopies = 2;
    in.dmPublic.dmFields |= DM_COPIES;

    // Through the host: nothing can be changed, the About box isn't shown
    // (it would need an answer), and OK hands back the input as merged.
    GuardedBuffer out(CB_DOCUMENT_DEVMODE);
    Run run = Sheet("press about\npress ok\n", out.as<DEVMODEW>(), &in.dmPublic, kShowAndCopy | DM_NOPERMISSION);
    EXPECT_EQ(run.error, "");
    ASSERT_FALSE(run.views.empty());
    EXPECT_FALSE(run.views.front().permission);
    EXPECT_EQ(out.as<DEVMODEW>()->dmSize, in.dmPublic.dmSize);
    EXPECT_EQ(out.as<DEVMODEW>()->dmCopies, 2);

    // The module by hand, as a library that lets a read-only sheet close with
    // OK would drive it: every callback answers NONE and writes nothing, and
    // OK hands back the input as merged.
    struct Page {
        // A minimal host. The module hands hComPropSheet back as the first argument, which leads
        // the static function to this object. Only the request to add a page is answered, by
        // keeping the sheet's pointer; any other function gets 0.
        COMPROPSHEETUI* sheet = nullptr;
        static LONG_PTR Service(HANDLE h, UINT function, LPARAM lParam1, LPARAM) {
            if (function != CPSFUNC_ADD_PCOMPROPSHEETUIW) return 0;
            static_cast<Page*>(h)->sheet = reinterpret_cast<COMPROPSHEETUI*>(lParam1);
            return 1;
        }
    } page;
    DRVDEVMODE result{};
    // The header and both records must outlive the calls below: lParamInit holds only the header's
    // address, and the output goes through the pointer inside it.
    DOCUMENTPROPERTYHEADER header{kCbDocumentPropertyHeader, 0,       printer(), name(), &in.dmPublic,
                                  &result.dmPublic,          0,       kShowAndCopy | DM_NOPERMISSION};
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof info;
    info.hComPropSheet = &page;
    info.pfnComPropSheet = &Page::Service;
    info.lParamInit = reinterpret_cast<LPARAM>(&header);
    info.Reason = PROPSHEETUI_REASON_INIT;
    ASSERT_EQ(DrvDocumentPropertySheets(&info, 0), 1);
    ASSERT_NE(page.sheet, nullptr);
    EXPECT_EQ(page.sheet->Flags & CPSUIF_UPDATE_PERMISSION, 0);
    // INIT leaves the instance in UserData. It may be read only until DESTROY, so the devmode to
    // compare with is copied now.
    const auto* u = reinterpret_cast<const UIDATA*>(info.UserData);
    const DRVDEVMODE before = u->devmode;
    for (WORD reason : {CPSUICB_REASON_SEL_CHANGED, CPSUICB_REASON_ITEMS_REVERTED, CPSUICB_REASON_ABOUT,
                        CPSUICB_REASON_APPLYNOW}) {
        // The selection is moved as a host would do it, before the callback hears of it. It isn't
        // put back, so a Sel of 0 at the start becomes 1, 2, 3 and 4 over the four reasons.
        OPTITEM* item = &page.sheet->pOptItem[0];
        item->Sel = item->Sel + 1;
        CPSUICBPARAM p{sizeof p, reason, page.sheet->cOptItem, 0, item->Sel - 1, nullptr, page.sheet->pOptItem,
                       item, page.sheet->UserData, 0};
        EXPECT_EQ(page.sheet->pfnCallBack(&p), CPSUICB_ACTION_NONE) << "reason " << reason;
        EXPECT_EQ(std::memcmp(&u->devmode, &before, sizeof before), 0) << "reason " << reason;
    }
    SETRESULT_INFO ok{sizeof ok, 0, nullptr, CPSUI_OK};
    info.Reason = PROPSHEETUI_REASON_SET_RESULT;
    EXPECT_EQ(DrvDocumentPropertySheets(&info, reinterpret_cast<LPARAM>(&ok)), 1);
    EXPECT_EQ(info.Result, ULONG_PTR{CPSUI_OK});
    info.Reason = PROPSHEETUI_REASON_DESTROY;
    EXPECT_EQ(DrvDocumentPropertySheets(&info, 0), 1);
    EXPECT_EQ(result.dmPublic.dmCopies, 2);
    // Exactly the input as merged: not the copies of the public fields in
    // aFeatures (InputSlot, Collate, Resolution) that the sheet made to mark
    // its items when it opened.
    const DRVDEVMODE merged = Merged(&in.dmPublic);
    EXPECT_EQ(std::memcmp(&result, &merged, sizeof result), 0) << "OK returns the input, as merged";
}

TEST_F(DocumentProperties, AdvancedPageSetOnRequest) {
    struct Case {
        DWORD extra;
        ULONG_PTR pageSet;
    } cases[] = {{0, CPSUI_PDLGPAGE_DOCPROP}, {DM_ADVANCED, CPSUI_PDLGPAGE_ADVDOCPROP}};
    for (const Case& c : cases) {
        DRVDEVMODE out{};
        Run run = Sheet("press cancel\n", &out.dmPublic, nullptr, kShowAndCopy | c.extra);
        ASSERT_EQ(run.views.size(), 1u);
        EXPECT_EQ(run.views[0].pageSet, c.pageSet);
    }
    DRVDEVMODE out{};
    // The same lack of a front end that makes DrvDocumentProperties return -1 gives 0 here, so
    // callers can't test both functions for one failure value.
    EXPECT_EQ(DrvAdvancedDocumentProperties(nullptr, printer(), name(), &out.dmPublic, nullptr), 0)
        << "no front end: the sheet can't be shown";
}

// The envelope tray is ruled out while the envelope feeder isn't installed.
TEST_F(DocumentProperties, ConflictAnswersDecideTheItemAndTheDevmode) {
    // Starting on the upper tray keeps the three outcomes apart. Item 1 goes with source 256 and
    // item 2 with 257, while item 0, automatic selection, gives DMBIN_FORMSOURCE.
    DRVDEVMODE in = Merged();
    in.dmPublic.dmDefaultSource = 256;  // the upper tray
    in.dmPublic.dmFields |= DM_DEFAULTSOURCE;
    struct Case {
        const char* answers;  // to the dialog on the change, then on OK
        LONG sel;             // of the item after the change: 0 auto, 1 upper, 2 envelope
        SHORT source;         // in the output record
    } cases[] = {
        {"answer Cancel\n", 1, 256},
        {"answer Resolve\n", 0, DMBIN_FORMSOURCE},
        {"answer Ignore\nanswer Ignore\n", 2, 257},
    };
    // Only Ignore needs a second answer: the conflict is still there when OK checks again. Cancel
    // goes back to the upper tray and Resolve moves to automatic selection, so OK finds nothing to
    // ask about.
    for (const Case& c : cases) {
        DRVDEVMODE out{};
        Run run = Sheet(std::string(c.answers) + "select \"Paper Source\" \"Envelope Tray\"\npress ok\n",
                        &out.dmPublic, &in.dmPublic);
        EXPECT_EQ(run.error, "") << c.answers;
        EXPECT_EQ(run.returned, IDOK) << c.answers;
        ASSERT_GE(run.views.size(), 2u);
        const auto* slot = FindItem(run.views.back(), "Paper Source");
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->sel, c.sel) << c.answers;
        EXPECT_EQ(out.dmPublic.dmDefaultSource, c.source) << c.answers;
    }
}

TEST_F(DocumentProperties, FinalCheckOnOkKeepsTheSheetOpenOnCancel) {
    // Long-edge duplex needs the duplex unit; a 3-state item asks nothing on
    // the change, so the check on OK is where the conflict shows.
    DRVDEVMODE out{};
    Run run = Sheet("select Duplex \"Long Side\"\nanswer Cancel\npress ok\n", &out.dmPublic);
    EXPECT_EQ(run.error, "");
    ASSERT_FALSE(run.views.empty());
    const auto* duplex = FindItem(run.views.front(), "Duplex");
    ASSERT_NE(duplex, nullptr);
    ASSERT_EQ(duplex->choices.size(), 3u);
    EXPECT_EQ(duplex->choices[1].flags & OPTPF_OVERLAY_WARNING_ICON, 0) << "short edge needs no unit";
    EXPECT_NE(duplex->choices[2].flags & OPTPF_OVERLAY_WARNING_ICON, 0) << "long edge does";
    // OK raises the conflict dialog, Cancel answers it, and the module replies to APPLYNOW with
    // NO_APPLY_EXIT, which keeps the sheet open.
    EXPECT_NE(run.transcript.find("dialog 100 \"Conflicts\""), std::string::npos) << run.transcript;
    EXPECT_NE(run.transcript.find("APPLYNOW -> NO_APPLY_EXIT"), std::string::npos) << run.transcript;
    EXPECT_EQ(run.returned, IDCANCEL) << "the script's end closes the sheet that stayed open";
}

TEST_F(DocumentProperties, UndoWritesEveryItemBack) {
    DRVDEVMODE out{};
    // Writing the "Do Not Restore Defaults" choice back says so in a message box.
    Run run = Sheet("select Orientation Landscape\nanswer OK\npress undo\npress ok\n", &out.dmPublic);
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.returned, IDOK);
    // The select had already put landscape into the sheet's devmode. Portrait here shows that undo
    // also writes the devmode back, not just the items on display.
    EXPECT_EQ(out.dmPublic.dmOrientation, DMORIENT_PORTRAIT);
}

}  // namespace
}  // namespace psui::test::ui
