// The browser front end and its server without a browser: which requests
// are refused and that they change nothing, what the page may post, and a
// page that goes away.
#include "browser/browser_front_end.h"
#include "browser/request_checks.h"
#include "browser/sheet_server.h"

#include "platform/dialogs/dialogs.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <future>
#include <set>

namespace psui::browser {
namespace {

using psui::platform::sheets::ActionKind;
using psui::platform::sheets::ControlView;
using psui::platform::sheets::DialogView;
using psui::platform::sheets::ItemView;
using psui::platform::sheets::SheetView;
using psui::platform::sheets::UserAction;
using namespace std::chrono_literals;

// Sends real HTTP requests over loopback to a server whose front end is blocked in NextAction on a
// second thread, playing the host. The fixture waits for the "action" phase and keeps that view's
// version, which later actions must name. The future next completes once an action is accepted, so
// a timeout on it proves that refused requests had no effect. The last two tests need no server:
// one lets the front end's idle limit run out, the other calls the token, host and origin checks
// directly.
SheetView SmallSheet() {
    SheetView view;
    view.caption = "Test";
    view.permission = true;
    ItemView paper;
    paper.index = 0;
    paper.name = "Paper";
    paper.type = TVOT_LISTBOX;
    // Only A4 carries the warning flag and the constraint value 7, the one value the fixture's
    // callback has a text for. Letter is the unconstrained counterpart.
    paper.choices = {{"Letter", 0, 0, 0}, {"A4", 0, OPTPF_OVERLAY_WARNING_ICON, 7}};
    view.items = {paper};
    return view;
}

// Holds a visible button, a hidden one and a text, so an answer can be tried against each. No
// control has the id IDCANCEL, which lets the tests show that cancelling works without such a
// button.
DialogView TwoButtonDialog() {
    DialogView d;
    d.id = 100;
    d.caption = "Conflicts";
    ControlView shown{101, "button", "&Ignore", 0, 0, 40, 14, true, true};
    ControlView hidden{108, "button", "&Resolve", 0, 0, 40, 14, false, true};
    ControlView text{-1, "text", "Item", 0, 0, 40, 8, true, true};
    d.controls = {shown, hidden, text};
    return d;
}

DialogView MessageBox(UINT style, std::vector<int> ids) {
    DialogView d;
    d.messageBox = true;
    d.style = style;
    for (int id : ids) d.controls.push_back({id, "button", "B", 0, 0, 0, 0, true, true});
    return d;
}

// The front end waiting in NextAction on a thread of its own, as on the
// host's thread, with the server in front of it.
class SheetServerTest : public ::testing::Test {
protected:
    SheetServerTest()
        : frontEnd([](LPARAM c) { return c == 7 ? std::string("Tray: Not Installed") : std::string(); }),
          server(frontEnd), client("127.0.0.1", server.Port()) {
        // Started in the constructor body, when all members exist, because the thread uses
        // frontEnd at once. Waiting for the phase afterwards makes sure the view is up before a
        // test posts to it.
        next = std::async(std::launch::async, [this] { return frontEnd.NextAction(SmallSheet()); });
        version = WaitForPhase("action")["version"].get<std::uint64_t>();
    }
    ~SheetServerTest() override {
        // The future is still valid only if the test did not take the action with get(). The host
        // thread is then still blocked, and the cancel releases it; without it the wait would hang
        // until the front end gave up on the page.
        if (next.valid()) {
            Post("/api/action", {{"kind", "cancel"}, {"version", version}});
            next.wait();
        }
    }

    // The separator depends on the path: "/" becomes "/?token=...", while "/api/state?since=0"
    // gets "&token=...".
    std::string Own(const std::string& path) { return path + (path.find('?') == std::string::npos ? "?" : "&") + "token=" + server.Token(); }
    std::string HostName() { return "127.0.0.1:" + std::to_string(server.Port()); }

