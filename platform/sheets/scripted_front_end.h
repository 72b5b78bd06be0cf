// A front end that plays a script of user actions and writes a transcript,
// for tests and the sheet commands.
//
// Script, one action per line (blank lines and lines starting with '#' are
// skipped; double quotes group words, \" and \\ inside them):
//   select ITEM CHOICE      check ITEM on|off      press ok|cancel|undo|about
//   set ITEM NUMBER         answer BUTTON
// ITEM is the item's displayed name, #index or dm:N (its DMPubID); CHOICE the
// choice's displayed name or #n. Names match exactly, then ignoring case,
// both with surrounding blanks ignored; more than one match is an error.
// `answer` queues BUTTON (Resolve, Cancel, Ignore, OK, Yes, No, ...) for the
// next dialog or message box: it picks the visible, enabled button whose text
// (without '&') matches, a message box's button of that name, or Cancel as the
// Escape key. The end of the script closes the sheet as `press cancel`.
//
// The run ends with Error() set (the host then fails the call) on an unknown
// or ambiguous item or choice, an action the host refuses, a dialog without a
// queued answer or with no such button, and answers left over at the end.
//
// Transcript, one event per line, as text or JSON objects:
//   {"event": "callback", "reason", "item", "index", "sel", "action"}
//   {"event": "dialog", "id", "caption", "controls": {"id": text}, "visible": [ids], "answer"}
//   {"event": "messagebox", "caption", "text", "style", "answer"}
//   {"event": "result", "result": "ok"|"cancel"}
#pragma once

#include "platform/sheets/front_end.h"

#include <cstddef>
#include <deque>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace psui::platform::sheets {

class ScriptedFrontEnd final : public FrontEnd {
public:
    enum class Format { Text, Json };

    static constexpr std::size_t kMaxScriptBytes = 1 << 20;

    ScriptedFrontEnd(std::ostream& transcript, Format format);

    // Parses the whole script; false with Error() ("line N: ...") for a
    // syntax error or a script over kMaxScriptBytes.
    bool Load(std::string_view script);

    // Empty while the run is fine; else one line naming what went wrong.
    const std::string& Error() const { return error_; }

    UserAction NextAction(const SheetView& view) override;
    bool ActionRefused(const UserAction& action, const std::string& reason) override;
    std::optional<int> AnswerDialog(const DialogView& dialog) override;
    void CallbackDone(const CallbackEvent& event) override;
    void SheetClosed(LRESULT result, bool aborted) override;

    struct Line {
        int number = 0;
        std::vector<std::string> words;
    };

private:
    void Fail(std::string message);
    void Write(const nlohmann::json& event, const std::string& text);

    std::ostream& transcript_;
    Format format_;
    std::vector<Line> lines_;
    std::size_t next_ = 0;
    std::deque<Line> answers_;
    int currentLine_ = 0;
    std::string error_;
};

}  // namespace psui::platform::sheets
