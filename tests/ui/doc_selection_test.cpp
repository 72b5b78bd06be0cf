// Each document item opens on the choice its devmode field gives: the tray
// codes of the paper-source lists, forms by name, public fields that count
// only with their dmFields bit, duplex choices the PPD lacks, on/off flags,
// the cover and insert trays, the extended check boxes, and the
// restore-defaults item that always opens on "Do Not Restore Defaults".
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/ui/doc_sheet_fixture.h"

namespace psui::test::ui::document {
namespace {

namespace d = psui::ui::docitem;

// Two trays and no manual feed.
std::string TwoTrayPpd() {
    // DuplexTumble and Collate are left out as well: the short-edge case needs a mode the PPD
    // lacks, and ExtendedCheckBoxes needs a Copies item without a collate box.
    return Ppd(std::string(psui::test::query::kPageSizes) + R"(*OpenUI *InputSlot: PickOne
*DefaultInputSlot: Upper
*InputSlot Upper/Upper Tray: "upper"
*InputSlot Lower/Lower Tray: "lower"
*CloseUI: *InputSlot
*OpenUI *Duplex: PickOne
*DefaultDuplex: None
*Duplex None: "none"
*Duplex DuplexNoTumble: "long"
*CloseUI: *Duplex
)");
}

// N-up with cover and insert pages; three trays, the last one named as the
// manual feed is.
std::string CoverPagePpd() {
    // The cover and insert lists have no "Automatically Select" in front, so source 256 + n is
    // choice n: 257 is choice 1 here but choice 2 in the demo printer's header list. Code 300
    // would be choice 44 and 255 lies below the first slot, so both open on choice 0. The manual
    // codes find the slot named "Manual Feed", choice 2.
    return Ppd(std::string(psui::test::query::kPageSizes) + R"(*NUP: True
*VormelDocDevice: True
*OpenUI *InputSlot: PickOne
*DefaultInputSlot: Upper
*InputSlot Upper/Upper Tray: "upper"
*InputSlot Lower/Lower Tray: "lower"
*InputSlot Hand/Manual Feed: "hand"
*CloseUI: *InputSlot
)");
}

using Edit = std::function<void(DRVDEVMODE&)>;
using Expected = std::function<LONG(const UIDATA*)>;

// One row: a printer, an edit of its devmode, and how one item must then open. The PPD is a
// function and not a string, so the sample file is read when the case runs and not while the
// static table is being initialised.
struct Case {
    const char* name;
    std::string (*ppd)();
    // May be null, which leaves the devmode at the printer's defaults.
    Edit edit;
    ULONG_PTR item;
    // Takes the instance because a form's position is known only once its form list exists. Null
    // skips the selection check, for rows that are only about the check box.
    Expected sel;
    int checked = -1;  // the extended check box: -1 not checked, else 0 or 1
};

// For items whose choice number is fixed by the PPD or by the item itself.
Expected Is(LONG sel) {
    return [sel](const UIDATA*) { return sel; };
}
// Looks the name up when the case is checked. A form missing from the list gives -1, which does
// not match an item that opened on choice 0, so a missing form cannot pass for a fallback.
Expected FormAt(std::u16string name) {
    return [name](const UIDATA* ui) { return FormIndex(ui, name); };
}

// Edits of the devmode the sheet opens on.
Edit All(std::initializer_list<Edit> edits) {
    // The initializer list's backing array is gone by the time the edit runs, so the edits are
    // copied into a vector that the lambda owns. They run in the order given.
    std::vector<Edit> list(edits);
    return [list](DRVDEVMODE& dm) {
        for (const Edit& e : list) e(dm);
    };
}
// A public field with its dmFields bit set (or cleared, `withBit` false).
Edit Public(SHORT DEVMODEW::*field, SHORT value, DWORD bit, bool withBit = true) {
    return [=](DRVDEVMODE& dm) {
        dm.dmPublic.*field = value;
        // The value is written even when the bit is cleared, which is the point of those rows:
        // dmCopies 5 without DM_COPIES must open on 1, and dmScale 50 without DM_SCALE on 100.
        dm.dmPublic.dmFields = withBit ? dm.dmPublic.dmFields | bit : dm.dmPublic.dmFields & ~bit;
    };
}
// Private fields have no dmFields bit, so the value alone decides the selection.
Edit Private(DWORD DRVEXTRA::*field, DWORD value) {
    return [=](DRVDEVMODE& dm) { dm.dmPrivate.*field = value; };
}
// Changes just the given flag and keeps the others. The on/off items list "on" first, so a set
// DXF_MIRROR opens on choice 0 and a cleared DXF_PAGEINDEP on choice 1.
Edit Flag(DWORD flag, bool set) {
    return [=](DRVDEVMODE& dm) {
        dm.dmPrivate.dwFlags = set ? dm.dmPrivate.dwFlags | flag : dm.dmPrivate.dwFlags & ~flag;
    };
}
// A form name field, with DM_FORMNAME set or cleared; a null name fills the
// whole field without a terminator.
Edit FormField(bool inPublic, const char16_t* name, bool withBit = true) {
    // Writes dmFormName or the private physical paper name; DM_FORMNAME is changed in the public
    // dmFields in both cases.
    return [=](DRVDEVMODE& dm) {
        WCHAR* field = inPublic ? dm.dmPublic.dmFormName : dm.dmPrivate.wszPhysPaperName;
        // Clearing the whole field first also supplies the terminator, since the copy below moves
        // only the characters: "A5" writes two and the zeros after them end the string. A name
        // must therefore be shorter than CCHFORMNAME. With a null name the field is all 'x', and a
        // reader has to stop at the field's end by itself.
        std::fill_n(field, CCHFORMNAME, name != nullptr ? WCHAR{0} : WCHAR{'x'});
        if (name != nullptr)
            std::char_traits<char16_t>::copy(field, name, std::char_traits<char16_t>::length(name));
        dm.dmPublic.dmFields =
            withBit ? dm.dmPublic.dmFields | DM_FORMNAME : dm.dmPublic.dmFields & ~DM_FORMNAME;
    };
}
// On the demo printer 256 + n is choice n + 1, because "Automatically Select" comes first: 259 is
// choice 4. Code 261 would be choice 6 in a list that ends at 5, so it falls back to choice 0. The
// manual codes go to "Manual Feed", or to choice 0 where the printer has none.
Edit Source(SHORT code, bool withBit = true) {
    return Public(&DEVMODEW::dmDefaultSource, code, DM_DEFAULTSOURCE, withBit);
}
// Both landscapes share DMORIENT_LANDSCAPE and differ only in the private flag, giving choice 1 or
// 2. Without the field bit the item opens on choice 0 whatever the flag says.
Edit Landscape(bool rotated, bool withBit = true) {
    return All({Public(&DEVMODEW::dmOrientation, DMORIENT_LANDSCAPE, DM_ORIENTATION, withBit),
                Flag(DXF_LSROTATE, rotated)});
}

using X = DRVEXTRA;
using P = DEVMODEW;

// The demo printer lists "Automatically Select", four trays, "Manual Feed".
const Case kCases[] = {
    {"source 256 is the first tray", DemoPpd, Source(256), d::InputSlot, Is(1)},
    {"source 259 is the fourth tray", DemoPpd, Source(259), d::InputSlot, Is(4)},
    {"source past the list", DemoPpd, Source(261), d::InputSlot, Is(0)},
    {"source from the form", DemoPpd, Source(DMBIN_FORMSOURCE), d::InputSlot, Is(0)},
    {"manual source is the manual feed", DemoPpd, Source(DMBIN_MANUAL), d::InputSlot, Is(5)},
    {"envelope manual source too", DemoPpd, Source(DMBIN_ENVMANUAL), d::InputSlot, Is(5)},
    {"manual source without manual feed", TwoTrayPpd, Source(DMBIN_MANUAL), d::InputSlot, Is(0)},
    {"source without its field bit", DemoPpd, Source(256, false), d::InputSlot, Is(0)},

    {"header tray 257", DemoPpd, All({Private(&X::headerSource, 257), Private(&X::printHeader, 1)}),
     d::HeaderPage, Is(2), 1},
    {"header manual feed", DemoPpd,
     All({Private(&X::headerSource, DMBIN_MANUAL), Private(&X::printHeader, 0)}), d::HeaderPage, Is(5), 0},
    {"header manual without manual feed", TwoTrayPpd, Private(&X::headerSource, DMBIN_MANUAL), d::HeaderPage,
     Is(0)},
    {"trailer tray 256", DemoPpd, All({Private(&X::trailerSource, 256), Private(&X::printTrailer, 7)}),
     d::TrailerPage, Is(1), 1},
    {"first-page tray 258", DemoPpd, Private(&X::firstPageSource, 258), d::FirstPageTray, Is(3)},

    {"form by name", DemoPpd, FormField(true, u"A5"), d::FormName, FormAt(u"A5")},
    {"unknown form", DemoPpd, FormField(true, u"Nonsense"), d::FormName, Is(0)},
    {"form without its field bit", DemoPpd, FormField(true, u"A5", false), d::FormName, Is(0)},
    {"form name filling its field", DemoPpd, FormField(true, nullptr), d::FormName, Is(0)},
    {"physical paper by name", DemoPpd, FormField(false, u"Legal"), d::PhysPaperSize, FormAt(u"Legal")},

    {"copies, collated", DemoPpd,
     All({Public(&P::dmCopies, 5, DM_COPIES), Public(&P::dmCollate, DMCOLLATE_TRUE, DM_COLLATE)}), d::Copies,
     Is(5), 1},
    {"copies not collated", DemoPpd, Public(&P::dmCollate, DMCOLLATE_FALSE, DM_COLLATE), d::Copies, nullptr,
     0},
    {"collate without its field bit", DemoPpd, Public(&P::dmCollate, DMCOLLATE_TRUE, DM_COLLATE, false),
     d::Copies, nullptr, 0},
    {"copies without their field bit", DemoPpd, Public(&P::dmCopies, 5, DM_COPIES, false), d::Copies, Is(1)},

    {"landscape", DemoPpd, Landscape(false), d::Orientation, Is(1)},
    {"rotated landscape", DemoPpd, Landscape(true), d::Orientation, Is(2)},
    {"landscape without its field bit", DemoPpd, Landscape(false, false), d::Orientation, Is(0)},

    {"long-edge duplex", DemoPpd, Public(&P::dmDuplex, DMDUP_VERTICAL, DM_DUPLEX), d::Duplex, Is(2)},
    {"short-edge duplex", DemoPpd, Public(&P::dmDuplex, DMDUP_HORIZONTAL, DM_DUPLEX), d::Duplex, Is(1)},
    {"short-edge duplex the PPD lacks", TwoTrayPpd, Public(&P::dmDuplex, DMDUP_HORIZONTAL, DM_DUPLEX),
     d::Duplex, Is(0)},
    {"duplex without its field bit", DemoPpd, Public(&P::dmDuplex, DMDUP_VERTICAL, DM_DUPLEX, false),
     d::Duplex, Is(0)},

    {"resolution 1200", DemoPpd, Public(&P::dmPrintQuality, 1200, DM_PRINTQUALITY), d::Resolution, Is(2)},
    {"resolution not listed", DemoPpd, Public(&P::dmPrintQuality, 333, DM_PRINTQUALITY), d::Resolution,
     Is(0)},
    {"scale", DemoPpd, Public(&P::dmScale, 50, DM_SCALE), d::Scale, Is(50)},
    {"scale without its field bit", DemoPpd, Public(&P::dmScale, 50, DM_SCALE, false), d::Scale, Is(100)},

    {"device fonts", DemoPpd, Flag(DXF_TTSUBST, true), d::TrueType, Is(0)},
    {"soft fonts", DemoPpd, Flag(DXF_TTSUBST, false), d::TrueType, Is(1)},
    {"mirrored", DemoPpd, Flag(DXF_MIRROR, true), d::Mirror, Is(0)},
    {"not page independent", DemoPpd, Flag(DXF_PAGEINDEP, false), d::PageIndependence, Is(1)},
    {"output bin", DemoPpd, Private(&X::outputBin, 1), d::OutputBin, Is(1)},
    {"colour model", DemoPpd, Private(&X::colorModel, 1), d::ColorModel, Is(1)},
    {"EOD type", DemoPpd, Private(&X::eodType, 3), d::EodType, Is(3)},
    {"page order", DemoPpd, Private(&X::nupPageOrder, 6), d::NupPageOrder, Is(6)},

    {"default last page", DemoPpd, nullptr, d::LastPageNumber, Is(32767), 1},
    {"last page 12, not to the end", DemoPpd,
     All({Private(&X::lastPage, 12), Private(&X::toEndOfDocument, 0)}), d::LastPageNumber, Is(12), 0},
    {"restore defaults chosen before", DemoPpd, Private(&X::restoreChoice, 0), d::RestoreDefaults, Is(1)},

    {"cover on the last slot", CoverPagePpd,
     All({Private(&X::coverPageSource, 256 + 2), Private(&X::printCoverPage, 1)}), d::CoverPage, Is(2), 1},
    {"cover past the slots", CoverPagePpd, Private(&X::coverPageSource, 300), d::CoverPage, Is(0)},
    {"cover below the slots", CoverPagePpd, Private(&X::coverPageSource, 255), d::CoverPage, Is(0)},
    {"cover from manual feed", CoverPagePpd, Private(&X::coverPageSource, DMBIN_MANUAL), d::CoverPage, Is(2)},
    {"insert on the second slot", CoverPagePpd,
     All({Private(&X::insertPageSource, 257), Private(&X::printInsertPage, 0)}), d::InsertPage, Is(1), 0},
    {"insert from envelope manual feed", CoverPagePpd,
     All({Private(&X::insertPageSource, DMBIN_ENVMANUAL), Private(&X::printInsertPage, 1)}), d::InsertPage,
     Is(2), 1},
};

// Checks the opening state only: the edit goes in before the items are packed and nothing is
// written back afterwards.
TEST(DocumentSelections, ItemsOpenOnTheirDevmodeField) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new printer and instance for each row, so one row's edit cannot reach the next.
        DocSheet s(c.ppd());
        ASSERT_TRUE(s.OpenWith(nullptr, CPSUI_PDLGPAGE_DOCPROP, c.edit));
        const OPTITEM* item = s.Find(c.item);
        ASSERT_NE(item, nullptr);
        if (c.sel) {
            EXPECT_EQ(item->Sel, c.sel(s.ui()));
        }
        if (c.checked >= 0) {
            // Fails the whole test, not just this row, when the item has no box; the flag would
            // mean nothing without one.
            ASSERT_NE(item->pExtChkBox, nullptr);
            // Both sides are reduced to a bool. A nonzero private field counts as checked, as the
            // trailer row with printTrailer 7 expects.
            EXPECT_EQ((item->Flags & OPTIF_ECB_CHECKED) != 0, c.checked == 1);
        }
    }
}