    // Gives a null JSON value when the request fails or is refused, so callers check is_object()
    // before they index it.
    nlohmann::json State() {
        auto r = client.Get(Own("/api/state?since=0").c_str());
        return r && r->status == 200 ? nlohmann::json::parse(r->body) : nlohmann::json();
    }
    nlohmann::json WaitForPhase(const std::string& phase) {
        // Polls up to 200 times with 10 ms between tries, so a phase that never comes fails the
        // test after two seconds or a little more.
        for (int i = 0; i < 200; ++i) {
            nlohmann::json s = State();
            if (s.is_object() && s["phase"] == phase) return s;
            std::this_thread::sleep_for(10ms);
        }
        // ADD_FAILURE is used because the ASSERT macros return without a value and do not compile
        // in a function that has a result.
        ADD_FAILURE() << "no phase " << phase;
        return {};
    }
    int Post(const std::string& path, const nlohmann::json& body, httplib::Headers headers = {}) {
        // Leaving the headers out means the server's own Origin. A test that wants no Origin at
        // all has to call client directly.
        if (headers.empty()) headers = {{"Origin", "http://" + HostName()}};
        auto r = client.Post(Own(path).c_str(), headers, body.dump(), "application/json");
        // No reply becomes -1, which equals no HTTP status, so the caller's comparison fails
        // instead of reading a missing response.
        return r ? r->status : -1;
    }

    // The order of these members matters. The server is built on frontEnd and the client needs the
    // server's port. Destruction runs backwards, so next, whose destructor waits for its thread,
    // goes while frontEnd still exists.
    BrowserFrontEnd frontEnd;
    SheetServer server;
    httplib::Client client;
    std::future<UserAction> next;
    std::uint64_t version = 0;
};

TEST_F(SheetServerTest, RefusesForeignRequestsAndTheyChangeNothing) {
    const std::string port = std::to_string(server.Port());
    const std::string own = "http://" + HostName();
    // A well-formed cancel for the current version: if one of the checks let it through to
    // /api/action, the host would receive it and the timeout below would not hold.
    const std::string cancel = nlohmann::json{{"kind", "cancel"}, {"version", version}}.dump();
    // Each case spoils one thing and keeps the rest valid, so a 403 can be put down to that check.
    // The short token is the real one less its last character, and "null" is what browsers send as
    // the Origin of an opaque page.
    struct Case {
        const char* what;
        std::string method, path;
        httplib::Headers headers;
    } cases[] = {
        {"no token", "GET", "/", {}},
        {"no token on a change", "POST", "/api/action", {{"Origin", own}}},
        {"wrong token", "GET", "/?token=" + std::string(32, '0'), {}},
        {"token too short", "GET", "/?token=" + server.Token().substr(0, 31), {}},
        {"another site's name", "GET", Own("/"), {{"Host", "psui.example:" + port}}},
        {"another port", "GET", Own("/"), {{"Host", "127.0.0.1:1"}}},
        {"no Origin", "POST", Own("/api/action"), {}},
        {"foreign Origin", "POST", Own("/api/action"), {{"Origin", "http://psui.example"}}},
        {"same host, other port", "POST", Own("/api/action"), {{"Origin", "http://127.0.0.1:1"}}},
        {"foreign Origin on an answer", "POST", Own("/api/answer"), {{"Origin", "null"}}},
    };
    for (const Case& c : cases) {
        auto r = c.method == "GET" ? client.Get(c.path.c_str(), c.headers)
                                   : client.Post(c.path.c_str(), c.headers, cancel, "application/json");
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->status, 403) << c.what;
        EXPECT_EQ(r->get_header_value("Content-Security-Policy"), "default-src 'self'") << c.what;
    }
    // The host thread is still waiting and the version has not moved, so none of the requests
    // reached the front end.
    EXPECT_EQ(next.wait_for(50ms), std::future_status::timeout) << "the host got no action";
    EXPECT_EQ(State()["version"], version);

