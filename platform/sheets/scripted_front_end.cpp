// The scripted front end: parses the whole script first, then plays it line
// by line as the host asks, and writes each event as it happens.
#include "platform/sheets/scripted_front_end.h"

#include "platform/dialogs/dialogs.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <charconv>
#include <limits>

namespace psui::platform::sheets {

namespace {

// Strips blanks and tabs at both ends only; those inside the text stay.
std::string Trimmed(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return std::string(s);
}

// Uses ICU's full case folding rather than a bytewise comparison, so accented letters match as
// well and "Straße" equals "STRASSE".
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return icu::UnicodeString::fromUTF8(a).caseCompare(icu::UnicodeString::fromUTF8(b), U_FOLD_CASE_DEFAULT) == 0;
}

// Changes ASCII letters only, which leaves the bytes of multi-byte UTF-8 characters intact. It
// serves the script's keywords, while names go through SameIgnoringCase.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Turns "&Yes" into "Yes" and "A&&B" into "A&B"; a single "&" at the very end is kept.
std::string WithoutAccelerator(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;  // "&&" stands for "&"
        out.push_back(text[i]);
    }
    return out;
}

std::optional<long long> Number(std::string_view s) {
    long long n = 0;
    // from_chars takes a minus sign but no plus sign, so the plus is dropped first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    // The whole text must be used up: "12x" stops early and is refused, as are an empty text and a
    // value too large for long long.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return n;
}

// Splits a line into words: blanks separate, double quotes group, and inside
// quotes \" and \\ stand for themselves.
bool SplitWords(std::string_view line, std::vector<std::string>& words, std::string& error) {
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i == line.size()) return true;
        std::string word;
        bool quoted = false;
        // A quote only switches the mode and does not end the word, so ab"c d"e is the single word
        // "abc de", and a bare pair of quotes gives an empty word. Outside quotes a backslash is
        // an ordinary character.
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            char c = line[i++];
            if (c == '"') {
                quoted = !quoted;
            } else if (quoted && c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                word.push_back(line[i++]);
            } else {
                word.push_back(c);
            }
        }
        if (quoted) {
            error = "unterminated quote";
            return false;
        }
        words.push_back(std::move(word));
    }
}

// Picks among candidates matching by `same`; hidden ones only when nothing
// else matches. -1 none, -2 ambiguous.
template <typename Same>
int Pick(const std::vector<int>& candidates, const std::vector<bool>& shown, Same same, std::vector<int>& matches) {
    matches.clear();
    for (int c : candidates)
        if (same(c)) matches.push_back(c);
    // With matches 2 and 5 of which only 5 is shown, the answer is 5; if both or neither are shown
    // it is -2, and matches keeps them all for the error message. A single match is returned even
    // when hidden. The candidates also index shown, so it must reach the largest of them.
    if (matches.size() > 1) {
        std::vector<int> visible;
        for (int m : matches)
            if (shown[m]) visible.push_back(m);
        if (visible.size() == 1) return visible[0];
        return -2;
    }
    return matches.empty() ? -1 : matches[0];
}

// Turns 2 and 5 into "#2, #5".
std::string IndexList(const std::vector<int>& indices) {
    std::string s;
    for (int i : indices) s += (s.empty() ? "#" : ", #") + std::to_string(i);
    return s;
}

}  // namespace

ScriptedFrontEnd::ScriptedFrontEnd(std::ostream& transcript, Format format)
    : transcript_(transcript), format_(format) {}

