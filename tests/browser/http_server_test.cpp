// The HTTP server under the sheet's, with routes of the test's own: held
// requests and their clients, and the room kept for new connections.
#include "browser/http_server.h"

#include "tests/browser/raw_http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace psui::browser {
namespace {

using psui::test::RawConnection;
using namespace std::chrono_literals;

// Holds every request for /hold until its hold limit; answers the rest.
class HoldingRoutes final : public HttpRoutes {
public:
    std::optional<HttpAnswer> Admit(const HttpRequest& head) override {
        if (head.path == "/refuse") return HttpAnswer{403, "text/plain", "no\n"};
        return std::nullopt;
    }
    std::optional<HttpAnswer> Serve(const HttpRequest& request, bool last) override {
        if (request.path != "/hold") return HttpAnswer{200, "text/plain", "now\n"};
        ++asked;
        if (!last) return std::nullopt;
        return HttpAnswer{200, "text/plain", "held\n"};
    }
    std::atomic<int> asked{0};
};

bool Eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 200; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

const std::string kHold = "GET /hold HTTP/1.1\r\nHost: x\r\n\r\n";

// A held request is asked again on every wake and answered at its hold
// limit; one whose client went is dropped and never asked again.
TEST(HttpServer, HeldRequestsAreAskedAgainUntilTheirClientGoes) {
    HoldingRoutes routes;
    HttpLimits limits;
    limits.holdLimit = 400ms;
    auto server = StartHttpServer(routes, limits);

    auto gone = std::make_unique<RawConnection>(server->Port());
    gone->Send(kHold);
    ASSERT_TRUE(Eventually([&] { return routes.asked == 1; }));
    gone.reset();
    std::this_thread::sleep_for(50ms);
    server->Wake();
    std::this_thread::sleep_for(500ms);  // past its hold limit too
    EXPECT_EQ(routes.asked, 1) << "a request whose client went was asked again";

    RawConnection waiting(server->Port());
    waiting.Send(kHold);
    ASSERT_TRUE(Eventually([&] { return routes.asked == 2; }));
    server->Wake();
    ASSERT_TRUE(Eventually([&] { return routes.asked == 3; }));
    const auto reply = waiting.Read(2000ms);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "held\n");
    // Other requests are answered while one is held.
    RawConnection other(server->Port());
    other.Send("GET /now HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(other.Read(500ms).body, "now\n");
}

// Connections that have not passed Admit are few and short-lived: the
// oldest from an address goes to make room for a new one from there, and
// one that is admitted is never dropped for others.
TEST(HttpServer, MakesRoomForNewConnectionsByDroppingTheOldestWaiting) {
    HoldingRoutes routes;
    HttpLimits limits;
    limits.maxWaitingPerAddress = 4;
    limits.maxWaiting = 6;
    auto server = StartHttpServer(routes, limits);

    RawConnection admitted(server->Port());
    admitted.Send("GET /now HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(admitted.Read().status, 200);
    std::vector<RawConnection> waiting;
    for (int i = 0; i < 5; ++i) {
        waiting.emplace_back(server->Port());
        std::this_thread::sleep_for(20ms);  // accepted in this order
    }
    EXPECT_TRUE(waiting[0].ClosedWithin(500ms)) << "the oldest of five from one address";
    for (int i = 1; i < 5; ++i) EXPECT_FALSE(waiting[i].ClosedWithin(10ms)) << i;
    for (int i = 0; i < 10; ++i) waiting.emplace_back(server->Port());
    int open = 0;
    ASSERT_TRUE(Eventually([&] {
        open = 0;
        for (RawConnection& c : waiting) open += c.ClosedWithin(0ms) ? 0 : 1;
        return open <= 4;
    })) << open << " open";
    EXPECT_EQ(open, 4);
    admitted.Send("GET /now HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(admitted.Read().status, 200) << "the admitted connection stays";
    // A refusal closes its connection.
    RawConnection refused(server->Port());
    refused.Send("GET /refuse HTTP/1.1\r\nHost: x\r\n\r\nGET /now HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(refused.Read().status, 403);
    EXPECT_TRUE(refused.ClosedWithin(500ms));
    EXPECT_EQ(refused.Unread(), "");
}

}  // namespace
}  // namespace psui::browser