    // The counterpart to the refusals: with the right token and the other accepted host name the
    // page is served, so the server is not simply refusing everything.
    auto page = client.Get(Own("/").c_str(), {{"Host", "localhost:" + port}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Security-Policy"), "default-src 'self'");
    // The page's own script link has to carry the token, since a request without it is refused.
    EXPECT_NE(page->body.find("/sheet.js?token=" + server.Token()), std::string::npos);
    EXPECT_EQ(Post("/api/action", {{"kind", "select"}, {"item", 0}, {"value", 1}, {"version", version}}), 204);
    // get() leaves the future invalid, so the destructor sends no cancel.
    UserAction action = next.get();
    EXPECT_EQ(action.kind, ActionKind::Select);
    EXPECT_EQ(action.item, 0);
    EXPECT_EQ(action.value, 1);
}

TEST_F(SheetServerTest, StateNamesWhatRulesAChoiceOut) {
    nlohmann::json s = State();
    EXPECT_EQ(s["view"]["items"][0]["choices"][1]["ruledOutBy"], "Tray: Not Installed");
    EXPECT_FALSE(s["view"]["items"][0]["choices"][0].contains("ruledOutBy"));
}

TEST_F(SheetServerTest, TakesOnlyWellFormedActionsOnTheCurrentView) {
    // 400 is for malformed or impossible actions, 409 for sound ones that come at the wrong time.
    // The view has only item 0, so item 1 is just past the end; 1LL << 40 does not fit the 32 bits
    // of a LONG; version - 1 is well formed but stale.
    struct Case {
        const char* what;
        std::string body;
        int status;
    } cases[] = {
        {"not JSON", "{", 400},
        {"not an object", "[1]", 400},
        {"unknown kind", nlohmann::json{{"kind", "print"}, {"version", version}}.dump(), 400},
        {"no version", R"({"kind": "ok"})", 400},
        {"an older view", nlohmann::json{{"kind", "ok"}, {"version", version - 1}}.dump(), 409},
        {"no such item", nlohmann::json{{"kind", "select"}, {"item", 1}, {"value", 0}, {"version", version}}.dump(), 400},
        {"negative item", nlohmann::json{{"kind", "select"}, {"item", -1}, {"value", 0}, {"version", version}}.dump(), 400},
        {"value beyond a LONG", nlohmann::json{{"kind", "set"}, {"item", 0}, {"value", 1LL << 40}, {"version", version}}.dump(), 400},
        {"value as text", nlohmann::json{{"kind", "set"}, {"item", 0}, {"value", "3"}, {"version", version}}.dump(), 400},
        {"an answer with no dialog open", nlohmann::json{{"serial", 0}, {"id", 2}}.dump(), 409},
    };
    for (const Case& c : cases) {
        // The path is chosen by the case's description, so the wording "an answer" must stay at
        // the start of that entry. "an older view" does not match and goes to /api/action.
        const std::string path = std::string(c.what).starts_with("an answer") ? "/api/answer" : "/api/action";
        auto r = client.Post(Own(path).c_str(), {{"Origin", "http://" + HostName()}}, c.body, "application/json");
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->status, c.status) << c.what;
    }
    EXPECT_EQ(next.wait_for(50ms), std::future_status::timeout) << "the host got no action";
    // The body is 65,536 spaces. It is not JSON either, so 413 instead of 400 shows that size is
    // judged first.
    auto big = client.Post(Own("/api/action").c_str(), {{"Origin", "http://" + HostName()}}, std::string(64 * 1024, ' '),
                           "application/json");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
}

TEST_F(SheetServerTest, DialogAnswersAreItsVisibleButtonsOrCancel) {
    // The accepted action ends the host's NextAction call, which frees the front end for the
    // dialog that follows.
    EXPECT_EQ(Post("/api/action", {{"kind", "about"}, {"version", version}}), 204);
    ASSERT_EQ(next.get().kind, ActionKind::About);
    // The module opens a dialog from the About callback.
    auto answer = std::async(std::launch::async, [this] { return frontEnd.AnswerDialog(TwoButtonDialog()); });
    const nlohmann::json s = WaitForPhase("dialog");
    const std::uint64_t serial = s["dialog"]["serial"].get<std::uint64_t>();
    // Refused answers must leave the dialog open, as the timeout after them confirms. The serial
    // ties an answer to one dialog, so a wrong one gives 409 even with a valid button id.
    EXPECT_EQ(Post("/api/answer", {{"serial", serial}, {"id", 108}}), 400) << "hidden";
    EXPECT_EQ(Post("/api/answer", {{"serial", serial}, {"id", -1}}), 400) << "a text";
    EXPECT_EQ(Post("/api/answer", {{"serial", serial + 1}, {"id", 101}}), 409) << "another dialog";
    EXPECT_EQ(answer.wait_for(50ms), std::future_status::timeout);
    // IDCANCEL is accepted although no control has it, and it ends AnswerDialog with that id.
    EXPECT_EQ(Post("/api/answer", {{"serial", serial}, {"id", IDCANCEL}}), 204) << "Escape";
    EXPECT_EQ(answer.get(), std::optional<int>(IDCANCEL));
}

TEST_F(SheetServerTest, ServesOnlyTheIconsAndFilesItHas) {
    // The page itself is served at "/", so its file name is not found. 99999999999 exceeds 32 bits
    // and must come out as an unknown icon, not as a wrapped number or an error.
    struct Case {
        std::string path;
        int status;
    } cases[] = {
        {"/sheet.js", 200}, {"/sheet.css", 200}, {"/warning.svg", 200}, {"/index.html", 404},
        {"/nothing.js", 404}, {"/icon/64054", 404}, {"/icon/99999999999", 404}, {"/picture/1", 404},
        {"/api/state?since=x", 400},
    };
    for (const Case& c : cases) {
        auto r = client.Get(Own(c.path).c_str());
        ASSERT_TRUE(r) << c.path;
        EXPECT_EQ(r->status, c.status) << c.path;
    }
}

// A page that sends nothing for the idle limit is gone: the sheet is
// cancelled, a dialog gets its cancel command, a message box its Cancel or
// lone OK, and no guess between Yes and No.
TEST(BrowserFrontEnd, AGonePageCancels) {
    // No server and no page exist here, so nothing resets the 100 ms limit. The null callback is
    // acceptable because no choice is ever explained.
    BrowserFrontEnd frontEnd(nullptr, 100ms);
    EXPECT_EQ(frontEnd.NextAction(SmallSheet()).kind, ActionKind::Cancel);
    EXPECT_EQ(frontEnd.AnswerDialog(TwoButtonDialog()), std::optional<int>(IDCANCEL));
    EXPECT_EQ(frontEnd.AnswerDialog(MessageBox(MB_OK, {IDOK})), std::optional<int>(IDOK));
    EXPECT_EQ(frontEnd.AnswerDialog(MessageBox(MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL})), std::optional<int>(IDCANCEL));
    EXPECT_EQ(frontEnd.AnswerDialog(MessageBox(MB_YESNO, {IDYES, IDNO})), std::nullopt);
}

TEST(RequestChecks, TokensHostsAndOrigins) {
    std::set<std::string> tokens;
    for (int i = 0; i < 8; ++i) {
        std::string t = NewSessionToken();
        EXPECT_EQ(t.size(), 32u);
        EXPECT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos);
        tokens.insert(t);
    }
    // A set drops duplicates, so eight entries mean that all eight tokens differ.
    EXPECT_EQ(tokens.size(), 8u);
    EXPECT_TRUE(SameToken("abc", "abc"));
    // The first pair differs only in the last character, the second only in length.
    EXPECT_FALSE(SameToken("abd", "abc"));
    EXPECT_FALSE(SameToken("ab", "abc"));
    EXPECT_TRUE(IsOwnHost("127.0.0.1:8080", 8080));
    EXPECT_TRUE(IsOwnHost("localhost:8080", 8080));
    for (const char* host : {"127.0.0.1", "127.0.0.1:80800", "127.0.0.2:8080", "x.localhost:8080", "[::1]:8080", ""})
        EXPECT_FALSE(IsOwnHost(host, 8080)) << host;
    EXPECT_TRUE(IsOwnOrigin("http://127.0.0.1:8080", "127.0.0.1:8080"));
    for (const char* origin : {"https://127.0.0.1:8080", "http://127.0.0.1:8080/", "null", "", "http://localhost:8080"})
        EXPECT_FALSE(IsOwnOrigin(origin, "127.0.0.1:8080")) << origin;
}

}  // namespace
}  // namespace psui::browser
