// The form-to-tray table: the current layout, the walk over its entries, and
// the check that keeps an untrusted stored table from being read past its end.
#include "settings/form_tray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row of the table in readable form. The flag takes a single 16-bit unit in the table, though
// the walk hands it out as a DWORD.
struct Entry {
    std::u16string tray, form, printerForm;
    WORD flag;
};

// A current table: size word, entries, final empty tray name.
std::vector<WCHAR> Table(const std::vector<Entry>& entries) {
    // Unit 0 holds a place for the size word, which is known only once everything else has been
    // appended.
    std::vector<WCHAR> units{0};
    for (const Entry& e : entries) {
        // Each string is followed by its own NUL, so an empty printer form still takes one unit.
        for (const auto* s : {&e.tray, &e.form, &e.printerForm}) {
            units.insert(units.end(), s->begin(), s->end());
            units.push_back(0);
        }
        units.push_back(e.flag);
    }
    units.push_back(0);
    // The size is in bytes and counts the size word and the final NUL too: a table without entries
    // has 2 units and the size 4.
    units[0] = WCHAR(units.size() * 2);
    return units;
}

TEST(FormTrayTable, LayoutAndWalk) {
    std::vector<WCHAR> one = Table({{u"Upper", u"A4", u"", 1}});
    ASSERT_EQ(one.size() * 2, 26u);  // 2 + 12 + 6 + 2 + 2 + 2
    EXPECT_EQ(one[0], 26);
    EXPECT_TRUE(psui::settings::IsFormTrayTableValid(one.data(), 26));
    std::vector<WCHAR> none = Table({});
    EXPECT_EQ(none.size() * 2, 4u);
    EXPECT_TRUE(psui::settings::IsFormTrayTableValid(none.data(), 4));

    std::vector<WCHAR> two = Table({{u"Upper", u"A4", u"", 1}, {u"Lower", u"Letter", u"", 0}});
    // The walk takes a pointer to an entry, not to the table, so the size word is stepped over
    // first.
    const WCHAR* pos = two.data() + 1;
    std::vector<Entry> seen;
    while (*pos != 0) {
        const WCHAR *tray = nullptr, *form = nullptr, *printerForm = nullptr;
        // 7 is neither of the stored flags, so a flag the walk failed to set would show up.
        DWORD flag = 7;
        pos = EnumFormTrayTable(pos, &tray, &form, &printerForm, &flag);
        seen.push_back({tray, form, printerForm, WORD(flag)});
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].tray, u"Upper");
    EXPECT_EQ(seen[0].flag, 1);
    EXPECT_EQ(seen[1].form, u"Letter");
    EXPECT_EQ(seen[1].flag, 0);
    // The walk ends on the final empty name, the table's last unit, and not one past it.
    EXPECT_EQ(pos, two.data() + two.size() - 1);

    // At the end the walk stays put and sets nothing.
    const WCHAR* tray = nullptr;
    const WCHAR* form = nullptr;
    const WCHAR* printerForm = nullptr;
    DWORD flag = 7;
    // Calling again on the final empty name returns the same position, and the outputs keep the
    // null and 7 they were given.
    EXPECT_EQ(EnumFormTrayTable(pos, &tray, &form, &printerForm, &flag), pos);
    EXPECT_EQ(tray, nullptr);
    EXPECT_EQ(flag, 7u);
}

TEST(FormTrayTable, RejectsWhatIsNotACurrentWellFormedTable) {
    std::vector<WCHAR> good = Table({{u"Upper", u"A4", u"", 1}});
    // Edits a copy of the good table, leaving the original for the cases that change only the byte
    // count.
    auto with = [&](auto edit) {
        std::vector<WCHAR> t = good;
        edit(t);
        return t;
    };
    std::vector<WCHAR> sizeWord24 = with([](auto& t) { t[0] = 24; });
    // The size word is brought down to 24 to match, so the missing final name is the only thing
    // left to reject.
    std::vector<WCHAR> noTerminator = with([](auto& t) {
        t.pop_back();
        t[0] = WCHAR(t.size() * 2);
    });
    // Of 13 units the flag and the final name are cut, leaving 11, and one 0 is added back. That 0
    // sits where the flag belongs, so the 24 bytes end with no final name.
    std::vector<WCHAR> noFlag = with([](auto& t) {
        t.resize(t.size() - 2);
        t.push_back(0);
        t[0] = WCHAR(t.size() * 2);
    });
    std::vector<WCHAR> openString = with([](auto& t) {
        t.resize(4);
        t[0] = 8;
    });                                                 // "Upp" and no NUL
    // The first word is the letter U, 85, where a current table of this length would hold 12.
    std::vector<WCHAR> old = {u'U', 0, u'A', 0, 0, 0};  // older layout: no size word
    struct Case {
        const char* what;
        const std::vector<WCHAR>* t;
        DWORD cb;
    };
    const Case cases[] = {
        {"first word not the size", &sizeWord24, 26},
        {"entries without the final empty name", &noTerminator, DWORD(noTerminator.size() * 2)},
        {"entry without its flag", &noFlag, DWORD(noFlag.size() * 2)},
        {"string running off the end", &openString, 8},
        {"older layout", &old, 12},
        {"odd byte count", &good, 25},
        {"only a size word", &good, 2},
    };
    // The byte count is passed apart from the data, so the last two cases can use the good table,
    // whose size word says 26, with counts of 25 and 2.
    for (const Case& c : cases)
        EXPECT_FALSE(psui::settings::IsFormTrayTableValid(c.t->data(), c.cb)) << c.what;
}

}  // namespace