// Checks the whole script before any line is played and stops at the first mistake. The error
// stays in error_, so NextAction aborts even if it is called after a failed load. Starting from
// cleared state lets another script be loaded later.
bool ScriptedFrontEnd::Load(std::string_view script) {
    lines_.clear();
    next_ = 0;
    answers_.clear();
    error_.clear();
    if (script.size() > kMaxScriptBytes) {
        error_ = "the script is longer than " + std::to_string(kMaxScriptBytes) + " bytes";
        return false;
    }
    // Counts blank and comment lines too, so that messages give the line number an editor shows.
    int number = 0;
    while (!script.empty()) {
        std::size_t end = script.find('\n');
        std::string_view text = script.substr(0, end);
        // A last line without a newline takes the rest of the script; otherwise the newline is
        // removed along with the line.
        script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
        ++number;
        // Accepts scripts with CRLF line ends.
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        std::string trimmed = Trimmed(text);
        // Only a # at the start of a line makes a comment, so "#3" remains usable as an item or
        // choice reference.
        if (trimmed.empty() || trimmed.front() == '#') continue;
        Line line{number, {}};
        std::string problem;
        if (!SplitWords(trimmed, line.words, problem)) {
            error_ = "line " + std::to_string(number) + ": " + problem;
            return false;
        }
        // The trimmed line is not empty, so SplitWords has produced at least one word.
        std::string verb = Lower(line.words[0]);
        line.words[0] = verb;
        // The count includes the action word itself: "set" needs 3 words and "press" 2, while 0
        // marks an unknown action.
        std::size_t want = verb == "select" || verb == "set" || verb == "check" ? 3
                           : verb == "press" || verb == "answer"            ? 2
                                                                             : 0;
        if (want == 0) problem = "unknown action " + QuotedText(line.words[0]);
        else if (line.words.size() != want)
            problem = "\"" + verb + "\" takes " + std::to_string(want - 1) + (want == 2 ? " word" : " words");
        else if (verb == "set") {
            std::optional<long long> n = Number(line.words[2]);
            // NextAction dereferences and narrows this number without checking again, so it has to
            // be valid and fit a LONG here.
            if (!n || *n < std::numeric_limits<LONG>::min() || *n > std::numeric_limits<LONG>::max())
                problem = QuotedText(line.words[2]) + " is not a number";
        } else if (verb == "check") {
            line.words[2] = Lower(line.words[2]);
            if (line.words[2] != "on" && line.words[2] != "off") problem = "check takes on or off";
        } else if (verb == "press") {
            // Stored in lower case because NextAction compares it exactly.
            line.words[1] = Lower(line.words[1]);
            const std::string& b = line.words[1];
            if (b != "ok" && b != "cancel" && b != "undo" && b != "about")
                problem = "press takes ok, cancel, undo or about";
        }
        if (!problem.empty()) {
            error_ = "line " + std::to_string(number) + ": " + problem;
            return false;
        }
        lines_.push_back(std::move(line));
    }
    return true;
}

// The first failure is kept; later ones are often just its consequences and would hide the cause.
void ScriptedFrontEnd::Fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
}

// Callers prepare both forms and the format picks one. JSON is written without indentation, one
// event per line, and each event is flushed so that the transcript is current even if the run
// stops abruptly.
void ScriptedFrontEnd::Write(const nlohmann::json& event, const std::string& text) {
    if (format_ == Format::Json)
        transcript_ << event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    else
        transcript_ << text << '\n';
    transcript_.flush();
}

