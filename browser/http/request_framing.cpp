// Framing checks of a request head.
#include "browser/http/request_framing.h"

#include <cstdint>

namespace psui::browser {
namespace {

// A decimal of at most 18 digits, which can't overflow.
bool Digits(const std::string& text, std::uint64_t& value) {
    // Empty text is refused here, so that a header without a value isn't taken for a length of 0.
    // Leading zeros count towards the 18 digits, and a sign or a space fails the digit test below.
    if (text.empty() || text.size() > 18) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}

}  // namespace

HttpAnswer PlainAnswer(int status, const char* why) { return {status, "text/plain; charset=utf-8", std::string(why) + "\n"}; }

std::optional<HttpAnswer> FramingRefusal(const HttpRequest& r, const HttpLimits& limits) {
    // The path and query are counted as decoded, so the sum only approximates the bytes sent. A
    // GET of /x without query or headers counts 3 + 2 + 12 = 17.
    std::size_t headBytes = r.method.size() + r.path.size() + 12;
    for (const auto& [key, value] : r.query) headBytes += key.size() + value.size() + 2;
    for (const auto& [key, value] : r.headers) headBytes += key.size() + value.size() + 4;
    if (r.headers.size() > limits.maxHeaderLines || headBytes > limits.maxHeadBytes)
        return PlainAnswer(431, "the request head is too large");
    // This has to come before the length is read: Header() gives null for a repeated name, so two
    // Content-Length lines would look like none at all, and a GET would pass with them.
    for (const char* once : {"Host", "Origin", "Content-Length"})
        if (r.HeaderCount(once) > 1) return PlainAnswer(400, "a header that may come once came more than once");
    // Chunked bodies have no length to check before reading them.
    if (r.HeaderCount("Transfer-Encoding") > 0) return PlainAnswer(411, "send the body with a Content-Length");
    // A small encoded body can stand for a huge one.
    if (r.HeaderCount("Content-Encoding") > 0) return PlainAnswer(415, "the body must not be encoded");
    const std::string* length = r.Header("Content-Length");
    // Stays 0 when the header is missing, which lets a GET without a length through the last two
    // checks.
    std::uint64_t bytes = 0;
    if (length != nullptr && !Digits(*length, bytes)) return PlainAnswer(400, "a bad Content-Length");
    // Every other method, DELETE included, must state a length, even if it is 0.
    const bool takesBody = r.method != "GET" && r.method != "HEAD";
    if (takesBody && length == nullptr) return PlainAnswer(411, "send the body with a Content-Length");
    // A length equal to the cap passes: with the default of 16384, 16385 is the first one refused.
    if (bytes > limits.maxBody) return PlainAnswer(413, "the body is too large");
    if (!takesBody && bytes > 0) return PlainAnswer(400, "this request takes no body");
    return std::nullopt;
}

}  // namespace psui::browser
