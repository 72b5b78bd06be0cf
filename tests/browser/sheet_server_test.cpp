// The browser front end and its server without a browser, driven with raw
// sockets: which requests are refused and that they change nothing, what a
// client without the token can cost, what the page may post, and a page
// that goes away.
#include "browser/browser_front_end.h"
#include "browser/request_checks.h"
#include "browser/sheet_server.h"

#include "platform/dialogs/dialogs.h"

#include "tests/browser/raw_http_client.h"

#include <gtest/gtest.h>

#include <future>
#include <set>
#include <thread>

// The tests link the server's module, where its loader finds it first; this
// reference keeps the linker from dropping it.
[[gnu::used]] static const auto kServerModule = &psui_start_http_server;

namespace psui::browser {
namespace {

using psui::platform::sheets::ActionKind;
using psui::platform::sheets::ControlView;
using psui::platform::sheets::DialogView;
using psui::platform::sheets::ItemView;
using psui::platform::sheets::SheetView;
using psui::platform::sheets::UserAction;
using psui::test::RawConnection;
using psui::test::RawReply;
using psui::test::ResidentKiB;
using namespace std::chrono_literals;

// One list with two choices. The second carries the warning overlay and the value 7, which the
// fixture's callback turns into the text of what rules it out; the first carries 0 and gets none.
SheetView SmallSheet() {
    SheetView view;
    view.caption = "Test";
    view.permission = true;
    ItemView paper;
    paper.index = 0;
    paper.name = "Paper";
    paper.type = TVOT_LISTBOX;
    paper.choices = {{"Letter", 0, 0, 0}, {"A4", 0, OPTPF_OVERLAY_WARNING_ICON, 7}};
    view.items = {paper};
    return view;
}

// A visible button (101), a hidden one (108) and a text (-1). None has the id IDCANCEL, so a test
// that gets IDCANCEL accepted shows that cancelling needs no such button.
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

// A message box with one visible button for each id. The caller has to pass ids that match the
// style, since nothing here derives one from the other.
DialogView MessageBox(UINT style, std::vector<int> ids) {
    DialogView d;
    d.messageBox = true;
    d.style = style;
    for (int id : ids) d.controls.push_back({id, "button", "B", 0, 0, 0, 0, true, true});
    return d;
}

// The front end waiting in NextAction on a thread of its own, as on the
// host's thread, with the server in front of it; the head deadline is short
// so that the tests of slow clients finish soon.
constexpr auto kTestHeadDeadline = 1000ms;

// Each test starts with a host blocked in NextAction and the version of the view it published,
// which the actions posted must name. A test that takes the action with next.get() leaves the
// future invalid, and the teardown then has nothing to cancel.
class SheetServerTest : public ::testing::Test {
protected:
    SheetServerTest()
        : frontEnd([](LPARAM c) { return c == 7 ? std::string("Tray: Not Installed") : std::string(); }),
          server(frontEnd, SheetServer::kLongPoll, kTestHeadDeadline) {
        // NextAction blocks until an action arrives, so it runs on its own thread. The wait for
        // the phase "action" below makes sure that the view is published before a test uses
        // `version`.
        next = std::async(std::launch::async, [this] { return frontEnd.NextAction(SmallSheet()); });
        version = WaitForPhase("action")["version"].get<std::uint64_t>();
    }
    ~SheetServerTest() override {
        // A future from std::async waits for its thread when it is destroyed, so a NextAction
        // still running has to be ended here, while the server can still take the cancel.
        if (next.valid()) {
            Post("/api/action", {{"kind", "cancel"}, {"version", version}});
            next.wait();
        }
    }

    // Appends the token with "?" or "&" as the path needs. A path that already holds a token gets
    // a second one: "/?token=T" becomes "/?token=T&token=T", the case of the token sent twice.
    std::string Own(const std::string& path) { return path + (path.find('?') == std::string::npos ? "?" : "&") + "token=" + server.Token(); }
    std::string HostName() { return "127.0.0.1:" + std::to_string(server.Port()); }
    std::string OwnOrigin() { return "Origin: http://" + HostName() + "\r\n"; }
    // A request as sent: our Host unless `lines` names one, then `lines`
    // (each ending in CRLF), then the body with its length.
    std::string Raw(const std::string& method, const std::string& path, const std::string& lines = "",
                    const std::string& body = "") {
        std::string r = method + " " + path + " HTTP/1.1\r\n";
        if (lines.find("Host:") == std::string::npos) r += "Host: " + HostName() + "\r\n";
        r += lines;
        // A POST gets the length of its body unless `lines` already frames it, so a test can send
        // a wrong, doubled or missing length. A body on another method is sent without a length
        // unless `lines` gives one.
        if (method == "POST" && lines.find("Content-Length") == std::string::npos &&
            lines.find("Transfer-Encoding") == std::string::npos)
            r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        return r + "\r\n" + body;
    }
    // One connection for each request, closed on return. The status stays -1 when no reply came in
    // time.
    RawReply Ask(const std::string& raw) {
        RawConnection c(server.Port());
        c.Send(raw);
        return c.Read();
    }

