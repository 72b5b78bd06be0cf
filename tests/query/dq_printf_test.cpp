// The reason-text formatter writes into the spooler's buffer: every case is
// run in a buffer fenced by guard units, which must come out untouched.
#include "query/dq_printf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/module_resources.h"

namespace {

constexpr WCHAR kGuard = 0xBEEF;
constexpr std::size_t kFence = 4;

struct Formatted {
    DWORD written;
    DWORD needed;
    std::u16string text;  // up to the first NUL inside the buffer
    bool fencesIntact;
};

// Formats into a buffer of cch units with guard units on both sides.
template <typename... Args>
Formatted Format(DWORD cch, const char16_t* format, Args... args) {
    std::vector<WCHAR> store(cch + 2 * kFence, kGuard);
    WCHAR* buffer = store.data() + kFence;
    Formatted r{};
    r.needed = 0xDEAD;
    r.written = DQPsprintf(nullptr, buffer, cch, &r.needed, format, args...);
    for (DWORD i = 0; i < cch && buffer[i] != 0; ++i) r.text.push_back(buffer[i]);
    r.fencesIntact = true;
    for (std::size_t i = 0; i < kFence; ++i)
        r.fencesIntact &= store[i] == kGuard && store[kFence + cch + i] == kGuard;
    return r;
}

TEST(DQPsprintf, DirectivesFormatTheirArguments) {
    struct Case {
        const char16_t* format;
        DWORD arg;
        std::u16string expected;
    } cases[] = {
        {u"%d%%", static_cast<DWORD>(-5), u"-5%"},
        {u"%X", 0xABCDu, u"ABCD"},
        {u"%x", 0xABCDu, u"abcd"},
        {u"%u", 0xFFFFFFFFu, u"4294967295"},
        {u"%d", 0x80000000u, u"-2147483648"},
        {u"[%c]", u'Z', u"[Z]"},
        {u"100%q", 0, u"100q"},    // unknown directive: the character alone, no argument taken
        {u"tail %", 0, u"tail "},  // a lone percent at the end prints nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format, c.format + std::char_traits<char16_t>::length(c.format)));
        Formatted r = Format(64, c.format, c.arg);
        EXPECT_EQ(r.text, c.expected);
        EXPECT_EQ(r.written, c.expected.size());
        EXPECT_EQ(r.needed, c.expected.size() + 1);
        EXPECT_TRUE(r.fencesIntact);
    }
}

TEST(DQPsprintf, StringsAndArgumentOrder) {
    Formatted r = Format(64, u"%s not loaded in tray %s (%d)", u"Letter", u"Upper", 7);
    EXPECT_EQ(r.text, u"Letter not loaded in tray Upper (7)");
    EXPECT_EQ(r.needed, r.text.size() + 1);

    // A null string prints one blank and is counted as one, so a buffer of
    // the needed size holds the whole text.
    r = Format(64, u"<%s>", static_cast<const WCHAR*>(nullptr));
    EXPECT_EQ(r.text, u"< >");
    EXPECT_EQ(r.needed, 4u);
    EXPECT_EQ(Format(r.needed, u"<%s>", static_cast<const WCHAR*>(nullptr)).text, u"< >");
}

TEST(DQPsprintf, CutsToTheBufferAndReportsTheWholeLength) {
    const char16_t* text = u"Couldn't load printer description file";
    const DWORD full = static_cast<DWORD>(std::char_traits<char16_t>::length(text));
    struct Case {
        DWORD cch;
        std::u16string expected;
    } cases[] = {
        {10, u"Couldn't "}, {full, std::u16string(text, full - 1)}, {full + 1, text}, {2, u"C"}, {1, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cch);
        // Literal text, an inserted string and a number each get cut.
        for (const char16_t* format : {text, u"%s"}) {
            Formatted r = Format(c.cch, format, text);
            EXPECT_EQ(r.text, c.expected);
            EXPECT_EQ(r.written, c.expected.size());
            EXPECT_EQ(r.needed, full + 1);
            EXPECT_TRUE(r.fencesIntact);
        }
    }
    Formatted r = Format(4, u"ab%u", 123456u);
    EXPECT_EQ(r.text, u"ab1");
    EXPECT_EQ(r.needed, 9u);
    EXPECT_TRUE(r.fencesIntact);
}

TEST(DQPsprintf, ZeroSizedOrMissingBufferOnlyMeasures) {
    Formatted r = Format(0, u"abc%d", 42);
    EXPECT_EQ(r.written, 0u);
    EXPECT_EQ(r.needed, 6u);
    EXPECT_TRUE(r.fencesIntact);

    DWORD needed = 0;
    EXPECT_EQ(DQPsprintf(nullptr, nullptr, 100, &needed, u"%s-%c", u"xyz", u'q'), 0u);
    EXPECT_EQ(needed, 6u);
}

TEST(DQPsprintf, WithoutNeededCountStopsWhenFull) {
    std::vector<WCHAR> store(5 + 2 * kFence, kGuard);
    WCHAR* buffer = store.data() + kFence;
    EXPECT_EQ(DQPsprintf(nullptr, buffer, 5, nullptr, u"abcdefgh%s", u"ignored"), 4u);
    EXPECT_EQ(std::u16string(buffer), u"abcd");
    for (std::size_t i = 0; i < kFence; ++i) {
        EXPECT_EQ(store[i], kGuard);
        EXPECT_EQ(store[kFence + 5 + i], kGuard);
    }
}

TEST(DQPsprintf, ResourceStringsOfTheModule) {
    HANDLE hInstance = psui::resources::PsuiModuleInstance();
    WCHAR buffer[64];
    DWORD needed = 0;
    EXPECT_EQ(DQPsprintf(hInstance, buffer, 64, &needed, u"%!", 314u), 38u);
    EXPECT_EQ(std::u16string(buffer), u"Couldn't load printer description file");
    EXPECT_EQ(needed, 39u);

    // A number the module has no string for inserts nothing.
    EXPECT_EQ(DQPsprintf(hInstance, buffer, 64, &needed, u"[%!]", 9999u), 2u);
    EXPECT_EQ(std::u16string(buffer), u"[]");
    EXPECT_EQ(needed, 3u);
}

}  // namespace
