// psui devmode set PRINTER -o OUT ITEM=CHOICE ...: a devmode with a few
// settings changed, made by the document sheet itself: each assignment is
// the user's change of that item, in order, then OK. So the names, the
// choices and the conflicts are exactly the sheet's.
#include "cli/commands.h"
#include "cli/document_sheet.h"

#include "platform/dialogs/dialogs.h"
#include "platform/sheets/front_end.h"
#include "platform/sheets/scripted_front_end.h"
#include "resources/dialogs.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>

namespace psui::cli {
namespace {

using psui::platform::sheets::ActionKind;
using psui::platform::sheets::DialogView;
using psui::platform::sheets::ItemView;
using psui::platform::sheets::SheetView;
using psui::platform::sheets::UserAction;

// Turns ITEM=CHOICE arguments into user actions that are fed one at a time to the document sheet,
// then writes the devmode that OK leaves. RunDevmodeSet parses every assignment before it opens
// the printer, installs AssignmentFrontEnd for the length of one launch, and afterwards reads what
// the front end recorded to choose the outcome. NextAction supplies the changes, while
// ActionRefused and AnswerDialog store a failure or a conflict. Once either is stored, the next
// action is Cancel. The file is written only when neither was stored and the launch returned IDOK.
constexpr int kExitRefused = 2;

// Refuse is what applies when neither flag is given. Resolve and Ignore also end in a refusal when
// the dialog doesn't offer their button.
enum class ConflictAnswer { Refuse, Resolve, Ignore };

struct Assignment {
    std::string text;  // as given, for messages
    std::string item;
    std::string choice;
};

// Splits at the first '=', so a choice may hold further ones: "A=b=c" gives item "A" and choice
// "b=c". An empty item is refused here, but an empty choice ("A=") passes and is left for the
// script to judge.
Assignment ParseAssignment(const std::string& text) {
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0)
        throw CommandError("\"" + text + "\": give ITEM=CHOICE, e.g. \"Copy Count=3\" or \"Paper Size=A4\"");
    return {text, text.substr(0, eq), text.substr(eq + 1)};
}

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(s.begin());
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

// Compares by Unicode case folding and ignores outer spaces and tabs, so " paper size" matches
// "Paper Size". Blanks inside a name still count.
bool SameName(const std::string& a, const std::string& b) {
    return icu::UnicodeString::fromUTF8(Trimmed(a)).caseCompare(icu::UnicodeString::fromUTF8(Trimmed(b)),
                                                                U_FOLD_CASE_DEFAULT) == 0;
}

// A script word: quoted, with the script's escapes.
std::string Quoted(const std::string& word) {
    // Without the escapes a quote inside a name would end the word early: 8" roll becomes "8\"
    // roll".
    std::string q = "\"";
    for (char c : word) {
        if (c == '"' || c == '\\') q.push_back('\\');
        q.push_back(c);
    }
    return q + "\"";
}

// The script line that makes the change: an item's name selects a choice or
// sets a number; an extended check box's own name checks it.
std::string ScriptLine(const SheetView& view, const Assignment& a) {
    // Item names are tried before check box names, so an item wins when both bear the same name.
    // Among equal names the first in view order is taken.
    for (const ItemView& item : view.items) {
        if (item.heading || !SameName(item.name, a.item)) continue;
        return (item.hasRange ? "set " : "select ") + Quoted(a.item) + " " + Quoted(a.choice);
    }
    // The name given belongs to the check box and not to its item, so the line addresses the item
    // by index: "Collate=on" with the box on item 7 becomes check #7 "on".
    for (const ItemView& item : view.items) {
        if (!item.ext || !SameName(item.ext->name, a.item)) continue;
        return "check #" + std::to_string(item.index) + " " + Quoted(a.choice);
    }
    return "select " + Quoted(a.item) + " " + Quoted(a.choice);  // the script names what is missing
}

// A control the dialog doesn't have gives an empty string, so a message built from it has a gap
// but no failure.
std::string ControlText(const DialogView& dialog, int id) {
    for (const auto& c : dialog.controls)
        if (c.id == id) return c.text;
    return {};
}

// A button must be both visible and enabled to be pressed; a missing one counts as not shown.
bool ButtonShown(const DialogView& dialog, int id) {
    for (const auto& c : dialog.controls)
        if (c.id == id) return c.visible && c.enabled;
    return false;
}

// Plays the assignments, then OK; answers the conflicts dialog as told and
// every message box with OK.
class AssignmentFrontEnd final : public psui::platform::sheets::FrontEnd {
public:
    AssignmentFrontEnd(const std::vector<Assignment>& assignments, ConflictAnswer answer)
        : assignments_(assignments), answer_(answer) {}

