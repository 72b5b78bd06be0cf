/*
 * Turns two capital letters into an index into a flat 26 by 26 table.
 */
#include "platform/locale/country_code.h"

#include <cstdint>

namespace {

constexpr int kLetters = 26;

// Row by first letter, column by second.
constexpr std::uint16_t kCountryCodes[kLetters * kLetters] = {
#include "country_code_table.inc"
};

bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

int CountryCodeOfTerritory(std::string_view territory) {
    if (territory.size() != 2 || !IsUpperLetter(territory[0]) || !IsUpperLetter(territory[1])) return 0;
    // "DE" is row 3, column 4: entry 3 * 26 + 4 = 82.
    return kCountryCodes[(territory[0] - 'A') * kLetters + (territory[1] - 'A')];
}