// The check boxes and their texts, as the library shows them.
TEST(DocumentSelections, ExtendedCheckBoxes) {
    // The ids are held as integers because the item stores a string id in the pointer field
    // itself; such a pointer must not be read as text.
    struct Box {
        ULONG_PTR item;
        ULONG_PTR title;  // also the checked text, but for copies
        ULONG_PTR checkedName;
        ULONG_PTR icon;
    };
    const Box boxes[] = {
        {d::Copies, IDS_CPSUI_COLLATE, IDS_CPSUI_COLLATED, IDI_CPSUI_COLLATE},
        {d::LastPageNumber, 189, 189, 623},
        {d::HeaderPage, 217, 217, 642},
        {d::TrailerPage, 221, 221, 646},
        {d::FirstPageTray, 219, 219, 644},
        {d::CoverPage, 262, 262, 688},
        {d::InsertPage, 263, 263, 689},
    };
    // One printer that gives all seven items their box: the cover page PPD brings the cover and
    // insert items, and the added Collate feature brings the box on Copies.
    DocSheet s(CoverPagePpd() +
               "*OpenUI *Collate: Boolean\n*DefaultCollate: True\n*Collate True: \"c\"\n"
               "*Collate False: \"n\"\n*CloseUI: *Collate\n");
    ASSERT_TRUE(s.Open());
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.item);
        const OPTITEM* item = s.Find(b.item);
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->pExtChkBox, nullptr);
        EXPECT_EQ(item->pExtChkBox->cbSize, kCbExtChkBox);
        // Compared as numbers, so a real text pointer in place of the id fails here as well.
        EXPECT_EQ(reinterpret_cast<ULONG_PTR>(item->pExtChkBox->pTitle), b.title);
        EXPECT_EQ(reinterpret_cast<ULONG_PTR>(item->pExtChkBox->pCheckedName), b.checkedName);
        EXPECT_EQ(item->pExtChkBox->IconID, b.icon);
    }
    // No collate box where the PPD has no code for collating.
    DocSheet plain(TwoTrayPpd());
    ASSERT_TRUE(plain.Open());
    // The Copies item itself is still there; only its box is left out, so code that handles items
    // must test pExtChkBox before using it.
    EXPECT_EQ(plain.Find(d::Copies)->pExtChkBox, nullptr);
}

}  // namespace
}  // namespace psui::test::ui::document