    // Gives a null value for any status but 200, which WaitForPhase takes as a reason to try
    // again.
    nlohmann::json State() {
        RawReply r = Ask(Raw("GET", Own("/api/state?since=0")));
        return r.status == 200 ? nlohmann::json::parse(r.body) : nlohmann::json();
    }
    // Asks up to 200 times, 10 ms apart, so a state that never comes fails the test after two
    // seconds or a little more.
    nlohmann::json WaitForPhase(const std::string& phase) {
        for (int i = 0; i < 200; ++i) {
            nlohmann::json s = State();
            if (s.is_object() && s["phase"] == phase) return s;
            std::this_thread::sleep_for(10ms);
        }
        ADD_FAILURE() << "no phase " << phase;
        return {};
    }
    int Post(const std::string& path, const nlohmann::json& body) {
        return Ask(Raw("POST", Own(path), OwnOrigin() + "Content-Type: application/json\r\n", body.dump())).status;
    }
    // An accepted action would make the future ready, so a timeout shows that none got through.
    // The future must still be valid: call this before next.get(), not after it.
    bool HostGotNoAction() { return next.wait_for(50ms) == std::future_status::timeout; }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // host's thread is joined first, then the server goes, and last the front end it refers to.
    BrowserFrontEnd frontEnd;
    SheetServer server;
    std::future<UserAction> next;
    std::uint64_t version = 0;
};

// Every refusal comes before anything else is answered (no 100 Continue, no
// partial content), carries the hardening headers, closes its connection
// and changes nothing.
TEST_F(SheetServerTest, RefusesForeignRequestsAndTheyChangeNothing) {
    const std::string port = std::to_string(server.Port());
    // A body that would be accepted with the right headers, so a change let through by mistake
    // would cancel the sheet and show up in HostGotNoAction.
    const std::string cancel = nlohmann::json{{"kind", "cancel"}, {"version", version}}.dump();
    const std::string json = "Content-Type: application/json\r\n";
    struct Case {
        const char* what;
        std::string request;
        int status;
    } cases[] = {
        {"no token", Raw("GET", "/"), 403},
        {"no token on a change", Raw("POST", "/api/action", OwnOrigin() + json, cancel), 403},
        {"wrong token", Raw("GET", "/?token=" + std::string(32, '0')), 403},
        {"token too short", Raw("GET", "/?token=" + server.Token().substr(0, 31)), 403},
        {"the token twice", Raw("GET", Own("/?token=" + server.Token())), 403},
        {"another site's name", Raw("GET", Own("/"), "Host: psui.example:" + port + "\r\n"), 403},
        {"another port", Raw("GET", Own("/"), "Host: 127.0.0.1:1\r\n"), 403},
        {"no Host", "GET " + Own("/") + " HTTP/1.0\r\n\r\n", 403},
        {"no Origin", Raw("POST", Own("/api/action"), json, cancel), 403},
        {"foreign Origin", Raw("POST", Own("/api/action"), "Origin: http://psui.example\r\n" + json, cancel), 403},
        {"same host, other port", Raw("POST", Own("/api/action"), "Origin: http://127.0.0.1:1\r\n" + json, cancel), 403},
        {"foreign Origin on an answer", Raw("POST", Own("/api/answer"), "Origin: null\r\n" + json, "{}"), 403},
        {"Expect without the token", Raw("POST", "/api/action", OwnOrigin() + "Expect: 100-continue\r\n" + json, ""), 403},
        {"Range without the token", Raw("GET", "/sheet.js", "Range: bytes=99999-1\r\n"), 403},
        {"Host twice", Raw("GET", Own("/"), "Host: " + HostName() + "\r\nHost: psui.example\r\n"), 400},
        {"Origin twice", Raw("POST", Own("/api/action"), OwnOrigin() + "Origin: http://psui.example\r\n" + json, cancel), 400},
    };
    // The same checks run for the 400s as for the 403s: a request with a doubled header gets the
    // hardening headers and the close too.
    for (const Case& c : cases) {
        RawConnection conn(server.Port());
        ASSERT_TRUE(conn.Send(c.request)) << c.what;
        RawReply r = conn.Read();
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.Header("Content-Security-Policy"), "default-src 'self'; frame-ancestors 'none'") << c.what;
        EXPECT_EQ(r.Header("X-Frame-Options"), "DENY") << c.what;
        EXPECT_TRUE(conn.ClosedWithin(1000ms)) << c.what;
    }
    EXPECT_TRUE(HostGotNoAction());
    // The version moves with each published state, so an equal one shows that the refusals
    // published nothing.
    EXPECT_EQ(State()["version"], version);

