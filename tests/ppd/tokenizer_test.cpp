// The tokenizer: entry shapes, value types, limits, line ends and checksum.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/ppd/ppd_fixture.h"

namespace {

using psui::test::Entry;
using psui::test::Tokenize;

TEST(Tokenizer, SplitsEntriesIntoTheirParts) {
    struct Case {
        const char* text;
        Entry first;
    };
    // Code 0 is a good entry and 3 is PPDERR_SYNTAX, as the test after this one shows for the same
    // "*Bad Option". A malformed entry keeps the parts read before the error. Unquoted values keep
    // their trailing blanks and symbols their '^'; a translation after the value ends it and is
    // not reported.
    const Case cases[] = {
        {"*PageSize Letter/US Letter: \"<1b>E\"\n",
         {0, "PageSize", "Letter", "US Letter", "<1b>E", VALUETYPE_QUOTED}},
        {"*DefaultResolution: 300dpi  \n", {0, "DefaultResolution", "", "", "300dpi  ", VALUETYPE_STRING}},
        {"*Foo: bar/Bar Translation\n", {0, "Foo", "", "", "bar", VALUETYPE_STRING}},
        {"*OpenUI *Foo/Foo Option: PickOne\n",
         {0, "OpenUI", "*Foo", "Foo Option", "PickOne", VALUETYPE_STRING}},
        {"*Sym: ^Name\n", {0, "Sym", "", "", "^Name", VALUETYPE_SYMBOL}},
        {"*End\n", {0, "End", "", "", "", VALUETYPE_NONE}},
        {"*Empty:\n", {0, "Empty", "", "", "", VALUETYPE_STRING}},
        {"*NickName: \"Q\"/Translated\n", {0, "NickName", "", "", "Q", VALUETYPE_QUOTED}},
        // High bytes belong to translations only.
        {"*InputSlot Upper/Fach \xFC"
         "ber: \"x\"\n",
         {0, "InputSlot", "Upper",
          "Fach \xFC"
          "ber",
          "x", VALUETYPE_QUOTED}},
        {"*InputSlot Gr\xFC: \"x\"\n", {3, "InputSlot", "Gr", "", "", VALUETYPE_NONE}},
        {"*Bad Option\n", {3, "Bad", "Option", "", "", VALUETYPE_NONE}},
        {"* spaced: \"x\"\n", {3, "", "", "", "", VALUETYPE_NONE}},
    };
    for (const Case& c : cases) {
        auto entries = Tokenize(c.text);
        ASSERT_FALSE(entries.empty()) << c.text;
        // Only the first entry is compared, since the list also holds the end-of-file entry.
        const Entry& e = entries[0];
        EXPECT_EQ(e.code, c.first.code) << c.text;
        EXPECT_EQ(e.keyword, c.first.keyword) << c.text;
        EXPECT_EQ(e.option, c.first.option) << c.text;
        EXPECT_EQ(e.xlation, c.first.xlation) << c.text;
        EXPECT_EQ(e.value, c.first.value) << c.text;
        EXPECT_EQ(e.type, c.first.type) << c.text;
    }
}

TEST(Tokenizer, SkipsCommentsAndStrayLinesAndResumesAfterAMalformedEntry) {
    auto e = Tokenize(
        "*% comment *NotAnEntry: x\n"
        "  *Indented: \"no\"\n"
        "stray line\n"
        "\n"
        "*Bad Option\n"
        "*Good: \"yes\"\n");
    // The malformed entry, Good and the end of the file. The comment, the indented line, the stray
    // line and the blank one leave nothing behind: an entry begins with '*' in the first column.
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].code, PPDERR_SYNTAX);
    EXPECT_EQ(e[1].code, PPDERR_NONE);
    EXPECT_EQ(e[1].keyword, "Good");
    EXPECT_EQ(e[2].code, PPDERR_EOF);
}