// Consumes script lines until one yields an action for the host. Item and choice references are
// resolved against the view passed in this call, not when the script is loaded. Whatever cannot be
// resolved is recorded with Fail and answered with Abort.
UserAction ScriptedFrontEnd::NextAction(const SheetView& view) {
    UserAction action;
    if (!error_.empty()) {
        action.kind = ActionKind::Abort;
        return action;
    }
    while (next_ < lines_.size()) {
        // Advances before the line is played, so lines_[next_] is the first unplayed line when
        // SheetClosed looks. The number kept below lets ActionRefused and AnswerDialog name the
        // line that led to them.
        const Line& line = lines_[next_++];
        currentLine_ = line.number;
        const std::string& verb = line.words[0];
        std::string at = "line " + std::to_string(line.number) + ": ";
        if (verb == "answer") {
            // Only queued here. An answer must therefore stand before the action that brings up
            // its dialog, since AnswerDialog fails when the queue is empty.
            answers_.push_back(line);
            continue;
        }
        if (verb == "press") {
            const std::string& b = line.words[1];
            // Load has admitted just four words, so the last branch can only be "about".
            action.kind = b == "ok"       ? ActionKind::Ok
                          : b == "cancel" ? ActionKind::Cancel
                          : b == "undo"   ? ActionKind::Undo
                                          : ActionKind::About;
            return action;
        }

        // The item: #index, dm:N (the first item with that DMPubID), or its name.
        const std::string& itemRef = line.words[1];
        int index = -1;
        std::vector<bool> shown;
        std::vector<int> all;
        // Pick uses an item's index as a position in shown, and the lambdas below use it in
        // view.items, so each index must equal the item's position in the view.
        for (const ItemView& item : view.items) {
            shown.push_back(item.shown);
            all.push_back(item.index);
        }
        // A lone "#" is treated as a name. A malformed or out-of-range number leaves index at -1
        // and is reported below.
        if (itemRef.size() > 1 && itemRef[0] == '#') {
            std::optional<long long> n = Number(std::string_view(itemRef).substr(1));
            if (n && *n >= 0 && *n < static_cast<long long>(view.items.size())) index = static_cast<int>(*n);
        } else if (itemRef.rfind("dm:", 0) == 0) {
            std::optional<long long> n = Number(std::string_view(itemRef).substr(3));
            for (const ItemView& item : view.items) {
                // Zero is DMPUB_NONE, which unassigned items share, so dm:0 finds nothing. For
                // example, dm:7 takes the first item published as DMPUB_DUPLEX.
                if (n && item.dmPubID != 0 && item.dmPubID == *n) {
                    index = item.index;
                    break;
                }
            }
        } else {
            std::string want = Trimmed(itemRef);
            std::vector<int> matches;
            // The exact spelling is tried first, so "Tray" and "tray" can be told apart. Case is
            // ignored only when nothing matched; an ambiguous exact match is not retried.
            index = Pick(all, shown, [&](int i) { return Trimmed(view.items[i].name) == want; }, matches);
            if (index == -1)
                index = Pick(all, shown, [&](int i) { return SameIgnoringCase(Trimmed(view.items[i].name), want); },
                             matches);
            if (index == -2) {
                Fail(at + "item " + QuotedText(itemRef) + " is ambiguous: " + IndexList(matches));
                action.kind = ActionKind::Abort;
                return action;
            }
        }
        if (index < 0) {
            Fail(at + "no item " + QuotedText(itemRef));
            action.kind = ActionKind::Abort;
            return action;
        }
        const ItemView& item = view.items[index];
        action.item = index;

        if (verb == "set") {
            action.kind = ActionKind::Set;
            // Load has already verified that this word is a number within range.
            action.value = static_cast<LONG>(*Number(line.words[2]));
        } else if (verb == "check") {
            action.kind = ActionKind::Check;
            action.value = line.words[2] == "on" ? 1 : 0;
        } else if (item.heading || item.hasRange) {
            // No choices to name: the host says what the item is instead.
            action.kind = ActionKind::Select;
        } else {
            action.kind = ActionKind::Select;
            const std::string& choice = line.words[2];
            // A # followed by anything is read as a choice index counted from 0, never as a name.
            if (choice.size() > 1 && choice[0] == '#') {
                std::optional<long long> n = Number(std::string_view(choice).substr(1));
                if (!n || *n < 0 || *n >= static_cast<long long>(item.choices.size())) {
                    Fail(at + "item " + QuotedText(item.name) + " has no choice " + QuotedText(choice));
                    action.kind = ActionKind::Abort;
                    return action;
                }
                action.value = static_cast<LONG>(*n);
            } else {
                std::vector<int> indices;
                std::vector<bool> visible;
                for (std::size_t k = 0; k < item.choices.size(); ++k) {
                    indices.push_back(static_cast<int>(k));
                    // Hidden choices can still be selected by name, but give way when exactly one
                    // visible choice also matches.
                    visible.push_back((item.choices[k].flags & OPTPF_HIDE) == 0);
                }
                std::string want = Trimmed(choice);
                std::vector<int> matches;
                int k = Pick(indices, visible, [&](int c) { return Trimmed(item.choices[c].name) == want; }, matches);
                if (k == -1)
                    k = Pick(indices, visible,
                             [&](int c) { return SameIgnoringCase(Trimmed(item.choices[c].name), want); }, matches);
                // Covers both no match (-1) and an ambiguous one (-2); the message tells them
                // apart.
                if (k < 0) {
                    Fail(at + "item " + QuotedText(item.name) + " has " +
                         (k == -2 ? "more than one choice " : "no choice ") + QuotedText(choice));
                    action.kind = ActionKind::Abort;
                    return action;
                }
                action.value = k;
            }
        }
        return action;
    }
    // The end of the script closes the sheet as its Cancel button would.
    action.kind = ActionKind::Cancel;
    return action;
}

// The recorded error makes the next NextAction call abort the sheet.
bool ScriptedFrontEnd::ActionRefused(const UserAction&, const std::string& reason) {
    Fail("line " + std::to_string(currentLine_) + ": " + reason);
    return false;
}