    // The browser's own icon request, which carries no token.
    EXPECT_EQ(Ask(Raw("GET", "/favicon.ico")).status, 204);
    // The icon is exempt from the token, not from the check of the Host.
    EXPECT_EQ(Ask(Raw("GET", "/favicon.ico", "Host: psui.example\r\n")).status, 403);

    RawReply page = Ask(Raw("GET", Own("/"), "Host: localhost:" + port + "\r\n"));
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.Header("Content-Security-Policy"), "default-src 'self'; frame-ancestors 'none'");
    EXPECT_EQ(page.Header("X-Frame-Options"), "DENY");
    // The page has to pass the token on in its own links, because its script is refused without
    // one, as the Range case above shows.
    EXPECT_NE(page.body.find("/sheet.js?token=" + server.Token()), std::string::npos);
    // The version taken before all the refusals is still good for a real action: choice 1 of item
    // 0 reaches the host unchanged.
    EXPECT_EQ(Post("/api/action", {{"kind", "select"}, {"item", 0}, {"value", 1}, {"version", version}}), 204);
    UserAction action = next.get();
    EXPECT_EQ(action.kind, ActionKind::Select);
    EXPECT_EQ(action.item, 0);
    EXPECT_EQ(action.value, 1);
}

// Bodies come only framed by a Content-Length under the cap, and a refused
// request's body is never read as the next request: here each body is a
// whole request that would cancel the sheet.
TEST_F(SheetServerTest, RefusesBodiesItCannotBoundAndNeverReadsBehindARefusal) {
    const std::string cancel = nlohmann::json{{"kind", "cancel"}, {"version", version}}.dump();
    // A complete request with the right token, Host and Origin. Whatever reads it as a request of
    // its own cancels the sheet and sends a second reply.
    const std::string inner = Raw("POST", Own("/api/action"), OwnOrigin(), cancel);
    // Correct chunked framing: the size in hexadecimal, the data, then the closing chunk of size
    // 0. The refusal is therefore for the encoding itself, not for a broken body.
    const std::string chunk = [&] {
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", inner.size());
        return size + inner + "\r\n0\r\n\r\n";
    }();
    // Short lines, at most 15 bytes each and about 1.5 KB together, so this case is refused for
    // the number of its lines; the 17 KiB head is the case for size.
    const std::string lines101 = [] {
        std::string h;
        for (int i = 0; i < 101; ++i) h += "X-Line-" + std::to_string(i) + ": 1\r\n";
        return h;
    }();
    // In "over the cap" far fewer than the declared 16385 bytes follow, so the 413 has to come
    // from the declared length alone, without waiting for the body.
    struct Case {
        const char* what;
        std::string request;
        int status;
    } cases[] = {
        {"refused for its token", Raw("POST", "/api/action", OwnOrigin(), inner), 403},
        {"chunked", Raw("POST", Own("/api/action"), OwnOrigin() + "Transfer-Encoding: chunked\r\n") + chunk, 411},
        {"without a length", "POST " + Own("/api/action") + " HTTP/1.1\r\nHost: " + HostName() + "\r\n" + OwnOrigin() +
                                 "Connection: close\r\n\r\n" + inner, 411},
        {"gzip", Raw("POST", Own("/api/action"), OwnOrigin() + "Content-Encoding: gzip\r\n", inner), 415},
        {"over the cap", Raw("POST", Own("/api/action"), OwnOrigin() + "Content-Length: 16385\r\n") + inner, 413},
        {"a length twice", Raw("POST", Own("/api/action"), OwnOrigin() + "Content-Length: 0\r\nContent-Length: 0\r\n") + inner, 400},
        {"a body on a GET", Raw("GET", Own("/"), "Content-Length: " + std::to_string(inner.size()) + "\r\n") + inner, 400},
        {"101 header lines", Raw("GET", Own("/"), lines101) + inner, 431},
        {"a 17 KiB head", Raw("GET", Own("/"), "X-Big: " + std::string(17 * 1024, 'a') + "\r\n") + inner, 431},
    };
    for (const Case& c : cases) {
        RawConnection conn(server.Port());
        // The result of Send is not checked: the server may refuse and close while the rest of a
        // long request is still being sent.
        conn.Send(c.request);
        RawReply r = conn.Read();
        EXPECT_EQ(r.status, c.status) << c.what;
        // The order matters: ClosedWithin collects what arrives until the close, so Unread can
        // show a second reply only after it.
        EXPECT_TRUE(conn.ClosedWithin(1000ms)) << c.what;
        EXPECT_EQ(conn.Unread(), "") << c.what << ": a second reply";
    }
    EXPECT_TRUE(HostGotNoAction());
    EXPECT_EQ(State()["version"], version);
}

