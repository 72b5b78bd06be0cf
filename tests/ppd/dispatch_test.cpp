// Keyword table, hash probing, shape and repeat checks, and what the linter
// hears about skipped entries.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "module/module_lock.h"
#include "tests/ppd/ppd_fixture.h"

namespace {

using psui::test::DiagnosticsLog;
using psui::test::ParseText;

TEST(Keywords, EveryRowIsFoundThroughTheHashTable) {
    psui::platform::threads::CriticalSectionLock lock(&psuiSemaphore);  // the keyword table is process-wide
    InitKeywordTable();
    std::set<std::string> names;
    for (const KEYWORDENTRY& row : keywordTable) {
        names.insert(row.pstrKeyword);
        EXPECT_EQ(SearchKeyword(row.pstrKeyword), &row) << row.pstrKeyword;
    }
    EXPECT_EQ(names.size(), NUM_KEYWORDS);
    // Names that share the length and the first and last eight bytes of a
    // row (the part the lookup hashes), differ in case, or are a prefix.
    for (const char* miss : {"Nickname", "", "N", "Jo", "Endx", "DefaultColorRenderDict300x",
                             "DefaultColorRenderXict1200", "DefaultColorRenderDict1201", "ColorRenderDict30",
                             "DefaultPageRegion", "SuggestedJobTimeouT", "HalftoneType301", "JCLOpenUI"}) {
        EXPECT_EQ(SearchKeyword(miss), nullptr) << miss;
    }
    // A span need not end in a NUL; only job-control aliases stand for another row.
    EXPECT_EQ(psui::ppd::SearchKeywordSpan("FontX", 4, FALSE), SearchKeyword("Font"));
    EXPECT_EQ(psui::ppd::SearchKeywordSpan("JCLOpenUI", 9, TRUE), SearchKeyword("OpenUI"));
    EXPECT_EQ(psui::ppd::SearchKeywordSpan("JCLCloseUI", 10, TRUE), SearchKeyword("CloseUI"));
    EXPECT_EQ(psui::ppd::SearchKeywordSpan("JCLCloseUI", 10, FALSE), nullptr);
    EXPECT_EQ(psui::ppd::SearchKeywordSpan("JCLFont", 7, TRUE), nullptr);
    EXPECT_EQ(HashKeyword("ab"), (DWORD{'a'} << 1) ^ 'b');
}

TEST(Keywords, ShapeChecksFollowTheValueClass) {
    psui::platform::threads::CriticalSectionLock lock(&psuiSemaphore);  // the keyword table is process-wide
    InitKeywordTable();
    PARSEROBJ* p = PARSEROBJ_Create();
    auto check = [&](const char* keyword, const char* option, DWORD type, const char* value) {
        std::strcpy(p->option.pBuf, option);
        p->option.cbUsed = static_cast<DWORD>(std::strlen(option));
        std::strcpy(p->value.pBuf, value);
        p->value.cbUsed = static_cast<DWORD>(std::strlen(value));
        p->dwValueType = type;
        return CheckKeywordParams(SearchKeyword(keyword), p) != 0;
    };
    EXPECT_TRUE(check("LanguageLevel", "", VALUETYPE_QUOTED, "2"));  // class 2
    EXPECT_TRUE(check("LanguageLevel", "", VALUETYPE_STRING, "2"));
    EXPECT_FALSE(check("LanguageLevel", "", VALUETYPE_SYMBOL, "^x"));
    EXPECT_FALSE(check("ColorDevice", "", VALUETYPE_QUOTED, "True"));  // class 4
    EXPECT_FALSE(check("ColorDevice", "", VALUETYPE_STRING, ""));
    EXPECT_TRUE(check("ColorDevice", "", VALUETYPE_STRING, "True"));
    EXPECT_FALSE(check("PageSize", "", VALUETYPE_QUOTED, "x"));  // option required
    EXPECT_TRUE(check("PageSize", "Letter", VALUETYPE_QUOTED, "x"));
    EXPECT_FALSE(check("NickName", "Opt", VALUETYPE_QUOTED, "x"));  // option forbidden
    EXPECT_TRUE(check("End", "", VALUETYPE_NONE, ""));              // class 0
    EXPECT_FALSE(check("Include", "", VALUETYPE_NONE, ""));
    PARSEROBJ_Delete(p);
}

TEST(Dispatch, RepeatsOfSingleValuedKeywordsAreIgnoredAfterASuccess) {
    psui::platform::threads::CriticalSectionLock lock(&psuiSemaphore);  // the keyword table is process-wide
    InitKeywordTable();
    KEYWORDENTRY* nick = SearchKeyword("NickName");
    KEYWORDENTRY* page = SearchKeyword("PageSize");
    KEYWORDENTRY* font = SearchKeyword("Font");
    EXPECT_TRUE(CheckKeywordDuplicates(nick));
    for (KEYWORDENTRY* row : {nick, page, font}) row->dwFlags |= KWF_SEEN;
    EXPECT_FALSE(CheckKeywordDuplicates(nick));
    EXPECT_TRUE(CheckKeywordDuplicates(page));  // takes an option
    EXPECT_TRUE(CheckKeywordDuplicates(font));  // may repeat
    InitKeywordTable();
    EXPECT_TRUE(CheckKeywordDuplicates(nick));  // every parse starts afresh
}

TEST(Dispatch, LinterHearsEverySkipWithItsLine) {
    DiagnosticsLog log;
    auto ppd = ParseText(
        "*PPD-Adobe: \"4.3\"\n"
        "*NickName: \"First\"\n"
        "*?Resolution: \"query\"\n"
        "*NickName: \"Second\"\r\n"
        "*ColorDevice: \"True\"\r"
        "*PageSize: \"no option\"\n"
        "*Protocols PJL\n"
        "*UnknownKeyword Option\n"  // ignored anyway: not worth a report
        "\n"
        "*ColorDevice: True\n");
    ASSERT_NE(ppd, nullptr);
    ASSERT_EQ(log.items.size(), 4u);
    EXPECT_EQ(log.items[0].line, 4u);
    EXPECT_EQ(log.items[0].keyword, "NickName");
    EXPECT_NE(log.items[0].reason.find("repeated"), std::string::npos);
    EXPECT_EQ(log.items[1].line, 5u);
    EXPECT_NE(log.items[1].reason.find("bad shape"), std::string::npos);
    EXPECT_EQ(log.items[2].line, 6u);
    EXPECT_EQ(log.items[2].keyword, "PageSize");
    EXPECT_EQ(log.items[3].line, 7u);
    EXPECT_EQ(log.items[3].keyword, "Protocols");
    EXPECT_FALSE(log.items[3].fatal);
}

TEST(Dispatch, FatalErrorsNameTheirLine) {
    DiagnosticsLog log;
    auto ppd = ParseText("*A: x\n*B: y\n*Option " + std::string(41, 'o') + ": \"z\"\n*C: w\n");
    EXPECT_EQ(ppd, nullptr);
    ASSERT_EQ(log.items.size(), 1u);
    EXPECT_EQ(log.items[0].line, 3u);
    EXPECT_TRUE(log.items[0].fatal);
    EXPECT_NE(log.items[0].reason.find("longer than 40"), std::string::npos);
}

}  // namespace

