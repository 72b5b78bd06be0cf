// The compiled-in country codes answer as the telephone-number library does,
// for every two-letter territory and for what isn't one.
#include "platform/locale/country_code.h"

#include <gtest/gtest.h>
#include <phonenumbers/phonenumberutil.h>

#include <string>

namespace {

TEST(CountryCodeOfTerritory, SameAsTheTelephoneNumberLibrary) {
    const auto* util = i18n::phonenumbers::PhoneNumberUtil::GetInstance();
    int known = 0;
    for (char first = 'A'; first <= 'Z'; ++first) {
        for (char second = 'A'; second <= 'Z'; ++second) {
            const std::string territory{first, second};
            const int code = util->GetCountryCodeForRegion(territory);
            EXPECT_EQ(CountryCodeOfTerritory(territory), code) << territory;
            known += code > 0 ? 1 : 0;
        }
    }
    // For a pair that is no territory both sides should answer 0, so the comparisons would also
    // pass if the library knew none at all; this floor rules that out.
    EXPECT_GT(known, 200) << "the library knows the territories";
}

TEST(CountryCodeOfTerritory, WhatIsNotATerritory) {
    EXPECT_EQ(CountryCodeOfTerritory("DE"), 49);
    // "@" and "[" are the neighbours of "A" and "Z", which catches a range check off by one. The
    // literal "\xC4" "E" is split because E would otherwise join the hex escape.
    for (const char* notOne : {"", "D", "de", "De", "DEU", "001", "1A", "A1", "@Z", "Z[", "\xC4" "E", "D\xFF"})
        EXPECT_EQ(CountryCodeOfTerritory(notOne), 0) << notOne;
    // The explicit length keeps the zero byte in the view.
    EXPECT_EQ(CountryCodeOfTerritory(std::string_view("D\0", 2)), 0);
}

}  // namespace
