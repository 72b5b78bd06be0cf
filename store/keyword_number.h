// The number at the start of an option keyword ("600dpi" gives 600), read as
// atol reads it but saturated, for resolution keywords from untrusted files.
#pragma once

#include <limits>

namespace psui::store {

inline long KeywordLeadingNumber(const char* s) {
    if (s == nullptr) return 0;
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
    const bool negative = *s == '-';
    if (*s == '-' || *s == '+') ++s;
    long value = 0;
    for (; *s >= '0' && *s <= '9'; ++s)
        value = value > (std::numeric_limits<long>::max() - 9) / 10 ? std::numeric_limits<long>::max()
                                                                   : value * 10 + (*s - '0');
    return negative ? -value : value;
}

}  // namespace psui::store
