// Unit conversions and the string helpers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ppd/ppdobj.h"

namespace {

TEST(Units, MicronsAndPointsTruncateTheFloatConstants) {
    struct Case {
        LONG microns;
        PSREAL psr;
    };
    for (Case c : {Case{25400, 18431}, Case{0, 0}, Case{210000, 152390}, Case{-25400, -18431}}) {
        EXPECT_EQ(MicronToPSReal(c.microns), c.psr) << c.microns;
    }
    EXPECT_EQ(PSRealToMicron(18432), 25399);
    EXPECT_EQ(PSRealToMicron(0), 0);
    // Taken as unsigned, a negative value is huge; it saturates, never wraps.
    EXPECT_EQ(PSRealToMicron(-1), 0x7FFFFFFF);
}

TEST(Strings, CopyStringWTruncatesAndZeroFills) {
    std::u16string src(40, u'x');
    WCHAR dst[32];
    std::fill(std::begin(dst), std::end(dst), u'?');
    CopyStringW(dst, src.c_str(), 32);
    EXPECT_EQ(std::u16string(dst), std::u16string(31, u'x'));
    WCHAR small[8];
    std::fill(std::begin(small), std::end(small), u'?');
    CopyStringW(small, u"ab", 8);
    for (int i = 2; i < 8; ++i) EXPECT_EQ(small[i], 0) << i;
    CopyStringW(small, u"zz", 0);
    EXPECT_EQ(small[0], u'a');
}

TEST(Strings, StripDirPrefixTakesTheLastSeparatorOfEitherKind) {
    EXPECT_EQ(std::u16string(StripDirPrefixW(u"name.ppd")), u"name.ppd");
    EXPECT_EQ(std::u16string(StripDirPrefixW(u"/a/b/name.ppd")), u"name.ppd");
    EXPECT_EQ(std::u16string(StripDirPrefixW(u"C:\\drv\\name.ppd")), u"name.ppd");
    EXPECT_EQ(std::u16string(StripDirPrefixW(u"dir/")), u"");
}

TEST(Strings, AnsiConversionsTerminateInsideTheBuffer) {
    // 0xE9 is e-acute in 1252, the default ANSI code page of the tests.
    WCHAR wide[16];
    CopyStr2Unicode(wide, "caf\xE9", 16);
    EXPECT_EQ(std::u16string(wide), u"caf\u00E9");
    CopyStr2Unicode(wide, "abcdef", 4);
    EXPECT_EQ(std::u16string(wide), u"abc");
    CopyStr2Unicode(wide, "sized", 0);  // as many as the source needs
    EXPECT_EQ(std::u16string(wide), u"sized");

    setenv("PSUI_ACP", "932", 1);
    CopyStr2Unicode(wide, "\x83\x65\x83\x58", 16);
    EXPECT_EQ(std::u16string(wide), u"\u30C6\u30B9");
    char sjis[8];
    CopyUnicode2Str(sjis, u"\u30C6\u30B9\u30C8", 6);  // 6 bytes needed, 5 fit
    EXPECT_EQ(std::string(sjis), "\x83\x65\x83\x58");   // no lone lead byte left
    setenv("PSUI_ACP", "1252", 1);

    char narrow[16];
    CopyUnicode2Str(narrow, u"caf\u00E9", 16);
    EXPECT_EQ(std::string(narrow), "caf\xE9");
    CopyUnicode2Str(narrow, u"abcdef", 3);
    EXPECT_EQ(std::string(narrow), "ab");
    CopyUnicode2Str(narrow, u"xyz", 0);
    EXPECT_EQ(std::string(narrow), "xyz");
}

// A name from stored data can be any length; cutting it to a small field must
// cost what the field holds, not a conversion per character of the source.
TEST(Strings, AnsiConversionOfAHugeSourceIntoASmallField) {
    std::u16string huge(300000, u'n');
    huge[0] = u'\u00E9';
    char name[32];
    CopyUnicode2Str(name, huge.c_str(), sizeof(name));
    EXPECT_EQ(std::string(name), "\xE9" + std::string(30, 'n'));
}

}  // namespace
