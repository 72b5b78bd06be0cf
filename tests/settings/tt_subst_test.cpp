// The TrueType substitution table: the default built from the string table,
// lookups, and the check that keeps an untrusted stored table from being read
// past its end.
#include "settings/tt_subst.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory/global_memory.h"
#include "ppd/font_table.h"
#include "resources/module_resources.h"

namespace {

// Cuts each unit down to a char, so only ASCII names come through intact. It serves the failure
// messages and GetFontIndex, which takes a narrow name.
std::string Narrow(const WCHAR* s) {
    std::string out;
    for (; *s; ++s) out += char(*s);
    return out;
}

// A table image from its units, for checking stored bytes.
std::vector<WCHAR> Units(std::initializer_list<std::u16string> strings) {
    std::vector<WCHAR> units;
    for (const auto& s : strings) {
        units.insert(units.end(), s.begin(), s.end());
        // Each string gets its terminator here, so an empty string adds a lone zero unit, the mark
        // that ends a table. Arial, Helvetica and the empty string give 6 + 10 + 1 = 17 units.
        units.push_back(0);
    }
    return units;
}

// unique_ptr skips the deleter for a null pointer, so a build that returned no table needs no
// special case.
struct TableDeleter {
    void operator()(WCHAR* p) const { GlobalFree(p); }
};
using TablePtr = std::unique_ptr<WCHAR, TableDeleter>;

TEST(DefaultTrueTypeSubstTable, PairsEveryFaceWithAStandardDeviceFont) {
    TablePtr table(DefaultTrueTypeSubstTable(psui::resources::PsuiModuleInstance()));
    ASSERT_NE(table, nullptr);
    DWORD cb = psui::settings::TrueTypeSubstTableSize(table.get());
    EXPECT_TRUE(psui::settings::IsTrueTypeSubstTableValid(table.get(), cb));

    const WCHAR* p = table.get();
    int rows = 0;
    // A zero unit where the next face would begin ends the table; the zeros inside a pair are
    // stepped over below.
    for (; *p; ++rows) {
        const WCHAR* devFont = p + std::char_traits<char16_t>::length(p) + 1;
        WORD index = 0;
        EXPECT_TRUE(GetFontIndex(&index, Narrow(devFont).c_str())) << Narrow(p) << " -> " << Narrow(devFont);
        p = devFont + std::char_traits<char16_t>::length(devFont) + 1;
    }
    EXPECT_EQ(rows, TTFONTTABLE_ROWS);
    // p now stands on the final zero unit. Adding 1 counts that unit, and the factor 2 turns units
    // into bytes, the measure TrueTypeSubstTableSize returns.
    EXPECT_EQ(DWORD((p - table.get() + 1) * 2), cb);
}

TEST(DefaultTrueTypeSubstTable, LookupsAreExact) {
    TablePtr table(DefaultTrueTypeSubstTable(psui::resources::PsuiModuleInstance()));
    ASSERT_NE(table, nullptr);
    struct Case {
        const char16_t* face;
        const char16_t* devFont;
    };
    const Case cases[] = {
        {u"Arial", u"Helvetica"},
        {u"arial", nullptr},  // case-sensitive
        {u"Arial Bold", u"Helvetica-Bold"},
        {u"Century Gothic Italic", u"AvantGarde-BookOblique"},
        {u"Symbol", u"Symbol"},
        {u"Helvetica", nullptr},  // a device font is not a face
        {u"", nullptr},
    };
    for (const Case& c : cases) {
        const WCHAR* found = FindTrueTypeSubst(table.get(), c.face);
        if (c.devFont == nullptr) {
            EXPECT_EQ(found, nullptr) << Narrow(c.face);
        } else {
            ASSERT_NE(found, nullptr) << Narrow(c.face);
            EXPECT_EQ(std::u16string(found), c.devFont);
        }
    }
    // A table without pairs is just its end mark, and the lookup has to stop there.
    const WCHAR empty[] = {0};
    EXPECT_EQ(FindTrueTypeSubst(empty, u"Arial"), nullptr);
}

TEST(DefaultTrueTypeSubstTable, NoTableWhenAFaceNameIsMissing) {
    const STRINGRESOURCE rows[] = {{52, u"Arial"}};  // only the first face
    const RESOURCEMODULE partial = {rows, 1};
    int handle = 0;
    // The address of the local int is the module handle, so registering, building and
    // unregistering must all use this same variable.
    ASSERT_TRUE(psui::platform::resources::RegisterModuleResources(&handle, &partial));
    EXPECT_EQ(DefaultTrueTypeSubstTable(&handle), nullptr);
    psui::platform::resources::UnregisterModuleResources(&handle);
    EXPECT_EQ(DefaultTrueTypeSubstTable(nullptr), nullptr);
}

TEST(TrueTypeSubstTableCheck, AcceptsOnlyTablesEndingInsideTheValue) {
    std::vector<WCHAR> good = Units({u"Arial", u"Helvetica", u""});
    std::vector<WCHAR> noEnd = Units({u"Arial", u"Helvetica"});
    std::vector<WCHAR> halfPair = Units({u"Arial"});
    std::vector<WCHAR> padded = good;
    padded.push_back(u'x');  // bytes after the end are never read
    struct Case {
        const char* what;
        const std::vector<WCHAR>* units;
        DWORD cb;
        bool valid;
    };
    // The good table is 34 bytes long. Six bytes hold only "Ari" with no terminator, and 33 bytes
    // cut the final zero unit in half. The buffer itself is whole in those rows, so only the size
    // can cause the refusal.
    const Case cases[] = {
        {"one pair", &good, DWORD(good.size() * 2), true},
        {"trailing bytes", &padded, DWORD(padded.size() * 2), true},
        {"only the end", &good, 0, false},
        {"no final empty name", &noEnd, DWORD(noEnd.size() * 2), false},
        {"face without device font", &halfPair, DWORD(halfPair.size() * 2), false},
        {"string cut by the size", &good, 6, false},
        {"odd byte count", &good, DWORD(good.size() * 2 - 1), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bool(psui::settings::IsTrueTypeSubstTableValid(c.units->data(), c.cb)), c.valid) << c.what;
    }
    const WCHAR end[] = {0};
    // The smallest valid table is a single zero unit, two bytes.
    EXPECT_TRUE(psui::settings::IsTrueTypeSubstTableValid(end, 2));
    EXPECT_FALSE(psui::settings::IsTrueTypeSubstTableValid(nullptr, 2));
}

}  // namespace
