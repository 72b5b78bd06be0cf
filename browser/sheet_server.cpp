// The sheet server's routes and its request checks.
#include "browser/sheet_server.h"

#include "browser/page_assets.h"
#include "browser/request_checks.h"

#include <charconv>

namespace psui::browser {
namespace {

constexpr std::size_t kMaxBody = 16 * 1024;

std::string_view ContentType(std::string_view name) {
    if (name.ends_with(".html")) return "text/html; charset=utf-8";
    if (name.ends_with(".js")) return "text/javascript; charset=utf-8";
    if (name.ends_with(".css")) return "text/css; charset=utf-8";
    if (name.ends_with(".svg")) return "image/svg+xml";
    return "application/octet-stream";
}

template <typename T>
std::optional<T> Number(std::string_view text) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

HttpAnswer Refuse(int status, const char* why) { return {status, "text/plain; charset=utf-8", std::string(why) + "\n"}; }

HttpAnswer Answer(BrowserFrontEnd::Posted posted) {
    switch (posted) {
        case BrowserFrontEnd::Posted::Accepted: return {204, "", ""};
        case BrowserFrontEnd::Posted::Stale: return Refuse(409, "the sheet has moved on; reload its state");
        case BrowserFrontEnd::Posted::Invalid: break;
    }
    return Refuse(400, "not a request the sheet takes");
}

HttpLimits SheetLimits(std::chrono::milliseconds longPoll, std::chrono::milliseconds headDeadline) {
    HttpLimits limits;
    limits.maxBody = kMaxBody;
    limits.holdLimit = longPoll;
    limits.headDeadline = headDeadline;
    limits.answerHeaders = {{"Content-Security-Policy", "default-src 'self'; frame-ancestors 'none'"},
                            {"X-Frame-Options", "DENY"},
                            {"X-Content-Type-Options", "nosniff"},
                            {"Referrer-Policy", "no-referrer"},
                            {"Cache-Control", "no-store"}};
    return limits;
}

// The id after `prefix` in `path` ("/icon/12"), of at most `digits` digits.
template <typename T>
std::optional<T> IdAfter(std::string_view path, std::string_view prefix, std::size_t digits) {
    if (!path.starts_with(prefix)) return std::nullopt;
    path.remove_prefix(prefix.size());
    if (path.size() > digits + (path.starts_with('-') ? 1 : 0)) return std::nullopt;
    return Number<T>(path);
}

}  // namespace

SheetServer::SheetServer(BrowserFrontEnd& frontEnd, std::chrono::milliseconds longPoll,
                         std::chrono::milliseconds headDeadline)
    : frontEnd_(frontEnd), token_(NewSessionToken()) {
    server_ = StartHttpServer(*this, SheetLimits(longPoll, headDeadline));
    port_ = server_->Port();
    HttpServer* server = server_.get();
    frontEnd_.SetChangeListener([server] { server->Wake(); });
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
    frontEnd_.SetChangeListener(nullptr);
    server_->Stop();
}

std::optional<HttpAnswer> SheetServer::Admit(const HttpRequest& head) {
    const std::string* host = head.Header("Host");
    if (host == nullptr || !IsOwnHost(*host, port_)) return Refuse(403, "wrong Host");
    // Asked by the browser for every page, without the token.
    if (head.path == "/favicon.ico" && head.method == "GET") return HttpAnswer{204, "", ""};
    const std::string* token = head.Query("token");
    if (token == nullptr || !SameToken(*token, token_)) return Refuse(403, "wrong or missing token");
    if (head.method != "GET" && head.method != "HEAD") {
        const std::string* origin = head.Header("Origin");
        if (origin == nullptr || !IsOwnOrigin(*origin, *host)) return Refuse(403, "foreign Origin");
    }
    frontEnd_.Touch();
    return std::nullopt;
}

std::optional<HttpAnswer> SheetServer::Serve(const HttpRequest& request, bool last) {
    const std::string& path = request.path;
    if (request.method == "POST") {
        auto post = [&](auto handle) {
            const nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
            if (body.is_discarded()) return Refuse(400, "the body is not JSON");
            return Answer(handle(body));
        };
        if (path == "/api/action") return post([this](const nlohmann::json& b) { return frontEnd_.PostAction(b); });
        if (path == "/api/answer") return post([this](const nlohmann::json& b) { return frontEnd_.PostAnswer(b); });
        if (path == "/api/closed") {
            frontEnd_.PageClosed();
            return HttpAnswer{204, "", ""};
        }
        return Refuse(405, "not a request the sheet takes");
    }
    if (request.method != "GET" && request.method != "HEAD") return Refuse(405, "not a request the sheet takes");
    if (path == "/api/state") {
        const std::string* sinceText = request.Query("since");
        const auto since = sinceText ? Number<std::uint64_t>(*sinceText) : std::nullopt;
        if (!since) return Refuse(400, "since=VERSION");
        std::optional<std::string> state = frontEnd_.StateAfter(*since, last);
        if (!state) return std::nullopt;
        return HttpAnswer{200, "application/json", std::move(*state)};
    }
    if (path.starts_with("/icon/")) {
        const auto id = IdAfter<ULONG_PTR>(path, "/icon/", 10);
        const char* svg = id ? frontEnd_.IconSvg(*id) : nullptr;
        if (svg == nullptr) return Refuse(404, "no such icon");
        return HttpAnswer{200, "image/svg+xml", svg};
    }
    if (path.starts_with("/picture/")) {
        const auto id = IdAfter<int>(path, "/picture/", 6);
        const char* svg = id ? frontEnd_.PictureSvg(*id) : nullptr;
        if (svg == nullptr) return Refuse(404, "no such picture");
        return HttpAnswer{200, "image/svg+xml", svg};
    }
    if (auto file = ServeFile(path)) return file;
    return Refuse(404, "no such file");
}

// The page at "/" (with the token written in), its other files by name.
std::optional<HttpAnswer> SheetServer::ServeFile(const std::string& path) const {
    if (path == "/") {
        const PageAsset* page = FindPageAsset("index.html");
        std::string html(page->data);
        const std::string mark = "{{TOKEN}}";
        for (auto at = html.find(mark); at != std::string::npos; at = html.find(mark, at + token_.size()))
            html.replace(at, mark.size(), token_);
        return HttpAnswer{200, std::string(ContentType(page->name)), std::move(html)};
    }
    const std::string_view name = std::string_view(path).substr(1);
    const auto dot = name.find('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    for (char c : name.substr(0, dot))
        if (c < 'a' || c > 'z') return std::nullopt;
    const std::string_view kind = name.substr(dot + 1);
    if (kind != "js" && kind != "css" && kind != "svg") return std::nullopt;
    const PageAsset* asset = FindPageAsset(name);
    if (asset == nullptr) return std::nullopt;
    return HttpAnswer{200, std::string(ContentType(asset->name)), std::string(asset->data)};
}

}  // namespace psui::browser
