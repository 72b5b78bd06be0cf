// The sheet runner of the psui command: a listing front end, the scripted
// front end, and one observer around either that learns how the sheet ended
// without depending on what the launching entry point returns.
#include "cli/sheet_runner.h"

#include "platform/sheets/listing_front_end.h"
#include "platform/sheets/scripted_front_end.h"
#include "platform/spooler/database/text.h"
#include "store/ppd_queries.h"
#include "ui/framework/items.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

namespace psui::cli {
namespace {

using psui::platform::sheets::ActionKind;
using psui::platform::sheets::CallbackEvent;
using psui::platform::sheets::DialogView;
using psui::platform::sheets::FrontEnd;
using psui::platform::sheets::ItemView;
using psui::platform::sheets::ScriptedFrontEnd;
using psui::platform::sheets::SheetView;
using psui::platform::sheets::UserAction;

// Shows the sheet as it opened, as PrintSheetTree, and closes it with Cancel.
class TreeListing final : public FrontEnd {
public:
    // Keeps references, not copies, so the ruling text and the stream must outlive this object;
    // RunSheet holds it on its own stack while the launch runs.
    TreeListing(const RulingText& ruling, std::ostream& out) : ruling_(ruling), out_(out) {}
    UserAction NextAction(const SheetView& view) override {
        PrintSheetTree(view, ruling_, out_);
        // Cancel is the answer to the first view already, so the tree is printed once and no item
        // is changed on the way.
        return {ActionKind::Cancel, -1, 0};
    }
    bool ActionRefused(const UserAction&, const std::string&) override { return false; }
    std::optional<int> AnswerDialog(const DialogView&) override { return std::nullopt; }

private:
    const RulingText& ruling_;
    std::ostream& out_;
};

// A PPD text (in the ANSI code page) as UTF-8, as the sheet shows such texts.
std::string PpdText(const char* text) {
    constexpr int kCchText = 64;
    // Zero-filled, because the view built from the array below ends at the first zero character.
    WCHAR wide[kCchText] = {};
    CopyStr2Unicode(wide, text, kCchText);
    // Text that can't be converted to UTF-8 is shown as a single question mark, so a listing goes
    // on instead of failing over one name.
    return psui::platform::spooler::Utf16ToUtf8(std::u16string_view(wide)).value_or("?");
}

// Passes everything to the front end doing the work and keeps how it ended.
class Observer final : public FrontEnd {
public:
    // Holds a reference to the inner front end, which must outlive the observer.
    explicit Observer(FrontEnd& inner) : inner_(inner) {}
    bool CanRun() override { return inner_.CanRun(); }
    void SheetOpened(const SheetView& view) override {
        // Recorded before the call is passed on, so the flag stands even if the inner front end
        // throws.
        opened = true;
        inner_.SheetOpened(view);
    }
    UserAction NextAction(const SheetView& view) override { return inner_.NextAction(view); }
    bool ActionRefused(const UserAction& a, const std::string& why) override { return inner_.ActionRefused(a, why); }
    std::optional<int> AnswerDialog(const DialogView& d) override { return inner_.AnswerDialog(d); }
    void ItemChanged(const SheetView& view, int index) override { inner_.ItemChanged(view, index); }
    void ViewChanged(const SheetView& view, const std::vector<int>& redrawn) override {
        inner_.ViewChanged(view, redrawn);
    }
    void CallbackDone(const CallbackEvent& e) override { inner_.CallbackDone(e); }
    void SheetFailed(const std::string& why) override {
        // A non-empty text here is what Outcome takes as failure, and it outranks the other
        // fields.
        failure = why;
        inner_.SheetFailed(why);
    }
    void SheetClosed(LRESULT r, bool wasAborted) override {
        closed = true;
        result = r;
        aborted = wasAborted;
        inner_.SheetClosed(r, wasAborted);
    }

