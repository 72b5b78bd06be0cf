// Sheet scripts as a user writes them: parsed by the scripted front end and,
// when they parse, played on a small sheet through the property-sheet host,
// whose callback brings up a message box, so that item and choice lookups,
// refusals, answers and both transcript forms all see the input.
//
// Input: one control byte (bit 0: JSON transcript), then the script.
#include <cstdint>
#include <sstream>
#include <string>

#include "platform/dialogs/dialogs.h"
#include "platform/sheets/records.h"
#include "platform/sheets/scripted_front_end.h"

namespace {

// Plays one script against a fixed sheet of four items. The script is loaded first, and one that
// does not parse ends the run before any sheet exists. Otherwise the front end is installed for
// the rest of the function and CommonPropertySheetUIW calls Entry, which fills the Sheet it gets
// through lParamInit and hands it to the host. Item events then reach Callback. The Sheet is a
// local of the test function, so it starts zeroed for every input and outlives the host call that
// uses its pointers.
PWSTR Text(const char16_t* s) { return const_cast<PWSTR>(s); }
PWSTR Id(UINT id) { return reinterpret_cast<PWSTR>(static_cast<ULONG_PTR>(id)); }

// Must stay where it is once Entry has run: the items point into types and box, and the types
// point into params.
struct Sheet {
    COMPROPSHEETUI sheet{};
    OPTITEM items[4]{};
    OPTTYPE types[4]{};
    OPTPARAM params[4][3]{};
    EXTCHKBOX box{};
};

LONG Callback(CPSUICBPARAM* p) {
    if (p->Reason == CPSUICB_REASON_SEL_CHANGED && p->pCurItem == &p->pOptItem[1]) {
        if (MessageBoxW(p->hDlg, u"Changed", u"Note", MB_OKCANCEL) == IDCANCEL) {
            // Cancel puts the old selection back, and the flag and return value report that edit
            // to the host. A box left without a valid answer returns 0, not IDCANCEL, so the new
            // selection stays.
            p->pCurItem->Sel = p->OldSel;
            p->pCurItem->Flags |= OPTIF_CHANGED;
            return CPSUICB_ACTION_OPTIF_CHANGED;
        }
    }
    return p->Reason == CPSUICB_REASON_ITEMS_REVERTED ? CPSUICB_ACTION_REINIT_ITEMS : CPSUICB_ACTION_NONE;
}

LONG Entry(PROPSHEETUI_INFO* info, LPARAM) {
    auto* s = reinterpret_cast<Sheet*>(info->lParamInit);
    if (info->Reason != PROPSHEETUI_REASON_INIT) return 1;
    auto item = [&](int i, PWSTR name, BYTE level, BYTE type, WORD count, LONG sel, DWORD flags) {
        s->items[i] = {kCbOptItem, level, 0, flags | OPTIF_CALLBACK, sel, 0, 0, 0, 0, {}, 0, name, nullptr, nullptr};
        // A count of 0 leaves pOptType null, as for the group heading.
        if (count == 0) return;
        s->types[i] = {kCbOptType, type, 0, count, 0, 0, {}, {}, s->params[i]};
        s->items[i].pOptType = &s->types[i];
        for (int k = 0; k < count; ++k) s->params[i][k].cbSize = kCbOptParam;
    };
    item(0, Text(u"Group"), 1, 0, 0, IDI_CPSUI_INSTALLABLE_OPTION, OPTIF_COLLAPSE);
    item(1, Text(u"Paper"), 2, TVOT_LISTBOX, 3, 0, 0);
    s->types[1].Style = OTS_LBCB_SORT;
    s->items[1].DMPubID = DMPUB_FORMNAME;
    s->params[1][0].pData = Text(u"Letter");
    s->params[1][1].pData = Text(u"A4");
    // Differs from the choice before it only in case and is hidden, so name lookups meet a
    // near-duplicate.
    s->params[1][2].pData = Text(u"a4");
    s->params[1][2].Flags = OPTPF_HIDE;
    item(2, Text(u"Copies"), 1, TVOT_UDARROW, 2, 1, OPTIF_ECB_CHECKED);
    // For an up-down control the second parameter holds the range, here 1 to 999.
    s->params[2][1].IconID = 1;
    s->params[2][1].lParam = 999;
    s->box = {kCbExtChkBox, 0, {}, {}, Text(u"Collate"), nullptr, Id(IDS_CPSUI_COLLATED), 0};
    s->items[2].pExtChkBox = &s->box;
    item(3, Id(IDS_CPSUI_DUPLEX), 1, TVOT_3STATES, 3, 0, OPTIF_DISABLED);
    s->sheet.cbSize = kCbComPropSheetUi;
    s->sheet.Flags = CPSUIF_UPDATE_PERMISSION | CPSUIF_ABOUT_CALLBACK;
    s->sheet.pfnCallBack = &Callback;
    s->sheet.pOptItem = s->items;
    s->sheet.cOptItem = 4;
    s->sheet.pDlgPage = reinterpret_cast<DLGPAGE*>(CPSUI_PDLGPAGE_DOCPROP);
    DWORD added = 0;
    return info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW,
                                 reinterpret_cast<LPARAM>(&s->sheet), reinterpret_cast<LPARAM>(&added)) != 0
               ? 1
               : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    using psui::platform::sheets::ScriptedFrontEnd;
    std::ostringstream transcript;
    ScriptedFrontEnd frontEnd(transcript, (data[0] & 1) ? ScriptedFrontEnd::Format::Json : ScriptedFrontEnd::Format::Text);
    if (!frontEnd.Load(std::string(reinterpret_cast<const char*>(data + 1), size - 1))) return 0;
    psui::platform::sheets::ScopedFrontEnd installed(&frontEnd);
    Sheet sheet;
    DWORD result = 0;
    CommonPropertySheetUIW(nullptr, &Entry, reinterpret_cast<LPARAM>(&sheet), &result);
    return 0;
}