// Nobody without the token makes the server hold more than a small, fixed
// amount: 64 MiB of header lines, 10 MB of a chunked body, a compressed
// body, sent as fast as the server takes them.
TEST_F(SheetServerTest, MemoryIsBoundedBeforeTheTokenIsKnown) {
    // The server runs inside the test's own process, so this figure covers its memory together
    // with the client's.
    const long before = ResidentKiB();
    // Sends whole units until `total` is reached or a send fails because the server has closed.
    // The result counts the bytes the socket took, some of which the server may never have read.
    auto flood = [&](const std::string& head, const std::string& unit, std::size_t total) {
        RawConnection conn(server.Port());
        std::size_t sent = 0;
        if (conn.Send(head))
            while (sent < total && conn.Send(unit)) sent += unit.size();
        return sent;
    };
    // Whole header lines of 62 bytes each, repeated until there are at least 64 KiB: 1058 lines,
    // or 65596 bytes. Whole lines keep the flood well formed wherever one unit meets the next.
    std::string lines;
    while (lines.size() < 64 * 1024) lines += "X-Filler: " + std::string(50, 'x') + "\r\n";
    const std::string post = "POST /api/action HTTP/1.1\r\nHost: " + HostName() + "\r\n";
    const std::size_t headerBytes = flood("GET / HTTP/1.1\r\nHost: " + HostName() + "\r\n", lines, 64u << 20);
    // The chunk size 989680 is hexadecimal for 10,000,000, so the whole flood lies within a single
    // declared chunk.
    const std::size_t chunkedBytes =
        flood(post + "Transfer-Encoding: chunked\r\n\r\n989680\r\n", std::string(64 * 1024, '['), 10'000'000);
    const std::size_t gzipBytes =
        flood(post + "Content-Encoding: gzip\r\nContent-Length: 15000000\r\n\r\n", std::string(64 * 1024, 0), 15'000'000);
    const long after = ResidentKiB();
    std::printf("resident set: %ld KiB before, %ld KiB after; taken before the close: %zu bytes of header lines, "
                "%zu of a chunked body, %zu of a gzip body\n",
                before, after, headerBytes, chunkedBytes, gzipBytes);
    // A count below the total means that the connection was closed partway. The count for the gzip
    // body is printed but not checked; its cost is covered by the limit on memory below.
    EXPECT_LT(headerBytes, 64u << 20) << "the server read every header line";
    EXPECT_LT(chunkedBytes, 10'000'000u);
    // The growth allowed, 8 MiB, is small beside the 64 MiB of header lines offered, so a server
    // that kept what it read would go past it.
    EXPECT_LT(after - before, 8 * 1024) << "KiB";
    EXPECT_TRUE(HostGotNoAction());
}

