// The HTTP server of one sheet in a browser: the page, its icons and the
// state of the browser front end, on 127.0.0.1 at a free port. Every request
// carries the session token in its query (?token=...) and names our address
// in its Host header; requests that change something carry the page's own
// Origin. Anything else is answered 403 and changes nothing.
#pragma once

#include "browser/browser_front_end.h"

#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace psui::browser {

class SheetServer {
public:
    // Listens on 127.0.0.1 at a free port (throws std::runtime_error when it
    // can't) and serves from a thread of its own until Stop().
    explicit SheetServer(BrowserFrontEnd& frontEnd);
    ~SheetServer();
    SheetServer(const SheetServer&) = delete;
    SheetServer& operator=(const SheetServer&) = delete;

    int Port() const { return port_; }
    const std::string& Token() const { return token_; }
    // http://127.0.0.1:PORT/?token=TOKEN
    std::string Url() const;
    void Stop();

private:
    void Route();

    BrowserFrontEnd& frontEnd_;
    std::unique_ptr<httplib::Server> server_;
    std::string token_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace psui::browser