TEST(Tokenizer, QuotedValueSpansLinesAndTheNextEntryFollows) {
    auto e = Tokenize("*JCLBegin: \"line1\r\nline2\nline3\"\n*End\n");
    ASSERT_EQ(e.size(), 3u);
    // Line ends inside the quotes are kept byte for byte; CR LF is not folded into LF.
    EXPECT_EQ(e[0].value, "line1\r\nline2\nline3");
    EXPECT_EQ(e[1].keyword, "End");
}

TEST(Tokenizer, CarriageReturnOnlyLineEnds) {
    auto e = Tokenize("*A: one\r*B Opt: \"two\"\r*C\r*D: x\r");
    // Four entries and the end of the file: a lone CR closes an entry whether it follows a value,
    // a closing quote or a bare keyword.
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].value, "one");
    EXPECT_EQ(e[1].option, "Opt");
    EXPECT_EQ(e[2].keyword, "C");
    EXPECT_EQ(e[3].value, "x");
}

TEST(Tokenizer, LengthLimitsAreFatal) {
    std::string opt40(40, 'o'), x255(255, 't');
    struct Case {
        std::string text;
        DWORD code;
    };
    // Each limit is tried at its last good length and one past it: 40 characters for keywords and
    // options, 255 for translations. Going over is fatal, not a syntax error that costs one entry.
    const Case cases[] = {
        {"*K " + opt40 + ": x\n", PPDERR_NONE},
        {"*K " + opt40 + "o: x\n", PPDERR_FATAL},
        {"*" + std::string(40, 'k') + ": x\n", PPDERR_NONE},
        {"*" + std::string(41, 'k') + ": x\n", PPDERR_FATAL},
        {"*K o/" + x255 + ": x\n", PPDERR_NONE},
        {"*K o/" + x255 + "t: x\n", PPDERR_FATAL},
    };
    for (const Case& c : cases) EXPECT_EQ(Tokenize(c.text)[0].code, c.code) << c.text.size();
}

TEST(Tokenizer, LongValuesGrowTheBufferInSteps) {
    std::string big(3000, 'v');
    auto e = Tokenize("*V: \"" + big + "\"\n*W: \"" + std::string(10, 'w') + "\"\n");
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].value, big);
    // The short value after the long one must come out at its own length, with nothing left over
    // from the 3000 bytes before it.
    EXPECT_EQ(e[1].value, std::string(10, 'w'));
}

TEST(Tokenizer, EndOfFileInsideAnEntryEndsTheFile) {
    // Each text stops before a line end. Even the complete looking *C with its closing quote gives
    // no entry, because it is the line end that completes one.
    for (const char* text : {"*A: \"unterminated", "*B: last", "*C: \"closed\"", "*", "*D Opt", "*E Opt/T"}) {
        auto e = Tokenize(text);
        ASSERT_EQ(e.size(), 1u) << text;
        EXPECT_EQ(e[0].code, PPDERR_EOF) << text;
    }
}

TEST(Tokenizer, ChecksumCoversEveryByte) {
    WORD crc = 0;
    Tokenize("123456789", &crc);
    // 0x31C3 is the standard check value of these nine digits for CRC-16 with polynomial 0x1021
    // and start 0. The text holds no entry at all, so skipped bytes count too.
    EXPECT_EQ(crc, 0x31C3);
    // Spans and the byte-by-byte table update agree, whatever the entries.
    std::string text = "*A: \"x\"\n*% c\n*B O/T: y\r\n junk \x00\xFF\n*C\n";
    text += std::string(1000, 'z');
    Tokenize(text, &crc);
    WORD slow = 0;
    // The plain form of the update: the high byte of the checksum, mixed with the next data byte,
    // picks the table entry, and the low byte moves up.
    for (unsigned char b : text) slow = static_cast<WORD>((slow << 8) ^ Crc16Table()[(slow >> 8) ^ b]);
    EXPECT_EQ(crc, slow);
}

