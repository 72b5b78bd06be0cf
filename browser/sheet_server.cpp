// The sheet server's routes and its request checks.
#include "browser/sheet_server.h"

#include "browser/page_assets.h"
#include "browser/request_checks.h"

#include <httplib.h>

#include <charconv>
#include <stdexcept>

namespace psui::browser {
namespace {

// A long poll returns after this long without a change, well inside the
// front end's idle limit, so that an open page keeps the sheet alive.
constexpr std::chrono::milliseconds kLongPoll{10000};
constexpr std::size_t kMaxBody = 16 * 1024;

// The match is by case-sensitive suffix. Responses are sent with nosniff, so a browser won't run a
// script under the fallback type: a new kind of script or style file needs its line here as well
// as a place in the route's pattern.
std::string_view ContentType(std::string_view name) {
    if (name.ends_with(".html")) return "text/html; charset=utf-8";
    if (name.ends_with(".js")) return "text/javascript; charset=utf-8";
    if (name.ends_with(".css")) return "text/css; charset=utf-8";
    if (name.ends_with(".svg")) return "image/svg+xml";
    return "application/octet-stream";
}

template <typename T>
std::optional<T> Number(const std::string& text) {
    T value{};
    // The number must fill the whole text: "12x", an empty text and a value too large for T all
    // give none, and so does "-1" when T is unsigned.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void Refuse(httplib::Response& res, int status, const char* why) {
    res.status = status;
    res.set_content(std::string(why) + "\n", "text/plain; charset=utf-8");
}

// Stale and Invalid get different statuses so that the page can tell a state it must reload (409)
// from a request that would fail again (400).
void Answer(httplib::Response& res, BrowserFrontEnd::Posted posted) {
    switch (posted) {
        case BrowserFrontEnd::Posted::Accepted: res.status = 204; return;
        case BrowserFrontEnd::Posted::Stale: Refuse(res, 409, "the sheet has moved on; reload its state"); return;
        case BrowserFrontEnd::Posted::Invalid: Refuse(res, 400, "not a request the sheet takes"); return;
    }
}

}  // namespace

SheetServer::SheetServer(BrowserFrontEnd& frontEnd)
    : frontEnd_(frontEnd), server_(std::make_unique<httplib::Server>()), token_(NewSessionToken()) {
    // A waiting long poll keeps its worker for up to kLongPoll, so the pool must stay larger than
    // the number of polls open at once. The library owns and deletes the pool.
    server_->new_task_queue = [] { return new httplib::ThreadPool(12); };
    // An idle kept-alive connection occupies a worker too; after a second of silence it gives it
    // back.
    server_->set_keep_alive_timeout(1);
    // A state is a small write after a wait: sent at once, not held back for
    // the peer's delayed acknowledgement.
    server_->set_tcp_nodelay(true);
    server_->set_payload_max_length(kMaxBody);
    // The policy also blocks inline scripts and styles, so the page has to load its own from
    // files. No-referrer keeps the token in the page's URL out of Referer headers.
    server_->set_default_headers({{"Content-Security-Policy", "default-src 'self'"},
                                  {"X-Content-Type-Options", "nosniff"},
                                  {"Referrer-Policy", "no-referrer"},
                                  {"Cache-Control", "no-store"}});
    Route();
    // Binding comes before the thread starts, so that port_ is set before a handler compares it
    // with a Host, and a failure throws while there is no thread to join.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("can't listen on 127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
}

SheetServer::~SheetServer() { Stop(); }

std::string SheetServer::Url() const {
    std::string url = "http://127.0.0.1:";
    url += std::to_string(port_);
    url += "/?token=";
    url += token_;
    return url;
}

void SheetServer::Stop() {
    // After the first call the thread is no longer joinable, so the destructor may call this
    // again. The join waits for handlers still running, and must not be made from one of them.
    if (!thread_.joinable()) return;
    server_->stop();
    thread_.join();
}

void SheetServer::Route() {
    // Runs before a route is chosen, so the handlers below don't repeat these checks. Handled ends
    // the request with the refusal already written; Unhandled passes it on to its route.
    server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        const std::string host = req.get_header_value("Host");
        if (!IsOwnHost(host, port_)) {
            Refuse(res, 403, "wrong Host");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (!SameToken(req.get_param_value("token"), token_)) {
            Refuse(res, 403, "wrong or missing token");
            return httplib::Server::HandlerResponse::Handled;
        }
        // Browsers leave Origin out of a plain same-origin GET, so asking for it there would
        // refuse the page itself. The comparison relies on the Host check above.
        if (req.method != "GET" && req.method != "HEAD" && !IsOwnOrigin(req.get_header_value("Origin"), host)) {
            Refuse(res, 403, "foreign Origin");
            return httplib::Server::HandlerResponse::Handled;
        }
        // Comes after every check, so a refused request doesn't count as a sign of life from the
        // page. A long poll counts when it arrives, not when it returns.
        frontEnd_.Touch();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server_->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        Refuse(res, 500, "internal error");
    });