    // Called by the sheet for each step. The order of the tests matters: a stored failure cancels
    // first, then come the remaining assignments, then a single OK, then Cancel.
    UserAction NextAction(const SheetView& view) override {
        if (!error.empty() || !conflict.empty()) return {ActionKind::Cancel, -1, 0};
        if (next_ < assignments_.size()) {
            // next_ moves on before the change is tried, so no assignment is played twice.
            current_ = &assignments_[next_++];
            // The scripted front end resolves the names, as a script would.
            std::ostringstream ignored;
            // A new one-line script is made for each assignment and resolved against the view
            // passed in now, so a name is looked up in the sheet as the earlier changes left it.
            psui::platform::sheets::ScriptedFrontEnd line(ignored, psui::platform::sheets::ScriptedFrontEnd::Format::Text);
            // Starting from Abort sends a line that fails to load down the same error path as a
            // name that can't be resolved.
            UserAction action{ActionKind::Abort, -1, 0};
            if (line.Load(ScriptLine(view, *current_))) action = line.NextAction(view);
            if (action.kind == ActionKind::Abort) error = current_->text + ": " + WithoutLine(line.Error());
            // Abort is turned into Cancel here; the error stored just above carries the reason to
            // RunDevmodeSet.
            return action.kind == ActionKind::Abort ? UserAction{ActionKind::Cancel, -1, 0} : action;
        }
        if (!okPressed_) {
            // Set before OK is returned: if the sheet asks again, the answer is Cancel and not a
            // second OK, which could go on without end.
            okPressed_ = true;
            // From here on no assignment is to blame, so messages raised by OK must not be
            // prefixed with the last one.
            current_ = nullptr;
            return {ActionKind::Ok, -1, 0};
        }
        // OK was refused and the sheet stayed open.
        return {ActionKind::Cancel, -1, 0};
    }

    // Only stores the reason; the sheet is closed by the Cancel that the next call of NextAction
    // returns.
    bool ActionRefused(const UserAction&, const std::string& reason) override {
        error = (current_ != nullptr ? current_->text + ": " : std::string()) + reason;
        return false;
    }

    std::optional<int> AnswerDialog(const DialogView& dialog) override {
        if (dialog.messageBox) return IDOK;
        if (dialog.id != IDD_CONFLICTS) return IDCANCEL;
        // During an assignment the user's own text names the change. During OK there is none, so
        // the item and its selection are read from the dialog, giving for example "Duplex=On
        // conflicts with Media: Film".
        const std::string what = (current_ != nullptr ? current_->text : ControlText(dialog, IDC_CONFLICT_ITEM) + "=" +
                                                                               ControlText(dialog, IDC_CONFLICT_ITEM_SEL)) +
                                 " conflicts with " + ControlText(dialog, IDC_CONFLICT_FEATURE) + ": " + ControlText(dialog, IDC_CONFLICT_OPTION);
        if (answer_ == ConflictAnswer::Resolve && ButtonShown(dialog, IDC_RESOLVE)) {
            notes.push_back(what + "; resolved");
            return IDC_RESOLVE;
        }
        if (answer_ == ConflictAnswer::Ignore && ButtonShown(dialog, IDC_IGNORE)) {
            notes.push_back(what + "; ignored");
            return IDC_IGNORE;
        }
        // Keeps the first conflict only. Storing it also makes NextAction cancel the sheet, so
        // later assignments aren't tried.
        if (conflict.empty()) conflict = what;
        return IDCANCEL;
    }