TEST(Tokenizer, ChecksumOfAnyLengthAndStartEqualsTheByteUpdate) {
    // Long buffers take a folding path (16- or 32-byte registers, by length and
    // processor), short ones and the tails the tables.
    std::string data(5000, '\0');
    std::uint32_t seed = 12345;
    // Unsigned overflow wraps, so the data is the same on each run. The shift takes the high bits,
    // as the low ones of such a generator repeat after short cycles.
    for (char& c : data) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 23);
    const auto* bytes = reinterpret_cast<const BYTE*>(data.data());
    // Starts other than 0 show that the incoming checksum is really worked into the first bytes.
    for (WORD start : {0x0000, 0xFFFF, 0x1D0F}) {
        // Lengths on, just below and just above multiples of 16 up to 512, where the work passes
        // between the folding path and the tables.
        for (std::size_t len : {0, 1, 15, 16, 17, 63, 64, 127, 128, 129, 191, 192, 255, 256, 257, 271, 383, 384,
                                511, 512, 1000, 4097, 5000}) {
            WORD slow = start;
            for (std::size_t i = 0; i < len; ++i)
                slow = static_cast<WORD>((slow << 8) ^ Crc16Table()[(slow >> 8) ^ bytes[i]]);
            ASSERT_EQ(psui::ppd::Crc16Update(start, bytes, len), slow)
                << "start " << start << ", length " << len;
            // The split is uneven, a third and the rest: 17 gives 5 and 12, and 1 gives an empty
            // first piece that must leave the start value as it is. The second piece then begins
            // at varying alignments.
            const std::size_t half = len / 3;
            ASSERT_EQ(
                psui::ppd::Crc16Update(psui::ppd::Crc16Update(start, bytes, half), bytes + half, len - half),
                slow)
                << len;
        }
    }
}

TEST(Tokenizer, UnquotedValueEndsAtItsLineEndOrSlashWhereverItFalls) {
    // Values scanned in sixteen-byte steps: ends at every offset of a step,
    // and values that run to the end of the file.
    for (std::size_t n = 0; n <= 40; ++n) {
        const std::string word(n, 'v');
        for (const char* end : {"\n", "\r\n", "\r", "/T\n", "/\r"}) {
            auto e = Tokenize("*K: " + word + end + "*Next: x\n");
            ASSERT_GE(e.size(), 2u);
            EXPECT_EQ(e[0].value, word) << n << " " << end;
            // The next entry shows that the scan stopped at the right byte and neither ran over
            // the line end nor stopped short of it.
            EXPECT_EQ(e[1].keyword, "Next") << n << " " << end;
        }
        if (n == 0) continue;
        auto e = Tokenize("*K: " + word);
        ASSERT_EQ(e.size(), 1u);
        // A value cut off by the end of the file is dropped however long it is, so the scan must
        // not report it as complete.
        EXPECT_EQ(e[0].code, PPDERR_EOF) << n;
    }
}

TEST(Tokenizer, HexSubstrings) {
    struct Case {
        const char* text;
        DWORD code;
        const char* out;
    };
    // Digits come in pairs with no blanks between them: "<41 42>" and "<4>" fail with 3, while a
    // bracket still open at the end of the text is accepted, so "open <41" gives "open A".
    const Case cases[] = {
        {"A<3A>B", 0, "A:B"}, {"<41 42>", 3, ""}, {"<4142>x<0a>", 0, "ABx\n"}, {"open <41", 0, "open A"},
        {"<4G>", 3, ""},      {"<4>", 3, ""},     {"no hex", 0, "no hex"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        // The buffer borrows the memory of text, which therefore has to be a copy that lives until
        // the call is done.
        BUFOBJ buf{static_cast<DWORD>(text.size()), static_cast<DWORD>(text.size()), text.data()};
        char out[64];
        EXPECT_EQ(BUFOBJ_CopyStringHex(&buf, out), c.code) << c.text;
        // After a failure the content of out is not looked at.
        if (c.code == 0) {
            EXPECT_STREQ(out, c.out) << c.text;
        }
    }
    EXPECT_EQ(HexValue('7'), 7);
    // Digits count in either case, so b is 11 and C is 12.
    EXPECT_EQ(HexValue('b'), 11);
    EXPECT_EQ(HexValue('C'), 12);
}

}  // namespace