// Connections that send nothing, or a byte now and then, are closed at the
// head deadline and make room for new ones; the page's requests are
// answered at once all along, and the sheet stays open.
TEST_F(SheetServerTest, SlowClientsDoNotLockThePageOut) {
    const long before = ResidentKiB();
    std::vector<RawConnection> idle, slow;
    for (int i = 0; i < 300; ++i) idle.emplace_back(server.Port());
    // These clients send one letter now and one more in each round below, so their request line
    // never ends. Their steady bytes would keep resetting a timeout that ran from the last byte;
    // the head deadline must run on regardless.
    for (int i = 0; i < 12; ++i) {
        slow.emplace_back(server.Port());
        slow.back().Send("G");
    }
    auto slowest = 0ms;
    const auto start = std::chrono::steady_clock::now();
    int trickled = 0;
    // Two and a half head deadlines, 2.5 s, so every client opened above is past its own deadline
    // well before the loop ends.
    while (std::chrono::steady_clock::now() - start < kTestHeadDeadline * 2.5) {
        for (RawConnection& c : slow) trickled += c.Send("E") ? 1 : 0;
        const auto asked = std::chrono::steady_clock::now();
        // Each round opens a new connection, so this also tests that there is room for one while
        // the other clients hold theirs.
        RawReply page = Ask(Raw("GET", Own("/")));
        EXPECT_EQ(page.status, 200);
        slowest = std::max(slowest, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked));
        std::this_thread::sleep_for(100ms);
    }
    int slowClosed = 0;
    for (RawConnection& c : slow) slowClosed += c.ClosedWithin(100ms) ? 1 : 0;
    int idleClosed = 0;
    // Closed at the deadline or dropped earlier to make room, either way counts. The wait is short
    // because the loop above has already outlasted the deadline.
    for (RawConnection& c : idle) idleClosed += c.ClosedWithin(1ms) ? 1 : 0;
    std::printf("slowest page answer %lld ms with %zu idle and %zu slow clients; closed: %d slow, %d idle; "
                "resident set %ld KiB before, %ld KiB after\n",
                static_cast<long long>(slowest.count()), idle.size(), slow.size(), slowClosed, idleClosed, before,
                ResidentKiB());
    EXPECT_LT(slowest, 1000ms);
    EXPECT_EQ(slowClosed, 12);
    EXPECT_EQ(idleClosed, 300);
    EXPECT_TRUE(HostGotNoAction()) << "the sheet was cancelled while the page was asking";
}

// A held long poll is answered on the next change; stopping closes every
// connection at once: a slow client, a held long poll, an idle keep-alive
// connection of the page.
TEST_F(SheetServerTest, StopsAtOnceWhateverItsClientsDo) {
    // Three connections in different states: a request line cut short, a poll for something newer
    // than the current version, and one that has had its answer and stays open.
    RawConnection slow(server.Port());
    slow.Send("GET / HT");
    RawConnection poll(server.Port());
    poll.Send(Raw("GET", Own("/api/state?since=" + std::to_string(version))));
    RawConnection keepAlive(server.Port());
    keepAlive.Send(Raw("GET", Own("/sheet.css")));
    EXPECT_EQ(keepAlive.Read().status, 200);
    // ClosedWithin keeps the bytes it receives, so waiting here takes nothing away from the Read
    // of the same connection below.
    EXPECT_FALSE(poll.ClosedWithin(200ms)) << "the long poll is held";

    // The cancel serves two purposes: its new state answers the held poll, and next.get() empties
    // the future, so the teardown does not post to a server that has stopped.
    EXPECT_EQ(Post("/api/action", {{"kind", "cancel"}, {"version", version}}), 204);
    EXPECT_EQ(next.get().kind, ActionKind::Cancel);
    RawReply changed = poll.Read(1000ms);
    ASSERT_EQ(changed.status, 200);
    // Asking with the version just received leaves nothing newer to send, so the poll is held once
    // more and Stop meets a request in progress.
    const auto now = nlohmann::json::parse(changed.body)["version"].get<std::uint64_t>();
    poll.Send(Raw("GET", Own("/api/state?since=" + std::to_string(now))));
    EXPECT_FALSE(poll.ClosedWithin(200ms)) << "held again";

    const auto start = std::chrono::steady_clock::now();
    server.Stop();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::printf("stopped in %lld ms\n", static_cast<long long>(took.count()));
    // Less than the head deadline of 1000 ms, so stopping cannot have waited for a full one to run
    // out on the slow client.
    EXPECT_LT(took, 1000ms);
    for (RawConnection* c : {&slow, &poll, &keepAlive}) EXPECT_TRUE(c->ClosedWithin(500ms));
}

