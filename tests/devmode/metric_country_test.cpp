// Metric paper defaults from the user's country code.
#include "devmode/devmode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Numeric codes 1, 2, 50 to 59 and 500 to 599 count as not metric; 3, 49, 60, 499 and 600 test the
// edges of those ranges. Two-letter codes are accepted as well.
TEST(IsMetricCountry, LetterCountriesAreNorthAndLatinAmerica) {
    const char* saved = std::getenv("PSUI_COUNTRY");
    // Copied at once, because setenv may invalidate the pointer; afterwards saved just tells
    // whether the variable existed.
    std::string old = saved ? saved : "";
    const struct {
        const char* country;
        BOOL metric;
    } cases[] = {{"1", FALSE},   {"2", FALSE},   {"3", TRUE},    {"49", TRUE},  {"50", FALSE}, {"59", FALSE},
                 {"60", TRUE},   {"499", TRUE},  {"500", FALSE}, {"599", FALSE}, {"600", TRUE}, {"US", FALSE},
                 {"MX", FALSE},  {"FR", TRUE}};
    for (const auto& c : cases) {
        setenv("PSUI_COUNTRY", c.country, 1);
        EXPECT_EQ(IsMetricCountry(), c.metric) << c.country;
    }
    // No country to be found: not metric.
    setenv("PSUI_COUNTRY", "nowhere", 1);
    EXPECT_FALSE(IsMetricCountry());
    if (saved) setenv("PSUI_COUNTRY", old.c_str(), 1);
    else unsetenv("PSUI_COUNTRY");
}

}  // namespace
