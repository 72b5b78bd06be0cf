// Character classes of the PPD syntax, one flag byte per byte value.
#include <array>

#include "ppd/parser.h"

namespace {

constexpr std::array<BYTE, 256> MakeCharTable() {
    std::array<BYTE, 256> t{};
    for (unsigned c = 0x21; c <= 0x7E; ++c) {
        if (c == ':') continue;
        t[c] |= CC_KEYWORD | CC_XLATION;
        if (c != '/') t[c] |= CC_OPTION;
    }
    // Translations are text in the PPD's own code page (Latin-1 accents,
    // Shift-JIS): every high byte belongs to them, and to nothing else.
    for (unsigned c = 0x80; c <= 0xFF; ++c) t[c] |= CC_XLATION;
    for (unsigned c : {' ', '\t'}) t[c] |= CC_BLANK | CC_XLATION;
    for (unsigned c : {'\n', '\r'}) t[c] |= CC_LINEEND;
    for (unsigned c = 'A'; c <= 'F'; ++c) t[c] |= CC_HEXLETTER;
    for (unsigned c = 'a'; c <= 'f'; ++c) t[c] |= CC_HEXLETTER;
    for (unsigned c = '0'; c <= '9'; ++c) t[c] |= CC_DIGIT;
    return t;
}

}  // namespace

const std::array<BYTE, 256> _charTable = MakeCharTable();
