// The user locale's country code. The platform keeps it as a number per
// locale; here it is PSUI_COUNTRY, or the telephone country code of the
// territory in the locale name that decides paper (LC_ALL, LC_PAPER, LANG, in
// the order the C library applies them), as the telephone-number library
// knows it.
#include "platform/locale/locale.h"

#include "platform/locale/country_code.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace {

bool AllDigits(const std::string& s) {
    if (s.empty() || s.size() > 5) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// "de_DE.UTF-8@euro" gives "DE"; a name without a territory gives "".
std::string TerritoryOf(const std::string& locale) {
    std::size_t underscore = locale.find('_');
    if (underscore == std::string::npos) return {};
    std::size_t end = locale.find_first_of(".@", underscore);
    std::string territory = locale.substr(underscore + 1, end == std::string::npos ? end : end - underscore - 1);
    for (char& c : territory) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return territory;
}

// The locale name that decides paper: the first of these that is set and
// not empty.
std::string PaperLocaleName() {
    for (const char* name : {"LC_ALL", "LC_PAPER", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

// The country code as a decimal string, or "" when it can't be found.
std::string UserCountry() {
    if (const char* setting = std::getenv("PSUI_COUNTRY"); setting != nullptr && *setting != '\0') {
        std::string value = setting;
        if (AllDigits(value)) return value;
        int code = CountryCodeOfTerritory(TerritoryOf("_" + value));
        return code > 0 ? std::to_string(code) : std::string();
    }
    int code = CountryCodeOfTerritory(TerritoryOf(PaperLocaleName()));
    return code > 0 ? std::to_string(code) : std::string();
}

}  // namespace

int GetLocaleInfoW(DWORD Locale, DWORD LCType, WCHAR* lpLCData, int cchData) {
    if (Locale != LOCALE_USER_DEFAULT || LCType != LOCALE_ICOUNTRY || cchData < 0 ||
        (cchData > 0 && lpLCData == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string country = UserCountry();
    if (country.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int cchNeeded = static_cast<int>(country.size()) + 1;
    if (cchData == 0) return cchNeeded;
    if (cchData < cchNeeded) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    for (std::size_t i = 0; i < country.size(); ++i) lpLCData[i] = static_cast<WCHAR>(country[i]);
    lpLCData[country.size()] = u'\0';
    return cchNeeded;
}