// The page's beacon on leaving: the sheet is cancelled after the grace
// period, unless the page comes back (a reload) within it.
TEST(BrowserFrontEnd, APageThatSaysItClosedCancelsUnlessItReloads) {
    // The usual idle limit stays in force, so the cancel tested here comes from the 300 ms grace
    // period and not from silence.
    BrowserFrontEnd frontEnd(nullptr, BrowserFrontEnd::kIdleLimit, 300ms);
    SheetServer server(frontEnd);
    auto next = std::async(std::launch::async, [&] { return frontEnd.NextAction(SmallSheet()); });
    const std::string host = "127.0.0.1:" + std::to_string(server.Port());
    // Browsers send a beacon with a string body as text/plain, so the server has to accept that
    // type for /api/closed. A GET declares a length of 0.
    auto ask = [&](const std::string& method, const std::string& path) {
        RawConnection c(server.Port());
        c.Send(method + " " + path + "?token=" + server.Token() + " HTTP/1.1\r\nHost: " + host + "\r\nOrigin: http://" +
               host + "\r\nContent-Type: text/plain;charset=UTF-8\r\nContent-Length: " + (method == "POST" ? "2" : "0") +
               "\r\n\r\n" + (method == "POST" ? "{}" : ""));
        return c.Read().status;
    };
    EXPECT_EQ(ask("POST", "/api/closed"), 204);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(ask("GET", "/"), 200);  // the reload
    // 600 ms is twice the grace period, so a countdown that the reload had failed to stop would
    // have cancelled the sheet by now.
    EXPECT_EQ(next.wait_for(600ms), std::future_status::timeout) << "a reload keeps the sheet";
    // Taken before the request is sent, so the time measured includes the whole grace period and
    // the lower limit of 300 ms holds.
    const auto closed = std::chrono::steady_clock::now();
    EXPECT_EQ(ask("POST", "/api/closed"), 204);
    ASSERT_EQ(next.wait_for(2000ms), std::future_status::ready);
    EXPECT_EQ(next.get().kind, ActionKind::Cancel);
    EXPECT_GE(std::chrono::steady_clock::now() - closed, 300ms);
}

TEST_F(SheetServerTest, StateNamesWhatRulesAChoiceOut) {
    nlohmann::json s = State();
    // The text has come from the choice's value 7 through the fixture's callback. For the first
    // choice the callback gives an empty string, and the key is left out instead of sent empty.
    EXPECT_EQ(s["view"]["items"][0]["choices"][1]["ruledOutBy"], "Tray: Not Installed");
    EXPECT_FALSE(s["view"]["items"][0]["choices"][0].contains("ruledOutBy"));
}

// The state's view as the host published it last.
nlohmann::json PublishedView(BrowserFrontEnd& frontEnd) {
    // Asks the front end directly, without a server or token, for the JSON state that /api/state
    // is made from.
    return nlohmann::json::parse(*frontEnd.StateAfter(0, true))["view"];
}

// A text is marked when two things hold: its nameIsText is set and it is among the printer's
// texts. "Letter" fails the second, the copied item named "A4" fails the first, and neither may be
// marked.
TEST(BrowserFrontEnd, MarksThePrintersTextsWithTheirLanguage) {
    SheetView view = SmallSheet();
    view.items[0].name = "トレイ";
    view.items[0].nameIsText = true;
    view.items[0].choices[0].nameIsText = true;  // "Letter": a form of the database
    view.items[0].choices[1].nameIsText = true;  // "A4": a form the PPD names too
    ItemView own = view.items[0];                // the sheet's own strings, though the PPD has them too
    own.index = 1;
    own.name = "A4";
    own.nameIsText = false;
    for (auto& c : own.choices) c.nameIsText = false;
    view.items.push_back(own);
    struct Case {
        std::string lang;  // empty: the sheet's own, nothing marked
    } cases[] = {{"ja"}, {""}};
    for (const Case& c : cases) {
        BrowserFrontEnd frontEnd(nullptr);
        // With an empty language the lists are the same, so the second case shows that the
        // language alone turns the marking off.
        frontEnd.SetPrinterTexts({c.lang, {"トレイ", "A4"}});
        frontEnd.SheetOpened(view);
        const nlohmann::json v = PublishedView(frontEnd);
        EXPECT_EQ(v.value("ppdLang", ""), c.lang);
        EXPECT_EQ(v["items"][0].value("nameLang", ""), c.lang);
        EXPECT_EQ(v["items"][0]["choices"][1].value("lang", ""), c.lang);
        EXPECT_FALSE(v["items"][0]["choices"][0].contains("lang")) << c.lang;
        EXPECT_FALSE(v["items"][1].contains("nameLang")) << c.lang;
        EXPECT_FALSE(v["items"][1]["choices"][1].contains("lang")) << c.lang;
    }
}

