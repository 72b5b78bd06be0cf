// Each document item opens on the choice its devmode field gives: the tray
// codes of the paper-source lists, forms by name, public fields that count
// only with their dmFields bit, duplex choices the PPD lacks, on/off flags,
// the cover and insert trays, the extended check boxes, and the
// restore-defaults item that always opens on "Do Not Restore Defaults".
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/ui/doc_sheet_fixture.h"

namespace psui_docitems_test {
namespace {

namespace d = psui::ui::docitem;

// Two trays and no manual feed.
std::string TwoTrayPpd() {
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

struct Case {
    const char* name;
    std::string (*ppd)();
    Edit edit;
    ULONG_PTR item;
    Expected sel;
    int checked = -1;  // the extended check box: -1 not checked, else 0 or 1
};

Expected Is(LONG sel) {
    return [sel](const UIDATA*) { return sel; };
}
Expected FormAt(std::u16string name) {
    return [name](const UIDATA* ui) { return FormIndex(ui, name); };
}

void Fields(DRVDEVMODE& dm, DWORD set, DWORD clear = 0) {
    dm.dmPublic.dmFields = (dm.dmPublic.dmFields | set) & ~clear;
}
void SetForm(WCHAR* field, const char16_t* name) {
    std::fill_n(field, CCHFORMNAME, WCHAR{0});
    std::char_traits<char16_t>::copy(field, name, std::char_traits<char16_t>::length(name));
}

// The demo printer lists "Automatically Select", four trays, "Manual Feed".
const Case kCases[] = {
    {"source 256 is the first tray", DemoPpd, [](DRVDEVMODE& dm) { Fields(dm, DM_DEFAULTSOURCE); dm.dmPublic.dmDefaultSource = 256; }, d::InputSlot, Is(1)},
    {"source 259 is the fourth tray", DemoPpd, [](DRVDEVMODE& dm) { Fields(dm, DM_DEFAULTSOURCE); dm.dmPublic.dmDefaultSource = 259; }, d::InputSlot, Is(4)},
    {"source past the list", DemoPpd, [](DRVDEVMODE& dm) { Fields(dm, DM_DEFAULTSOURCE); dm.dmPublic.dmDefaultSource = 261; }, d::InputSlot, Is(0)},
    {"source from the form", DemoPpd, [](DRVDEVMODE& dm) { Fields(dm, DM_DEFAULTSOURCE); dm.dmPublic.dmDefaultSource = DMBIN_FORMSOURCE; }, d::InputSlot, Is(0)},
    {"manual source is the manual feed", DemoPpd, [](DRVDEVMODE& dm) { Fields(dm, DM_DEFAULTSOURCE); dm.dmPublic.dmDefaultSource = DMBIN_MANUAL; }, d::InputSlot, Is(5)},
    {"envelope manual source too", DemoPpd, [](DRVDEVMODE& dm) { Fields(dm, DM_DEFAULTSOURCE); dm.dmPublic.dmDefaultSource = DMBIN_ENVMANUAL; }, d::InputSlot, Is(5)},
    {"manual source without manual feed", TwoTrayPpd, [](DRVDEVMODE& dm) { Fields(dm, DM_DEFAULTSOURCE); dm.dmPublic.dmDefaultSource = DMBIN_MANUAL; }, d::InputSlot, Is(0)},
    {"source without its field bit", DemoPpd, [](DRVDEVMODE& dm) { Fields(dm, 0, DM_DEFAULTSOURCE); dm.dmPublic.dmDefaultSource = 256; }, d::InputSlot, Is(0)},

    {"header tray 257", DemoPpd, [](DRVDEVMODE& dm) { dm.dmPrivate.headerSource = 257; dm.dmPrivate.printHeader = 1; }, d::HeaderPage, Is(2), 1},
    {"header manual feed", DemoPpd, [](DRVDEVMODE& dm) { dm.dmPrivate.headerSource = DMBIN_MANUAL; dm.dmPrivate.printHeader = 0; }, d::HeaderPage, Is(5), 0},
    {"header manual without manual feed", TwoTrayPpd, [](DRVDEVMODE& dm) { dm.dmPrivate.headerSource = DMBIN_MANUAL; }, d::HeaderPage, Is(0)},
    {"trailer tray 256", DemoPpd, [](DRVDEVMODE& dm) { dm.dmPrivate.trailerSource = 256; dm.dmPrivate.printTrailer = 7; }, d::TrailerPage, Is(1), 1},
    {"first-page tray 258", DemoPpd, [](DRVDEVMODE& dm) { dm.dmPrivate.firstPageSource = 258; }, d::FirstPageTray, Is(3)},

    {"form by name", DemoPpd, [](DRVDEVMODE& dm) { Fields(dm, DM_FORMNAME); SetForm(dm.dmPublic.dmFormName, u"A5"); }, d::FormName, FormAt(u"A5")},
    {"unknown form", DemoPpd, [](DRVDEVMODE& dm) { Fields(dm, DM_FORMNAME); SetForm(dm.dmPublic.dmFormName, u"Nonsense"); }, d::FormName, Is(0)},
    {"form without its field bit", DemoPpd, [](DRVDEVMODE& dm) { Fields(dm, 0, DM_FORMNAME); SetForm(dm.dmPublic.dmFormName, u"A5"); }, d::FormName, Is(0)},
    {"form name filling its field", DemoPpd, [](DRVDEVMODE& dm) { Fields(dm, DM_FORMNAME); std::fill_n(dm.dmPublic.dmFormName, CCHFORMNAME, WCHAR{'x'}); }, d::FormName, Is(0)},
    {"physical paper by name", DemoPpd, [](DRVDEVMODE& dm) { Fields(dm, DM_FORMNAME); SetForm(dm.dmPrivate.wszPhysPaperName, u"Legal"); }, d::PhysPaperSize, FormAt(u"Legal")},

    {"copies", DemoPpd, [](DRVDEVMODE& dm) { Fields(dm, DM_COPIES | DM_COLLATE); dm.dmPublic.dmCopies = 5; dm.dmPublic.dmCollate = DMCOLLATE_TRUE; }, d::Copies, Is(5), 1},
    {"copies not collated", DemoPpd, [](DRVDEVMODE& dm) { Fields(dm, DM_COLLATE); dm.dmPublic.dmCollate = DMCOLLATE_FALSE; }, d::Copies, nullptr, 0},
    {"collate without its field bit", DemoPpd, [](DRVDEVMODE& dm) { Fields(dm, 0, DM_COLLATE); dm.dmPublic.dmCollate = DMCOLLATE_TRUE; }, d::Copies, nullptr, 0},
    {"copies without their field bit", DemoPpd, [](DRVDEVMODE& dm) { Fields(dm, 0, DM_COPIES); dm.dmPublic.dmCopies = 5; }, d::Copies, Is(1)},

    {"landscape", DemoPpd, [](DRVDEVMODE& dm) { Fields(dm, DM_ORIENTATION); dm.dmPublic.dmOrientation = DMORIENT_LANDSCAPE; dm.dmPrivate.dwFlags &= ~DXF_LSROTATE; }, d::Orientation, Is(1)},
    {"rotated landscape", DemoPpd, [](DRVDEVMODE& dm) { Fields(dm, DM_ORIENTATION); dm.dmPublic.dmOrientation = DMORIENT_LANDSCAPE; dm.dmPrivate.dwFlags |= DXF_LSROTATE; }, d::Orientation, Is(2)},
    {"landscape without its field bit", DemoPpd, [](DRVDEVMODE& dm) { Fields(dm, 0, DM_ORIENTATION); dm.dmPublic.dmOrientation = DMORIENT_LANDSCAPE; }, d::Orientation, Is(0)},

    {"long-edge duplex", DemoPpd, [](DRVDEVMODE& dm) { Fields(dm, DM_DUPLEX); dm.dmPublic.dmDuplex = DMDUP_VERTICAL; }, d::Duplex, Is(2)},
    {"short-edge duplex", DemoPpd, [](DRVDEVMODE& dm) { Fields(dm, DM_DUPLEX); dm.dmPublic.dmDuplex = DMDUP_HORIZONTAL; }, d::Duplex, Is(1)},
    {"short-edge duplex the PPD lacks", TwoTrayPpd, [](DRVDEVMODE& dm) { Fields(dm, DM_DUPLEX); dm.dmPublic.dmDuplex = DMDUP_HORIZONTAL; }, d::Duplex, Is(0)},
    {"duplex without its field bit", DemoPpd, [](DRVDEVMODE& dm) { Fields(dm, 0, DM_DUPLEX); dm.dmPublic.dmDuplex = DMDUP_VERTICAL; }, d::Duplex, Is(0)},

    {"resolution 1200", DemoPpd, [](DRVDEVMODE& dm) { Fields(dm, DM_PRINTQUALITY); dm.dmPublic.dmPrintQuality = 1200; }, d::Resolution, Is(2)},
    {"resolution not listed", DemoPpd, [](DRVDEVMODE& dm) { Fields(dm, DM_PRINTQUALITY); dm.dmPublic.dmPrintQuality = 333; }, d::Resolution, Is(0)},
    {"scale", DemoPpd, [](DRVDEVMODE& dm) { Fields(dm, DM_SCALE); dm.dmPublic.dmScale = 50; }, d::Scale, Is(50)},
    {"scale without its field bit", DemoPpd, [](DRVDEVMODE& dm) { Fields(dm, 0, DM_SCALE); dm.dmPublic.dmScale = 50; }, d::Scale, Is(100)},

    {"device fonts", DemoPpd, [](DRVDEVMODE& dm) { dm.dmPrivate.dwFlags |= DXF_TTSUBST; }, d::TrueType, Is(0)},
    {"soft fonts", DemoPpd, [](DRVDEVMODE& dm) { dm.dmPrivate.dwFlags &= ~DXF_TTSUBST; }, d::TrueType, Is(1)},
    {"mirrored", DemoPpd, [](DRVDEVMODE& dm) { dm.dmPrivate.dwFlags |= DXF_MIRROR; }, d::Mirror, Is(0)},
    {"not page independent", DemoPpd, [](DRVDEVMODE& dm) { dm.dmPrivate.dwFlags &= ~DXF_PAGEINDEP; }, d::PageIndependence, Is(1)},
    {"output bin", DemoPpd, [](DRVDEVMODE& dm) { dm.dmPrivate.outputBin = 1; }, d::OutputBin, Is(1)},
    {"colour model", DemoPpd, [](DRVDEVMODE& dm) { dm.dmPrivate.colorModel = 1; }, d::ColorModel, Is(1)},
    {"EOD type", DemoPpd, [](DRVDEVMODE& dm) { dm.dmPrivate.eodType = 3; }, d::EodType, Is(3)},
    {"page order", DemoPpd, [](DRVDEVMODE& dm) { dm.dmPrivate.nupPageOrder = 6; }, d::NupPageOrder, Is(6)},

    {"default last page", DemoPpd, nullptr, d::LastPageNumber, Is(32767), 1},
    {"last page 12, not to the end", DemoPpd, [](DRVDEVMODE& dm) { dm.dmPrivate.lastPage = 12; dm.dmPrivate.toEndOfDocument = 0; }, d::LastPageNumber, Is(12), 0},
    {"restore defaults chosen before", DemoPpd, [](DRVDEVMODE& dm) { dm.dmPrivate.restoreChoice = 0; }, d::RestoreDefaults, Is(1)},

    {"cover on the last slot", CoverPagePpd, [](DRVDEVMODE& dm) { dm.dmPrivate.coverPageSource = 256 + 2; dm.dmPrivate.printCoverPage = 1; }, d::CoverPage, Is(2), 1},
    {"cover past the slots", CoverPagePpd, [](DRVDEVMODE& dm) { dm.dmPrivate.coverPageSource = 300; }, d::CoverPage, Is(0)},
    {"cover below the slots", CoverPagePpd, [](DRVDEVMODE& dm) { dm.dmPrivate.coverPageSource = 255; }, d::CoverPage, Is(0)},
    {"cover from manual feed", CoverPagePpd, [](DRVDEVMODE& dm) { dm.dmPrivate.coverPageSource = DMBIN_MANUAL; }, d::CoverPage, Is(2)},
    {"insert on the second slot", CoverPagePpd, [](DRVDEVMODE& dm) { dm.dmPrivate.insertPageSource = 257; dm.dmPrivate.printInsertPage = 0; }, d::InsertPage, Is(1), 0},
    {"insert from envelope manual feed", CoverPagePpd, [](DRVDEVMODE& dm) { dm.dmPrivate.insertPageSource = DMBIN_ENVMANUAL; dm.dmPrivate.printInsertPage = 1; }, d::InsertPage, Is(2), 1},
};

TEST(DocumentSelections, ItemsOpenOnTheirDevmodeField) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        DocSheet s(c.ppd());
        ASSERT_TRUE(s.OpenWith(nullptr, CPSUI_PDLGPAGE_DOCPROP, c.edit));
        const OPTITEM* item = s.Find(c.item);
        ASSERT_NE(item, nullptr);
        if (c.sel) {
            EXPECT_EQ(item->Sel, c.sel(s.ui()));
        }
        if (c.checked >= 0) {
            ASSERT_NE(item->pExtChkBox, nullptr);
            EXPECT_EQ((item->Flags & OPTIF_ECB_CHECKED) != 0, c.checked == 1);
        }
    }
}

// The check boxes and their texts, as the library shows them.
TEST(DocumentSelections, ExtendedCheckBoxes) {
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
    DocSheet s(CoverPagePpd() + "*OpenUI *Collate: Boolean\n*DefaultCollate: True\n*Collate True: \"c\"\n"
                                "*Collate False: \"n\"\n*CloseUI: *Collate\n");
    ASSERT_TRUE(s.Open());
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.item);
        const OPTITEM* item = s.Find(b.item);
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->pExtChkBox, nullptr);
        EXPECT_EQ(item->pExtChkBox->cbSize, kCbExtChkBox);
        EXPECT_EQ(reinterpret_cast<ULONG_PTR>(item->pExtChkBox->pTitle), b.title);
        EXPECT_EQ(reinterpret_cast<ULONG_PTR>(item->pExtChkBox->pCheckedName), b.checkedName);
        EXPECT_EQ(item->pExtChkBox->IconID, b.icon);
    }
    // No collate box where the PPD has no code for collating.
    DocSheet plain(TwoTrayPpd());
    ASSERT_TRUE(plain.Open());
    EXPECT_EQ(plain.Find(d::Copies)->pExtChkBox, nullptr);
}

}  // namespace
}  // namespace psui_docitems_test