namespace {

TEST(Dispatch, OpenFeatureRoutesItsOwnOptionAndDefaultEntries) {
    // "Booklet" is also a device flag in the keyword table; inside its block
    // the entries belong to the feature, outside it keeps its own meaning.
    auto ppd = ParseText(
        "*OpenUI *Booklet/Booklet Printing: PickOne\n"
        "*DefaultBooklet: Off\n"
        "*Booklet Off/Off: \"\"\n"
        "*Booklet On/On: \"<</Booklet true>>setpagedevice\"\n"
        "*CloseUI: *Booklet\n"
        "*Booklet: True\n");
    ASSERT_NE(ppd, nullptr);
    auto* group = reinterpret_cast<UIGROUP*>(LISTOBJ_Find(psui::ppd::AsList(ppd->pUiGroups), "Booklet"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->wIndex, UIGRP_GENERIC);
    EXPECT_EQ(UIGROUP_CountOptions(group), 2u);
    ASSERT_NE(group->pstrDefault, nullptr);
    EXPECT_STREQ(group->pstrDefault, "Off");
    EXPECT_TRUE(ppd->bBooklet);
}

}  // namespace

namespace {

// The reader takes a keyword that repeats the previous entry's without
// scanning it again: a name that only starts like the previous one, or is
// shorter, is another keyword, and so is one too close to the end of the
// file for the sixteen-byte comparison.
TEST(Dispatch, RunsOfOneKeywordEndWhereTheNameDoes) {
    auto ppd = ParseText(
        "*Font Courier: Standard \"(001.004)\" Standard ROM\n"
        "*Font Courier-Bold: Standard \"(001.004)\" Standard ROM\n"
        "*FontX Helvetica: Standard \"(001.004)\" Standard ROM\n"
        "*Fon Helvetica-Bold: Standard \"(001.004)\" Standard ROM\n"
        "*Font\tTimes-Roman: Standard \"(001.004)\" Standard ROM\n"
        "*UIConstraints: *Duplex None *InputSlot Upper\n"
        "*UIConstraints: *InputSlot Upper *Duplex None\n"
        "*UIConstraintsX: *Duplex None *InputSlot Lower\n"
        "*UIConstraints: *A *B\n"
        "*Font Symbol: x\n");  // 15 bytes from the name on
    ASSERT_NE(ppd, nullptr);
    std::vector<std::string> fonts;
    for (const DEVFONT* font = ppd->pDevFonts; font != nullptr; font = font->pNext) fonts.push_back(font->pstrName);
    EXPECT_EQ(fonts, (std::vector<std::string>{"Courier", "Courier-Bold", "Times-Roman", "Symbol"}));
    std::vector<std::string> firsts;
    for (const UICONSTRAINT* c = ppd->pConstraints; c != nullptr; c = c->pNext) firsts.push_back(c->pstrFeature1);
    EXPECT_EQ(firsts, (std::vector<std::string>{"Duplex", "InputSlot", "A"}));
}

}  // namespace
