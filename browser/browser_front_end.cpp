// The browser front end's two sides meet under one mutex: the host's thread
// publishes views and waits; the server's threads read the published JSON
// and hand over what the user did.
#include "browser/browser_front_end.h"

#include "platform/dialogs/dialogs.h"
#include "platform/sheets/host_resources.h"
#include "platform/text/unicode.h"
#include "platform/text/string_resources.h"

#include <algorithm>
#include <cstdint>

namespace psui::browser {
namespace {

using psui::platform::sheets::ActionKind;
using psui::platform::sheets::DialogView;
using psui::platform::sheets::SheetView;
using psui::platform::sheets::UserAction;

// How long the host's thread sleeps between looks at the page's liveness.
constexpr std::chrono::milliseconds kLivenessTick{250};
// Dialogs answered for a gone page before the rest get no answer.
constexpr int kGoneAnswers = 8;

// Names match exactly, in lower case. Anything else gives nullopt, which PostAction turns into
// Invalid.
std::optional<ActionKind> KindNamed(const std::string& name) {
    static const std::pair<const char*, ActionKind> kKinds[] = {
        {"select", ActionKind::Select}, {"set", ActionKind::Set},   {"check", ActionKind::Check},
        {"ok", ActionKind::Ok},         {"cancel", ActionKind::Cancel}, {"undo", ActionKind::Undo},
        {"about", ActionKind::About},
    };
    for (auto [n, kind] : kKinds)
        if (name == n) return kind;
    return std::nullopt;
}

// An integer member that fits a LONG, else nullopt.
std::optional<LONG> LongMember(const nlohmann::json& body, const char* key) {
    auto it = body.find(key);
    if (it == body.end() || !it->is_number_integer()) return std::nullopt;
    const auto v = it->get<std::int64_t>();
    // The range is checked in 64 bits, before the cast: 2147483648 is refused here instead of
    // wrapping to a negative LONG.
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<LONG>(v);
}

// Texts come from the module and PPD files; what isn't UTF-8 is replaced
// rather than fail the whole state.
std::string Dump(const nlohmann::json& json) {
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Reads the "version" of an action and the "serial" of an answer. The JSON parser stores a whole
// number without a sign as unsigned, so -1, 1.0 and "1" give nullopt.
std::optional<std::uint64_t> VersionMember(const nlohmann::json& body, const char* key) {
    auto it = body.find(key);
    if (it == body.end() || !it->is_number_unsigned()) return std::nullopt;
    return it->get<std::uint64_t>();
}

}  // namespace

BrowserFrontEnd::BrowserFrontEnd(RulingText ruling, std::chrono::milliseconds idleLimit,
                                 std::chrono::milliseconds closedGrace)
    : ruling_(std::move(ruling)), idleLimit_(idleLimit), closedGrace_(closedGrace), lastRequest_(Clock::now()) {
    std::lock_guard lock(mu_);
    Publish();
}

void BrowserFrontEnd::SetView(const SheetView& view) {
    // A click brings the same view more than once (the item changed, the
    // module's redraw, the next action): only a new one is written again.
    if (view_ && *view_ == view) return;
    view_ = view;
    viewWritten_ = false;
}

void BrowserFrontEnd::WriteView() {
    viewWritten_ = true;
    const SheetView& view = *view_;
    nlohmann::json json = psui::platform::sheets::SheetViewJson(view);
    json["about"] = view.about;
    icons_.clear();
    auto addIcon = [&](ULONG_PTR id) {
        if (id == 0 || icons_.count(id)) return;
        if (const char* svg = psui::platform::sheets::IconSvg(view.module, id)) icons_[id] = svg;
    };
    // Only a language other than the sheet's own is marked: an English PPD's
    // state stays as it was.
    const std::string& lang = printerTexts_.lang;
    // A text of the module's data (not one of its strings) that the PPD gives.
    const auto printers = [&](bool isText, const std::string& text) {
        return isText && !lang.empty() && printerTexts_.names.count(text) != 0;
    };
    if (!lang.empty()) json["ppdLang"] = lang;
    auto& items = json["items"];
    for (std::size_t i = 0; i < view.items.size() && i < items.size(); ++i) {
        const auto& item = view.items[i];
        addIcon(item.icon);
        if (item.ext) addIcon(item.ext->icon);
        if (printers(item.nameIsText, item.name)) items[i]["nameLang"] = lang;
        for (std::size_t k = 0; k < item.choices.size(); ++k) {
            const auto& choice = item.choices[k];
            addIcon(choice.icon);
            if (printers(choice.nameIsText, choice.name)) items[i]["choices"][k]["lang"] = lang;
            if ((choice.flags & OPTPF_OVERLAY_WARNING_ICON) && ruling_) {
                const std::string cause = ruling_(choice.lParam);
                if (!cause.empty()) items[i]["choices"][k]["ruledOutBy"] = cause;
            }
        }
    }
    itemCount_ = view.items.size();
    viewText_ = Dump(json);
    nlohmann::json icons = nlohmann::json::array();
    for (const auto& [id, svg] : icons_) icons.push_back(id);
    iconsText_ = icons.dump();
}

void BrowserFrontEnd::Publish() {
    ++version_;
    if (!viewWritten_) WriteView();
    // The members in the order of a JSON object's keys, the view (written
    // once per view) last.
    state_.clear();
    state_.reserve(viewText_.size() + detailsText_.size() + 256);
    state_ += '{';
    auto add = [&](const char* key, const std::string& json) {
        if (state_.size() > 1) state_ += ',';
        state_ += '"';
        state_ += key;
        state_ += "\":";
        state_ += json;
    };
    if (!details_.empty()) add("details", detailsText_);
    add("dialog", Dump(dialog_));
    add("icons", iconsText_);
    add("notice", Dump(notice_));
    add("phase", Dump(phase_));
    add("result", Dump(result_));
    if (!savedTo_.empty()) add("savedTo", Dump(savedTo_));
    add("version", std::to_string(version_));
    add("view", viewText_);
    state_ += '}';
    changed_.notify_all();
    if (changeListener_) changeListener_();
}

bool BrowserFrontEnd::PageGone() {
    const auto now = Clock::now();
    if (!gone_) {
        if (closedAt_ && now - *closedAt_ > closedGrace_)
            goneReason_ = "page closed";
        else if (now - lastRequest_ > idleLimit_)
            goneReason_ = "idle";
        else if (interrupted_ && interrupted_())
            goneReason_ = "interrupted";
        gone_ = !goneReason_.empty();
    }
    return gone_;
}

void BrowserFrontEnd::SheetOpened(const SheetView& view) {
    std::lock_guard lock(mu_);
    SetView(view);
    Publish();
}

// Setting phase_ to "action" is what lets PostAction accept something. Dropping any earlier
// action_ first means that the one returned was chosen on the view published here.
UserAction BrowserFrontEnd::NextAction(const SheetView& view) {
    std::unique_lock lock(mu_);
    SetView(view);
    phase_ = "action";
    action_.reset();
    Publish();
    while (!action_) {
        // Reached only while no action is there, so an action that has arrived wins over an idle
        // page.
        if (PageGone()) {
            action_ = UserAction{ActionKind::Cancel, -1, 0};
            break;
        }
        // The wait releases mu_, without which no server thread could post. The timeout is needed
        // because a page that goes away notifies nobody; PageGone() has to be asked again each
        // tick.
        changed_.wait_for(lock, kLivenessTick);
    }
    UserAction action = *action_;
    action_.reset();
    phase_ = "busy";
    // A refusal's reason stays visible through the next wait and goes once the user has done
    // something else.
    notice_.clear();
    Publish();
    return action;
}

bool BrowserFrontEnd::ActionRefused(const UserAction&, const std::string& reason) {
    std::lock_guard lock(mu_);
    notice_ = reason;
    Publish();
    // The user may try something else; a gone page's Cancel refused ends
    // the run instead of being given again.
    return !gone_;
}

std::optional<int> BrowserFrontEnd::AnswerDialog(const DialogView& dialog) {
    std::unique_lock lock(mu_);
    dialog_ = psui::platform::sheets::DialogViewJson(dialog);
    dialog_["serial"] = ++dialogSerial_;
    dialogCommands_.clear();
    pictures_.clear();
    for (const auto& c : dialog.controls) {
        const bool button = c.kind == "button" || c.kind == "defbutton";
        if (button && c.visible && c.enabled && c.id != -1) dialogCommands_.push_back(c.id);
        if (c.kind == "picture" && !dialog.messageBox) {
            auto name = psui::platform::text::Utf8ToUtf16(c.text);
            const char* svg = name ? psui::platform::resources::FindBitmapSvg(dialog.module, name->c_str()) : nullptr;
            if (svg != nullptr) pictures_[c.id] = svg;
        }
    }
    // Escape and the close box give a dialog its cancel command; a message
    // box answers only with one of its buttons.
    if (!dialog.messageBox) dialogCommands_.push_back(IDCANCEL);
    phase_ = "dialog";
    answer_.reset();
    // The same dialog asking again after a gone page's answer: its
    // procedure refused it; no answer ends the sheet rather than ask again
    // forever.
    std::string identity = std::to_string(dialog.id) + '\n' + dialog.caption + '\n' + dialog.text;
    for (const auto& c : dialog.controls) identity += '\n' + std::to_string(c.id);
    const bool askedAgain = gone_ && (identity == goneDialog_ || goneAnswers_ >= kGoneAnswers);
    Publish();
    while (!answer_ && !askedAgain) {
        if (PageGone()) {
            goneDialog_ = identity;
            ++goneAnswers_;
            // The cancel command where there is one, a lone OK; no answer
            // (the sheet then ends) rather than a guess between Yes and No.
            const auto has = [&](int id) {
                return std::find(dialogCommands_.begin(), dialogCommands_.end(), id) != dialogCommands_.end();
            };
            if (has(IDCANCEL)) answer_ = IDCANCEL;
            else if (dialogCommands_.size() == 1 && has(IDOK)) answer_ = IDOK;
            break;
        }
        changed_.wait_for(lock, kLivenessTick);
    }
    const std::optional<int> answer = answer_;
    answer_.reset();
    dialog_ = nullptr;
    dialogCommands_.clear();
    pictures_.clear();
    phase_ = "busy";
    Publish();
    return answer;
}

// Shown with the next state: the module's redraw and the next action follow
// at once, and a dialog the module opens from its callback publishes it (the
// page under the dialog shows the choice the dialog is about). One click is
// one state to build and write, not three.
void BrowserFrontEnd::ItemChanged(const SheetView& view, int) {
    std::lock_guard lock(mu_);
    SetView(view);
}

void BrowserFrontEnd::ViewChanged(const SheetView& view, const std::vector<int>&) {
    std::lock_guard lock(mu_);
    SetView(view);
}

// Only the notice changes. The phase stays as it is, so closing the page's state is left to
// SheetClosed or EndPage.
void BrowserFrontEnd::SheetFailed(const std::string& reason) {
    std::lock_guard lock(mu_);
    notice_ = reason;
    Publish();
}

void BrowserFrontEnd::SheetClosed(LRESULT result, bool) {
    std::lock_guard lock(mu_);
    phase_ = "closed";
    // Any result other than CPSUI_OK is reported to the page as "cancel".
    result_ = result == CPSUI_OK ? "ok" : "cancel";
    dialog_ = nullptr;
    Publish();
}

void BrowserFrontEnd::Touch() {
    std::lock_guard lock(mu_);
    lastRequest_ = Clock::now();
    closedAt_.reset();
}

void BrowserFrontEnd::SetChoiceDetails(std::map<std::string, std::string> details) {
    std::lock_guard lock(mu_);
    details_ = std::move(details);
    detailsText_ = Dump(details_);
}

void BrowserFrontEnd::SetPrinterTexts(PrinterTexts texts) {
    std::lock_guard lock(mu_);
    printerTexts_ = std::move(texts);
    if (view_) viewWritten_ = false;
}

void BrowserFrontEnd::SetSavedTo(std::string place) {
    std::lock_guard lock(mu_);
    savedTo_ = std::move(place);
}

std::string BrowserFrontEnd::EndReason() const {
    std::lock_guard lock(mu_);
    if (phase_ != "closed") return {};
    if (!goneReason_.empty()) return goneReason_;
    return result_ == "ok" ? "OK" : "Cancel";
}

void BrowserFrontEnd::PageClosed() {
    std::lock_guard lock(mu_);
    closedAt_ = Clock::now();
}

std::optional<std::string> BrowserFrontEnd::StateAfter(std::uint64_t since, bool now) {
    std::lock_guard lock(mu_);
    if (!now && version_ <= since && phase_ != "closed") return std::nullopt;
    // A long poll keeps the page alive until it returns.
    lastRequest_ = Clock::now();
    readVersion_ = std::max(readVersion_, version_);
    changed_.notify_all();
    return state_;
}

void BrowserFrontEnd::SetChangeListener(std::function<void()> listener) {
    std::lock_guard lock(mu_);
    changeListener_ = std::move(listener);
}

void BrowserFrontEnd::SetInterruptCheck(std::function<bool()> interrupted) {
    std::lock_guard lock(mu_);
    interrupted_ = std::move(interrupted);
}

BrowserFrontEnd::Posted BrowserFrontEnd::PostAction(const nlohmann::json& body) {
    if (!body.is_object()) return Posted::Invalid;
    auto kindName = body.find("kind");
    if (kindName == body.end() || !kindName->is_string()) return Posted::Invalid;
    const std::optional<ActionKind> kind = KindNamed(kindName->get<std::string>());
    const std::optional<std::uint64_t> version = VersionMember(body, "version");
    if (!kind || !version) return Posted::Invalid;
    UserAction action{*kind, -1, 0};
    if (*kind == ActionKind::Select || *kind == ActionKind::Set || *kind == ActionKind::Check) {
        const std::optional<LONG> item = LongMember(body, "item");
        const std::optional<LONG> value = LongMember(body, "value");
        if (!item || !value || *item < 0) return Posted::Invalid;
        action.item = *item;
        action.value = *value;
    }
    std::lock_guard lock(mu_);
    if (phase_ != "action" || action_ || *version != version_) return Posted::Stale;
    if (action.item >= 0 && static_cast<std::size_t>(action.item) >= itemCount_) return Posted::Invalid;
    action_ = action;
    changed_.notify_all();
    return Posted::Accepted;
}

BrowserFrontEnd::Posted BrowserFrontEnd::PostAnswer(const nlohmann::json& body) {
    if (!body.is_object()) return Posted::Invalid;
    const std::optional<std::uint64_t> serial = VersionMember(body, "serial");
    const std::optional<LONG> id = LongMember(body, "id");
    if (!serial || !id) return Posted::Invalid;
    std::lock_guard lock(mu_);
    // Stale is decided before the id is looked up, because dialogCommands_ belongs to the open
    // dialog only.
    if (phase_ != "dialog" || answer_ || *serial != dialogSerial_) return Posted::Stale;
    if (std::find(dialogCommands_.begin(), dialogCommands_.end(), *id) == dialogCommands_.end())
        return Posted::Invalid;
    answer_ = *id;
    changed_.notify_all();
    return Posted::Accepted;
}

// The lock covers the lookup, not the use of the result. The SVG text must therefore outlive its
// entry, which the next SetView clears.
const char* BrowserFrontEnd::IconSvg(ULONG_PTR id) const {
    std::lock_guard lock(mu_);
    auto it = icons_.find(id);
    return it == icons_.end() ? nullptr : it->second;
}

const char* BrowserFrontEnd::PictureSvg(int controlId) const {
    std::lock_guard lock(mu_);
    auto it = pictures_.find(controlId);
    return it == pictures_.end() ? nullptr : it->second;
}

void BrowserFrontEnd::EndPage() {
    std::lock_guard lock(mu_);
    // A sheet that closed normally keeps its result: an "ok" isn't overwritten, and no further
    // version is published.
    if (phase_ == "closed") return;
    phase_ = "closed";
    result_ = "cancel";
    dialog_ = nullptr;
    Publish();
}

bool BrowserFrontEnd::PageWentAway() const {
    std::lock_guard lock(mu_);
    return gone_;
}

void BrowserFrontEnd::AwaitFinalRead(std::chrono::milliseconds wait) {
    std::unique_lock lock(mu_);
    if (PageGone()) return;  // nobody to read it
    changed_.wait_for(lock, wait, [&] { return readVersion_ >= version_; });
}

}  // namespace psui::browser
