// Fixtures of the printer sheet tests: a PPD with trays, manual feed, an
// envelope feeder the envelope tray needs, installed memory with a 64 KB
// option and two device fonts; the sheet opened through its entry with a
// service function that keeps the sheet it is given, so that a test can look
// at the items and call the callback as the library would; and runs through
// the property-sheet host with a script.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/sheets/scripted_front_end.h"
#include "platform/spooler/spooler.h"
#include "tests/platform/sheet_fixture.h"
#include "tests/query/query_fixture.h"
#include "tests/ui/doc_sheet_fixture.h"
#include "ui/printer/printer_properties.h"

namespace psui::test::printersheet {

using psui::test::query::Ppd;
using psui::test::query::ScratchPrinter;
using psui::test::ui::document::Label;

// The feeder's absence rules out the envelope tray, which can't take Legal;
// the feeder needs more than the 64 KB of memory.
inline std::string PrinterSheetPpd() {
    std::string body(psui::test::query::kPageSizes);
    body += R"ppd(*FreeVM: "2097152"
*OpenUI *InputSlot/Paper Source: PickOne
*DefaultInputSlot: Upper
*InputSlot Upper/Upper Tray: "upper"
*InputSlot Envelope/Envelope Tray: "envelope"
*CloseUI: *InputSlot
*OpenUI *ManualFeed/Manual Feed: Boolean
*DefaultManualFeed: False
*ManualFeed True: "manual"
*ManualFeed False: "auto"
*CloseUI: *ManualFeed
*OpenGroup: InstallableOptions/Installable Options
*OpenUI *OptEnvFeeder/Envelope Feeder: Boolean
*DefaultOptEnvFeeder: False
*OptEnvFeeder True/Installed: ""
*OptEnvFeeder False/Not Installed: ""
*CloseUI: *OptEnvFeeder
*OpenUI *InstalledMemory/Installed Memory: PickOne
*DefaultInstalledMemory: 2MB
*InstalledMemory 2MB/2 MB: ""
*InstalledMemory 64KB/64 KB: ""
*CloseUI: *InstalledMemory
*CloseGroup: InstallableOptions
*VMOption 2MB: "2097152"
*VMOption 64KB: "65536"
*UIConstraints: *OptEnvFeeder False *InputSlot Envelope
*UIConstraints: *InputSlot Envelope *OptEnvFeeder False
*UIConstraints: *InputSlot Envelope *PageSize Legal
*UIConstraints: *PageSize Legal *InputSlot Envelope
*UIConstraints: *VMOption 64KB *OptEnvFeeder True
*UIConstraints: *OptEnvFeeder True *VMOption 64KB
*Font Courier: Standard "(001.004)" Standard ROM
*Font Helvetica: Standard "(001.006)" Standard ROM
)ppd";
    return Ppd(body);
}

// Item positions in PrinterSheetPpd's sheet on code page 1252 with two faces.
enum PrinterItem {
    kMemory, kTrayHeader, kUpperTray, kEnvelopeTray, kManualTray, kSubstMode, kTableHeader, kFirstLine,
    kSecondLine, kTimeoutHeader, kJobTimeout, kWaitTimeout, kOptionsHeader, kFeeder, kInstalledMemory,
    kPrinterItemCount
};

// The sheet as its entry builds it, with the items left to the test.
class OpenedSheet {
public:
    explicit OpenedSheet(HANDLE hPrinter, WORD flags = 0, PWSTR name = nullptr) {
        header_ = {kCbDevicePropertyHeader, flags, hPrinter, name};
        info_.cbSize = sizeof(info_);
        info_.Reason = PROPSHEETUI_REASON_INIT;
        info_.pfnComPropSheet = Keep;
        info_.hComPropSheet = this;
        info_.lParamInit = reinterpret_cast<LPARAM>(&header_);
        opened_ = DrvDevicePropertySheets(&info_, 0);
    }
    ~OpenedSheet() {
        if (opened_ != 1) return;
        info_.Reason = PROPSHEETUI_REASON_DESTROY;
        EXPECT_EQ(DrvDevicePropertySheets(&info_, 0), 1);
    }
    OpenedSheet(const OpenedSheet&) = delete;
    OpenedSheet& operator=(const OpenedSheet&) = delete;

    LONG opened() const { return opened_; }
    PROPSHEETUI_INFO& info() { return info_; }
    COMPROPSHEETUI* sheet() const { return sheet_; }
    UIDATA* ui() const { return reinterpret_cast<UIDATA*>(info_.UserData); }
    OPTITEM& item(int i) const { return sheet_->pOptItem[i]; }
    WORD count() const { return sheet_ != nullptr ? sheet_->cOptItem : 0; }

