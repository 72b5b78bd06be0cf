// Forms: the match of a form with the PPD's page sizes, the printable area
// that results, the "Forms?" protocol on the forms database, and the devmode
// form check.
#include "devmode/forms.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/memory/global_memory.h"
#include "store/ppd_image.h"
#include "tests/settings/printer_data_fixture.h"

namespace {

using psui::test::HandPpd;
using psui::test::StorePrinter;

// PSREAL is fixed point with 256 steps to the point, so Pt(18) is 4608.
constexpr PSREAL Pt(int points) {
    return points * 256;
}

// Page sizes: Letter (translated "US Letter"), A4, a page with an empty
// translation and one with no width.
class FormsPpd : public HandPpd {
public:
    // The order of the calls fixes the indexes the tests expect: Letter 0, A4 1, Postcard 2,
    // Broken 3. The last four arguments are the left, bottom, right and top of the printable area
    // in points, measured from the bottom left corner.
    FormsPpd() {
        AddPageSize("Letter", "US Letter", Pt(612), Pt(792), Pt(18), Pt(18), Pt(594), Pt(774));
        AddPageSize("A4", nullptr, Pt(595), Pt(842), Pt(18), Pt(18), Pt(577), Pt(824));
        AddPageSize("Postcard", "", Pt(284), Pt(419));
        AddPageSize("Broken", "Broken page", 0, Pt(100));
    }
};

// Builds a form from a size in PSREAL, stored in microns, with the whole sheet as its imageable
// area. The record keeps the name pointer, so the string must outlive it; the callers pass
// literals.
FORM_INFO_1W Form(const char16_t* name, PSREAL w, PSREAL h, DWORD flags = FORM_USER) {
    LONG cx = PSRealToMicron(w), cy = PSRealToMicron(h);
    return {flags, const_cast<PWSTR>(name), {cx, cy}, {0, 0, cx, cy}};
}

TEST(FormSupportedOnPrinter, MatchesByNameThenBySize) {
    FormsPpd ppd;
    struct Case {
        const char* what;
        FORM_INFO_1W form;
        BOOL strict;
        BOOL supported;
        const char* paper;
        WORD index;
    };
    // A name match wins whatever the size, as the 100 by 100 point "A4" shows. Otherwise the size
    // decides: a page size within a point, or else the one that holds the form with the least
    // excess. For 500 by 700 points, Letter leaves 112 by 92 and A4 leaves 95 by 142, so Letter is
    // chosen. Strict matching denies the size step to FORM_PRINTER forms but not to user forms.
    const Case cases[] = {
        {"keyword", Form(u"A4", Pt(100), Pt(100)), TRUE, TRUE, "A4", 1},
        {"translation", Form(u"US Letter", Pt(100), Pt(100)), TRUE, TRUE, "Letter", 0},
        {"name is case-sensitive, size still matches", Form(u"letter", Pt(612), Pt(792)), FALSE, TRUE,
         "Letter", 0},
        {"1 point narrower", Form(u"X", Pt(594), Pt(842)), FALSE, TRUE, "A4", 1},
        {"2 points narrower: smallest that holds it", Form(u"X", Pt(593), Pt(840)), FALSE, TRUE, "A4", 1},
        {"held by both: the smaller excess", Form(u"X", Pt(500), Pt(700)), FALSE, TRUE, "Letter", 0},
        {"larger than every page size", Form(u"X", Pt(700), Pt(900)), FALSE, FALSE, "", 0},
        {"strict: printer form by name only", Form(u"Z", Pt(595), Pt(842), FORM_PRINTER), TRUE, FALSE, "", 0},
        {"not strict: printer form by size", Form(u"Z", Pt(595), Pt(842), FORM_PRINTER), FALSE, TRUE, "A4",
         1},
        {"strict: user form by size", Form(u"Z", Pt(595), Pt(842)), TRUE, TRUE, "A4", 1},
        // A custom size has no name; Postcard's empty translation is no name either.
        {"nameless form: by size only", Form(u"", Pt(700), Pt(900)), FALSE, FALSE, "", 0},
        {"nameless form held by a page size", Form(u"", Pt(280), Pt(400)), FALSE, TRUE, "Postcard", 2},
    };
    for (const Case& c : cases) {
        PRINTERFORM pf{};
        // A value no case expects, so that index 0 for Letter has to be written by the call and
        // can't be left over from the zeroed record.
        pf.wPpdIndex = 0xEEEE;
        EXPECT_EQ(FormSupportedOnPrinter(ppd.get(), &c.form, &pf, c.strict), c.supported) << c.what;
        // The result record is optional; without it the answer must be the same.
        EXPECT_EQ(FormSupportedOnPrinter(ppd.get(), &c.form, nullptr, c.strict), c.supported) << c.what;
        if (c.supported) {
            EXPECT_STREQ(pf.szPaperName, c.paper) << c.what;
            EXPECT_EQ(pf.wPpdIndex, c.index) << c.what;
            // The form keeps its own name even when matched by size: "X" on A4 gives the paper
            // name "A4" and the form name "X".
            EXPECT_EQ(std::u16string(pf.wszFormName), std::u16string(c.form.pName)) << c.what;
        }
    }
    // Without page sizes even a standard form such as A4 has nothing to match.
    HandPpd noPageSizes;
    FORM_INFO_1W a4 = Form(u"A4", Pt(595), Pt(842));
    EXPECT_FALSE(FormSupportedOnPrinter(noPageSizes.get(), &a4, nullptr, FALSE));
}

TEST(FormSupportedOnPrinter, PrintableAreaIsWhatFormAndPageSizeBothAllow) {
    FormsPpd ppd;
    // A4 with a 5 mm left margin, 6 mm top, 5 mm right, 7 mm bottom.
    FORM_INFO_1W form{FORM_USER, const_cast<PWSTR>(u"A4"), {210000, 297000}, {5000, 6000, 205000, 290000}};
    PRINTERFORM pf{};
    ASSERT_TRUE(FormSupportedOnPrinter(ppd.get(), &form, &pf, TRUE));
    // The sheet size is the form's, not the page size's: 210 mm is about 595.3 points, where the
    // PPD says 595.
    EXPECT_EQ(pf.psrWidth, MicronToPSReal(210000));
    EXPECT_EQ(pf.psrHeight, MicronToPSReal(297000));
    // In points the form allows about 14.2 left, 19.8 bottom, 581.1 right and 824.9 top; the page
    // size allows 18, 18, 577 and 824. The result takes the larger left and bottom and the smaller
    // right and top.
    EXPECT_EQ(pf.psrImgLeft, Pt(18));                  // the page size's 18 pt beat 5 mm
    EXPECT_EQ(pf.psrImgBottom, MicronToPSReal(7000));  // 7 mm from the bottom beat 18 pt
    EXPECT_EQ(pf.psrImgRight, Pt(577));                // the page size's right edge is further in
    EXPECT_EQ(pf.psrImgTop, Pt(824));                  // as is its top
    EXPECT_EQ(pf.dwReserved, 0u);

    // The form's own area before any page size narrows it. Forms measure down from the top edge
    // and PRINTERFORM up from the bottom, so top and bottom are subtracted from the height: 297000
    // - 290000 leaves 7000.
    PRINTERFORM common{};
    FillPrinterFormInfoCommon(&common, &form);
    EXPECT_EQ(common.psrImgTop, MicronToPSReal(291000));  // 297 mm - 6 mm, measured from the bottom
    EXPECT_EQ(common.psrImgBottom, MicronToPSReal(7000));
    EXPECT_EQ(common.psrImgLeft, MicronToPSReal(5000));
}

// Forms that a name lookup in the database returns, or an empty record.
FORM_INFO_1W FindForm(FORM_INFO_1W* forms, DWORD count, const std::u16string& name) {
    // The comparison is exact and case-sensitive. The returned copy still points to its name
    // inside the forms block, so pName is good until that block is freed.
    for (DWORD i = 0; i < count; ++i) {
        if (name == forms[i].pName) return forms[i];
    }
    // Callers recognise a missing form by the flags value 0xFFFF, which none of the expected form
    // flags equals.
    return {0xFFFF, nullptr, {0, 0}, {0, 0, 0, 0}};
}

TEST(PrinterForms, PageSizesAreAddedOnceAsPrinterForms) {
    StorePrinter printer;
    PSUI_REQUIRE_STORE(printer);
    FormsPpd ppd;
    ppd.AddPageSize("Long", "A translation longer than thirty-one characters", Pt(300), Pt(300));
    DWORD before = 0;
    // The first read is for the count alone, but the returned block belongs to the caller and
    // still has to be freed.
    GlobalFree(GetDatabaseForms(printer.handle(), &before));
    ASSERT_GT(before, 0u);

    ASSERT_TRUE(AddPrinterForms(printer.handle(), ppd.get()));
    EXPECT_EQ(printer.GetDword(u"Forms?"), 2u);
    DWORD count = 0;
    FORM_INFO_1W* forms = GetDatabaseForms(printer.handle(), &count);
    ASSERT_NE(forms, nullptr);
    // Of the five page sizes, "US Letter", "Postcard" and the shortened long translation are new
    // names. A4 is already in the database, and Broken is left out for its zero width.
    EXPECT_EQ(count, before + 3) << "Letter and A4 exist already; Broken has no width";
    FORM_INFO_1W postcard = FindForm(forms, count, u"Postcard");  // empty translation: keyword
    EXPECT_EQ(postcard.Flags, FORM_PRINTER);
    EXPECT_EQ(postcard.Size.cx, PSRealToMicron(Pt(284)));
    // No printable area was given for Postcard, so the form's area reaches down to the full
    // height.
    EXPECT_EQ(postcard.ImageableArea.bottom, PSRealToMicron(Pt(419)));
    EXPECT_EQ(FindForm(forms, count, u"US Letter").Flags, FORM_PRINTER);
    EXPECT_EQ(FindForm(forms, count, u"A translation longer than thirt").Flags, FORM_PRINTER);  // 31 units
    EXPECT_EQ(FindForm(forms, count, u"Broken page").Flags, 0xFFFFu);
    GlobalFree(forms);

    // Once "Forms?" says so, nothing is added again.
    ASSERT_TRUE(DeleteFormW(printer.handle(), u"Postcard"));
    // The deleted form is the probe: a second round of adding would bring Postcard back. With
    // "Forms?" at 2 the call leaves the database alone, so a form somebody deleted stays deleted.
    AddPrinterForms(printer.handle(), ppd.get());
    forms = GetDatabaseForms(printer.handle(), &count);
    EXPECT_EQ(FindForm(forms, count, u"Postcard").Flags, 0xFFFFu);
    GlobalFree(forms);
}

TEST(PrinterForms, UpgradeReplacesUserFormsNamedLikePageSizes) {
    StorePrinter printer;
    PSUI_REQUIRE_STORE(printer);
    FormsPpd ppd;
    // The size differs from the PPD's 284 by 419 points, which lets the end of the test tell a
    // replaced form from a kept one.
    FORM_INFO_1W user = Form(u"Postcard", Pt(200), Pt(200));
    ASSERT_TRUE(AddFormW(printer.handle(), 1, reinterpret_cast<BYTE*>(&user)));

    RemovePrinterForms(printer.handle(), ppd.get());  // "Forms?" absent: nothing happens
    DWORD count = 0;
    FORM_INFO_1W* forms = GetDatabaseForms(printer.handle(), &count);
    EXPECT_EQ(FindForm(forms, count, u"Postcard").Flags, FORM_USER);
    GlobalFree(forms);

    // Stands for a printer whose forms were added earlier; this value is what makes the next call
    // act.
    printer.SetDword(u"Forms?", 2);
    RemovePrinterForms(printer.handle(), ppd.get());
    forms = GetDatabaseForms(printer.handle(), &count);
    // The user form is gone and the page size's own form is back under the same name, so the call
    // both deletes and adds again, and leaves "Forms?" at 2.
    FORM_INFO_1W replaced = FindForm(forms, count, u"Postcard");
    EXPECT_EQ(replaced.Flags, FORM_PRINTER);
    EXPECT_EQ(replaced.Size.cx, PSRealToMicron(Pt(284)));
    GlobalFree(forms);
    EXPECT_EQ(printer.GetDword(u"Forms?"), 2u);
}

TEST(ValidateDevModeForm, FindsTheFormTheDevmodeNames) {
    StorePrinter printer;
    PSUI_REQUIRE_STORE(printer);
    // Paper width and length are in tenths of a millimetre, the devmode's unit, while forms are in
    // microns.
    struct Case {
        const char* what;
        DWORD fields;
        SHORT paperSize, width, length;
        std::u16string formName;
        int result;
        SHORT paperSizeAfter;
        std::u16string nameAfter;
    };
    // Paper numbers count database forms from 1, so 0 and 999 find nothing. Letter is 2159 by
    // 2794; 2170 is 1.1 mm too wide to pass for it and becomes a custom size, as does Letter
    // turned sideways.
    const Case cases[] = {
        {"custom size of Letter", DM_PAPERWIDTH | DM_PAPERLENGTH, 0, 2159, 2794, u"", FORMCHECK_DATABASE, 1,
         u"Letter"},
        {"1.1 mm wider", DM_PAPERWIDTH | DM_PAPERLENGTH, 0, 2170, 2794, u"", FORMCHECK_CUSTOM, 0, u""},
        {"never swapped", DM_PAPERWIDTH | DM_PAPERLENGTH, 0, 2794, 2159, u"", FORMCHECK_CUSTOM, 0, u""},
        {"paper number 9", DM_PAPERSIZE, 9, 0, 0, u"", FORMCHECK_DATABASE, 9, u"A4"},
        {"paper number 0", DM_PAPERSIZE, 0, 0, 0, u"", FORMCHECK_NONE, 0, u""},
        {"paper number past the end", DM_PAPERSIZE, 999, 0, 0, u"", FORMCHECK_NONE, 999, u""},
        {"form name in other case", DM_FORMNAME, 0, 0, 0, u"lEtTeR", FORMCHECK_DATABASE, 1, u"Letter"},
        {"unknown form name", DM_FORMNAME, 0, 0, 0, u"Nonesuch", FORMCHECK_NONE, 0, u"Nonesuch"},
        {"form name filling all 32 units", DM_FORMNAME, 0, 0, 0, std::u16string(32, u'A'), FORMCHECK_NONE, 0,
         std::u16string(32, u'A')},
        {"no paper at all", DM_ORIENTATION, 0, 0, 0, u"", FORMCHECK_NONE, 0, u""},
    };
    for (const Case& c : cases) {
        DEVMODEW dm{};
        dm.dmFields = c.fields;
        dm.dmPaperSize = c.paperSize;
        dm.dmPaperWidth = c.width;
        dm.dmPaperLength = c.length;
        std::copy(c.formName.begin(), c.formName.end(), dm.dmFormName);  // no terminator when 32 long
        // A snapshot, to prove below that outcomes other than a database match leave the devmode
        // untouched.
        const DEVMODEW before = dm;
        FORMBUF buf{};
        EXPECT_EQ(ValidateDevModeForm(printer.handle(), &dm, &buf), c.result) << c.what;
        // pName must point to the buffer's own name array whatever the outcome, so a plain copy of
        // a FORMBUF would still point into the first one.
        EXPECT_EQ(buf.FormInfo.pName, buf.wszName) << c.what;
        EXPECT_EQ(dm.dmPaperSize, c.paperSizeAfter) << c.what;
        // The search stops at 32 units because a name that fills the field has no terminator.
        EXPECT_EQ(std::u16string(dm.dmFormName, std::find(dm.dmFormName, dm.dmFormName + 32, 0)), c.nameAfter)
            << c.what;
        if (c.result == FORMCHECK_DATABASE) {
            EXPECT_EQ(std::u16string(buf.wszName), c.nameAfter) << c.what;
            // A match also fills in the paper number, width and length, yet DM_FORMNAME is the one
            // bit added to the caller's fields.
            EXPECT_EQ(dm.dmFields, c.fields | DM_FORMNAME) << c.what;
            EXPECT_EQ(dm.dmPaperWidth, SHORT(buf.FormInfo.Size.cx / 100)) << c.what;
            EXPECT_EQ(dm.dmPaperLength, SHORT(buf.FormInfo.Size.cy / 100)) << c.what;
        } else {
            EXPECT_EQ(std::memcmp(&dm, &before, sizeof(dm)), 0) << c.what << ": devmode changed";
        }
        // A custom size becomes a nameless user form covering the whole sheet: 2170 tenths of a
        // millimetre give 217000 microns.
        if (c.result == FORMCHECK_CUSTOM) {
            EXPECT_EQ(buf.FormInfo.Flags, FORM_USER);
            EXPECT_EQ(buf.FormInfo.Size.cx, c.width * 100);
            EXPECT_EQ(buf.FormInfo.ImageableArea.bottom, c.length * 100);
            EXPECT_EQ(buf.wszName[0], 0);
        }
    }
}

}  // namespace

