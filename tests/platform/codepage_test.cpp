// Code-page conversions, including the double-byte code page 932.
#include "platform/text/codepage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

TEST(CodePage, AnsiSettingFromTheEnvironment) {
    const char* saved = std::getenv("PSUI_ACP");
    // Copied because the setenv calls below may invalidate the pointer from getenv; afterwards
    // that pointer is only compared with null.
    std::string keep = saved != nullptr ? saved : "";
    struct Case {
        const char* setting;
        UINT acp;
    };
    for (Case c :
         {Case{"932", 932}, Case{"", 1252}, Case{"banana", 1252}, Case{"4", 1252}, Case{"1250", 1250}}) {
        // GetACP has to read the variable on each call for this loop to work. An empty setting, a
        // word and the invalid page 4 all fall back to 1252.
        setenv("PSUI_ACP", c.setting, 1);
        EXPECT_EQ(GetACP(), c.acp) << c.setting;
    }
    unsetenv("PSUI_ACP");
    EXPECT_EQ(GetACP(), 1252u);
    if (saved != nullptr) setenv("PSUI_ACP", keep.c_str(), 1);
}

}  // namespace