// A click publishes the host taking it and then its outcome: the item's
// change and the module's redraw wait for the next state, the next action's
// or that of a dialog the module opens over the new choice.
TEST(BrowserFrontEnd, AClickIsPublishedWhenTheHostAsksAgainOrOpensADialog) {
    // Plays the host by hand, without a server: each blocking call runs on a thread of its own
    // while the test posts what the page would.
    BrowserFrontEnd frontEnd(nullptr);
    SheetView view = SmallSheet();
    auto next = std::async(std::launch::async, [&] { return frontEnd.NextAction(view); });
    auto waitFor = [&](const std::string& phase) {
        for (int i = 0; i < 200; ++i) {
            const nlohmann::json s = nlohmann::json::parse(*frontEnd.StateAfter(0, true));
            if (s["phase"] == phase) return s;
            std::this_thread::sleep_for(5ms);
        }
        ADD_FAILURE() << "no phase " << phase;
        return nlohmann::json();
    };
    std::uint64_t version = waitFor("action")["version"].get<std::uint64_t>();
    ASSERT_EQ(frontEnd.PostAction({{"kind", "select"}, {"version", version}, {"item", 0}, {"value", 1}}),
              BrowserFrontEnd::Posted::Accepted);
    // Collecting the action also ends the thread that used `view`, so the test may change the view
    // below.
    next.get();
    const std::uint64_t busy = waitFor("busy")["version"].get<std::uint64_t>();
    view.items[0].sel = 1;
    frontEnd.ItemChanged(view, 0);
    frontEnd.ViewChanged(view, {0});
    // The two calls above record the change without publishing it, so asking for anything newer
    // than the busy state gives nothing.
    EXPECT_FALSE(frontEnd.StateAfter(busy, false)) << "nothing new until the host asks again";
    auto dialog = std::async(std::launch::async, [&] { return frontEnd.AnswerDialog(TwoButtonDialog()); });
    nlohmann::json s = waitFor("dialog");
    // Exactly one state further: the new selection, the redraw and the dialog arrive together, so
    // the page never shows the dialog over the old choice.
    EXPECT_EQ(s["version"], busy + 1);
    EXPECT_EQ(s["view"]["items"][0]["sel"], 1) << "the dialog shows over the new choice";
    ASSERT_EQ(frontEnd.PostAnswer({{"serial", s["dialog"]["serial"]}, {"id", IDCANCEL}}),
              BrowserFrontEnd::Posted::Accepted);
    dialog.get();
    next = std::async(std::launch::async, [&] { return frontEnd.NextAction(view); });
    s = waitFor("action");
    EXPECT_EQ(s["view"]["items"][0]["sel"], 1);
    version = s["version"].get<std::uint64_t>();
    // Ends the second NextAction; the future would otherwise wait for it forever.
    EXPECT_EQ(frontEnd.PostAction({{"kind", "cancel"}, {"version", version}}), BrowserFrontEnd::Posted::Accepted);
    next.get();
}

TEST_F(SheetServerTest, TakesOnlyWellFormedActionsOnTheCurrentView) {
    // 400 is for a body that is malformed or names what the view does not have, 409 for one that
    // is well formed but late. The sheet's one item has index 0, so item 1 is already out of
    // range, and 1 << 40 does not fit the 32 bits of a LONG.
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
        // The path is chosen by the first words of the case's description, so rewording "an
        // answer" there would send that body to the wrong path.
        const std::string path = std::string(c.what).starts_with("an answer") ? "/api/answer" : "/api/action";
        EXPECT_EQ(Ask(Raw("POST", Own(path), OwnOrigin(), c.body)).status, c.status) << c.what;
    }
    // One check after the whole table is enough, because an action accepted in any case would have
    // completed the future for good.
    EXPECT_TRUE(HostGotNoAction());
}

