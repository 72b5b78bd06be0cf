// Metric or not, from the user locale's country code: the countries that
// use Letter paper are the North American (1, 2) and Latin American (50-59,
// 500-599) ones.
#include "settings/metric_country.h"

#include "platform/locale/locale.h"

namespace {

bool IsLetterCountry(long country) {
    return country == 1 || country == 2 || (country >= 50 && country <= 59) || (country >= 500 && country <= 599);
}

// The locale's digits read as a number, as the platform's atoi would: stops
// at the first non-digit, 0 when there is none.
long ParseCountry(const WCHAR* pwsz) {
    long value = 0;
    for (int i = 0; pwsz[i] >= u'0' && pwsz[i] <= u'9' && value < 100000; ++i) value = value * 10 + (pwsz[i] - u'0');
    return value;
}

}  // namespace

BOOL IsMetricCountry() {
    WCHAR wszCountry[16] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, wszCountry, 16) == 0) return FALSE;
    return IsLetterCountry(ParseCountry(wszCountry)) ? FALSE : TRUE;
}
