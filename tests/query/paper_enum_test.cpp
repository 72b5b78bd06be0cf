// Paper enumeration and extents over a hand-made forms list: which forms
// count (strict for the lists, lenient for the extents), their database
// positions, sizes in tenths of a millimetre and matching PPD page sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "query/device_caps.h"
#include "tests/query/query_fixture.h"

namespace {

using namespace psui::test::query;

// Runs PsEnumPaperSizes and PsCalcMinMaxExtent over eight made-up forms and a PPD with Letter,
// Legal and A4. The fixture loads the image and builds the form list afresh for each test; some
// tests then pick single forms out of it by index. The list test makes a counting call with null
// outputs before the filling call, while the extent tests read a packed width and length from the
// return value. Forms hold only a pointer to their name, so this 70-character name lives at
// namespace scope to outlast them.
std::u16string kLongName(70, u'N');

// The name is not copied, so it must outlive the form; the cast is there only because the
// structure's name field is not const. Sizes are in thousandths of a millimetre, and the imageable
// area is the whole sheet.
FORM_INFO_1 Form(const char16_t* name, DWORD flags, LONG cx, LONG cy) {
    return FORM_INFO_1{flags, const_cast<PWSTR>(reinterpret_cast<PCWSTR>(name)), {cx, cy}, {0, 0, cx, cy}};
}

// Positions 1..8 of a forms database.
std::vector<FORM_INFO_1> DatabaseForms() {
    // The order is part of the tests: a form's number is its index here plus one, and forms_[2],
    // forms_[5] and forms_[7] are picked by index. Inserting a form shifts both.
    return {
        Form(u"Letter", FORM_BUILTIN, 215900, 279400),
        Form(u"Legal", FORM_BUILTIN, 215900, 355600),
        Form(u"Tabloid", FORM_BUILTIN, 279400, 431800),    // no page size holds it
        Form(u"Statement", FORM_BUILTIN, 139700, 215900),  // held best by Letter
        Form(u"A4", FORM_BUILTIN, 210000, 297000),
        Form(u"Odd Name", FORM_PRINTER, 210000, 297000),  // a printer form matching by size only
        Form(kLongName.c_str(), FORM_USER, 210000, 297000),
        Form(u"Huge", FORM_PRINTER, 1000000, 1000000),
    };
}

class PaperEnumeration : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests use the image
    // without checking it again.
    void SetUp() override {
        ppd_ = LoadPpdText(dir_, Ppd(kPageSizes));
        ASSERT_NE(ppd_, nullptr);
    }
    psui::test::TempDir dir_;
    PpdImage ppd_;
    std::vector<FORM_INFO_1> forms_ = DatabaseForms();
};

