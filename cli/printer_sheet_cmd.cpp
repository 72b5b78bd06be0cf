// psui sheet printer: the printer sheet of a printer, listed as its item tree,
// played through a script of user actions or shown in a browser; OK applies
// to the store.
// Opened as an application opens a printer's properties (PrinterProperties,
// which finds out whether the user may change the printer), or, with
// --no-permission, through the sheet entry with the printer marked read-only.
#include "cli/browser_sheet.h"
#include "cli/commands.h"
#include "cli/cups_printer.h"
#include "cli/query_support.h"
#include "cli/sheet_runner.h"

#include "platform/sheets/property_headers.h"
#include "store/ppd_cache.h"
#include "ui/printer/printer_properties.h"

#include <iostream>
#include <memory>

namespace psui::cli {
namespace {

struct PrinterSheetOptions {
    std::string printer;
    bool noPermission = false;
    SheetRunOptions run;
    BrowserRunOptions browser;
};

struct PpdRelease {
    void operator()(PPDOBJ* ppd) const { UnloadPpdFile(ppd); }
};

int RunPrinterSheet(const GlobalOptions& global, const PrinterSheetOptions& o) {
    StorePrinter opened(global, o.printer);
    std::u16string name = *psui::platform::text::Utf8ToUtf16(o.printer);  // StorePrinter checked it
    // For naming what rules a choice out; without it the sheet fails to open on its own.
    std::unique_ptr<PPDOBJ, PpdRelease> ppd(LoadPpdFile(opened.get(), TRUE));
    const std::string what = "printer " + o.printer;
    DEVICEPROPERTYHEADER header{kCbDevicePropertyHeader, DPS_NOPERMISSION, opened.get(), name.data()};
    SheetLaunch launch = [&] {
        if (o.noPermission) {
            DWORD result = 0;
            return CommonPropertySheetUIW(nullptr, DrvDevicePropertySheets, reinterpret_cast<LPARAM>(&header),
                                          &result);
        }
        return static_cast<LONG>(PrinterProperties(nullptr, opened.get()));
    };
    // A printer bound to a CUPS queue: the installed options Apply changes
    // go to the queue too, after the store has them.
    const std::optional<std::string> queue = o.run.list ? std::nullopt : BoundQueue(o.printer);
    std::optional<InstalledSelections> before;
    if (queue) before = ReadInstalledSelections(opened.get(), o.printer);
    const bool inBrowser = !o.run.list && o.run.script.empty();
    const SheetOutcome outcome = inBrowser
                                     ? RunSheetInBrowser(o.browser, what, launch, ppd.get(), std::cout)
                                     : RunSheet(o.run, what, launch, PpdRulingText(ppd.get()), std::cout);
    if (queue && outcome == SheetOutcome::Ok && ReadInstalledSelections(opened.get(), o.printer) != *before) {
        try {
            std::cout << PushInstalledOptions(opened.get(), o.printer, *queue, &*before) << "\n";
        } catch (const CommandError& e) {
            // The store keeps what the sheet applied; the queue did not follow.
            std::cout << e.what() << "\n";
        }
    }
    return o.run.list ? 0 : SheetExitStatus(outcome);
}

}  // namespace

void AddPrinterSheetCommand(CLI::App& sheetGroup, GlobalOptions& global) {
    auto* cmd = sheetGroup.add_subcommand(
        "printer", "The printer sheet of a printer: in a browser, listed, or played from a script; OK stores the settings");
    auto o = std::make_shared<PrinterSheetOptions>();
    cmd->add_option("PRINTER", o->printer, "Printer name")->required();
    cmd->add_flag("--no-permission", o->noPermission, "The user may look but not change");
    AddSheetRunOptions(cmd, o->run);
    AddBrowserRunOptions(cmd, o->browser);
    cmd->footer(
        "Without --list or --script the sheet opens in a browser (the URL is printed).\n"
        "Without --no-permission the sheet is read-only for a user who can't write the spool store.\n"
        "Script: one action per line: select ITEM CHOICE, set ITEM NUMBER, check ITEM on|off,\n"
        "press ok|cancel|undo|about, answer BUTTON (for the next dialog or message box).\n"
        "Exit status: 0 OK (settings stored), 2 Cancel, 1 usage or script error.");
    cmd->callback([o, &global] { global.exitCode = RunPrinterSheet(global, *o); });
}

}  // namespace psui::cli
