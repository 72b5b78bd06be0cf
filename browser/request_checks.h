// The checks every request to the sheet's server passes before it is served:
// the session token, the Host the page was opened under, and the page's own
// Origin on requests that change something. Pure functions, so that the
// server and its tests share them.
#pragma once

#include <string>
#include <string_view>

namespace psui::browser {

// 128 bits from the system's random source as 32 lowercase hex digits;
// throws std::runtime_error when the source can't be read.
std::string NewSessionToken();

// Equal texts, in a time that doesn't depend on where they differ.
bool SameToken(std::string_view given, std::string_view expected);

// The Host header names our listening address: "127.0.0.1:PORT" or
// "localhost:PORT". Any other name is a page of another site whose name was
// pointed at the loopback address.
bool IsOwnHost(std::string_view host, int port);

// The Origin a request that changes something must carry: the page's own,
// http://HOST with the Host already checked.
bool IsOwnOrigin(std::string_view origin, std::string_view host);

}  // namespace psui::browser