TEST_F(SheetServerTest, DialogAnswersAreItsVisibleButtonsOrCancel) {
    // A dialog opens while the host is handling an action, so the test first takes one from
    // NextAction, as the module's callback would.
    EXPECT_EQ(Post("/api/action", {{"kind", "about"}, {"version", version}}), 204);
    ASSERT_EQ(next.get().kind, ActionKind::About);
    // The module opens a dialog from the About callback.
    auto answer = std::async(std::launch::async, [this] { return frontEnd.AnswerDialog(TwoButtonDialog()); });
    const nlohmann::json s = WaitForPhase("dialog");
    // The serial ties an answer to one dialog. With the right serial a bad id gives 400; with
    // another serial even the good id 101 gives 409.
    const std::uint64_t serial = s["dialog"]["serial"].get<std::uint64_t>();
    EXPECT_EQ(Post("/api/answer", {{"serial", serial}, {"id", 108}}), 400) << "hidden";
    EXPECT_EQ(Post("/api/answer", {{"serial", serial}, {"id", -1}}), 400) << "a text";
    EXPECT_EQ(Post("/api/answer", {{"serial", serial + 1}, {"id", 101}}), 409) << "another dialog";
    // The three refused answers have left the dialog open.
    EXPECT_EQ(answer.wait_for(50ms), std::future_status::timeout);
    EXPECT_EQ(Post("/api/answer", {{"serial", serial}, {"id", IDCANCEL}}), 204) << "Escape";
    EXPECT_EQ(answer.get(), std::optional<int>(IDCANCEL));
}

TEST_F(SheetServerTest, ServesOnlyTheIconsAndFilesItHas) {
    struct Case {
        std::string path;
        int status;
    } cases[] = {
        {"/sheet.js", 200}, {"/sheet.css", 200}, {"/warning.svg", 200}, {"/index.html", 404},
        {"/nothing.js", 404}, {"/icon/64054", 404}, {"/icon/99999999999", 404}, {"/picture/1", 404},
        {"/api/state?since=x", 400},
    };
    // All paths carry the token, so a 404 here means that there is no such file or picture and not
    // that access was refused. The icon number 99999999999 does not fit in 32 bits and must not
    // wrap round to one that exists.
    for (const Case& c : cases) EXPECT_EQ(Ask(Raw("GET", Own(c.path))).status, c.status) << c.path;
    // Token, Host and Origin are right, so the method is the one thing left to refuse.
    EXPECT_EQ(Ask(Raw("PUT", Own("/"), "Content-Length: 0\r\n" + OwnOrigin())).status, 405);
}

// A page that sends nothing for the idle limit is gone: the sheet is
// cancelled, a dialog gets its cancel command, a message box its Cancel or
// lone OK, and no guess between Yes and No. A dialog that asks again (its
// procedure ignored the cancel, as the About box's does) and a refused
// Cancel end the run instead of looping.
TEST(BrowserFrontEnd, AGonePageCancels) {
    // There is no page at all and the idle limit is 100 ms, so each call below has to return by
    // itself.
    BrowserFrontEnd frontEnd(nullptr, 100ms);
    EXPECT_EQ(frontEnd.NextAction(SmallSheet()).kind, ActionKind::Cancel);
    EXPECT_FALSE(frontEnd.ActionRefused({ActionKind::Cancel, -1, 0}, "refused"));
    EXPECT_EQ(frontEnd.AnswerDialog(TwoButtonDialog()), std::optional<int>(IDCANCEL));
    EXPECT_EQ(frontEnd.AnswerDialog(MessageBox(MB_OK, {IDOK})), std::optional<int>(IDOK));
    EXPECT_EQ(frontEnd.AnswerDialog(MessageBox(MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL})), std::optional<int>(IDCANCEL));
    // Neither Yes nor No means cancel, so there is no answer to give, and the host is told so by
    // an empty result.
    EXPECT_EQ(frontEnd.AnswerDialog(MessageBox(MB_YESNO, {IDYES, IDNO})), std::nullopt);
    const auto start = std::chrono::steady_clock::now();
    // This dialog was already cancelled above, but message boxes have come in between, so it is
    // cancelled normally again. The same dialog asked twice in a row is what ends the run.
    EXPECT_EQ(frontEnd.AnswerDialog(TwoButtonDialog()), std::optional<int>(IDCANCEL));
    EXPECT_EQ(frontEnd.AnswerDialog(TwoButtonDialog()), std::nullopt) << "asked again";
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
}

TEST(RequestChecks, TokensHostsAndOrigins) {
    // A set keeps equal tokens once, so its size of 8 at the end shows that no two were the same.
    std::set<std::string> tokens;
    for (int i = 0; i < 8; ++i) {
        std::string t = NewSessionToken();
        EXPECT_EQ(t.size(), 32u);
        EXPECT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos);
        tokens.insert(t);
    }
    EXPECT_EQ(tokens.size(), 8u);
    EXPECT_TRUE(SameToken("abc", "abc"));
    EXPECT_FALSE(SameToken("abd", "abc"));
    // A token that is merely the beginning of the right one does not count as equal.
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