    // The callback as the library calls it after the user changed item i
    // (its selection already set); the action answered.
    LONG Change(int i, LONG sel, WORD reason = CPSUICB_REASON_SEL_CHANGED) {
        const LONG old = item(i).Sel;
        item(i).Sel = sel;
        item(i).Flags |= OPTIF_CHANGEONCE;
        return Call(reason, &item(i), old);
    }
    LONG Call(WORD reason, OPTITEM* current = nullptr, LONG oldSel = 0) {
        CPSUICBPARAM p{};
        p.cbSize = sizeof(p);
        p.Reason = reason;
        p.cOptItem = sheet_->cOptItem;
        p.OldSel = oldSel;
        p.pOptItem = sheet_->pOptItem;
        p.pCurItem = current;
        p.UserData = sheet_->UserData;
        const LONG action = sheet_->pfnCallBack(&p);
        result_ = p.Result;
        return action;
    }
    ULONG_PTR result() const { return result_; }

private:
    static LONG_PTR Keep(HANDLE h, UINT function, LPARAM lParam1, LPARAM) {
        if (function != CPSFUNC_ADD_PCOMPROPSHEETUIW) return 0;
        static_cast<OpenedSheet*>(h)->sheet_ = reinterpret_cast<COMPROPSHEETUI*>(lParam1);
        return 1;
    }

    DEVICEPROPERTYHEADER header_{};
    PROPSHEETUI_INFO info_{};
    COMPROPSHEETUI* sheet_ = nullptr;
    LONG opened_ = 0;
    ULONG_PTR result_ = 0;
};

// The text of choice k of an item.
inline std::string ChoiceText(const OPTITEM& item, LONG k) {
    if (item.pOptType == nullptr || k < 0 || k >= item.pOptType->Count) return "?";
    return Label(item.pOptType->pOptParam[k].pData);
}

// The choice of an item whose text is `text`, -1 when none.
inline LONG ChoiceOf(const OPTITEM& item, const std::string& text) {
    for (WORD k = 0; item.pOptType != nullptr && k < item.pOptType->Count; ++k)
        if (Label(item.pOptType->pOptParam[k].pData) == text) return k;
    return -1;
}

// A stored value's bytes, empty when there is none.
inline std::vector<BYTE> StoredValue(HANDLE hPrinter, const WCHAR* name) {
    DWORD type = 0, needed = 0;
    GetPrinterDataW(hPrinter, name, &type, nullptr, 0, &needed);
    std::vector<BYTE> bytes(needed);
    if (needed == 0 || GetPrinterDataW(hPrinter, name, &type, bytes.data(), needed, &needed) != ERROR_SUCCESS)
        return {};
    return bytes;
}

// The stored values the printer sheet writes, to compare before and after.
inline std::vector<std::vector<BYTE>> StoredSettings(HANDLE hPrinter) {
    std::vector<std::vector<BYTE>> values;
    for (const WCHAR* name : {u"PrinterData", u"PrinterDataSize", u"FreeMem", u"PrinterHT", u"TrayFormTable",
                              u"TrayFormSize", u"TTFontSubTable", u"TTFontSubTableSize"})
        values.push_back(StoredValue(hPrinter, name));
    return values;
}

// A run of the sheet through the host.
struct HostRun {
    LONG returned = 0;
    DWORD result = 0;
    std::string transcript;
    std::string error;
    std::vector<psui::platform::sheets::SheetView> views;
};

// The sheet entry through CommonPropertySheetUIW, as the spooler starts it,
// or (entry null) PrinterProperties, with the scripted user.
inline HostRun RunScript(HANDLE hPrinter, const std::string& script, WORD flags = 0, bool throughPrinterProperties = false) {
    std::ostringstream transcript;
    psui::platform::sheets::ScriptedFrontEnd frontEnd(transcript, psui::platform::sheets::ScriptedFrontEnd::Format::Text);
    EXPECT_TRUE(frontEnd.Load(script)) << frontEnd.Error();
    sheet_test::Recorder recorder(frontEnd);
    psui::platform::sheets::ScopedFrontEnd installed(&recorder);
    HostRun run;
    std::u16string name = u"Sheet Test";
    DEVICEPROPERTYHEADER header{kCbDevicePropertyHeader, flags, hPrinter, name.data()};
    if (throughPrinterProperties)
        run.returned = PrinterProperties(nullptr, hPrinter);
    else
        run.returned = CommonPropertySheetUIW(nullptr, DrvDevicePropertySheets, reinterpret_cast<LPARAM>(&header),
                                              &run.result);
    run.transcript = transcript.str();
    run.error = frontEnd.Error();
    run.views = std::move(recorder.views);
    return run;
}

}  // namespace psui::test::printersheet
