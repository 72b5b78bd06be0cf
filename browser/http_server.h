// A small HTTP server on 127.0.0.1 for the sheet's page, behind an interface
// that knows nothing of sheets. Every local user and process can reach it,
// so what a client costs before it has shown the session token is bounded:
// the request head in size, lines and time, the connections that have not
// yet passed a check in number (in total and per client address, the oldest
// dropped to make room), bodies only when framed by a Content-Length under
// the cap. Every refusal closes its connection, so nothing behind a refused
// request is read as a request. One thread runs it all on an event loop, so
// a slow client holds nothing but its own connection.
//
// The implementation lives in a module of its own that the program loads on
// the first StartHttpServer, so that the commands that never open a sheet in
// a browser never load the HTTP library.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace psui::browser {

using HttpFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method;  // as sent: "GET", "POST", ...
    std::string path;    // decoded, without the query
    HttpFields headers;  // every header line, in order
    HttpFields query;    // decoded arguments, in order
    std::string body;    // empty until the head has been admitted

    // The value of the one header of that name (any case); null when it is
    // missing or given more than once.
    const std::string* Header(std::string_view name) const { return Single(headers, name, true); }
    std::size_t HeaderCount(std::string_view name) const;
    // The value of the one query argument of that name; null when missing
    // or repeated.
    const std::string* Query(std::string_view name) const { return Single(query, name, false); }

private:
    static bool SameName(std::string_view a, std::string_view b, bool anyCase);
    static const std::string* Single(const HttpFields& fields, std::string_view name, bool anyCase);
};

inline bool HttpRequest::SameName(std::string_view a, std::string_view b, bool anyCase) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (anyCase) {
            if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
            if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y) return false;
    }
    return true;
}

inline std::size_t HttpRequest::HeaderCount(std::string_view name) const {
    std::size_t n = 0;
    for (const auto& [key, value] : headers) n += SameName(key, name, true) ? 1 : 0;
    return n;
}

inline const std::string* HttpRequest::Single(const HttpFields& fields, std::string_view name, bool anyCase) {
    const std::string* found = nullptr;
    for (const auto& [key, value] : fields) {
        if (!SameName(key, name, anyCase)) continue;
        if (found != nullptr) return nullptr;
        found = &value;
    }
    return found;
}

struct HttpAnswer {
    int status = 200;
    std::string contentType;  // none when empty
    std::string body;
};

// What the server asks of its user, on the server's thread. Neither call may
// block: a request that must wait (a long poll) is held instead.
class HttpRoutes {
public:
    virtual ~HttpRoutes() = default;
    // The head has arrived and passed the framing checks, no body read yet:
    // an answer refuses the request (and closes the connection); none lets it
    // go on, and the connection is then the page's (no head deadline, never
    // dropped to make room for others).
    virtual std::optional<HttpAnswer> Admit(const HttpRequest& head) = 0;
    // The whole request: its answer, or none to hold it. A held request is
    // asked again after every Wake() and, with `last` set, once it has been
    // held for the hold limit, when it must be answered. A held request whose
    // client goes away is dropped without being asked again.
    virtual std::optional<HttpAnswer> Serve(const HttpRequest& request, bool last) = 0;
};

struct HttpLimits {
    std::size_t maxHeadBytes = 16 * 1024;  // request line and header lines
    std::size_t maxHeaderLines = 100;
    std::size_t maxBody = 16 * 1024;
    // From the connection's accept until the head of a request that Admit
    // let through; a connection without one by then is closed.
    std::chrono::milliseconds headDeadline{5000};
    std::size_t maxWaiting = 32;            // connections not yet admitted
    std::size_t maxWaitingPerAddress = 8;
    std::size_t maxConnections = 128;       // all, admitted or not
    std::chrono::seconds idleTimeout{10};   // an admitted connection's silence
    std::chrono::milliseconds holdLimit{10000};
    HttpFields answerHeaders;               // added to every answer
};

class HttpServer {
public:
    virtual ~HttpServer() = default;  // stops it
    virtual int Port() const = 0;
    // From any thread: held requests are asked again.
    virtual void Wake() = 0;
    // Closes every connection at once, held or not; Wake() is then a no-op.
    virtual void Stop() = 0;
};

// Listens on 127.0.0.1 at a free port; throws std::runtime_error when the
// module can't be loaded or the server can't start. `routes` must outlive
// the server.
std::unique_ptr<HttpServer> StartHttpServer(HttpRoutes& routes, const HttpLimits& limits);

}  // namespace psui::browser

// The module's entry, looked up by name: the server, or null with `error`
// set.
extern "C" psui::browser::HttpServer* psui_start_http_server(psui::browser::HttpRoutes* routes,
                                                             const psui::browser::HttpLimits* limits,
                                                             std::string* error);
