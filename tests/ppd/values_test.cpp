// The value parsers the handlers share.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ppd/handler_util.h"
#include "ppd/heap.h"
#include "ppd/parser.h"

namespace {

TEST(Values, RealNumbers) {
    struct Case {
        const char* text;
        DWORD code;
        PSREAL value;
    };
    const Case cases[] = {
        {"0.5", 0, 128}, {"72", 0, 18432}, {".5", 0, 128},       {"1.999999", 0, 512},
        {"-3", 0, 0},    {"+", 3, 77},     {"", 3, 77},          {"12.25pt", 0, 3136},
        {"0.001", 0, 0}, {"0.002", 0, 1},  {"612.0", 0, 156672}, {"5.", 0, 1280},
    };
    for (const Case& c : cases) {
        PSREAL out = 77;
        EXPECT_EQ(GetRealValue(&out, c.text), c.code) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
}

TEST(Values, IntegersAndBooleans) {
    struct Case {
        const char* text;
        DWORD code;
        DWORD value;
    };
    const Case ints[] = {{"12abc", 0, 12}, {"-7", 0, 0}, {"x1", 3, 99}, {"-", 3, 99}, {"4294967296", 0, 0}};
    for (const Case& c : ints) {
        DWORD out = 99;
        EXPECT_EQ(GetIntegerValue(&out, c.text), c.code) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
    const Case bools[] = {{"True", 0, 1}, {"False", 0, 0}, {"True  ", 0, 1}, {"Truex", 3, 0}, {"true", 3, 0}};
    for (const Case& c : bools) {
        DWORD out = 99;
        EXPECT_EQ(GetBooleanValue(&out, c.text), c.code) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
}

TEST(Values, WordsAndTables) {
    std::string fifty(50, 'w');
    std::string text = "  " + fifty + "\tnext";
    const char* cursor = text.c_str();
    char word[40];
    EXPECT_EQ(GetWordStr(&cursor, 40, word), 39);
    EXPECT_EQ(std::string(word), fifty.substr(0, 39));
    EXPECT_EQ(GetWordStr(&cursor, 40, word), 4);
    EXPECT_STREQ(word, "next");
    EXPECT_EQ(GetWordStr(&cursor, 40, word), 0);
    EXPECT_STREQ(word, "");

    EXPECT_TRUE(EqualWordString("True", "True other"));
    EXPECT_FALSE(EqualWordString("True", "Truex"));
    EXPECT_FALSE(EqualWordString("True", "Tru"));
    const STRTABLE table[] = {{"One", 1}, {"Two", 2}, {nullptr, 9}};
    WORD value = 0;
    EXPECT_TRUE(SearchStringTable(table, "Two", &value));
    EXPECT_EQ(value, 2);
    EXPECT_FALSE(SearchStringTable(table, "Three", &value));
    EXPECT_EQ(value, 9);
}

TEST(Values, ValueWordsSplitAsGetWordStrDoes) {
    // Short values are split with masks over a 64-byte window of the buffer:
    // bytes past the terminator (left from a longer value) and an embedded
    // terminator must end the words where GetWordStr ends them. Each case runs
    // in a parser-sized buffer (the masks) and in one of its own size (the loop).
    const std::string cases[] = {
        "*InputSlot Tray4 *OptSPD None",
        "  *A\tB  \t *C   D   E F",
        "",
        "   ",
        "*" + std::string(45, 'f') + " x *" + std::string(39, 'g'),
        std::string(62, 'a') + " b",
        std::string(63, 'a'),
        std::string(64, 'a'),
        "*A x" + std::string(1, '\0') + " *B y",
        "one two three four five six",
    };
    for (const std::string& text : cases) {
        std::vector<std::string> expected;
        const char* cursor = text.c_str();
        for (int i = 0; i < 5; ++i) {
            char word[MAX_WORD_LEN];
            WORD cch = GetWordStr(&cursor, MAX_WORD_LEN, word);
            expected.emplace_back(word, cch);
        }
        std::vector<char> large(VALUE_BUF_STEP + 1, 'z');  // stale bytes past the value
        std::memcpy(large.data(), text.data(), text.size());
        large[text.size()] = '\0';
        std::vector<char> exact(text.begin(), text.end());
        exact.push_back('\0');
        const BUFOBJ bufs[] = {
            {VALUE_BUF_STEP, static_cast<DWORD>(text.size()), large.data()},
            {static_cast<DWORD>(text.size()), static_cast<DWORD>(text.size()), exact.data()},
        };
        for (const BUFOBJ& buf : bufs) {
            psui::ppd::WordSpan words[5];
            psui::ppd::ValueWords(&buf, words);
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(std::string(words[i].text, words[i].cch), expected[i]) << text << " word " << i << " of a buffer of " << buf.cbMax;
        }
    }
}

TEST(Values, HashBytesIsTheByteLoopHash) {
    // Folded four bytes at a time, the last one to three in one step: every length
    // up to past 32, where the first bytes have been shifted out, and high bytes.
    // The stored dwHash values are the byte loop's: binary PPD files keep them.
    auto byteLoop = [](const std::string& t) {
        DWORD h = 0;
        for (unsigned char c : t) h = (h << 1) ^ c;
        return h;
    };
    std::string text;
    for (int n = 0; n <= 70; ++n) {
        EXPECT_EQ(psui::ppd::HashBytes(text.data(), text.size()), byteLoop(text)) << n;
        EXPECT_EQ(HashKeyword(text.c_str()), byteLoop(text)) << n;
        text.push_back(static_cast<char>(n % 3 == 0 ? 0xE9 - n : 'A' + n % 26));
    }
}

// The short copies and comparisons the handlers make without calls: every
// length takes its own mix of overlapping moves, so each length up to past
// the largest inline one is tried, with the source exactly that long (the
// sanitizer build catches a read past it) and guard bytes around the copy.
TEST(Values, ShortCopiesAndComparisonsTouchOnlyTheirBytes) {
    constexpr std::size_t kGuard = 16;
    for (std::size_t cb = 0; cb <= 80; ++cb) {
        std::vector<char> src(cb);
        for (std::size_t i = 0; i < cb; ++i) src[i] = static_cast<char>('A' + (i * 7) % 26);
        std::vector<char> dst(cb + 2 * kGuard, '#');
        psui::ppd::CopyBytes(dst.data() + kGuard, src.data(), cb);
        EXPECT_EQ(std::string(dst.data(), kGuard), std::string(kGuard, '#')) << cb;
        EXPECT_EQ(std::string(dst.data() + kGuard, cb), std::string(src.data(), cb)) << cb;
        EXPECT_EQ(std::string(dst.data() + kGuard + cb, kGuard), std::string(kGuard, '#')) << cb;
        std::vector<char> other(src);
        EXPECT_TRUE(psui::ppd::EqualBytes(src.data(), other.data(), cb)) << cb;
        for (std::size_t at = 0; at < cb; ++at) {
            other[at] ^= 0x20;
            EXPECT_FALSE(psui::ppd::EqualBytes(src.data(), other.data(), cb)) << cb << " at " << at;
            other[at] ^= 0x20;
        }
    }
}

TEST(Values, StringCopiesKeepTheFirstValue) {
    HEAPOBJ* heap = HEAPOBJ_Create();
    std::string text = "Nick <3A> Name";
    BUFOBJ buf{static_cast<DWORD>(text.size()), static_cast<DWORD>(text.size()), text.data()};
    char* field = nullptr;
    EXPECT_EQ(GetStringValue(&field, &buf, heap, TRUE), PPDERR_NONE);
    EXPECT_STREQ(field, "Nick : Name");
    char* verbatim = nullptr;
    EXPECT_EQ(GetStringValue(&verbatim, &buf, heap, FALSE), PPDERR_NONE);
    EXPECT_STREQ(verbatim, "Nick <3A> Name");
    std::string other = "other";
    BUFOBJ buf2{5, 5, other.data()};
    EXPECT_EQ(GetStringValue(&field, &buf2, heap, FALSE), PPDERR_NONE);
    EXPECT_STREQ(field, "Nick : Name");  // first value wins
    std::string bad = "x<zz>";
    BUFOBJ buf3{5, 5, bad.data()};
    char* malformed = nullptr;
    EXPECT_EQ(GetStringValue(&malformed, &buf3, heap, TRUE), PPDERR_SYNTAX);
    EXPECT_EQ(malformed, nullptr);
    HEAPOBJ_Delete(heap);
}

// The copy ends at the first terminator within cbUsed, and only a '<' before
// it asks for decoding: both are found 16 bytes at a time, so the cases put
// them on either side of a 16-byte boundary. Each case is also read from a
// parser-sized buffer whose bytes past cbUsed are '<' and terminators: short
// texts there are measured with loads past cbUsed, which must not count.
TEST(Values, StringCopiesEndAtTheFirstTerminator) {
    struct Case {
        std::string text;
        std::optional<std::string> stored;  // with decoding asked for; none: malformed
    };
    const Case cases[] = {
        {"", ""},
        {"fifteen bytes..", "fifteen bytes.."},
        {"sixteen bytes...", "sixteen bytes..."},
        {"seventeen bytes..<41>", "seventeen bytes..A"},
        {"fifteen bytes..<41>", "fifteen bytes..A"},
        {std::string("sixteen bytes...\0<zz>", 22), "sixteen bytes..."},
        {std::string("fifteen bytes..\0<zz>", 21), "fifteen bytes.."},
        {std::string("short\0<zz>", 10), "short"},
        {std::string("thirty-two bytes of text, then.\0<zz>", 37), "thirty-two bytes of text, then."},
        {"thirty-one bytes of text here, <zz>", std::nullopt},
        {std::string(63, 'a'), std::string(63, 'a')},
        {std::string(64, 'b'), std::string(64, 'b')},
        {std::string(62, 'c') + std::string("\0<zz>", 5), std::string(62, 'c')},
        {std::string(60, 'd') + "<41>", std::string(60, 'd') + "A"},
    };
    HEAPOBJ* heap = HEAPOBJ_Create();
    for (const Case& c : cases) {
        for (const bool roomy : {false, true}) {
            // Kept NUL-terminated, as every buffer is; '<' past the terminator.
            std::string text = c.text + '\0';
            if (roomy) text.append(VALUE_BUF_STEP + 1 - text.size(), '<');
            const DWORD cbMax = roomy ? VALUE_BUF_STEP : static_cast<DWORD>(c.text.size());
            BUFOBJ buf{cbMax, static_cast<DWORD>(c.text.size()), text.data()};
            char* field = nullptr;
            const DWORD code = GetStringValue(&field, &buf, heap, TRUE);
            if (!c.stored) {
                EXPECT_EQ(code, PPDERR_SYNTAX) << c.text;
                continue;
            }
            ASSERT_EQ(code, PPDERR_NONE) << c.text << " roomy " << roomy;
            EXPECT_EQ(std::string(field), *c.stored) << c.text << " roomy " << roomy;
        }
    }
    HEAPOBJ_Delete(heap);
}

}  // namespace
