// psui sheet document: the document sheet of a printer as an application
// opens it (DrvDocumentProperties with a prompt), either listed as its item
// tree, played through a script of user actions, or shown in a browser.
#include "cli/browser_sheet.h"
#include "cli/commands.h"
#include "cli/document_sheet.h"
#include "cli/sheet_runner.h"

#include "platform/sheets/property_headers.h"

#include <iostream>
#include <memory>

namespace psui::cli {
namespace {

// Filled while the command line is parsed and read only when the command runs. An empty output
// means that no file is written.
struct DocumentSheetOptions {
    std::string printer;
    std::string devmode;
    std::string output;
    bool advanced = false;
    bool noPermission = false;
    SheetRunOptions run;
    BrowserRunOptions browser;
};

// One DocumentSheetCall lives through the whole run: it launches the sheet, supplies the PPD and
// afterwards writes the resulting devmode.
int RunDocumentSheet(const GlobalOptions& global, const DocumentSheetOptions& o) {
    DocumentSheetCall call(global, o.printer, o.devmode);
    const DWORD modes = (o.advanced ? DM_ADVANCED : 0) | (o.noPermission ? DM_NOPERMISSION : 0);
    const std::string what = "printer " + o.printer;
    // Captures call and modes by reference, so it must not be kept beyond this function.
    auto launch = [&] { return call.Launch(modes); };
    // The browser is the fallback: either --list or a script selects RunSheet instead.
    const bool inBrowser = !o.run.list && o.run.script.empty();
    // The options are const here, so the output path is added to a copy.
    BrowserRunOptions browser = o.browser;
    browser.savedTo = o.output;
    const SheetOutcome outcome =
        inBrowser ? RunSheetInBrowser(browser, what, launch, call.Ppd(), std::cout)
                  : RunSheet(o.run, what, launch, PpdRulingText(call.Ppd()), std::cout);
    // Listing succeeds whatever the outcome, and returns before the write, so --output has no
    // effect with --list.
    if (o.run.list) return 0;
    // Only OK writes the file; after Cancel an existing one stays as it was.
    if (outcome == SheetOutcome::Ok && !o.output.empty()) call.WriteOutput(o.output);
    return SheetExitStatus(outcome);
}

void AddDocument(CLI::App& group, GlobalOptions& global) {
    auto* cmd = group.add_subcommand("document", "The document sheet of a printer: in a browser, listed, or played from a script");
    // The parser keeps references to these fields and writes them after this function has
    // returned. The copy of the pointer in the callback keeps them alive until then.
    auto o = std::make_shared<DocumentSheetOptions>();
    cmd->add_option("PRINTER", o->printer, "Printer name")->required();
    cmd->add_option("--devmode", o->devmode, "The application's devmode (IN), merged into the sheet's");
    cmd->add_option("-o,--output", o->output, "Write the devmode the caller gets on OK (OUT)");
    cmd->add_flag("--advanced", o->advanced, "The advanced page set");
    cmd->add_flag("--no-permission", o->noPermission, "The user may look but not change");
    AddSheetRunOptions(cmd, o->run);
    AddBrowserRunOptions(cmd, o->browser);
    cmd->footer(
        "Without --list or --script the sheet opens in a browser (the URL is printed).\n"
        "Script: one action per line: select ITEM CHOICE, set ITEM NUMBER, check ITEM on|off,\n"
        "press ok|cancel|undo|about, answer BUTTON (for the next dialog or message box).\n"
        "Exit status: 0 OK, 2 Cancel, 1 usage or script error.");
    // The status travels through global.exitCode because a callback returns nothing; global must
    // therefore outlive the parser.
    cmd->callback([o, &global] { global.exitCode = RunDocumentSheet(global, *o); });
}

void FillSheetGroup(CLI::App* group, GlobalOptions& global) {
    // Exactly one subcommand is needed, so "psui sheet" alone is a usage error.
    group->require_subcommand(1);
    AddDocument(*group, global);
    AddPrinterSheetCommand(*group, global);
}

}  // namespace

void AddSheetCommands(CLI::App& app, GlobalOptions& global) {
    AddGroup(app, "sheet", "Property sheets as the platform shows them",
             [&global](CLI::App& group) { FillSheetGroup(&group, global); });
}

}  // namespace psui::cli
