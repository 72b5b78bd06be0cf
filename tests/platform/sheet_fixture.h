// A small sheet entry of our own for the property-sheet host tests: a handful
// of items of every kind, a callback whose answers a test chooses, and a log
// of everything the host asked.
#pragma once

#include "platform/dialogs/dialogs.h"
#include "platform/sheets/front_end.h"
#include "platform/sheets/records.h"
#include "platform/sheets/scripted_front_end.h"
#include "platform/text/string_resources.h"

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace sheet_test {

// Item positions in the test sheet.
enum Item { kGroup, kPaper, kCopies, kDuplex, kHidden, kDisabled, kQuiet, kItemCount };

// The test module's resources: strings, a three-button dialog and a one-button one.
inline int g_moduleTag;
// The address of g_moduleTag serves as the module handle; its value is never read. The tables are
// static so that the registered pointers stay valid, and repeated calls register the same module
// again.
inline HINSTANCE ModuleHandle() {
    static const STRINGRESOURCE strings[] = {{1, u"Copies"}, {2, u" copies"}, {3, u"Collate"}, {4, u"Test Sheet"}};
    static const DIALOGCONTROL conflicts[] = {
        {DLGCLASS_STATIC, IDC_STATIC, u"These settings conflict.", 8, 4, 222, 19, WS_CHILD | WS_VISIBLE},
        {DLGCLASS_STATIC, 102, u"", 15, 42, 100, 8, WS_CHILD | WS_VISIBLE},
        {DLGCLASS_STATIC, 109, u"Click RESOLVE to resolve.", 7, 73, 207, 8, WS_CHILD | WS_VISIBLE},
        {DLGCLASS_BUTTON, 108, u"&Resolve", 96, 116, 40, 14, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON},
        {DLGCLASS_BUTTON, IDCANCEL, u"&Cancel", 141, 116, 40, 14, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON},
        {DLGCLASS_BUTTON, 101, u"&Ignore", 186, 116, 40, 14, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON},
    };
    static const DIALOGCONTROL about[] = {
        {DLGCLASS_STATIC, 301, u"LOGO", 46, 25, 130, 32, WS_CHILD | WS_VISIBLE | SS_BITMAP},
        {DLGCLASS_BUTTON, IDOK, u"OK", 214, 157, 50, 14, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON},
    };
    // The number after each control array is its length, 6 and 2, and must change along with the
    // array. The same holds for the counts in the module record below.
    static const DIALOGRESOURCE dialogs[] = {
        {100, u"Conflicts", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, nullptr, 8, 35, 26, 234, 136,
         conflicts, 6},
        {300, u"About", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, nullptr, 8, 0, 0, 271, 178, about, 2},
    };
    static const ICONRESOURCE icons[] = {{600, "<svg/>"}};
    static const BITMAPRESOURCE bitmaps[] = {{u"LOGO", "<svg id=\"logo\"/>"}};
    static const RESOURCEMODULE module = {strings, 4, dialogs, 2, icons, 1, bitmaps, 1};
    psui::platform::resources::RegisterModuleResources(&g_moduleTag, &module);
    return &g_moduleTag;
}

// Carries a numeric resource ID in a string pointer, as MAKEINTRESOURCE does. Such a value must be
// looked up in a module's strings and never dereferenced.
inline PWSTR Id(UINT id) { return reinterpret_cast<PWSTR>(static_cast<ULONG_PTR>(id)); }

// A test fills in the first group of fields and passes the object to RunSheet; Entry and Callback
// then log what the host asked. The records store this object's address, so it must not be moved
// or destroyed during the run.
struct TestSheet {
    // What the test sets up.
    WORD sheetFlags = CPSUIF_UPDATE_PERMISSION | CPSUIF_ABOUT_CALLBACK;
    // A predefined page set is a small number that Build puts in the pDlgPage pointer, so it isn't
    // the address of a page array.
    ULONG_PTR pageSet = CPSUI_PDLGPAGE_DOCPROP;
    bool failInit = false;
    bool addPage = true;
    std::function<void(COMPROPSHEETUI&)> tweak;       // before the page is added
    std::function<LONG(CPSUICBPARAM&)> onCallback;    // the callback's answer
    std::function<void()> onSetResult;                // while the result is delivered

    // What the host did.
    struct Call {
        // One callback as it arrived: sels and flags hold the state of the whole item array at
        // that moment, indexed by the Item positions, not just the current item's.
        WORD reason;
        int index;  // of pCurItem, -1 for none
        LONG oldSel;
        std::vector<LONG> sels;
        std::vector<DWORD> flags;
    };
    std::vector<WORD> reasons;
    std::vector<Call> calls;
    // Stays -1 until the SET_RESULT request arrives, so a test can tell a run that never delivered
    // a result from one that delivered 0 or more.
    LRESULT setResult = -1;
    LONG_PTR added = 0;
    DWORD addedCount = 0;
    std::u16string loadedString;
    LONG_PTR loadedLength = -1;
    std::vector<LONG> finalSels;
    std::vector<DWORD> finalFlags;

    // The records, alive from INIT to DESTROY.
    struct Records {
        // These members point into one another: items to types, types to params, and the sheet to
        // items. They live in one heap allocation whose address stays fixed until DESTROY.
        COMPROPSHEETUI sheet{};
        OPTITEM items[kItemCount]{};
        OPTTYPE types[kItemCount]{};
        OPTPARAM params[kItemCount][3]{};
        EXTCHKBOX box{};
    };
    std::unique_ptr<Records> records;

    OPTITEM* items() { return records->items; }

    // Starts from zeroed records on each call, so nothing a test or the host changed in an earlier
    // run carries over.
    void Build() {
        records = std::make_unique<Records>();
        Records& r = *records;
        // Fills one choice of an item. Each item has room for three, so k must stay below 3.
        auto param = [&](int item, int k, PWSTR data, ULONG_PTR icon, BYTE flags = 0, LPARAM lParam = 0) {
            r.params[item][k] = {kCbOptParam, flags, 0, {}, data, icon, lParam};
        };
        auto item = [&](int i, PWSTR name, BYTE level, BYTE type, WORD count, LONG sel, DWORD flags) {
            r.items[i].cbSize = kCbOptItem;
            r.items[i].Level = level;
            r.items[i].Flags = flags;
            r.items[i].pName = name;
            r.items[i].Sel = sel;
            r.items[i].HelpIndex = 1000 + i;
            r.items[i].UserData = static_cast<ULONG_PTR>(i);
            // An item without choices keeps a null pOptType. The group heading is built this way,
            // so code that walks the items must check the pointer before reading the type.
            if (count == 0) return;
            r.types[i] = {kCbOptType, type, 0, count, 0, 0, {}, {}, r.params[i]};
            r.items[i].pOptType = &r.types[i];
        };
        item(kGroup, const_cast<PWSTR>(u"Paper Handling"), 1, 0, 0, IDI_CPSUI_INSTALLABLE_OPTION,
             OPTIF_COLLAPSE);
        // Level 2 places this item under the level 1 heading before it, which starts collapsed.
        // Sel 0 is a position in the params array and so means Letter, whatever order the sorted
        // list shows.
        item(kPaper, const_cast<PWSTR>(u"Paper"), 2, TVOT_LISTBOX, 3, 0, OPTIF_CALLBACK);
        r.types[kPaper].Style = OTS_LBCB_SORT;
        r.items[kPaper].DMPubID = DMPUB_FORMNAME;
        param(kPaper, 0, const_cast<PWSTR>(u"Letter"), IDI_CPSUI_STD_FORM);
        param(kPaper, 1, const_cast<PWSTR>(u"A4"), IDI_CPSUI_STD_FORM);
        param(kPaper, 2, const_cast<PWSTR>(u"Envelope"), IDI_CPSUI_ENVELOPE, OPTPF_OVERLAY_WARNING_ICON);
        item(kCopies, Id(1), 1, TVOT_UDARROW, 2, 1, OPTIF_CALLBACK | OPTIF_ECB_CHECKED);
        param(kCopies, 0, Id(2), IDI_CPSUI_COPY);
        // For an up-down control the second parameter holds the range: the icon field is the
        // lowest value, 1, and lParam the highest, 99. Here Sel is the number itself, so the
        // initial 1 means one copy.
        param(kCopies, 1, nullptr, 1, 0, 99);
        r.box = {kCbExtChkBox, 0, {}, {}, Id(3), nullptr, Id(IDS_CPSUI_COLLATED), IDI_CPSUI_COLLATE};
        r.items[kCopies].pExtChkBox = &r.box;
        item(kDuplex, Id(IDS_CPSUI_DUPLEX), 1, TVOT_3STATES, 3, 0, OPTIF_CALLBACK);
        param(kDuplex, 0, Id(IDS_CPSUI_NONE), IDI_CPSUI_DUPLEX_NONE);
        param(kDuplex, 1, Id(IDS_CPSUI_SHORT_SIDE), IDI_CPSUI_DUPLEX_HORZ);
        // Hides a single choice, while the item itself stays visible. Position 2 still exists in
        // the array, so the count remains 3.
        param(kDuplex, 2, Id(IDS_CPSUI_LONG_SIDE), IDI_CPSUI_DUPLEX_VERT, OPTPF_HIDE);
        // This item and the next keep OPTIF_CALLBACK although one is hidden and the other
        // disabled, so a missing callback for them can't be explained by a missing flag.
        item(kHidden, const_cast<PWSTR>(u"Secret"), 1, TVOT_2STATES, 2, 0, OPTIF_CALLBACK | OPTIF_HIDE);
        param(kHidden, 0, Id(IDS_CPSUI_YES), 0);
        param(kHidden, 1, Id(IDS_CPSUI_NO), 0);
        item(kDisabled, const_cast<PWSTR>(u"Locked"), 1, TVOT_2STATES, 2, 0, OPTIF_CALLBACK | OPTIF_DISABLED);
        param(kDisabled, 0, Id(IDS_CPSUI_YES), 0);
        param(kDisabled, 1, Id(IDS_CPSUI_NO), 0);
        // Has no OPTIF_CALLBACK, which makes it the visible, enabled item for checking a change
        // that doesn't ask for a callback.
        item(kQuiet, const_cast<PWSTR>(u"Quiet"), 1, TVOT_2STATES, 2, 0, 0);
        param(kQuiet, 0, Id(IDS_CPSUI_YES), 0);
        param(kQuiet, 1, Id(IDS_CPSUI_NO), 0);

        COMPROPSHEETUI& s = r.sheet;
        s.cbSize = kCbComPropSheetUi;
        s.Flags = sheetFlags;
        s.hInstCaller = ModuleHandle();
        s.pCallerName = Id(4);
        // Callback is static, so this is how it finds its way back to the object.
        s.UserData = reinterpret_cast<ULONG_PTR>(this);
        s.pfnCallBack = &Callback;
        s.pOptItem = r.items;
        s.cOptItem = kItemCount;
        s.pDlgPage = reinterpret_cast<DLGPAGE*>(pageSet);
        s.IconID = IDI_CPSUI_POSTSCRIPT;
    }

    // Reads the live records, so it may be called only between Build in INIT and the reset in
    // DESTROY; outside that span the pointer is null.
    void Snapshot(std::vector<LONG>& sels, std::vector<DWORD>& flags) {
        sels.clear();
        flags.clear();
        for (const OPTITEM& i : records->items) {
            sels.push_back(i.Sel);
            flags.push_back(i.Flags);
        }
    }

    static LONG Callback(CPSUICBPARAM* p) {
        auto* self = reinterpret_cast<TestSheet*>(p->UserData);
        // The index is the distance from the start of the item array: a pointer to the third item
        // gives 2, kCopies. A null current item gives -1, which no real position can equal.
        Call call{p->Reason, p->pCurItem ? static_cast<int>(p->pCurItem - p->pOptItem) : -1, p->OldSel, {}, {}};
        self->Snapshot(call.sels, call.flags);
        // Logged before the test's answer runs, so changes that onCallback makes to the items
        // appear in the next entry, not in this one.
        self->calls.push_back(call);
        return self->onCallback ? self->onCallback(*p) : CPSUICB_ACTION_NONE;
    }

    // Serves the host's requests in turn: INIT builds and adds the page, GET_INFO_HEADER describes
    // the window, SET_RESULT stores the outcome and DESTROY frees the records. The reason is
    // logged before the switch, so refused and unhandled requests are in the log too.
    static LONG Entry(PROPSHEETUI_INFO* info, LPARAM lParam) {
        auto* self = reinterpret_cast<TestSheet*>(info->lParamInit);
        self->reasons.push_back(info->Reason);
        switch (info->Reason) {
            case PROPSHEETUI_REASON_INIT: {
                // Refuses before anything is built or added, so records stays null in such a run.
                if (self->failInit) return -1;
                WCHAR buffer[8];
                self->loadedLength = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_LOAD_CPSUI_STRINGW,
                                                           reinterpret_cast<LPARAM>(buffer),
                                                           (LPARAM{IDS_CPSUI_PORTRAIT} << 16) | 8);
                self->loadedString = buffer;
                self->Build();
                // Runs on finished records that the host hasn't been given yet, so a test can
                // alter or break a field and see how the page is received.
                if (self->tweak) self->tweak(self->records->sheet);
                if (self->addPage) {
                    // The return value and the count written through the last argument are kept
                    // separately, so a test can check both. With addPage false they keep their
                    // initial zeros.
                    self->added = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW,
                                                        reinterpret_cast<LPARAM>(&self->records->sheet),
                                                        reinterpret_cast<LPARAM>(&self->addedCount));
                }
                info->UserData = reinterpret_cast<ULONG_PTR>(self);
                info->Result = 0;
                return 1;
            }
            case PROPSHEETUI_REASON_GET_INFO_HEADER: {
                auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
                header->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
                header->pTitle = const_cast<PWSTR>(u"Test Printer");
                header->hInst = ModuleHandle();
                header->IconID = IDI_CPSUI_POSTSCRIPT;
                return 1;
            }
            case PROPSHEETUI_REASON_SET_RESULT: {
                auto* result = reinterpret_cast<SETRESULT_INFO*>(lParam);
                self->setResult = result->Result;
                // Comes before the snapshot, so item changes made while the result is delivered
                // show up in finalSels and finalFlags.
                if (self->onSetResult) self->onSetResult();
                self->Snapshot(self->finalSels, self->finalFlags);
                info->Result = static_cast<ULONG_PTR>(result->Result);
                return 1;
            }
            case PROPSHEETUI_REASON_DESTROY:
                // Frees the items together with the types and choices they point to. Checks made
                // after the run must use the logged copies, as items() would follow a null
                // pointer.
                self->records.reset();
                return 1;
        }
        return -1;
    }
};