    server_->Get("/", [this](const httplib::Request&, httplib::Response& res) {
        const PageAsset* page = FindPageAsset("index.html");
        std::string html(page->data);
        const std::string mark = "{{TOKEN}}";
        // The search resumes behind the inserted token: with 32 digits, a mark found at 100 is
        // followed by a search from 132.
        for (auto at = html.find(mark); at != std::string::npos; at = html.find(mark, at + token_.size()))
            html.replace(at, mark.size(), token_);
        res.set_content(html, std::string(ContentType(page->name)));
    });
    // The pattern must match the whole path, so a name with a slash, a digit or a second dot never
    // reaches the lookup. "sheet.js" passes, "sheet2.js" doesn't.
    server_->Get(R"(/([a-z]+\.(js|css|svg)))", [](const httplib::Request& req, httplib::Response& res) {
        const PageAsset* asset = FindPageAsset(req.matches[1].str());
        if (asset == nullptr || asset->name == "index.html") return Refuse(res, 404, "no such file");
        res.set_content(std::string(asset->data), std::string(ContentType(asset->name)));
    });
    server_->Get("/api/state", [this](const httplib::Request& req, httplib::Response& res) {
        // A missing or malformed version is refused rather than read as 0.
        const auto since = Number<std::uint64_t>(req.get_param_value("since"));
        if (!since) return Refuse(res, 400, "since=VERSION");
        // With its charset named, the library sends a state as it is: on
        // loopback, compressing one costs more time than its bytes.
        res.set_content(frontEnd_.State(*since, kLongPoll), "application/json; charset=utf-8");
    });
    // Wraps a function from JSON to Posted as a route handler. The inner lambda copies handle,
    // since the parameter is gone by the time a request comes.
    auto post = [](auto handle) {
        return [handle](const httplib::Request& req, httplib::Response& res) {
            // With false as its last argument, parse reports bad text as a discarded value instead
            // of throwing. A bare 7 is valid JSON too, so checking the body's shape is left to
            // handle.
            const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
            if (body.is_discarded()) return Refuse(res, 400, "the body is not JSON");
            Answer(res, handle(body));
        };
    };
    server_->Post("/api/action", post([this](const nlohmann::json& b) { return frontEnd_.PostAction(b); }));
    server_->Post("/api/answer", post([this](const nlohmann::json& b) { return frontEnd_.PostAnswer(b); }));
    // The page's pagehide beacon: a reload within the grace keeps the sheet.
    server_->Post("/api/closed", [this](const httplib::Request&, httplib::Response& res) {
        // The body isn't looked at, but the beacon still needs the token and the page's Origin to
        // get this far.
        frontEnd_.PageClosed();
        res.status = 204;
    });
    server_->Get(R"(/icon/(\d{1,10}))", [this](const httplib::Request& req, httplib::Response& res) {
        // Ten digits can exceed 32 bits; where ULONG_PTR is that narrow, Number gives none and the
        // answer is the same 404 as for an unknown icon.
        const auto id = Number<ULONG_PTR>(req.matches[1].str());
        const char* svg = id ? frontEnd_.IconSvg(*id) : nullptr;
        if (svg == nullptr) return Refuse(res, 404, "no such icon");
        res.set_content(svg, "image/svg+xml");
    });
    server_->Get(R"(/picture/(-?\d{1,6}))", [this](const httplib::Request& req, httplib::Response& res) {
        // Picture ids may be negative; six digits always fit an int.
        const auto id = Number<int>(req.matches[1].str());
        const char* svg = id ? frontEnd_.PictureSvg(*id) : nullptr;
        if (svg == nullptr) return Refuse(res, 404, "no such picture");
        res.set_content(svg, "image/svg+xml");
    });
}

}  // namespace psui::browser
