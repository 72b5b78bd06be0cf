// The value parsers the handlers share.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
