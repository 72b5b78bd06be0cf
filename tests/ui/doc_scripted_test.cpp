// The document items through the property-sheet host and its scripted front
// end: the host accepts the records as packed, a script finds the items by
// their displayed names, hidden choices are refused, and what the user sets
// arrives in the devmode. A small sheet entry of the test's own stands in for
// the module's: it builds the sheet with the document packer and writes each
// change back.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/sheets/records.h"
#include "platform/sheets/scripted_front_end.h"
#include "tests/ui/doc_sheet_fixture.h"
#include "ui/framework/services.h"

namespace psui::test::ui::document {
namespace {

// Plays a script against a live document sheet and keeps what the session left behind. Play passes
// a Run to CommonPropertySheetUIW, and Entry gets it back through lParamInit. At init Entry fills
// the instance and adds the sheet; each selection or check box change then passes through Callback
// into the instance's devmode. When the host sets the result, Entry copies the result and the
// devmode into the Run. The destroy step frees the instance, so the tests read the copies and not
// ui.
struct Run {
    HANDLE hPrinter;
    UIDATA* ui = nullptr;
    // Stays -1 when the host never reaches the set-result step, so a session that broke off cannot
    // pass for CPSUI_OK.
    LRESULT result = -1;
    DRVDEVMODE devmode{};
};

LONG Callback(CPSUICBPARAM* p) {
    auto* ui = reinterpret_cast<UIDATA*>(p->UserData);
    if (p->Reason != CPSUICB_REASON_SEL_CHANGED && p->Reason != CPSUICB_REASON_ECB_CHANGED)
        return CPSUICB_ACTION_NONE;
    // Writes back just the changed item, hence the count of 1. This precedes the marks because
    // they are worked out from the devmode, which must already hold the new choice.
    UnpackDocumentPropertiesItems(ui, &ui->devmode, p->pCurItem, 1);
    DocPropShowConstraints(ui, p->pOptItem, p->cOptItem);
    // The marks can change flags on items other than the current one, so the host is asked to take
    // up all items again.
    return CPSUICB_ACTION_REINIT_ITEMS;
}

// Returns 1 for a handled reason and -1 for a failure or an unknown reason. The Run must outlive
// the whole host call, since each step reaches it through lParamInit.
LONG Entry(PROPSHEETUI_INFO* info, LPARAM lParam) {
    auto* run = reinterpret_cast<Run*>(info->lParamInit);
    switch (info->Reason) {
        case PROPSHEETUI_REASON_INIT: {
            run->ui = FillUiData(run->hPrinter, nullptr);
            if (run->ui == nullptr) return -1;
            run->ui->bUpdatePermission = TRUE;
            COMPROPSHEETUI* sheet =
                PrepareDataForCommonUi(run->ui, CPSUI_PDLGPAGE_DOCPROP, PackDocumentPropertyItems);
            if (sheet == nullptr) return -1;
            sheet->pfnCallBack = Callback;
            // Copies the public fields into the feature bytes first; the marks on the next line
            // would otherwise judge stale choices.
            DevModeFieldsToOptions(&run->ui->devmode, run->ui->devmode.dmPublic.dmFields, run->ui->pPpd);
            DocPropShowConstraints(run->ui, sheet->pOptItem, sheet->cOptItem);
            DWORD pages = 0;
            if (info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW,
                                      reinterpret_cast<LPARAM>(sheet), reinterpret_cast<LPARAM>(&pages)) == 0)
                return -1;
            info->UserData = reinterpret_cast<ULONG_PTR>(run);
            info->Result = 0;
            return 1;
        }
        case PROPSHEETUI_REASON_GET_INFO_HEADER: {
            auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
            header->pTitle = const_cast<PWSTR>(u"Document");
            header->hInst = psui::ui::ModuleInstance();
            return 1;
        }
        case PROPSHEETUI_REASON_SET_RESULT:
            run->result = reinterpret_cast<SETRESULT_INFO*>(lParam)->Result;
            // Last chance to copy the devmode by value: the destroy step frees the instance that
            // holds it.
            run->devmode = run->ui->devmode;
            info->Result = static_cast<ULONG_PTR>(run->result);
            return 1;
        case PROPSHEETUI_REASON_DESTROY:
            psui::ui::FreeUiData(run->ui);
            run->ui = nullptr;
            return 1;
        default:
            return -1;
    }
}

struct Played {
    LONG status;
    Run run;
    std::string error;
    std::string transcript;
};

Played Play(HANDLE hPrinter, const std::string& script) {
    std::ostringstream transcript;
    psui::platform::sheets::ScriptedFrontEnd frontEnd(transcript,
                                                      psui::platform::sheets::ScriptedFrontEnd::Format::Text);
    Played played{-1, {hPrinter}, {}, {}};
    // A script that does not load never opens a sheet: status and result keep their -1 and the
    // error tells why.
    if (!frontEnd.Load(script)) {
        played.error = frontEnd.Error();
        return played;
    }
    psui::platform::sheets::ScopedFrontEnd installed(&frontEnd);
    DWORD result = 0;
    played.status = CommonPropertySheetUIW(nullptr, Entry, reinterpret_cast<LPARAM>(&played.run), &result);
    played.error = frontEnd.Error();
    played.transcript = transcript.str();
    return played;
}

TEST(DocumentScripted, ChangesByNameArriveInTheDevmode) {
    ScratchPrinter printer(DemoPpd());
    const Played p = Play(printer.handle(),
                          "select \"Paper Source\" \"Tray 2\"\n"
                          "set \"Copy Count\" 3\n"
                          "check \"Copy Count\" on\n"
                          "select Orientation \"Rotated Landscape\"\n"
                          "select \" Output Bin\" \"Rear Bin (Face Up)\"\n"
                          "set \"Top Margin\" 144\n"
                          "select \"Multiple Image Settings\" Booklet\n"
                          "press ok\n");
    ASSERT_EQ(p.error, "") << p.transcript;
    EXPECT_EQ(p.run.result, CPSUI_OK);
    const DRVDEVMODE& dm = p.run.devmode;
    // Tray 2 is choice 2, behind the automatic choice 0 and the multipurpose tray 1. The second
    // real tray arrives as DMBIN_USER (256) + 1 = 257.
    EXPECT_EQ(dm.dmPublic.dmDefaultSource, 257);
    EXPECT_EQ(dm.dmPublic.dmCopies, 3);
    EXPECT_EQ(dm.dmPublic.dmCollate, DMCOLLATE_TRUE);
    EXPECT_EQ(dm.dmPublic.dmOrientation, DMORIENT_LANDSCAPE);
    // The public orientation has no value for rotated landscape, so it is stored as plain
    // landscape plus this private flag.
    EXPECT_TRUE(dm.dmPrivate.dwFlags & DXF_LSROTATE);
    EXPECT_EQ(dm.dmPrivate.outputBin, 1u);
    EXPECT_EQ(dm.dmPrivate.marginTop, 144u);
    EXPECT_EQ(dm.dmPrivate.multiImageMode, 1u);
}

TEST(DocumentScripted, HostRefusesWhatTheItemsForbid) {
    ScratchPrinter printer(Ppd(std::string(psui::test::query::kPageSizes) +
                               "*OpenUI *Duplex: PickOne\n*DefaultDuplex: None\n*Duplex None: \"n\"\n"
                               "*Duplex DuplexNoTumble: \"l\"\n*CloseUI: *Duplex\n"));
    const struct {
        const char* script;
    } cases[] = {
        {"select Duplex \"Short Side\"\n"},  // hidden: the PPD cannot
        {"set \"Number of Rows\" 1\n"},      // no n-up on this printer
        {"set Scaling 1001\n"},              // past the range
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const Played p = Play(printer.handle(), c.script);
        EXPECT_NE(p.error, "");
        EXPECT_NE(p.run.result, CPSUI_OK);
    }
    // The same printer accepts the duplex choice its PPD does offer, which shows that the refusals
    // above come from the items and not from the setup.
    const Played fine = Play(printer.handle(), "select Duplex \"Long Side\"\npress ok\n");
    EXPECT_EQ(fine.error, "");
    EXPECT_EQ(fine.run.devmode.dmPublic.dmDuplex, DMDUP_VERTICAL);
}

}  // namespace
}  // namespace psui::test::ui::document