    bool opened = false;
    bool closed = false;
    bool aborted = false;
    // Outcome reads this after checking that the sheet closed, so the initial Cancel is never
    // reported for a sheet that didn't run to its end.
    LRESULT result = CPSUI_CANCEL;
    std::string failure;

private:
    FrontEnd& inner_;
};

// Reads the whole script into memory, from standard input for "-", and throws CommandError when it
// can't be read or exceeds the scripted front end's limit.
std::string ReadScript(const std::string& path) {
    const std::size_t limit = ScriptedFrontEnd::kMaxScriptBytes;
    std::string text;
    auto readAll = [&](std::istream& in) {
        // Room for one byte more than allowed: a script of exactly the limit reads as limit bytes
        // and passes, a longer one fills limit + 1 and is refused below, without reading the rest
        // of an endless input.
        text.resize(limit + 1);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        // Cuts the buffer to the bytes that arrived; an empty script gives an empty string.
        text.resize(static_cast<std::size_t>(in.gcount()));
        // A script shorter than the buffer sets the end-of-file and fail bits, which is the normal
        // case, so just the bad bit counts as an error.
        return !in.bad();
    };
    if (path == "-") {
        if (!readAll(std::cin)) throw CommandError("script on standard input: can't be read");
    } else {
        // Binary mode keeps line ends as they are in the file and lets the byte count match its
        // size.
        std::ifstream in(path, std::ios::binary);
        if (!in || !readAll(in)) throw CommandError("script " + path + ": can't be read");
    }
    if (text.size() > limit)
        throw CommandError("script " + path + ": longer than " + std::to_string(limit) + " bytes");
    return text;
}

// Turns what the observer recorded into the command's result. The order of the checks matters: a
// reported failure has the most telling text, then a sheet that never opened or never closed, then
// one that was aborted, and the result code is trusted last.
SheetOutcome Outcome(const Observer& observer, LONG returned, const std::string& what) {
    if (!observer.failure.empty()) throw CommandError(what + ": " + observer.failure);
    if (!observer.opened || !observer.closed)
        throw CommandError(what + ": the sheet could not be opened (result " + std::to_string(returned) + ")");
    if (observer.aborted) throw CommandError(what + ": the sheet ended without an answer");
    // Any result other than CPSUI_OK counts as Cancel.
    return observer.result == CPSUI_OK ? SheetOutcome::Ok : SheetOutcome::Cancel;
}

std::string ChoiceNotes(const psui::platform::sheets::ChoiceView& c, const RulingText& ruling) {
    std::string notes;
    if (c.flags & OPTPF_OVERLAY_WARNING_ICON) {
        // An empty std::function throws when called, so it is tested first; the cause is then left
        // out of the note.
        std::string cause = ruling ? ruling(c.lParam) : std::string();
        notes += cause.empty() ? "  (ruled out)" : "  (ruled out by " + cause + ")";
    }
    if (c.flags & OPTPF_HIDE) notes += "  (hidden)";
    if (c.flags & OPTPF_DISABLED) notes += "  (disabled)";
    return notes;
}

// Builds one line without its indent. An item with index 3, name Copies, value 2, range 1 to 999
// and no suffix gives "#3 Copies: 2  (1 to 999)"; a choice item shows the name of its current
// choice instead.
std::string ItemLine(const ItemView& item) {
    std::string line = "#" + std::to_string(item.index) + " " + item.name;
    if (item.heading) {
        line += ":";
    } else if (item.hasRange) {
        line += ": " + std::to_string(item.sel) + item.suffix + "  (" + std::to_string(item.low) + " to " +
                std::to_string(item.high) + ")";
    } else if (item.sel >= 0 && item.sel < static_cast<LONG>(item.choices.size())) {
        line += ": " + item.choices[static_cast<std::size_t>(item.sel)].name;
    }
    // The extra check box is shown as [x] or [ ] after the value, and left out entirely when
    // hidden, whereas a hidden item is still listed with a note.
    if (item.ext && !(item.ext->flags & OPTIF_EXT_HIDE)) {
        line += std::string("  [") + (item.ext->checked ? "x" : " ") + "] " + item.ext->name;
        if (item.ext->flags & OPTIF_EXT_DISABLED) line += " (disabled)";
    }
    if (item.flags & OPTIF_HIDE) line += "  (hidden)";
    if (item.flags & OPTIF_DISABLED) line += "  (disabled)";
    return line;
}

}  // namespace

void AddSheetRunOptions(CLI::App* cmd, SheetRunOptions& options) {
    auto* list = cmd->add_flag("--list", options.list, "Print the sheet's item tree and close it");
    auto* script = cmd->add_option("--script", options.script, "Play the user actions of FILE (- for standard input)");
    cmd->add_flag("--json", options.json, "The view model's JSON (--list), JSON lines (--script)");
    // The parser refuses both modes together, so RunSheet needn't report that conflict.
    list->excludes(script);
    script->excludes(list);
}

int SheetExitStatus(SheetOutcome outcome) { return outcome == SheetOutcome::Ok ? 0 : 2; }

RulingText PpdRulingText(const PPDOBJ* ppd) {
    // The function captures the bare pointer, so the PPD object must live as long as the returned
    // function is called.
    return [ppd](LPARAM constraint) -> std::string {
        const auto c = static_cast<DWORD>(constraint);
        // Without a PPD, or with a zero constraint, there is nothing to name and the caller gets
        // an empty text.
        if (ppd == nullptr || c == 0) return {};
        UIGROUP* group = nullptr;
        UIOPTION* option = nullptr;
        // The constraint packs two numbers: the feature in the bits above CONSTRAINT_FEATURE_SHIFT
        // and the option in the masked low part.
        const auto feature = static_cast<WORD>((c & CONSTRAINT_FEATURE_MASK) >> CONSTRAINT_FEATURE_SHIFT);
        const auto selection = static_cast<WORD>(c & CONSTRAINT_OPTION_MASK);
        PpdFindFeatureSelection(ppd, feature, selection, &group, &option);
        // Both pointers start as null, so a feature that isn't found shows up here; a missing
        // option alone still yields the feature's name.
        if (group == nullptr) return {};
        std::string text = PpdText(psui::ui::DisplayName(group->pstrName, group->pstrXlation));
        if (option != nullptr) text += ": " + PpdText(psui::ui::DisplayName(option->pstrName, option->pstrXlation));
        return text;
    };
}

void PrintSheetTree(const SheetView& view, const RulingText& ruling, std::ostream& out) {
    out << view.caption << " (" << psui::platform::sheets::PageSetName(view.pageSet) << " page set"
        << (view.permission ? "" : ", read-only") << ")\n";
    for (const ItemView& item : view.items) {
        // Levels 0 and 1 both start at the margin and each further level adds two spaces, so level
        // 3 is indented by four. The test keeps a level of 0 from giving a negative width.
        const std::string indent(static_cast<std::size_t>(2 * (item.level > 0 ? item.level - 1 : 0)), ' ');
        out << indent << ItemLine(item) << "\n";
        if (item.heading || item.hasRange) continue;
        // A sorted item lists its choices in its own display order; without one, the loop below
        // falls back to index order 0, 1, 2 and so on.
        std::vector<int> order = item.sorted ? item.order : std::vector<int>{};
        if (order.empty())
            for (std::size_t k = 0; k < item.choices.size(); ++k) order.push_back(static_cast<int>(k));
        for (int k : order) {
            const auto& choice = item.choices[static_cast<std::size_t>(k)];
            // The entries of the order are indexes into the choices, not display positions, so the
            // comparison with the selection marks the right choice however the list is sorted.
            out << indent << (k == item.sel ? "  * " : "    ") << choice.name << ChoiceNotes(choice, ruling) << "\n";
        }
    }
}

SheetOutcome RunSheet(const SheetRunOptions& options, const std::string& what, const SheetLaunch& launch,
                      const RulingText& ruling, std::ostream& out) {
    // Listing is tested first and returns, so a script given as well would not be read.
    if (options.list) {
        TreeListing tree(ruling, out);
        psui::platform::sheets::ListingFrontEnd json(out, psui::platform::sheets::ListingFrontEnd::Format::Json);
        // The cast gives both branches the common type FrontEnd&, which the conditional operator
        // can't work out from two sibling classes.
        Observer observer(options.json ? static_cast<FrontEnd&>(json) : tree);
        // Declared last so that it is destroyed first, while the observer and the front end it
        // refers to still exist.
        psui::platform::sheets::ScopedFrontEnd installed(&observer);
        const LONG returned = launch();
        return Outcome(observer, returned, what);
    }
    if (options.script.empty()) throw CommandError("give --list or --script FILE");
    const std::string text = ReadScript(options.script);
    ScriptedFrontEnd scripted(out, options.json ? ScriptedFrontEnd::Format::Json : ScriptedFrontEnd::Format::Text);
    const std::string source = options.script == "-" ? "standard input" : options.script;
    // The script is loaded before the launch, so one that doesn't parse is reported without
    // opening a sheet.
    if (!scripted.Load(text)) throw CommandError("script " + source + ": " + scripted.Error());
    Observer observer(scripted);
    LONG returned = 0;
    {
        psui::platform::sheets::ScopedFrontEnd installed(&observer);
        returned = launch();
    }
    // Pushes out the transcript before the checks below can throw, so the actions played up to a
    // failure are still seen.
    out.flush();
    // A script error comes before the sheet's own outcome, since it names the cause where Outcome
    // would tell just how the sheet ended.
    if (!scripted.Error().empty()) throw CommandError("script " + source + ": " + scripted.Error());
    return Outcome(observer, returned, what);
}

SheetOutcome RunSheetWith(FrontEnd& frontEnd, const std::string& what, const SheetLaunch& launch) {
    Observer observer(frontEnd);
    LONG returned = 0;
    {
        psui::platform::sheets::ScopedFrontEnd installed(&observer);
        returned = launch();
    }
    return Outcome(observer, returned, what);
}

SheetOutcome RunSheetEntry(const SheetRunOptions& options, const std::string& what, PFNPROPSHEETUI entry,
                           LPARAM lParam, const RulingText& ruling, std::ostream& out) {
    return RunSheet(
        options, what,
        [&] {
            // Required by the call but not used afterwards; the observer supplies the sheet's
            // result. Capturing by reference is fine because RunSheet calls the launch before it
            // returns.
            DWORD result = 0;
            return CommonPropertySheetUIW(nullptr, entry, lParam, &result);
        },
        ruling, out);
}

}  // namespace psui::cli
