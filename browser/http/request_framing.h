// The checks of a request's head that come before anything else, since they
// decide what may be read at all: the head's size, headers that may come
// only once, and a body only when a Content-Length under the cap frames it.
#pragma once

#include "browser/http_server.h"

#include <optional>

namespace psui::browser {

// The refusal of a head that fails a check, else none.
std::optional<HttpAnswer> FramingRefusal(const HttpRequest& head, const HttpLimits& limits);

HttpAnswer PlainAnswer(int status, const char* why);

}  // namespace psui::browser
