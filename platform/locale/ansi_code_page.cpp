// The locale's ANSI code page, by language (and, for Chinese, territory).
#include "platform/locale/ansi_code_page.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace psui::platform::locale {

namespace {

struct LanguageCodePage {
    std::string_view language;  // ISO 639 code, lower case
    UINT codePage;
};

// Languages whose code page is not 1252. Serbian and Uzbek are read in their
// usual script here and switched by the @latin/@cyrillic modifier below.
constexpr LanguageCodePage kCodePages[] = {
    {"ja", 932},   {"ko", 949},   {"th", 874},   {"el", 1253},  {"vi", 1258},
    // Central European
    {"cs", 1250},  {"sk", 1250},  {"pl", 1250},  {"hu", 1250},  {"ro", 1250},  {"sl", 1250},
    {"hr", 1250},  {"bs", 1250},  {"sq", 1250},  {"hsb", 1250}, {"dsb", 1250},
    // Cyrillic
    {"ru", 1251},  {"uk", 1251},  {"be", 1251},  {"bg", 1251},  {"mk", 1251},  {"sr", 1251},
    {"kk", 1251},  {"ky", 1251},  {"tt", 1251},  {"mn", 1251},  {"tg", 1251},  {"ba", 1251},
    {"cv", 1251},  {"sah", 1251},
    // Turkic in Latin script
    {"tr", 1254},  {"az", 1254},  {"uz", 1254},
    // Hebrew, Arabic script
    {"he", 1255},  {"iw", 1255},  {"yi", 1255},  {"ar", 1256},  {"fa", 1256},  {"ur", 1256},
    {"ps", 1256},  {"sd", 1256},  {"ug", 1256},  {"ckb", 1256},
    // Baltic
    {"lt", 1257},  {"lv", 1257},  {"et", 1257},
};

// The text after prefix when text begins with it, else null; stops at the
// first byte that differs, so it never reads past text's terminator.
inline const char* After(const char* text, const char* prefix) {
    for (; *prefix != '\0'; ++text, ++prefix)
        if (*text != *prefix) return nullptr;
    return text;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

UINT AnsiCodePageOfLocale(std::string_view name) {
    const std::size_t languageEnd = std::min(name.find_first_of("_.@"), name.size());
    const std::string language = Lower(name.substr(0, languageEnd));
    std::string territory;
    if (languageEnd < name.size() && name[languageEnd] == '_') {
        const std::string_view rest = name.substr(languageEnd + 1);
        territory = Lower(rest.substr(0, std::min(rest.find_first_of(".@"), rest.size())));
    }
    const std::size_t at = name.find('@');
    const std::string modifier = at == std::string_view::npos ? std::string() : Lower(name.substr(at + 1));

    if (language == "zh") return territory == "tw" || territory == "hk" || territory == "mo" ? 950 : 936;
    if (language == "sr" && modifier == "latin") return 1250;
    if (language == "uz" && modifier == "cyrillic") return 1251;
    for (const LanguageCodePage& row : kCodePages)
        if (row.language == language) return row.codePage;
    return 1252;
}

CodePageEnvironment ReadCodePageEnvironment() {
    // One pass over the environment for the four variables, looking past
    // every other name at its first bytes: GetACP asks on every string
    // conversion. The first entry of each name counts, as for getenv.
    const char* acp = nullptr;
    const char* lcAll = nullptr;
    const char* lcCtype = nullptr;
    const char* lang = nullptr;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const char* text = *entry;
        if (text[0] == 'L') {
            if (const char* lc = After(text + 1, "C_")) {
                if (const char* v = After(lc, "ALL="); v != nullptr && lcAll == nullptr) lcAll = v;
                else if (const char* w = After(lc, "CTYPE="); w != nullptr && lcCtype == nullptr) lcCtype = w;
            } else if (const char* v = After(text + 1, "ANG="); v != nullptr && lang == nullptr) {
                lang = v;
            }
        } else if (text[0] == 'P') {
            if (const char* v = After(text + 1, "SUI_ACP="); v != nullptr && acp == nullptr) acp = v;
        }
    }
    CodePageEnvironment out{acp, {}};
    for (const char* value : {lcAll, lcCtype, lang}) {
        if (value != nullptr && *value != '\0') {
            out.locale = value;
            break;
        }
    }
    return out;
}

std::string_view CharacterLocaleName() { return ReadCodePageEnvironment().locale; }

}  // namespace psui::platform::locale
