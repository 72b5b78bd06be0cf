// Request checks of the sheet's server.
#include "browser/request_checks.h"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>
#include <stdexcept>

namespace psui::browser {

std::string NewSessionToken() {
    unsigned char bytes[16];
    std::size_t got = 0;
    // getrandom may deliver fewer bytes than asked, so the loop continues behind those it has; a
    // call interrupted by a signal is simply repeated.
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("the system's random source can't be read");
        }
        got += static_cast<std::size_t>(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        // High digit first: 0x3F becomes "3f".
        token += kHex[b >> 4];
        token += kHex[b & 0xF];
    }
    return token;
}

bool SameToken(std::string_view given, std::string_view expected) {
    // The token's length is no secret; its digits are.
    if (given.size() != expected.size()) return false;
    // Differing bits are collected over the full length without an early exit; one mismatch leaves
    // diff nonzero.
    unsigned char diff = 0;
    for (std::size_t i = 0; i < given.size(); ++i)
        diff |= static_cast<unsigned char>(given[i] ^ expected[i]);
    return diff == 0;
}

bool IsOwnHost(std::string_view host, int port) {
    std::string suffix = ":";
    suffix += std::to_string(port);
    // The sizes must add up exactly. For port 8080, "localhost:8080" has 9 + 5 characters;
    // "localhost:80801" has one more and fails.
    for (std::string_view name : {std::string_view("127.0.0.1"), std::string_view("localhost")})
        if (host.size() == name.size() + suffix.size() && host.starts_with(name) && host.ends_with(suffix))
            return true;
    return false;
}

bool IsOwnOrigin(std::string_view origin, std::string_view host) {
    return origin.size() == host.size() + 7 && origin.substr(0, 7) == "http://" && origin.substr(7) == host;
}

}  // namespace psui::browser