    std::string error;
    std::string conflict;
    std::vector<std::string> notes;

private:
    static std::string WithoutLine(const std::string& message) {
        const std::string prefix = "line 1: ";
        return message.rfind(prefix, 0) == 0 ? message.substr(prefix.size()) : message;
    }

    // Held by reference, and current_ points into it, so the vector must outlive the front end and
    // must not grow while the sheet is open.
    const std::vector<Assignment>& assignments_;
    ConflictAnswer answer_;
    std::size_t next_ = 0;
    // The assignment being played; null before the first one and again from OK onwards.
    const Assignment* current_ = nullptr;
    bool okPressed_ = false;
};

struct SetOptions {
    std::string printer;
    std::string devmode;
    std::string output;
    std::vector<std::string> assignments;
    bool resolve = false;
    bool ignore = false;
};

// The checks after the launch run from the most specific to the least: a stored error, then a
// conflict, then the bare result.
int RunDevmodeSet(const GlobalOptions& global, const SetOptions& o) {
    std::vector<Assignment> assignments;
    for (const std::string& text : o.assignments) assignments.push_back(ParseAssignment(text));
    DocumentSheetCall call(global, o.printer, o.devmode);
    AssignmentFrontEnd frontEnd(assignments,
                                o.resolve ? ConflictAnswer::Resolve : o.ignore ? ConflictAnswer::Ignore
                                                                               : ConflictAnswer::Refuse);
    LONG result = 0;
    {
        // The inner block ends this installation before frontEnd, whose address it holds, is read
        // or destroyed.
        psui::platform::sheets::ScopedFrontEnd installed(&frontEnd);
        result = call.Launch(0);
    }
    // Comes before the test of result: a stored error makes the front end cancel, and the general
    // message further down would hide the real reason.
    if (!frontEnd.error.empty()) throw CommandError(frontEnd.error);
    // The check on OK asks again about a conflict already answered: say it once.
    std::vector<std::string> said;
    // Repeats are dropped by their full text and the first order is kept. Notes are printed even
    // when a later conflict ends in a refusal.
    for (const std::string& note : frontEnd.notes) {
        if (std::find(said.begin(), said.end(), note) != said.end()) continue;
        said.push_back(note);
        std::cout << note << "\n";
    }
    if (!frontEnd.conflict.empty()) {
        std::fprintf(stderr, "psui: %s (nothing written; --resolve or --ignore to go on)\n",
                     frontEnd.conflict.c_str());
        // Returned and not thrown, because main turns every CommandError into exit status 1.
        return kExitRefused;
    }
    if (result != IDOK)
        throw CommandError("printer " + o.printer + ": the document sheet could not be opened (result " +
                           std::to_string(result) + ")");
    call.WriteOutput(o.output);
    return 0;
}

}  // namespace

void AddDevmodeSetCommand(CLI::App& group, GlobalOptions& global) {
    auto* cmd = group.add_subcommand("set", "A devmode with a few settings changed, through the document sheet");
    // The parser keeps references to these fields and fills them after this function has returned;
    // the callback's copy of the pointer keeps them alive until then.
    auto o = std::make_shared<SetOptions>();
    cmd->add_option("PRINTER", o->printer, "Printer name")->required();
    cmd->add_option("ASSIGNMENTS", o->assignments,
                    "ITEM=CHOICE as the sheet names them: \"Copy Count=3\" \"Paper Size=A4\" Collate=on")
        ->required();
    cmd->add_option("--devmode", o->devmode, "Start from this devmode (IN) instead of the printer's");
    cmd->add_option("-o,--output", o->output, "Write the resulting devmode to OUT")->required();
    auto* resolve = cmd->add_flag("--resolve", o->resolve, "Answer a conflict with Resolve");
    auto* ignore = cmd->add_flag("--ignore", o->ignore, "Answer a conflict with Ignore");
    resolve->excludes(ignore);
    ignore->excludes(resolve);
    cmd->footer("Exit status: 0 written, 2 a choice conflicts (nothing written), 1 error.");
    // Runs inside app.parse, so what RunDevmodeSet throws reaches the handlers in main.
    cmd->callback([o, &global] { global.exitCode = RunDevmodeSet(global, *o); });
}

}  // namespace psui::cli