// Describes the dialog first, then looks for the button named by the oldest queued answer. The
// event is written whether or not a button is found; without one the result is empty and the error
// is recorded.
std::optional<int> ScriptedFrontEnd::AnswerDialog(const DialogView& dialog) {
    std::string what = dialog.messageBox ? "message box " + QuotedText(dialog.caption)
                                         : "dialog " + QuotedText(dialog.caption) + " (" + std::to_string(dialog.id) + ")";
    nlohmann::json event;
    std::string text;
    if (dialog.messageBox) {
        event = {{"event", "messagebox"}, {"caption", dialog.caption}, {"text", dialog.text}, {"style", dialog.style}};
        text = "messagebox " + QuotedText(dialog.caption) + " " + QuotedText(dialog.text) + " style " + std::to_string(dialog.style);
    } else {
        nlohmann::json controls = nlohmann::json::object();
        nlohmann::json visible = nlohmann::json::array();
        text = "dialog " + std::to_string(dialog.id) + " " + QuotedText(dialog.caption);
        std::string shownIds;
        for (const ControlView& c : dialog.controls) {
            // Static labels share this one id, so as JSON keys they would overwrite each other.
            if (c.id == IDC_STATIC) continue;
            // Hidden controls are listed here too; the separate visible list tells which ones a
            // user would see. JSON keys must be strings, hence the conversion.
            controls[std::to_string(c.id)] = c.text;
            text += " " + std::to_string(c.id) + "=" + QuotedText(c.text);
            if (c.visible) {
                visible.push_back(c.id);
                shownIds += (shownIds.empty() ? "" : ",") + std::to_string(c.id);
            }
        }
        event = {{"event", "dialog"}, {"id", dialog.id}, {"caption", dialog.caption},
                 {"controls", std::move(controls)}, {"visible", std::move(visible)}};
        text += " visible=[" + shownIds + "]";
    }

    std::optional<int> chosen;
    if (!error_.empty()) {
        // The run already failed: nothing more is answered.
    } else if (answers_.empty()) {
        Fail("line " + std::to_string(currentLine_) + ": " + what + " came up without a queued answer");
    } else {
        Line answer = answers_.front();
        // The answer is used up even if no button fits it.
        answers_.pop_front();
        std::string want = Trimmed(WithoutAccelerator(answer.words[1]));
        std::string label;
        // The first pass wants the exact label and the second ignores case. Each covers all
        // controls, so an exact match further down beats a looser one near the top.
        for (int pass = 0; pass < 2 && !chosen; ++pass) {
            for (const ControlView& c : dialog.controls) {
                // Only a push button that a user could really click counts.
                if (c.id == IDC_STATIC || !c.visible || !c.enabled || (c.kind != "button" && c.kind != "defbutton"))
                    continue;
                std::string name = Trimmed(WithoutAccelerator(c.text));
                if (pass == 0 ? name == want : SameIgnoringCase(name, want)) {
                    chosen = c.id;
                    label = name;
                    break;
                }
            }
        }
        // Escape and the close box give the cancel command to any dialog.
        if (!chosen && !dialog.messageBox && (SameIgnoringCase(want, "Cancel") || SameIgnoringCase(want, "Escape"))) {
            chosen = IDCANCEL;
            label = "Cancel";
        }
        if (!chosen) {
            Fail("line " + std::to_string(answer.number) + ": " + what + " has no button " + QuotedText(answer.words[1]));
        } else {
            event["answer"] = label;
            text += " -> " + label;
        }
    }
    Write(event, text);
    return chosen;
}

void ScriptedFrontEnd::CallbackDone(const CallbackEvent& e) {
    std::string reason = ReasonName(e.reason);
    std::string action = ActionName(e.action);
    nlohmann::json event = {{"event", "callback"}, {"reason", reason}};
    // The text form drops the common prefix, so CPSUICB_REASON_SEL_CHANGED appears as SEL_CHANGED;
    // the JSON keeps the full name.
    std::string text = "callback " + reason.substr(std::string("CPSUICB_REASON_").size());
    // A negative index means that the callback concerns no single item, so the item fields are
    // left out.
    if (e.item >= 0) {
        event["item"] = e.itemName;
        event["index"] = e.item;
        event["sel"] = e.sel;
        text += " " + QuotedText(e.itemName) + " #" + std::to_string(e.item) + " sel " + std::to_string(e.sel);
        if (e.reason == CPSUICB_REASON_SEL_CHANGED) {
            event["oldSel"] = e.oldSel;
            text += " (was " + std::to_string(e.oldSel) + ")";
        }
    }
    event["action"] = action;
    // For an unknown action the text shows the raw number, while the JSON says "unknown".
    text += " -> " + (action == "unknown" ? std::to_string(e.action) : action.substr(std::string("CPSUICB_ACTION_").size()));
    Write(event, text);
}

// Makes the final checks and writes the result event, so it has to come after all other events.
void ScriptedFrontEnd::SheetClosed(LRESULT result, bool aborted) {
    // Unplayed lines are reported before unused answers, and neither is looked at if the run has
    // already failed.
    if (error_.empty() && next_ < lines_.size())
        Fail("line " + std::to_string(lines_[next_].number) + ": the sheet closed before this line");
    if (error_.empty() && !answers_.empty())
        Fail("line " + std::to_string(answers_.front().number) + ": answer " + QuotedText(answers_.front().words[1]) +
             " was never used: no dialog or message box came up for it");
    // An error found above does not change the outcome word: a sheet closed with OK while a line
    // was left over reads "result ok" followed by the error in parentheses.
    std::string outcome = result == CPSUI_OK && !aborted ? "ok" : "cancel";
    nlohmann::json event = {{"event", "result"}, {"result", outcome}};
    std::string text = "result " + outcome;
    if (!error_.empty()) {
        event["error"] = error_;
        text += " (" + error_ + ")";
    }
    Write(event, text);
}

}  // namespace psui::platform::sheets
