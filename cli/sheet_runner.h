// Running a property sheet from the psui command: the document sheet, the
// printer sheet and the browser front end share it. The sheet is started as
// the platform starts it (an entry point that reaches CommonPropertySheetUIW,
// or the sheet entry with its lParam) while a front end is installed: one
// that prints the item tree and closes the sheet with Cancel (--list), or
// the scripted front end with its transcript (--script).
#pragma once

#include "cli/commands.h"
#include "platform/sheets/front_end.h"
#include "platform/sheets/records.h"
#include "ppd/ppdobj.h"

#include <functional>
#include <ostream>
#include <string>

namespace psui::cli {

// What a sheet command was asked to do.
struct SheetRunOptions {
    bool list = false;   // print the item tree, then close with Cancel
    std::string script;  // a script FILE, or "-" for standard input
    bool json = false;   // the view model's JSON instead of text
};

// Registers --list, --script FILE|- and --json on `cmd`; the two modes
// exclude each other, and RunSheet refuses neither.
void AddSheetRunOptions(CLI::App* cmd, SheetRunOptions& options);

// How the sheet ended: exit status 0 for OK, 2 for Cancel. Failures (a bad
// script, a sheet that can't be opened) are thrown as CommandError instead.
enum class SheetOutcome { Ok, Cancel };
int SheetExitStatus(SheetOutcome outcome);

// The text of a ruled-out choice's constraint result (OPTPARAM.lParam),
// e.g. "Envelope Feeder: Not Installed"; empty when it names nothing known.
using RulingText = std::function<std::string(LPARAM constraint)>;
// Names the ruling feature and option from the PPD the sheet was built from.
RulingText PpdRulingText(const PPDOBJ* ppd);

// Starts the sheet as the platform would (for instance DrvDocumentProperties
// with DM_PROMPT); its return value is only used to tell a sheet that never
// opened, and `what` names the sheet in that error.
using SheetLaunch = std::function<LONG()>;

// Installs the front end the options ask for, runs `launch` and writes the
// item tree (--list) or the transcript (--script) to `out`. `ruling` may be
// empty (ruled-out choices are then shown without their cause). Throws
// CommandError naming the script line, or the sheet, when the run fails.
SheetOutcome RunSheet(const SheetRunOptions& options, const std::string& what, const SheetLaunch& launch,
                      const RulingText& ruling, std::ostream& out);

// Runs `launch` with `frontEnd` installed (the browser front end, say) and
// tells how the sheet ended, as RunSheet does. A sheet the front end ended
// without an answer is a Cancel when `endedAsCancel` says so (the browser's
// page went away), else an error.
SheetOutcome RunSheetWith(psui::platform::sheets::FrontEnd& frontEnd, const std::string& what, const SheetLaunch& launch,
                          const std::function<bool()>& endedAsCancel = {});

// The same for a sheet entry and its lParam, through CommonPropertySheetUIW
// as the spooler starts the printer sheet.
SheetOutcome RunSheetEntry(const SheetRunOptions& options, const std::string& what, PFNPROPSHEETUI entry,
                           LPARAM lParam, const RulingText& ruling, std::ostream& out);

// The readable tree of --list: one line per item, indented by level, with its
// choices, the current one marked, and hidden, disabled and ruled-out choices
// (with what rules each out) flagged.
void PrintSheetTree(const psui::platform::sheets::SheetView& view, const RulingText& ruling, std::ostream& out);

}  // namespace psui::cli