// Wraps the scripted front end and keeps every view it was shown.
class Recorder final : public psui::platform::sheets::FrontEnd {
public:
    // Borrows the scripted front end, which must outlive this object.
    explicit Recorder(psui::platform::sheets::ScriptedFrontEnd& script) : script_(script) {}
    psui::platform::sheets::UserAction NextAction(const psui::platform::sheets::SheetView& view) override {
        // The view is copied before the script is asked, so the list shows what the user faced
        // when choosing the action, in the order of the requests.
        views.push_back(view);
        return script_.NextAction(view);
    }
    bool ActionRefused(const psui::platform::sheets::UserAction& a, const std::string& why) override {
        return script_.ActionRefused(a, why);
    }
    std::optional<int> AnswerDialog(const psui::platform::sheets::DialogView& d) override {
        dialogs.push_back(d);
        return script_.AnswerDialog(d);
    }
    void ViewChanged(const psui::platform::sheets::SheetView& view, const std::vector<int>& redrawn) override {
        // The parameter hides the member of the same name, hence the explicit this. The notice is
        // kept here and not passed on to the script.
        this->redrawn.push_back(redrawn);
        (void)view;
    }
    void ItemChanged(const psui::platform::sheets::SheetView& view, int index) override {
        // Storing the callback count fixes the order of events: a change shown before the first
        // callback finishes carries 0, one shown after it carries 1. The index must be valid for
        // the view's items.
        itemChanges.push_back({index, view.items[static_cast<std::size_t>(index)].sel, callbacksDone});
    }
    void CallbackDone(const psui::platform::sheets::CallbackEvent& e) override {
        // Counted before the script is told, so anything reported from then on sees this callback
        // as done.
        ++callbacksDone;
        script_.CallbackDone(e);
    }
    // Keeps the latest reason and doesn't forward it; RunSheet copies it into the run's result.
    void SheetFailed(const std::string& why) override { failure = why; }
    void SheetClosed(LRESULT result, bool aborted) override { script_.SheetClosed(result, aborted); }