namespace {

// The demo printer's PPD through the real reader: its page sizes are all
// standard forms, found and supported by name.
TEST(PrinterForms, DemoPrinterPageSizes) {
    StorePrinter printer;
    PSUI_REQUIRE_STORE(printer);
    psui::test::TempDir dir;
    std::filesystem::path ppdPath = dir.path() / "demo.ppd";
    std::filesystem::copy_file(psui::test::SamplePpd(), ppdPath);  // the image is written beside it
    const std::string path8 = ppdPath.string();
    const std::u16string path16(path8.begin(), path8.end());  // a temp path: ASCII
    PPDOBJ* ppd = PpdCreate(path16.c_str());
    ASSERT_NE(ppd, nullptr);

    ASSERT_TRUE(AddPrinterForms(printer.handle(), ppd));
    DWORD count = 0;
    FORM_INFO_1W* forms = GetDatabaseForms(printer.handle(), &count);
    ASSERT_NE(forms, nullptr);
    for (const char16_t* name : {u"Envelope DL", u"Envelope C5", u"Envelope Monarch", u"Letter", u"A4"}) {
        FORM_INFO_1W form = FindForm(forms, count, name);
        ASSERT_NE(form.Flags, 0xFFFFu) << std::string(name, name + std::char_traits<char16_t>::length(name));
        PRINTERFORM pf{};
        // The match is strict, so a form flagged FORM_PRINTER has to be found by its name.
        EXPECT_TRUE(FormSupportedOnPrinter(ppd, &form, &pf, TRUE));
        EXPECT_NE(pf.wPpdIndex, 0xFFFF);
    }
    EXPECT_EQ(printer.GetDword(u"Forms?"), 2u);
    FORM_INFO_1W tabloid = FindForm(forms, count, u"Tabloid");  // larger than any page size
    EXPECT_FALSE(FormSupportedOnPrinter(ppd, &tabloid, nullptr, TRUE));
    // The forms copied out above point to names in this block, so it is freed after the last of
    // them has been used.
    GlobalFree(forms);
    PpdDelete(ppd);
}

}  // namespace
