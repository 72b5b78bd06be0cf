// Code-page conversions, including the double-byte code page 932.
#include "platform/text/codepage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The first call, without a buffer, only measures; the second must fill exactly that many units.
// Passing the length explicitly leaves the terminator out of the count.
std::u16string ToWide(UINT cp, const std::string& s) {
    int n = MultiByteToWideChar(cp, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::u16string out(static_cast<std::size_t>(n), u'\0');
    EXPECT_EQ(MultiByteToWideChar(cp, s.data(), static_cast<int>(s.size()), out.data(), n), n);
    return out;
}

std::string ToNarrow(UINT cp, const std::u16string& s) {
    int n = WideCharToMultiByte(cp, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::string out(static_cast<std::size_t>(n), '\0');
    EXPECT_EQ(WideCharToMultiByte(cp, s.data(), static_cast<int>(s.size()), out.data(), n), n);
    return out;
}

TEST(CodePage, RoundTripsInSingleAndDoubleByteCodePages) {
    struct Case {
        UINT cp;
        std::string narrow;
        std::u16string wide;
    };
    // The cases cover a byte that maps far from its own value (0x80 to U+20AC) and characters of
    // two bytes each: in code page 932, 9 bytes become 6 units.
    const Case cases[] = {
        {1252,
         "Gr\xF6\xDF"
         "e \x80",
         u"Gr\u00F6\u00DFe \u20AC"},
        {932, "\x83\x65\x83\x58\x83\x67 A4", u"\u30C6\u30B9\u30C8 A4"},  // katakana "tesuto"
        {1251, "\xCF\xF0\xE8", u"\u041F\u0440\u0438"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToWide(c.cp, c.narrow), c.wide) << c.cp;
        EXPECT_EQ(ToNarrow(c.cp, c.wide), c.narrow) << c.cp;
    }
}

TEST(CodePage, ErrorsFollowThePlatformConventions) {
    WCHAR small[2];
    // With -1 the terminator is converted too, so "abc" needs 4 units. A buffer of 2 fails with 0
    // rather than taking a shortened text.
    EXPECT_EQ(MultiByteToWideChar(1252, "abc", -1, small, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(MultiByteToWideChar(1252, "abc", -1, nullptr, 0), 4);  // terminator counted
    EXPECT_FALSE(IsValidCodePage(4));
    EXPECT_EQ(MultiByteToWideChar(4, "abc", -1, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(IsValidCodePage(932));
}

TEST(CodePage, StrictDecodingStopsAtBytesTheCodePageLacks) {
    struct Case {
        UINT cp;
        std::string bytes;
        bool decodes;
    };
    const Case cases[] = {
        {932, "\x83\x65\x83\x58\x83\x67 A4", true},  // Shift-JIS katakana
        {932, "\xCA\xB6\xDE\xB7", true},              // half-width katakana
        {932, "", true},
        {932, "\xC6\xFC\xCB\xDC", false},             // EUC-JP for "Japan"
        {932, "\xB5\xEB\xBB\xE6", false},             // EUC-JP for "paper feed"
        {932, "abc\x83", false},                        // a lead byte without its trail
        {932, "\x83:", false},                          // a trail byte out of range
        {1252, "Gr\xF6\xDF" "e", true},
        {4, "abc", false},                               // no such code page
    };
    for (const Case& c : cases) EXPECT_EQ(DecodesInCodePage(c.cp, c.bytes), c.decodes) << c.cp << " " << c.bytes;
}

// Sets the variables for one test and puts back what was there.
class ScopedEnvironment {
public:
    ScopedEnvironment() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name, value->c_str(), 1);
            else unsetenv(name);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    // Sets name to value, or unsets it for null.
    void Set(const char* name, const char* value) {
        if (value != nullptr) setenv(name, value, 1);
        else unsetenv(name);
    }

private:
    static constexpr const char* kNames[] = {"PSUI_ACP", "LC_ALL", "LC_CTYPE", "LANG"};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(CodePage, AnsiSettingFromTheEnvironment) {
    ScopedEnvironment env;
    struct Case {
        const char* setting;
        UINT acp;
    };
    for (Case c :
         {Case{"932", 932}, Case{"", 1252}, Case{"banana", 1252}, Case{"4", 1252}, Case{"1250", 1250}}) {
        env.Set("PSUI_ACP", c.setting);
        EXPECT_EQ(GetACP(), c.acp) << c.setting;
    }
    env.Set("PSUI_ACP", nullptr);
    EXPECT_EQ(GetACP(), 1252u);
}

// Without PSUI_ACP (or with one that names no code page) the locale decides,
// by the first of LC_ALL, LC_CTYPE and LANG that is set and not empty;
// PSUI_ACP, when it names a code page, wins over every one.
TEST(CodePage, AnsiCodePageFromTheLocaleUnlessSet) {
    struct Case {
        const char* acp;
        const char* lcAll;
        const char* lcCtype;
        const char* lang;
        UINT expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "ja_JP.UTF-8", 932},
        {nullptr, nullptr, nullptr, "ru_RU.UTF-8", 1251},
        {nullptr, nullptr, "ko_KR.UTF-8", "ja_JP.UTF-8", 949},   // LC_CTYPE over LANG
        {nullptr, "zh_TW.UTF-8", "ko_KR.UTF-8", "ja_JP.UTF-8", 950},  // LC_ALL over both
        {nullptr, "", "", "pl_PL.UTF-8", 1250},                   // empty ones are passed over
        {nullptr, nullptr, nullptr, "C.UTF-8", 1252},
        {nullptr, nullptr, nullptr, nullptr, 1252},
        {"1253", nullptr, nullptr, "ja_JP.UTF-8", 1253},          // the setting wins
        {"1252", "tr_TR.UTF-8", nullptr, nullptr, 1252},
        {"banana", nullptr, nullptr, "he_IL.UTF-8", 1255},        // no code page: the locale's
        {"", nullptr, nullptr, "vi_VN", 1258},
    };
    ScopedEnvironment env;
    for (const Case& c : cases) {
        env.Set("PSUI_ACP", c.acp);
        env.Set("LC_ALL", c.lcAll);
        env.Set("LC_CTYPE", c.lcCtype);
        env.Set("LANG", c.lang);
        EXPECT_EQ(GetACP(), c.expected) << (c.acp ? c.acp : "-") << " " << (c.lcAll ? c.lcAll : "-") << " "
                                        << (c.lcCtype ? c.lcCtype : "-") << " " << (c.lang ? c.lang : "-");
    }
}

}  // namespace
