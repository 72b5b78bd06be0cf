// The forms database: seeded standard forms, their order, and changes to it.
#include "tests/platform/spool_fixture.h"

#include "platform/spooler/database/standard_forms.h"

#include <sqlite3.h>

#include <sstream>

namespace {

using psui::test::Narrow;
using psui::test::SpoolTest;

// Fetches every form in database order by the size-first protocol. The structs returned are
// copies, but their pName pointers still point into `storage`: it must outlive them, and a second
// call with the same vector invalidates the earlier names. `count` starts at 7 to prove that the
// failing size query resets it to 0.
std::vector<FORM_INFO_1> Forms(HANDLE h, std::vector<BYTE>& storage) {
    DWORD needed = 0, count = 7;
    EXPECT_FALSE(EnumFormsW(h, 1, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(count, 0u);
    storage.assign(needed, 0);
    EXPECT_TRUE(EnumFormsW(h, 1, storage.data(), needed, &needed, &count));
    auto* forms = reinterpret_cast<FORM_INFO_1*>(storage.data());
    return {forms, forms + count};
}

// Builds a form whose imageable area is the whole sheet. The name is only pointed to, so it must
// outlive the struct.
FORM_INFO_1 Form(const char16_t* name, DWORD flags, LONG cx, LONG cy) {
    return {flags, const_cast<PWSTR>(name), {cx, cy}, {0, 0, cx, cy}};
}

TEST_F(SpoolTest, NewStoreHoldsTheStandardFormsInPaperNumberOrder) {
    HANDLE h = Open(nullptr);  // the local server: forms only
    std::vector<BYTE> storage;
    auto forms = Forms(h, storage);
    ASSERT_EQ(forms.size(), 41u);
    for (const FORM_INFO_1& f : forms) {
        EXPECT_EQ(f.Flags, FORM_BUILTIN);
        EXPECT_EQ(f.ImageableArea.left, 0);
        EXPECT_EQ(f.ImageableArea.top, 0);
        EXPECT_EQ(f.ImageableArea.right, f.Size.cx);
        EXPECT_EQ(f.ImageableArea.bottom, f.Size.cy);
    }
    // Checked against the shared list when it is there, else a few landmarks.
    std::ifstream tsv(psui::test::SourceDir().parent_path() / "shared" / "standard-forms.tsv");
    // Without the shared file the whole comparison is skipped and only the landmarks below are
    // checked.
    std::string line;
    int checked = 0;
    // The first line holds column headings and is dropped.
    if (tsv && std::getline(tsv, line)) {
        while (std::getline(tsv, line)) {
            std::istringstream row(line);
            std::string paper, name, cx, cy;
            std::getline(row, paper, '\t');
            // Names are split off at the tab because they may contain spaces, as "B4 (JIS)" does;
            // the two sizes can then be read as plain words.
            std::getline(row, name, '\t');
            row >> cx >> cy;
            // Paper numbers start at 1 and the vector at 0: paper 9 is forms[8], "A4". A number
            // past the end makes at() throw instead of reading outside the vector.
            const FORM_INFO_1& f = forms.at(std::stoul(paper) - 1);
            EXPECT_EQ(Narrow(f.pName), name);
            EXPECT_EQ(f.Size.cx, std::stol(cx));
            EXPECT_EQ(f.Size.cy, std::stol(cy));
            ++checked;
        }
        // A shortened list would pass row by row, so the number of rows is checked too.
        EXPECT_EQ(checked, 41);
    }
    EXPECT_EQ(Narrow(forms[0].pName), "Letter");
    EXPECT_EQ(forms[0].Size.cx, 215900);
    EXPECT_EQ(Narrow(forms[8].pName), "A4");
    EXPECT_EQ(Narrow(forms[11].pName), "B4 (JIS)");
    ClosePrinter(h);
}

TEST_F(SpoolTest, AddedFormsGoAtTheEndAndOnlyNonBuiltInOnesCanBeDeleted) {
    AddPrinter("Laser");
    HANDLE h = Open(u"Laser");
    FORM_INFO_1 user = Form(u"Index Card", FORM_USER, 76200, 127000);
    FORM_INFO_1 printer = Form(u"Banner 8x36", FORM_PRINTER, 203200, 914400);
    // Margins of 4000 on each side: 203200 - 4000 = 199200 and 914400 - 4000 = 910400. This shows
    // that the area is stored separately from the size.
    printer.ImageableArea = {4000, 4000, 199200, 910400};
    ASSERT_TRUE(AddFormW(h, 1, reinterpret_cast<BYTE*>(&user)));
    ASSERT_TRUE(AddFormW(h, 1, reinterpret_cast<BYTE*>(&printer)));
    std::vector<BYTE> storage;
    auto forms = Forms(h, storage);
    // 41 standard forms plus the two just added, which take indexes 41 and 42 in the order they
    // were added.
    ASSERT_EQ(forms.size(), 43u);
    EXPECT_EQ(Narrow(forms[41].pName), "Index Card");  // paper 42
    EXPECT_EQ(forms[42].Flags, FORM_PRINTER);
    EXPECT_EQ(forms[42].ImageableArea.right, 199200);

    DWORD needed = 0;
    auto one = std::vector<BYTE>(0);
    // The size query already finds the form, although the case differs from "Index Card".
    EXPECT_FALSE(GetFormW(h, u"index card", 1, nullptr, 0, &needed));
    one.resize(needed);
    ASSERT_TRUE(GetFormW(h, u"index card", 1, one.data(), needed, &needed));
    EXPECT_EQ(reinterpret_cast<FORM_INFO_1*>(one.data())->Size.cy, 127000);

    // Each entry breaks one rule and is otherwise valid, so the error can only come from that
    // rule. Names clash regardless of case, with user and built-in forms alike. In the last two,
    // the right edge 1001 exceeds the width 1000, and the left edge 500 lies beyond the right edge
    // 400.
    struct Refused {
        FORM_INFO_1 form;
        DWORD error;
    } refused[] = {
        {Form(u"INDEX CARD", FORM_USER, 1000, 1000), ERROR_FILE_EXISTS},
        {Form(u"letter", FORM_PRINTER, 1000, 1000), ERROR_FILE_EXISTS},
        {Form(u"Builtin", FORM_BUILTIN, 1000, 1000), ERROR_INVALID_PARAMETER},
        {Form(u"Odd flags", 8, 1000, 1000), ERROR_INVALID_PARAMETER},
        {Form(u"", FORM_USER, 1000, 1000), ERROR_INVALID_FORM_NAME},
        {Form(nullptr, FORM_USER, 1000, 1000), ERROR_INVALID_FORM_NAME},
        {Form(u"Zero", FORM_USER, 0, 1000), ERROR_INVALID_FORM_SIZE},
        {Form(u"Negative", FORM_USER, 1000, -5), ERROR_INVALID_FORM_SIZE},
        {{FORM_USER, const_cast<PWSTR>(u"Area outside"), {1000, 1000}, {0, 0, 1001, 1000}}, ERROR_INVALID_FORM_SIZE},
        {{FORM_USER, const_cast<PWSTR>(u"Area inverted"), {1000, 1000}, {500, 0, 400, 1000}}, ERROR_INVALID_FORM_SIZE},
    };
    for (Refused& r : refused) {
        // Cleared each time so that an error left by the previous entry can't satisfy the check.
        SetLastError(0);
        EXPECT_FALSE(AddFormW(h, 1, reinterpret_cast<BYTE*>(&r.form))) << Narrow(r.form.pName);
        EXPECT_EQ(GetLastError(), r.error) << Narrow(r.form.pName);
    }
    // 64 characters are already too many; the size and flags are valid, so only the length can be
    // refused.
    std::u16string longName(64, u'x');
    FORM_INFO_1 tooLong = Form(longName.c_str(), FORM_USER, 1000, 1000);
    EXPECT_FALSE(AddFormW(h, 1, reinterpret_cast<BYTE*>(&tooLong)));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FORM_NAME);

    // A built-in form and an unknown name are both refused, but with different errors.
    EXPECT_FALSE(DeleteFormW(h, u"A4"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(DeleteFormW(h, u"No such form"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FORM_NAME);
    EXPECT_TRUE(DeleteFormW(h, u"INDEX card"));
    EXPECT_TRUE(DeleteFormW(h, u"Banner 8x36"));
    // Back to 41 also proves that none of the refused additions above left a row behind.
    EXPECT_EQ(Forms(h, storage).size(), 41u);
    EXPECT_FALSE(GetFormW(h, u"Index Card", 1, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FORM_NAME);
    ClosePrinter(h);
}

// Paper numbers are 16-bit in the capability answers: the database stops
// at the last number instead of handing out one that wraps to an early form.
TEST_F(SpoolTest, FormsDatabaseStopsAtTheLastPaperNumber) {
    AddPrinter("Laser");
    HANDLE h = Open(u"Laser");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((store_ / "spool.db").c_str(), &db), SQLITE_OK);
    // Fills the table directly through SQL: 41 standard forms plus kMaxForms - 41 rows named F1,
    // F2 and so on make exactly kMaxForms. name_key gets the lower-case spelling of each name.
    const std::string fill =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(psui::platform::spooler::kMaxForms - 41) +
        ") INSERT INTO forms (name, name_key, flags, cx, cy, left_um, top_um, right_um, bottom_um) "
        "SELECT 'F' || i, 'f' || i, 0, 1000, 1000, 0, 0, 1000, 1000 FROM n";
    ASSERT_EQ(sqlite3_exec(db, fill.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // The insert ran outside an explicit transaction, so it is already committed when the
    // connection closes.
    sqlite3_close(db);

    FORM_INFO_1 one = Form(u"One too many", FORM_USER, 1000, 1000);
    EXPECT_FALSE(AddFormW(h, 1, reinterpret_cast<BYTE*>(&one)));
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
    // Deleting one row makes room for exactly one more, so the form refused a moment ago is now
    // accepted and the total is kMaxForms again.
    ASSERT_TRUE(DeleteFormW(h, u"F1"));
    EXPECT_TRUE(AddFormW(h, 1, reinterpret_cast<BYTE*>(&one)));
    std::vector<BYTE> storage;
    EXPECT_EQ(Forms(h, storage).size(), std::size_t(psui::platform::spooler::kMaxForms));
    ClosePrinter(h);
}

}  // namespace
