// The locale stand-in's country code: the setting, else the territory of the
// locale that decides paper, and the platform's size-first buffer protocol.
#include "platform/locale/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Sets the locale variables for one case and restores them afterwards.
class LocaleEnv {
public:
    // An absent optional removes the variable, while an empty string sets it to empty. The cases
    // below depend on that difference.
    LocaleEnv(std::optional<std::string> country, std::optional<std::string> lcAll,
              std::optional<std::string> lcPaper, std::optional<std::string> lang) {
        Set("PSUI_COUNTRY", country);
        Set("LC_ALL", lcAll);
        Set("LC_PAPER", lcPaper);
        Set("LANG", lang);
    }
    // A variable that was absent before is removed again, not left empty, so later tests see the
    // environment they started with.
    ~LocaleEnv() {
        for (auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }

private:
    void Set(const char* name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name);
        // The old value is copied before setenv or unsetenv runs, because the pointer from getenv
        // may not stay valid once the environment changes.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A return of 0 becomes "(none)", so a failed lookup can sit in the same expected column as the
// codes.
std::u16string Country() {
    WCHAR buf[16] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, buf, 16) == 0) return u"(none)";
    return buf;
}

TEST(GetLocaleInfoW, CountryFromSettingOrPaperLocaleTerritory) {
    using std::nullopt;
    // For "es_GT.UTF-8@x" the encoding and modifier are dropped and the territory GT gives 502. A
    // PSUI_COUNTRY value that is neither number nor territory, such as "12ab", ends the lookup:
    // LANG's de_DE isn't used in its place.
    struct Case {
        const char* what;
        std::optional<std::string> country, lcAll, lcPaper, lang;
        std::u16string expected;
    } cases[] = {
        {"setting as a number wins", "49", "en_US.UTF-8", nullopt, nullopt, u"49"},
        {"setting as a territory", "de", nullopt, nullopt, "en_US", u"49"},
        {"LC_ALL before LC_PAPER", nullopt, "de_DE.UTF-8", "en_US.UTF-8", nullopt, u"49"},
        {"LC_PAPER before LANG", nullopt, nullopt, "en_GB.UTF-8", "de_DE", u"44"},
        {"LANG with modifier", nullopt, nullopt, nullopt, "es_GT.UTF-8@x", u"502"},
        {"empty variables are skipped", nullopt, "", "", "pt_BR", u"55"},
        {"no territory", nullopt, nullopt, nullopt, "C.UTF-8", u"(none)"},
        {"unknown territory", nullopt, nullopt, nullopt, "xx_QQ", u"(none)"},
        {"nothing set", nullopt, nullopt, nullopt, nullopt, u"(none)"},
        {"setting that is neither", "12ab", nullopt, nullopt, "de_DE", u"(none)"},
    };
    for (const Case& c : cases) {
        // Built anew on each pass, so one case's variables are restored before the next case saves
        // and sets its own.
        LocaleEnv env(c.country, c.lcAll, c.lcPaper, c.lang);
        EXPECT_EQ(Country(), c.expected) << c.what;
    }
}

TEST(GetLocaleInfoW, SizeFirstProtocol) {
    LocaleEnv env("502", std::nullopt, std::nullopt, std::nullopt);
    // With a null buffer and size 0 the call returns the length needed: three digits of "502" plus
    // the terminator make 4.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, nullptr, 0), 4);
    WCHAR small[3] = {u'x', u'x', u'x'};
    SetLastError(0);
    // Three units would hold the digits but not the terminator, so the call fails instead of
    // cutting the text short. The error was cleared just before, so the code read next comes from
    // this call.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, small, 3), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    WCHAR exact[4];
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, exact, 4), 4);
    EXPECT_EQ(std::u16string(exact), u"502");
    SetLastError(0);
    // The buffer is large enough here, so the failure comes from the requested type and is told
    // apart from the size error by its code.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, 0x1001, exact, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
