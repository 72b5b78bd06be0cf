// The HTTP server of one sheet in a browser: the page, its icons and the
// state of the browser front end, on 127.0.0.1 at a free port. Every request
// carries the session token in its query (?token=...) and names our address
// in its Host header; requests that change something carry the page's own
// Origin. Anything else is answered 403 and changes nothing; the only answer
// given without the token is the browser's own /favicon.ico, with nothing.
#pragma once

#include "browser/browser_front_end.h"
#include "browser/http_server.h"

#include <memory>
#include <optional>
#include <string>

namespace psui::browser {

class SheetServer final : private HttpRoutes {
public:
    // A long poll for the state returns after this long without a change,
    // well inside the front end's idle limit, so that an open page keeps the
    // sheet alive.
    static constexpr std::chrono::milliseconds kLongPoll{10000};
    // From a connection's accept to its first request with the token.
    static constexpr std::chrono::milliseconds kHeadDeadline{5000};

    // Listens on 127.0.0.1 at a free port (throws std::runtime_error when it
    // can't) and serves from a thread of its own until Stop().
    explicit SheetServer(BrowserFrontEnd& frontEnd, std::chrono::milliseconds longPoll = kLongPoll,
                         std::chrono::milliseconds headDeadline = kHeadDeadline);
    ~SheetServer() override;
    SheetServer(const SheetServer&) = delete;
    SheetServer& operator=(const SheetServer&) = delete;

    int Port() const { return port_; }
    const std::string& Token() const { return token_; }
    // http://127.0.0.1:PORT/?token=TOKEN
    std::string Url() const;
    // Every connection closed at once, whatever its client is doing.
    void Stop();

private:
    std::optional<HttpAnswer> Admit(const HttpRequest& head) override;
    std::optional<HttpAnswer> Serve(const HttpRequest& request, bool last) override;
    std::optional<HttpAnswer> ServeFile(const std::string& path) const;

    BrowserFrontEnd& frontEnd_;
    std::string token_;
    std::unique_ptr<HttpServer> server_;
    int port_ = 0;
};

}  // namespace psui::browser
