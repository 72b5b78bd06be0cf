// The telephone country code of a territory ("DE" gives 49, "US" 1), as the
// telephone-number library knows it; the table is taken from the library when
// psui is built.
#pragma once

#include <string_view>

// 0 for anything but two upper-case letters that name a territory with a code.
int CountryCodeOfTerritory(std::string_view territory);
