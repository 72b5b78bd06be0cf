// The browser front end: the host asks it, on the host's thread, what the
// user does next; it shows the view to the page (through the sheet server)
// and blocks until the page sends an action or a dialog answer. The page
// reads the state by long polling: every change bumps a version, and a
// request for a newer version waits until there is one.
//
// A page that sends no request for the idle limit is taken as closed, and so
// is one that said it closed (its "page closed" beacon) and sends nothing
// more for the grace period, in which a reload comes back: the sheet is
// cancelled (an open dialog first gets its cancel command; one that stays
// open after it ends the sheet).
#pragma once

#include "platform/sheets/front_end.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace psui::browser {

// The text naming what rules a choice out, from its OPTPARAM.lParam; empty
// when unknown.
using RulingText = std::function<std::string(LPARAM constraint)>;

// The printer's own texts (its PPD's feature, option and font names, as the
// sheet shows them) and their language, when it isn't the sheet's own
// (English): the page marks those texts with it.
struct PrinterTexts {
    std::string lang;  // a BCP 47 tag ("ja"); empty: the sheet's own
    std::unordered_set<std::string> names;
};

class BrowserFrontEnd final : public psui::platform::sheets::FrontEnd {
public:
    static constexpr std::chrono::milliseconds kIdleLimit{30000};
    static constexpr std::chrono::milliseconds kClosedGrace{2000};

    explicit BrowserFrontEnd(RulingText ruling, std::chrono::milliseconds idleLimit = kIdleLimit,
                             std::chrono::milliseconds closedGrace = kClosedGrace);

    // --- the host's side (its own thread)
    void SheetOpened(const psui::platform::sheets::SheetView& view) override;
    psui::platform::sheets::UserAction NextAction(const psui::platform::sheets::SheetView& view) override;
    bool ActionRefused(const psui::platform::sheets::UserAction& action, const std::string& reason) override;
    std::optional<int> AnswerDialog(const psui::platform::sheets::DialogView& dialog) override;
    void ItemChanged(const psui::platform::sheets::SheetView& view, int index) override;
    void ViewChanged(const psui::platform::sheets::SheetView& view, const std::vector<int>& redrawn) override;
    void SheetFailed(const std::string& reason) override;
    void SheetClosed(LRESULT result, bool aborted) override;

    // --- the page's side (the server's thread); none of these blocks
    // A request from the page arrived: it is still open.
    void Touch();
    // The page said it is going away (pagehide): unless a request comes
    // within the reload grace (a reload), the sheet is cancelled.
    void PageClosed();
    // The state as JSON when its version is above `since`, the sheet has
    // closed, or `now`; else none (the page's long poll waits):
    // {"version", "phase": "busy"|"action"|"dialog"|"closed",
    // "view", "icons": [ids with an image], "dialog", "notice", "result"}.
    std::optional<std::string> StateAfter(std::uint64_t since, bool now);
    // Called, under the front end's lock, whenever the state changes; it
    // must only wake the server.
    void SetChangeListener(std::function<void()> listener);
    // Called every liveness tick on the host's thread; true ends the sheet
    // as if the page had gone (the command's Ctrl-C).
    void SetInterruptCheck(std::function<bool()> interrupted);
    enum class Posted { Accepted, Stale, Invalid };
    // {"version", "kind": "select"|"set"|"check"|"ok"|"cancel"|"undo"|"about",
    // "item", "value"}: Stale when the sheet isn't waiting for an action or
    // the page acted on an older view.
    Posted PostAction(const nlohmann::json& body);
    // {"serial", "id"}: the command for the open dialog; the id must be one
    // of its visible, enabled buttons or the cancel command.
    Posted PostAnswer(const nlohmann::json& body);
    // The SVG of an icon the current view shows, or of a picture control of
    // the open dialog (by control id); null when there is none.
    const char* IconSvg(ULONG_PTR id) const;
    const char* PictureSvg(int controlId) const;

    // The page went away (or the command was interrupted) and the host
    // was told so: a sheet that then ends without an answer was cancelled.
    bool PageWentAway() const;
    // Waits up to `wait` for the page to have read the final state.
    void AwaitFinalRead(std::chrono::milliseconds wait);
    // The run is over even if the sheet never closed (it failed to open):
    // waiting long polls return at once.
    void EndPage();
    // Texts shown beside choices of these names (the sizes of paper forms),
    // in the state as "details": {name: text}.
    void SetChoiceDetails(std::map<std::string, std::string> details);
    // In the view: "ppdLang" (the language of what rules a choice out), and
    // "nameLang" on items and "lang" on choices whose text is one of these.
    void SetPrinterTexts(PrinterTexts texts);
    // Where OK's settings go, for the page's last word ("savedTo").
    void SetSavedTo(std::string place);
    // Why the sheet ended, for the command to say: "OK", "Cancel", "page
    // closed", "idle"; empty while it runs.
    std::string EndReason() const;

private:
    using Clock = std::chrono::steady_clock;

    // The view the next state shows; its JSON is built and written once,
    // at that state, and only when the view differs from the one shown.
    void SetView(const psui::platform::sheets::SheetView& view);  // under mu_
    void WriteView();                                   // under mu_
    void Publish();                                     // under mu_
    bool PageGone();                                    // under mu_

    RulingText ruling_;
    std::map<std::string, std::string> details_;
    PrinterTexts printerTexts_;
    std::string savedTo_;
    const std::chrono::milliseconds idleLimit_;
    const std::chrono::milliseconds closedGrace_;
    std::function<bool()> interrupted_;

    mutable std::mutex mu_;
    std::condition_variable changed_;
    std::uint64_t version_ = 1;
    std::uint64_t readVersion_ = 0;  // the newest version the page has read
    std::string phase_ = "busy";
    std::optional<psui::platform::sheets::SheetView> view_;
    bool viewWritten_ = true;       // viewText_ and icons_ are of view_
    std::string viewText_ = "null";  // view_'s JSON
    std::size_t itemCount_ = 0;
    std::map<ULONG_PTR, const char*> icons_;
    std::string iconsText_ = "[]";
    std::string detailsText_;        // details_'s JSON, when there are any
    nlohmann::json dialog_;
    std::uint64_t dialogSerial_ = 0;
    std::vector<int> dialogCommands_;
    std::map<int, const char*> pictures_;
    std::string notice_;
    std::string result_;
    std::string state_;  // the JSON of version_
    Clock::time_point lastRequest_;
    std::optional<Clock::time_point> closedAt_;  // the page's beacon, until its next request
    bool gone_ = false;  // the page is gone and the host has been told so
    std::string goneDialog_;  // the last dialog answered for the gone page
    int goneAnswers_ = 0;
    std::function<void()> changeListener_;
    std::string goneReason_;  // why the page counts as gone: "page closed", "idle", "interrupted"
    std::optional<psui::platform::sheets::UserAction> action_;
    std::optional<int> answer_;
};

}  // namespace psui::browser