// Tabloid and Huge fit no page size and Odd Name fails the strict test, which leaves five of the
// eight. Numbers stay database positions, so they run 1, 2, 4, 5, 7 and not 1 to 5.
TEST_F(PaperEnumeration, SupportedFormsWithGapsInTheirNumbers) {
    const DWORD cForms = static_cast<DWORD>(forms_.size());
    DWORD count = PsEnumPaperSizes(ppd_.get(), forms_.data(), cForms, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(count, 5u);

    GuardedBuffer names((count + 1) * CCH_PAPERNAME_ENTRY * sizeof(WCHAR));
    GuardedBuffer numbers((count + 1) * sizeof(WORD));
    GuardedBuffer sizes((count + 1) * sizeof(PAPERSIZEENTRY));
    GuardedBuffer indices((count + 1) * sizeof(WORD));
    EXPECT_EQ(PsEnumPaperSizes(ppd_.get(), forms_.data(), cForms, names.as<WCHAR>(), numbers.as<WORD>(),
                               sizes.as<PAPERSIZEENTRY>(), indices.as<WORD>()),
              count);
    EXPECT_TRUE(names.OnlyWritten(count * CCH_PAPERNAME_ENTRY * sizeof(WCHAR)));
    EXPECT_TRUE(numbers.OnlyWritten(count * sizeof(WORD)));
    EXPECT_TRUE(sizes.OnlyWritten(count * sizeof(PAPERSIZEENTRY)));
    EXPECT_TRUE(indices.OnlyWritten(count * sizeof(WORD)));

    // 63 of the 70 characters survive, leaving the entry's last unit for the terminator.
    std::u16string cut(63, u'N');
    EXPECT_EQ(Names(names.as<WCHAR>(), count, CCH_PAPERNAME_ENTRY),
              (std::vector<std::u16string>{u"Letter", u"Legal", u"Statement", u"A4", cut}));
    // The cut name's entry is terminated and zero-filled to its end.
    EXPECT_EQ(names.as<WCHAR>()[4 * CCH_PAPERNAME_ENTRY + 63], 0);

    // Sizes are the form's own, divided by 100: Letter's 215900 becomes 2159. The last field
    // counts page sizes in PPD order, so Statement keeps its 1397 by 2159 but points to 0, Letter,
    // and the long-named form points to 2, A4, by size alone.
    struct Expected {
        WORD number;
        PAPERSIZEENTRY size;
        WORD ppdIndex;
    } expected[] = {{1, {2159, 2794}, 0},
                    {2, {2159, 3556}, 1},
                    {4, {1397, 2159}, 0},
                    {5, {2100, 2970}, 2},
                    {7, {2100, 2970}, 2}};
    for (DWORD i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        WORD number, index;
        PAPERSIZEENTRY size;
        std::memcpy(&number, numbers.as<BYTE>() + i * sizeof number, sizeof number);
        std::memcpy(&index, indices.as<BYTE>() + i * sizeof index, sizeof index);
        std::memcpy(&size, sizes.as<BYTE>() + i * sizeof size, sizeof size);
        EXPECT_EQ(number, expected[i].number);
        EXPECT_EQ(size.cx, expected[i].size.cx);
        EXPECT_EQ(size.cy, expected[i].size.cy);
        EXPECT_EQ(index, expected[i].ppdIndex);
    }
}

// Width sits in the low 16 bits and length in the high 16. Statement supplies the minimum and
// Legal the maximum; Odd Name lies between them and would not show in either, so it is also tried
// alone.
TEST_F(PaperEnumeration, ExtentsCountPrinterFormsMatchingBySize) {
    const DWORD cForms = static_cast<DWORD>(forms_.size());
    GuardedBuffer untouched(16);
    EXPECT_EQ(PsCalcMinMaxExtent(untouched.data(), ppd_.get(), forms_.data(), cForms, DC_MINEXTENT),
              1397u | 2159u << 16);
    EXPECT_EQ(PsCalcMinMaxExtent(untouched.data(), ppd_.get(), forms_.data(), cForms, DC_MAXEXTENT),
              2159u | 3556u << 16);
    EXPECT_TRUE(untouched.OnlyWritten(0));

    // Only the strict test leaves the printer form "Odd Name" out.
    std::vector<FORM_INFO_1> oddOnly = {forms_[5]};
    EXPECT_EQ(PsEnumPaperSizes(ppd_.get(), oddOnly.data(), 1, nullptr, nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ(PsCalcMinMaxExtent(nullptr, ppd_.get(), oddOnly.data(), 1, DC_MAXEXTENT), 2100u | 2970u << 16);
}

// With nothing counted, the minimum comes back as 0x7FFF in both halves and the maximum as 0, so a
// caller can't take the minimum for a real size.
TEST_F(PaperEnumeration, ExtentsWithNoSupportedForm) {
    std::vector<FORM_INFO_1> unsupported = {forms_[2], forms_[7]};
    EXPECT_EQ(PsCalcMinMaxExtent(nullptr, ppd_.get(), unsupported.data(), 2, DC_MINEXTENT), 0x7FFF7FFFu);
    EXPECT_EQ(PsCalcMinMaxExtent(nullptr, ppd_.get(), unsupported.data(), 2, DC_MAXEXTENT), 0u);
}

// A width of -500 is -5 in tenths, or 0xFFFFFFFB in 32 bits; combined as it is, it would set every
// bit of the length half. The expected result has width 0 and the length intact at 2794.
TEST_F(PaperEnumeration, NegativeSizesDoNotSpillAcrossThePackedHalves) {
    // A damaged database record; a page size holds it, so it is counted.
    std::vector<FORM_INFO_1> damaged = {Form(u"Damaged", FORM_USER, -500, 279400)};
    DWORD extent = PsCalcMinMaxExtent(nullptr, ppd_.get(), damaged.data(), 1, DC_MINEXTENT);
    EXPECT_EQ(extent & 0xFFFF, 0u);
    EXPECT_EQ(extent >> 16, 2794u);
}

}  // namespace
