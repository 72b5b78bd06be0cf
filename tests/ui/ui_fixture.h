// Fixtures of the sheet framework tests: a printer in a scratch spool store
// whose PPD has installable options and constraints between them and the
// document features, and an instance of it that closes itself.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/sheets/view_model.h"
#include "tests/query/query_fixture.h"
#include "ui/framework/uidata.h"

namespace psui::test::ui {

using psui::test::query::Ppd;
using psui::test::query::ScratchPrinter;

// Installable: a duplex unit and an envelope feeder that needs it, and an
// option group without options. Document: trays, duplex, page sizes. The
// feeder's absence rules out the envelope tray; the envelope tray rules out
// Legal; without the duplex unit there is no long-edge duplex.
inline std::string ConstrainedPpd() {
    std::string body(psui::test::query::kPageSizes);
    body += R"(*OpenUI *InputSlot/Paper Source: PickOne
*DefaultInputSlot: Upper
*InputSlot Upper/Upper Tray: "upper"
*InputSlot Envelope/Envelope Tray: "envelope"
*CloseUI: *InputSlot
*OpenUI *Duplex/Double-Sided: PickOne
*DefaultDuplex: None
*Duplex None/Off: "none"
*Duplex DuplexNoTumble/Long Edge: "long"
*Duplex DuplexTumble/Short Edge: "short"
*CloseUI: *Duplex
*OpenGroup: InstallableOptions/Installable Options
*OpenUI *OptDuplexUnit/Duplex Unit: Boolean
*DefaultOptDuplexUnit: False
*OptDuplexUnit True/Installed: ""
*OptDuplexUnit False/Not Installed: ""
*CloseUI: *OptDuplexUnit
*OpenUI *OptEnvFeeder/Envelope Feeder: Boolean
*DefaultOptEnvFeeder: False
*OptEnvFeeder True/Installed: ""
*OptEnvFeeder False/Not Installed: ""
*CloseUI: *OptEnvFeeder
*CloseGroup: InstallableOptions
*UIConstraints: *OptDuplexUnit False *OptEnvFeeder True
*UIConstraints: *OptEnvFeeder True *OptDuplexUnit False
*UIConstraints: *OptEnvFeeder False *InputSlot Envelope
*UIConstraints: *InputSlot Envelope *OptEnvFeeder False
*UIConstraints: *InputSlot Envelope *PageSize Legal
*UIConstraints: *PageSize Legal *InputSlot Envelope
*UIConstraints: *OptDuplexUnit False *Duplex DuplexNoTumble
)";
    return Ppd(body);
}

// An instance of a printer, released through the destroy path.
inline psui::ui::UiDataPtr Open(HANDLE hPrinter, const DEVMODEW* pdmIn = nullptr) {
    return psui::ui::UiDataPtr(FillUiData(hPrinter, pdmIn));
}

// A control of a dialog as the front end saw it.
inline const psui::platform::sheets::ControlView& Control(const psui::platform::sheets::DialogView& dialog, int id) {
    for (const auto& c : dialog.controls)
        if (c.id == id) return c;
    throw std::runtime_error("no control " + std::to_string(id));
}

inline std::u16string Text(const WCHAR* p) { return p != nullptr ? std::u16string(p) : std::u16string(); }

}  // namespace psui::test::ui