    std::vector<psui::platform::sheets::SheetView> views;
    std::vector<psui::platform::sheets::DialogView> dialogs;
    std::vector<std::vector<int>> redrawn;
    struct ItemChange {
        int index;
        LONG sel;             // as the view showed it
        int callbacksBefore;  // callbacks already done then
        // Compares the three members in order, so tests can check whole lists of changes with one
        // expectation.
        bool operator==(const ItemChange&) const = default;
    };
    std::vector<ItemChange> itemChanges;
    int callbacksDone = 0;
    std::string failure;

private:
    psui::platform::sheets::ScriptedFrontEnd& script_;
};

// One run of the test sheet with a script: the call's return, *pResult, the
// transcript and the front end's error.
struct SheetRun {
    LONG returned = 0;
    // A recognisable starting value: if it is still there after the run, nothing was written
    // through the result pointer.
    DWORD result = 0xDEAD;
    std::string transcript;
    std::string error;
    std::vector<psui::platform::sheets::SheetView> views;
    std::vector<psui::platform::sheets::DialogView> dialogs;
    std::vector<std::vector<int>> redrawn;
    std::vector<Recorder::ItemChange> itemChanges;
    std::string failure;
};

// Loads the script, installs a recorder around it, runs the sheet to its end and gathers what was
// seen. The call is synchronous, so the returned run is complete and holds its own copies.
inline SheetRun RunSheet(TestSheet& sheet, const std::string& script,
                    psui::platform::sheets::ScriptedFrontEnd::Format format = psui::platform::sheets::ScriptedFrontEnd::Format::Json) {
    std::ostringstream out;
    psui::platform::sheets::ScriptedFrontEnd frontEnd(out, format);
    SheetRun run;
    if (!frontEnd.Load(script)) {
        run.error = frontEnd.Error();
        // A script that doesn't load ends the run before the host is called. The -2 marks this
        // case, with the reason in error, while the sheet's logs stay untouched.
        run.returned = -2;
        return run;
    }
    Recorder recorder(frontEnd);
    // Declared after the recorder, so it is destroyed first and the host never holds a pointer to
    // a recorder that is gone.
    psui::platform::sheets::ScopedFrontEnd installed(&recorder);
    run.returned = CommonPropertySheetUIW(nullptr, &TestSheet::Entry, reinterpret_cast<LPARAM>(&sheet), &run.result);
    run.transcript = out.str();
    run.error = frontEnd.Error();
    // Moving is fine at this point, because the sheet call has returned and the recorder is about
    // to end with this function.
    run.views = std::move(recorder.views);
    run.dialogs = std::move(recorder.dialogs);
    run.redrawn = std::move(recorder.redrawn);
    run.itemChanges = std::move(recorder.itemChanges);
    run.failure = recorder.failure;
    return run;
}

}  // namespace sheet_test
