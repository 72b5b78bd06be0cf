// The document sheet's item tree: every item of the demo printer in order
// with its level, kind, texts and range; which items a PPD's capabilities
// bring in or leave out; the TrueType item and the code page; duplex choices
// hidden by the PPD; and the advanced page set.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sheets/view_model.h"
#include "store/ppd_queries.h"
#include "tests/ui/doc_sheet_fixture.h"
#include "ui/document/items.h"
#include "ui/framework/items.h"

namespace psui::test::ui::document {
namespace {

namespace d = psui::ui::docitem;
using psui::platform::sheets::BuildSheetView;
using psui::platform::sheets::ItemView;
using psui::platform::sheets::SheetView;

// One row of the expected tree. Kinds: "heading", "list", "2", "3", "number".
// A list of choices {"*forms"} stands for the instance's form list.
struct Row {
    // Compared character by character, so the leading blank of " Output Bin" is part of the
    // expected name.
    std::string name;
    // Depth in the tree: top items and the main headings are at 1, the items under a heading at 2,
    // and the details of such an item at 3.
    int level;
    std::string kind;
    // The defaults let a row stop after the parts its kind needs. For headings and numbers the
    // choices are not compared at all.
    std::vector<std::string> choices = {};
    // Both bounds are inclusive and are compared for the kind "number" only; Copy Count, for
    // example, runs from 1 to 999.
    LONG low = 0, high = 0;   // numbers
    std::string suffix = {};  // numbers
};

// Turns an item's type into the short word the table uses. The heading test comes first, so the
// type of a heading is never looked at.
std::string Kind(const ItemView& item) {
    if (item.heading) return "heading";
    switch (item.type) {
        case TVOT_LISTBOX:
            return "list";
        case TVOT_2STATES:
            return "2";
        case TVOT_3STATES:
            return "3";
        case TVOT_UDARROW:
            return "number";
        default:
            // An unexpected type becomes text such as "type 9", which matches no row and shows the
            // number in the failure message.
            return "type " + std::to_string(item.type);
    }
}

// Keeps the order of the choices, because a choice's position is the value stored in Sel.
std::vector<std::string> Names(const ItemView& item) {
    std::vector<std::string> out;
    for (const auto& c : item.choices) out.push_back(c.name);
    return out;
}

// The order counts: "Yes" is selection 0 and "No" is 1. Toner Saver Mode lists "Off" before "On",
// so its row spells out its choices instead of using kOnOff.
const std::vector<std::string> kYesNo = {"Yes", "No"};
const std::vector<std::string> kOnOff = {"On", "Off"};
// Shared by Paper Source and the header, trailer and first page trays, which must all offer the
// same list in the same order.
const std::vector<std::string> kTrays = {"Automatically Select", "Multipurpose Tray", "Tray 2", "Tray 3",
                                         "Envelope Feeder",      "Manual Feed"};
const std::vector<std::string> kHalftones = {"Line Screen", "Dot Screen"};
const std::vector<std::string> kCrds = {"Photographic", "Vivid Colours", "Colorimetric"};

// The demo printer: colour, halftones, colour matching, every device
// capability and n-up, but no cover and insert pages.
const std::vector<Row> kDemoTree = {
    {"Paper Size", 1, "list", {"*forms"}},
    {"Paper Source", 1, "list", kTrays},
    {"Copy Count", 1, "number", {}, 1, 999, ""},
    {"Orientation", 1, "3", {"Portrait", "Landscape", "Rotated Landscape"}},
    {"Duplex", 1, "3", {"None", "Short Side", "Long Side"}},
    {"TrueType Font", 1, "2", {"Substitute with Device Font", "Download as Soft Font"}},
    {"Resolution", 1, "list", {"300", "600", "1200"}},
    {"Scaling", 1, "number", {}, 1, 1000, "%"},
    {"Printer Features", 1, "heading"},
    {" Output Bin", 2, "list", {"Top Bin (Face Down)", "Rear Bin (Face Up)"}},
    {" Advanced Stapling", 2, "list", {"Off", "One Staple, Top Left", "Two Staples, Left"}},
    {"Media Type",
     2,
     "list",
     {"Plain Paper", "Heavy Paper", "Glossy Paper", "Labels", "Transparency", "Envelope"}},
    {"Jog Output", 2, "2", kOnOff},
    {"Paper Tray Switching", 2, "2", kOnOff},
    {"Halftone Type", 2, "2", {"Use Printer Setting", "Use Custom Halftones"}},
    {"Custom Halftone for Text", 3, "list", kHalftones},
    {"Custom Halftone for Line Art", 3, "list", kHalftones},
    {"Custom Halftone for Images", 3, "list", kHalftones},
    {"Color Model", 2, "2", {"Color Output", "Monochrome Output"}},
    {"Color Rendering Dictionary", 2, "2", {"Use CRDs", "Do not use CRDs"}},
    {"Custom CRD for Text", 3, "list", kCrds},
    {"Custom CRD for Line Art", 3, "list", kCrds},
    {"Custom CRD for Images", 3, "list", kCrds},
    {"CRD RGB Source", 2, "list", {"sRGB", "Adobe RGB (1998)"}},
    {"ICC Color Matching", 2, "2", {"Disabled", "Enabled"}},
    {"ICC RGB Source", 3, "list", {"sRGB IEC61966-2.1", "Monitor Profile"}},
    {"ICC Simulation Profile", 3, "list", {"None", "SWOP (U.S.)", "Euroscale"}},
    {"Toner Saver Mode", 2, "2", {"Off", "On"}},
    {"Margins (Margin Control)",
     2,
     "3",
     {"Do not exchange margins", "Exchange top and bottom margins", "Exchange left and right margins"}},
    {"Top Margin", 3, "number", {}, 0, 32767, " Centi-Points"},
    {"Bottom Margin", 3, "number", {}, 0, 32767, " Centi-Points"},
    {"Left Margin", 3, "number", {}, 0, 32767, " Centi-Points"},
    {"Right Margin", 3, "number", {}, 0, 32767, " Centi-Points"},
    // The PPD's own features no item above shows, in its order; a Boolean
    // one as two states.
    {"Print Quality", 2, "list", {"Normal", "Fine Lines", "Draft"}},
    {"Booklet Printing", 2, "list", {"Off", "Left Binding", "Right Binding"}},
    {"Halftone (600 dpi)", 2, "list", {"Line Screen", "Dot Screen"}},
    {"Colour Rendering (600 dpi)", 2, "list", {"Photographic", "Vivid Colours"}},
    {"Colour Mode", 2, "list", {"Colour", "Black and White"}},
    {"Edge Enhancement", 2, "2", {"On", "Off"}},
    {"Finishing Options", 2, "list", {"None", "Hole Punch", "Cover Sheet"}},
    {"Imaging Options", 1, "heading"},
    {"Text/Line Art All Black", 2, "2", kYesNo},
    {"Mirrored Output", 2, "2", kYesNo},
    {"Page Independence", 2, "2", kYesNo},
    {"Compress bitmaps", 2, "2", kYesNo},
    {"Edge Smoothing", 2, "2", kYesNo},
    {"Multiple Image Settings", 1, "3", {"None", "Booklet", "N-up"}},
    {"Border", 2, "number", {}, 0, 7200, " Centi-Points"},
    {"First Page", 2, "number", {}, 1, 32767, " Page"},
    {"Last Page", 2, "number", {}, 1, 32767, ""},
    {"Print on Paper Size", 2, "list", {"*forms"}},
    {"Physical Page Orientation", 2, "2", {"Portrait", "Landscape"}},
    {"Scale to Fit", 2, "2", kOnOff},
    {"Booklet (Fold Direction Control)", 2, "2", {"Fold Vertically", "Fold Horizontally"}},
    {"Number of Sheets", 3, "number", {}, 1, 32767, " Pages"},
    {"Stock Thickness", 3, "number", {}, 1, 400, " Mils"},
    {"Inner Margin", 3, "number", {}, 0, 32767, " Centi-Points"},
    {"N-Up (Page Order Control)",
     2,
     "list",
     {"Right Down", "Down Right", "Left Down", "Down Left", "Right Up", "Up Right", "Left Up", "Up Left"}},
    {"Number of Rows", 3, "number", {}, 1, 10, " Rows"},
    {"Number of Columns", 3, "number", {}, 1, 10, " Cols"},
    {"Row Spacing", 3, "number", {}, 0, 32767, " Centi-Points"},
    {"Column Spacing", 3, "number", {}, 0, 32767, " Centi-Points"},
    {"Print Job Options", 1, "heading"},
    {"Page Size Policy",
     2,
     "list",
     {"Use printer default", "Generate error if paper not available",
      "Ignore size and use default paper tray", "Nearest available size, adjust page",
      "Next larger available size, adjust page", "Nearest available size, no paper adjust",
      "Next larger available size, no paper adjust"}},
    {"Header Page", 2, "list", kTrays},
    {"Trailer Page", 2, "list", kTrays},
    {"First Page", 2, "list", kTrays},
    {"EOD Type", 2, "list", {"None", "Standard EOD", "DOC EOD", "PJL EOD"}},
    {"EOD Position", 2, "3", {"Eod Top", "Eod Bottom", "Eod Both"}},
    {"Restore Defaults", 1, "2", {"Restore Defaults", "Do Not Restore Defaults"}},
};

// The form names lie in one block of fixed-width entries, so entry i starts i * CCH_FORMNAME_ENTRY
// characters in. Label reads each one up to its terminating zero.
std::vector<std::string> FormNames(const UIDATA* ui) {
    std::vector<std::string> out;
    for (DWORD i = 0; i < ui->cForms; ++i) out.push_back(Label(ui->pFormNames + i * CCH_FORMNAME_ENTRY));
    return out;
}

TEST(DocumentTree, DemoPrinterHasEveryItemInOrder) {
    DocSheet s(DemoPpd());
    ASSERT_TRUE(s.Open());
    const SheetView view = BuildSheetView(*s.sheet(), "Demo");
    // A fatal check, because the loop indexes both lists with the same i and a shorter view would
    // be read past its end.
    ASSERT_EQ(view.items.size(), kDemoTree.size());
    for (std::size_t i = 0; i < kDemoTree.size(); ++i) {
        const Row& row = kDemoTree[i];
        const ItemView& item = view.items[i];
        SCOPED_TRACE("item " + std::to_string(i) + " " + row.name);
        EXPECT_EQ(item.name, row.name);
        EXPECT_EQ(item.level, row.level);
        EXPECT_EQ(Kind(item), row.kind);
        // The form list depends on the printer's instance, so the marker row is compared with what
        // the instance holds instead of with fixed names.
        if (row.choices == std::vector<std::string>{"*forms"}) {
            EXPECT_EQ(Names(item), FormNames(s.ui()));
            EXPECT_TRUE(item.sorted);
        } else if (row.kind != "heading" && row.kind != "number") {
            EXPECT_EQ(Names(item), row.choices);
        }
        // Numbers have a range and a suffix in place of choices. The suffix is compared with its
        // leading blank, as in " Page".
        if (row.kind == "number") {
            EXPECT_EQ(item.low, row.low);
            EXPECT_EQ(item.high, row.high);
            EXPECT_EQ(item.suffix, row.suffix);
        }
        // The view has no record sizes or callback flags of its own to compare here, so the packed
        // record at the same position is checked. This relies on the view keeping the sheet's
        // order.
        const OPTITEM& raw = s.sheet()->pOptItem[i];
        EXPECT_EQ(raw.cbSize, kCbOptItem);
        // Headings have no option type and nothing to change. The other items need the callback
        // flag, since without it a change would not be reported and would never reach the devmode.
        if (raw.pOptType != nullptr) {
            EXPECT_TRUE(raw.Flags & OPTIF_CALLBACK);
        }
    }
    EXPECT_EQ(s.sheet()->cOptItem, kDemoTree.size());
}

// Identifier, help index, DMPubID, icons and folding of items whose numbers
// the common library and the help file rely on.
TEST(DocumentTree, ItemsCarryTheirIdentifiersHelpAndIcons) {
    DocSheet s(DemoPpd());
    ASSERT_TRUE(s.Open());
    // One row per item, found by identifier and not by position, so a row stays valid when items
    // are added around it.
    struct Expect {
        ULONG_PTR id;
        DWORD help;
        BYTE pub;
        bool collapsed;
        std::vector<ULONG_PTR> icons;  // of the first choices; empty: not checked
    };
    // For number items the second entry is no icon: the common library keeps the lower bound in
    // IconID of the second parameter. Copies and Scale therefore expect 1 there, the same low
    // bound as in the tree table.
    const Expect table[] = {
        {d::FormName, 1009, DMPUB_FORMNAME, false, {IDI_CPSUI_STD_FORM}},
        {d::InputSlot, 1008, DMPUB_DEFSOURCE, false, {IDI_CPSUI_FORMSOURCE, IDI_CPSUI_PAPER_TRAY}},
        {d::Copies, 1003, DMPUB_COPIES_COLLATE, false, {IDI_CPSUI_COPY, 1}},
        {d::Orientation,
         1001,
         DMPUB_ORIENTATION,
         true,
         {IDI_CPSUI_PORTRAIT, IDI_CPSUI_LANDSCAPE, IDI_CPSUI_ROT_LAND}},
        {d::Duplex,
         1006,
         DMPUB_DUPLEX,
         false,
         {IDI_CPSUI_DUPLEX_NONE, IDI_CPSUI_DUPLEX_HORZ, IDI_CPSUI_DUPLEX_VERT}},
        {d::TrueType, 1010, DMPUB_TTOPTION, false, {IDI_CPSUI_TT_SUBDEV, IDI_CPSUI_TT_DOWNLOADSOFT}},
        {d::Resolution,
         1007,
         DMPUB_PRINTQUALITY,
         false,
         {IDI_CPSUI_RES_DRAFT, IDI_CPSUI_RES_LOW, IDI_CPSUI_RES_MEDIUM}},
        {d::Scale, 1002, DMPUB_SCALE, false, {IDI_CPSUI_SCALING, 1}},
        {d::OutputBin, 1055, 0, false, {637, 637}},
        {d::ColorHalftoneMode, 1084, 0, true, {640, 640}},
        {d::CrdMode, 1086, 0, true, {653, 653}},
        {d::IccColorMatch, 1092, 0, true, {690, 690}},
        {d::TonerSaver, 1081, 0, false, {674, 673}},
        {d::MarginExchange, 1078, 0, true, {661, 662, 663}},
        {d::MultiImageMode, 1053, 0, true, {612, 613, 614}},
        {d::PhysPaperSize, 1043, DMPUB_FORMNAME, false, {}},
        {d::BookletFold, 1038, 0, true, {626, 627}},
        {d::NupPageOrder, 1037, 0, true, {675, 676, 677, 678, 682, 681, 680, 679}},
        {d::NupRows, 1036, 0, false, {635, 1}},
        {d::NupCols, 1036, 0, false, {636, 1}},
        {d::HeaderPage, 1072, 0, false, {641}},
        {d::TrailerPage, 1074, 0, false, {645}},
        {d::FirstPageTray, 1073, 0, false, {643}},
        {d::EodType, 1058, 0, false, {606}},
        {d::RestoreDefaults, 1079, 0, false, {668, 667}},
    };
    for (const Expect& e : table) {
        SCOPED_TRACE("item " + std::to_string(e.id));
        const OPTITEM* item = s.Find(e.id);
        // Stops at the first missing item, as the lines below read through the pointer.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->HelpIndex, e.help);
        EXPECT_EQ(item->DMPubID, e.pub);
        // The flag is a bit mask, so it is reduced to true or false before it is compared with the
        // table's bool.
        EXPECT_EQ((item->Flags & OPTIF_COLLAPSE) != 0, e.collapsed);
        // Checks as many leading choices as the row lists. The header page row names one icon, so
        // the icons of its other trays are left unchecked.
        for (std::size_t k = 0; k < e.icons.size(); ++k)
            EXPECT_EQ(item->pOptType->pOptParam[k].IconID, e.icons[k]);
    }
    // The headings: folded, icon in Sel.
    const OPTITEM* items = s.sheet()->pOptItem;
    // Headings are recognised by their missing option type. On this printer they all sit at level
    // 1; headings taken from a PPD's own groups can be deeper, as the feature group test shows.
    for (int i = 0; i < s.sheet()->cOptItem; ++i) {
        if (items[i].pOptType != nullptr) continue;
        EXPECT_TRUE(items[i].Flags & OPTIF_COLLAPSE);
        EXPECT_EQ(items[i].Level, 1);
    }
    // Envelope forms get the envelope icon.
    const OPTITEM* form = s.Find(d::FormName);
    // The expected icon is derived from the displayed name, so each form is checked without a
    // fixed list of forms.
    for (WORD k = 0; k < form->pOptType->Count; ++k) {
        const std::string name = Label(form->pOptType->pOptParam[k].pData);
        EXPECT_EQ(form->pOptType->pOptParam[k].IconID,
                  name.find("Envelope") != std::string::npos ? IDI_CPSUI_ENVELOPE : IDI_CPSUI_STD_FORM)
            << name;
    }
}

// --- Presence: the items a PPD's capabilities call for, in order -------------

std::string Key(const OPTITEM& item) {
    // A heading has no identifier of its own to compare, so its key is "H" and the string id held
    // in pName, for example "H158". This is meaningful only when pName is an id and not a pointer
    // to text; ActualKeys drops the text headings first.
    if (item.pOptType == nullptr) return "H" + std::to_string(reinterpret_cast<ULONG_PTR>(item.pName));
    return std::to_string(item.UserData);
}

// The keys of the document tree as the capability table says it is made,
// written out independently of the packing code.
std::vector<std::string> ExpectedKeys(const PPDOBJ* ppd, bool ansi1252) {
    // Keys are appended in tree order, so the order of the calls below is part of the expectation.
    // Moving a line here states a different tree.
    std::vector<std::string> keys;
    // Adds the whole list or nothing, which keeps items that depend on the same capability
    // together.
    auto add = [&](bool when, std::initializer_list<ULONG_PTR> ids) {
        if (when)
            for (ULONG_PTR id : ids) keys.push_back(std::to_string(id));
    };
    const bool color = ppd->bColorDevice;
    add(true, {d::FormName, d::InputSlot, d::Copies, d::Orientation});
    // Duplex has no plain capability flag here: the support query on the PPD decides.
    add(PpdSupportDuplex(ppd), {d::Duplex});
    add(ansi1252, {d::TrueType});
    add(true, {d::Resolution, d::Scale});
    // The headings are added without a condition, so they are expected even on a printer with few
    // capabilities.
    keys.push_back("H158");
    add(ppd->bOutputBinDevice, {d::OutputBin});
    add(ppd->bStapleDevice, {d::AdvStaple});
    add(ppd->bMediaDevice, {d::MediaType});
    add(ppd->bJogDevice, {d::Jog});
    add(true, {d::TraySwitch});
    // Halftones take one of two forms: a monochrome printer gets a single item, a colour one gets
    // a mode item with three lists for text, line art and images. Without the halftone capability
    // neither form appears.
    add(!color && ppd->bHalftoneDevice, {d::Halftone});
    add(color && ppd->bHalftoneDevice,
        {d::ColorHalftoneMode, d::HalftoneText, d::HalftoneLineArt, d::HalftoneImage});
    // These depend on colour alone. A colour printer that names no profiles still has the items,
    // only with empty lists.
    add(color, {d::ColorModel, d::CrdMode, d::CrdText, d::CrdLineArt, d::CrdImage, d::CrdRgbSource,
                d::IccColorMatch, d::IccRgbSource, d::IccSimulation});
    add(ppd->bMiserDevice, {d::TonerSaver});
    add(true, {d::MarginExchange, d::MarginTop, d::MarginBottom, d::MarginLeft, d::MarginRight});
    keys.push_back("H159");
    add(true, {d::BlackText, d::Mirror});
    // Negative output is the one imaging option here that colour printers lack, which is why the
    // demo tree goes from Mirrored Output straight to Page Independence.
    add(!color, {d::Negative});
    add(true, {d::PageIndependence, d::CompressBitmaps, d::EdgeSmoothing});
    add(ppd->bNup, {d::MultiImageMode, d::PageBorder, d::FirstPageNumber, d::LastPageNumber, d::PhysPaperSize,
                    d::PhysOrientation, d::ScaleToFit, d::BookletFold, d::BookletSheets,
                    d::BookletStockThickness, d::BookletInnerMargin});
    // Cover and insert pages need both capabilities. They stand between the booklet items and the
    // n-up items, so the n-up group has to be added in two parts around them.
    add(ppd->bNup && ppd->bVormelDocDevice, {d::CoverPage, d::InsertPage});
    add(ppd->bNup, {d::NupPageOrder, d::NupRows, d::NupCols, d::NupRowSpacing, d::NupColSpacing});
    keys.push_back("H160");
    add(ppd->bPSPolicyDevice, {d::PageSizePolicy});
    add(true,
        {d::HeaderPage, d::TrailerPage, d::FirstPageTray, d::EodType, d::EodPosition, d::RestoreDefaults});
    return keys;
}

// The fixed items' keys; the items of the PPD's own features and the
// headings of their groups (named by text, not string id) have their tests.
std::vector<std::string> ActualKeys(const DocSheet& s) {
    std::vector<std::string> keys;
    for (const OPTITEM* item = s.begin(); item != s.end(); ++item) {
        // pName holds either a string id, which lies below STRINGID_LIMIT, or a pointer to text.
        // Text headings come from the PPD's own groups and are not in the expected keys.
        const bool textHeading =
            item->pOptType == nullptr && reinterpret_cast<ULONG_PTR>(item->pName) >= STRINGID_LIMIT;
        // 0xFFFF means the identifier does not belong to one of the PPD's own features, so fixed
        // items and string id headings pass and generated feature items are left out.
        if (psui::ui::PpdFeatureOfItem(item->UserData) == 0xFFFF && !textHeading) keys.push_back(Key(*item));
    }
    return keys;
}

// Small printers, each with the capabilities that decide presence.
struct Capabilities {
    const char* name;
    // PPD lines added after the common page sizes; they are the only difference between the
    // printers of the cases.
    std::string keywords;
    // Picked by hand for each case. They back up the comparison with ExpectedKeys, which could
    // share a wrong idea of the table with the packer.
    std::vector<ULONG_PTR> present;
    std::vector<ULONG_PTR> absent;
};

// Offers both duplex modes besides None, so the duplex item is called for.
const std::string kDuplexBoth = R"(*OpenUI *Duplex: PickOne
*DefaultDuplex: None
*Duplex None: "none"
*Duplex DuplexNoTumble: "long"
*Duplex DuplexTumble: "short"
*CloseUI: *Duplex
)";

TEST(DocumentTree, CapabilitiesDecideWhichItemsExist) {
    const Capabilities cases[] = {
        {"monochrome with halftones",
         "*HalftoneDevice: True\n",
         {d::Halftone, d::Negative},
         {d::ColorHalftoneMode, d::ColorModel, d::CrdMode, d::IccSimulation, d::MultiImageMode, d::Duplex}},
        {"colour with halftones",
         "*ColorDevice: True\n*HalftoneDevice: True\n",
         {d::ColorHalftoneMode, d::HalftoneImage, d::ColorModel, d::CrdImage, d::CrdRgbSource,
          d::IccSimulation},
         {d::Halftone, d::Negative}},
        {"colour without halftones",
         "*ColorDevice: True\n",
         {d::ColorModel, d::CrdText},
         {d::ColorHalftoneMode, d::HalftoneText, d::Halftone}},
        {"devices",
         "*OutputBinDevice: True\n*StapleDevice: True\n*MediaDevice: True\n*JogDevice: True\n"
         "*MiserDevice: True\n*PSPolicyDevice: True\n",
         {d::OutputBin, d::AdvStaple, d::MediaType, d::Jog, d::TonerSaver, d::PageSizePolicy},
         {}},
        {"n-up",
         "*NUP: True\n",
         {d::MultiImageMode, d::BookletFold, d::NupColSpacing},
         {d::CoverPage, d::InsertPage}},
        {"n-up with cover pages", "*NUP: True\n*VormelDocDevice: True\n", {d::CoverPage, d::InsertPage}, {}},
        {"cover pages without n-up", "*VormelDocDevice: True\n", {}, {d::CoverPage, d::MultiImageMode}},
        {"duplex", kDuplexBoth, {d::Duplex}, {}},
    };
    for (const Capabilities& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh printer and sheet for each case, so no capability carries over to the next.
        DocSheet s(Ppd(std::string(psui::test::query::kPageSizes) + c.keywords));
        ASSERT_TRUE(s.Open());
        // The true expects the TrueType item, so the test counts on running with code page 1252.
        EXPECT_EQ(ActualKeys(s), ExpectedKeys(s.ui()->pPpd, true));
        for (ULONG_PTR id : c.present) EXPECT_NE(s.Find(id), nullptr) << "missing " << id;
        for (ULONG_PTR id : c.absent) EXPECT_EQ(s.Find(id), nullptr) << "unexpected " << id;
    }
}

TEST(DocumentTree, ColourListsAreEmptyWithoutDeviceColourMatching) {
    DocSheet s(Ppd(std::string(psui::test::query::kPageSizes) + "*ColorDevice: True\n"));
    ASSERT_TRUE(s.Open());
    // The PPD declares colour but no profiles or rendering sources. The items must still exist,
    // with a count of 0, and are not left out of the tree.
    for (ULONG_PTR id : {d::CrdRgbSource, d::IccRgbSource, d::IccSimulation}) {
        const OPTITEM* item = s.Find(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->pOptType->Count, 0) << id;
    }
}

TEST(DocumentTree, CorpusPrintersFollowTheirCapabilities) {
    const char* files[] = {"cnprc650x1g.ppd", "Apple-LaserWriter_4_600-Postscript.ppd", "BR3070_2_GPL.ppd",
                           "B6300PS.ppd"};
    int seen = 0;
    for (const char* file : files) {
        const auto path = psui::test::CorpusDir() / file;
        // Files missing from the corpus are passed over, so a partial corpus still tests what it
        // has. The test is skipped only when none of the files was found.
        if (!std::filesystem::exists(path)) continue;
        ++seen;
        SCOPED_TRACE(file);
        DocSheet s(ReadFile(path));
        ASSERT_TRUE(s.Open());
        // These PPDs have no expected list of their own; their parsed capabilities feed
        // ExpectedKeys, and the packed tree must agree with it.
        EXPECT_EQ(ActualKeys(s), ExpectedKeys(s.ui()->pPpd, true));
        const SheetView view = BuildSheetView(*s.sheet(), file);
        for (const ItemView& item : view.items) {
            // An empty name would leave a line in the sheet that a script could not address, so
            // both items and choices are checked.
            EXPECT_FALSE(item.name.empty()) << "item " << item.index;
            for (const auto& choice : item.choices) EXPECT_FALSE(choice.name.empty()) << item.name;
        }
    }
    if (seen == 0) GTEST_SKIP() << "corpus not present";
}

// Real PPDs with many features: every generic document feature with options
// is an item named by its translation, its selection the feature's byte;
// every built-in one is either such an item or has its fixed item.
TEST(DocumentTree, CorpusFeaturesAreAllReachable) {
    const char* files[] = {"Infotec-Pro_8210_PS.ppd", "cnadvc5235x1g.ppd", "Infotec-Pro_C7200_PS.ppd"};
    int seen = 0;
    for (const char* file : files) {
        const auto path = psui::test::CorpusDir() / file;
        if (!std::filesystem::exists(path)) continue;
        ++seen;
        SCOPED_TRACE(file);
        DocSheet s(ReadFile(path));
        ASSERT_TRUE(s.Open());
        const PPDOBJ* ppd = s.ui()->pPpd;
        const UIGROUP* g = ppd->pUiGroups;
        // Ends at the group count or at the end of the chain, whichever comes first, so a count
        // that is too high does not lead to a null group.
        for (WORD i = 0; i < ppd->cGroups && g != nullptr; ++i, g = g->pNext) {
            // Installable options are the printer sheet's business, and a feature without options
            // offers nothing to choose, so neither needs an item.
            if (g->bInstallable || UIGROUP_CountOptions(g) == 0) continue;
            SCOPED_TRACE(g->pstrName);
            // A feature's item is identified by FirstPpdFeature plus its sort index: the feature
            // with index 5 is looked up as FirstPpdFeature + 5.
            const OPTITEM* item = s.Find(d::FirstPpdFeature + g->wSortIndex);
            bool builtin = false;
            // Built-in groups are told by pointer, as the built-in table points into the same
            // chain of groups.
            for (const UIGROUP* b : ppd->apBuiltinGroups) builtin = builtin || b == g;
            // A built-in feature may be missing here because a fixed item, such as the one for
            // duplex, already shows it. For a generic feature there is no other place in the
            // sheet.
            if (item == nullptr) {
                EXPECT_TRUE(builtin) << "a generic feature without an item";
                continue;
            }
            EXPECT_EQ(Label(item->pName), psui::ui::DisplayName(g->pstrName, g->pstrXlation));
            // The devmode has selection bytes for the first MAX_DEVMODE_FEATURES features only.
            // Comparing a later one would read past aFeatures.
            if (g->wSortIndex < MAX_DEVMODE_FEATURES) {
                EXPECT_EQ(item->Sel, s.devmode().dmPrivate.aFeatures[g->wSortIndex]);
            }
        }
    }
    if (seen == 0) GTEST_SKIP() << "corpus not present";
}

// The *OpenGroup headings come from the PPD's text: translations with hex
// runs decoded (a malformed run kept as written), CR LF line ends, a group
// never closed running to the end, and the installable options' group left
// to the printer sheet.
TEST(DocumentTree, FeatureGroupsFromThePpdText) {
    // The run <46 69 6E> decodes to "Fin", so the first heading must read "Finishing". In <4G> the
    // G is no hex digit, so that text stays as written. The last group has no closing line, yet
    // its feature must still fall under it.
    std::string body = std::string(psui::test::query::kPageSizes) +
                       "*OpenGroup: Fin/<46 69 6E>ishing\r\n"
                       "*OpenUI *Staple/Staple: PickOne\r\n*DefaultStaple: Off\r\n*Staple Off: \"\"\r\n"
                       "*Staple On: \"s\"\r\n*CloseUI: *Staple\r\n*CloseGroup: Fin\r\n"
                       "*OpenUI *Loose: PickOne\n*DefaultLoose: A\n*Loose A: \"\"\n*Loose B: \"\"\n*CloseUI: *Loose\n"
                       "*OpenGroup: InstallableOptions/Options\n*OpenUI *Unit: Boolean\n*DefaultUnit: False\n"
                       "*Unit True: \"\"\n*Unit False: \"\"\n*CloseUI: *Unit\n*CloseGroup: InstallableOptions\n"
                       "*OpenGroup: Odd/Odd <4G>\n"
                       "*JCLOpenUI *JCLMode/Mode: PickOne\n*DefaultJCLMode: X\n*JCLMode X: \"\"\n*JCLMode Y: \"\"\n"
                       "*JCLCloseUI: *JCLMode\n";
    DocSheet s(Ppd(body));
    ASSERT_TRUE(s.Open());
    const SheetView view = BuildSheetView(*s.sheet(), "groups");
    std::vector<std::string> shown;
    // The sheet also holds the fixed items, so only names from this PPD are collected. "Unit" is
    // in the filter on purpose: it would show up in the result if the installable option appeared
    // here.
    for (const ItemView& item : view.items)
        if (item.level >= 2 && (item.name == "Finishing" || item.name == "Staple" || item.name == "Loose" ||
                                item.name == "Odd <4G>" || item.name == "Mode" || item.name == "Unit"))
            shown.push_back(std::to_string(item.level) + " " + item.name);
    // Features inside a group sit one level below its heading, at 3, while "Loose" stands outside
    // any group and stays at 2. The order is that of the PPD, and the feature opened with
    // *JCLOpenUI is listed like the others.
    EXPECT_EQ(shown, (std::vector<std::string>{"2 Finishing", "3 Staple", "2 Loose", "2 Odd <4G>", "3 Mode"}));
}

// A PPD replaced by one that keeps the old modification time (cp -p, a
// restore) still brings its own headings: the kept scan is tied to the
// file's change time too.
TEST(DocumentTree, FeatureGroupsFollowAReplacedPpdThatKeepsItsTime) {
    // Both headings used below are six characters long, so the two PPDs have the same size as well
    // as the same modification time. Neither can give the replacement away.
    auto body = [](const char* heading) {
        return std::string(psui::test::query::kPageSizes) + "*OpenGroup: Fin/" + heading + "\n" +
               "*OpenUI *Staple/Staple: PickOne\n*DefaultStaple: Off\n*Staple Off: \"\"\n*Staple On: \"s\"\n"
               "*CloseUI: *Staple\n*CloseGroup: Fin\n";
    };
    // Returns whichever of the two headings the sheet shows, or "(none)" so that a lost heading
    // fails with a readable value.
    auto headingOf = [](const DocSheet& s) {
        const SheetView view = BuildSheetView(*s.sheet(), "groups");
        for (const ItemView& item : view.items)
            if (item.name == "Before" || item.name == "Later!") return item.name;
        return std::string("(none)");
    };
    DocSheet s(Ppd(body("Before")));
    ASSERT_TRUE(s.Open());
    EXPECT_EQ(headingOf(s), "Before");

    const std::filesystem::path ppd = s.Scratch().DataFile();
    // Taken before the file is overwritten, since the write sets a new time.
    const auto written = std::filesystem::last_write_time(ppd);
    { std::ofstream(ppd, std::ios::binary | std::ios::trunc) << Ppd(body("Later!")); }
    // Must come after the stream above has closed, as its last flush would otherwise update the
    // time again.
    std::filesystem::last_write_time(ppd, written);
    // Opens the same printer a second time in the same process, where a scan kept from the first
    // opening could still be used.
    ASSERT_TRUE(s.Open());
    EXPECT_EQ(headingOf(s), "Later!");
}

TEST(DocumentTree, TrueTypeItemOnlyOnCodePage1252) {
    for (const char* acp : {"1252", "932", "1250"}) {
        SCOPED_TRACE(acp);
        // Set before the sheet is opened, because the item is decided while the sheet is built.
        // The old value returns at the end of each round.
        ScopedEnv env("PSUI_ACP", acp);
        DocSheet s(DemoPpd());
        ASSERT_TRUE(s.Open());
        const bool on1252 = std::string(acp) == "1252";
        // The code page should affect just the one item, so the whole list of keys is compared and
        // not only the presence of TrueType.
        EXPECT_EQ(ActualKeys(s), ExpectedKeys(s.ui()->pPpd, on1252));
        // The devmode never keeps a substitution the sheet cannot show.
        if (!on1252) {
            EXPECT_FALSE(s.devmode().dmPrivate.dwFlags & DXF_TTSUBST);
        }
    }
}

TEST(DocumentTree, DuplexChoicesThePpdLacksAreHidden) {
    struct Case {
        const char* options;
        bool shortShown, longShown;
    };
    // Tumble means the short side and no tumble the long side. With only DuplexNoTumble in the
    // PPD, choice 1 is hidden and choice 2 stays visible.
    const Case cases[] = {
        {"*Duplex DuplexNoTumble: \"long\"\n", false, true},
        {"*Duplex DuplexTumble: \"short\"\n", true, false},
        {"*Duplex DuplexNoTumble: \"long\"\n*Duplex DuplexTumble: \"short\"\n", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        DocSheet s(Ppd(std::string(psui::test::query::kPageSizes) +
                       "*OpenUI *Duplex: PickOne\n*DefaultDuplex: None\n"
                       "*Duplex None: \"none\"\n" +
                       c.options + "*CloseUI: *Duplex\n"));
        ASSERT_TRUE(s.Open());
        const OPTITEM* duplex = s.Find(d::Duplex);
        ASSERT_NE(duplex, nullptr);
        // Choices the PPD lacks are hidden in place and not removed, so the positions keep their
        // meaning: 0 is none, 1 short side, 2 long side. Removing one would shift the selections
        // after it.
        const OPTPARAM* p = duplex->pOptType->pOptParam;
        EXPECT_FALSE(p[0].Flags & OPTPF_HIDE);
        EXPECT_EQ((p[1].Flags & OPTPF_HIDE) == 0, c.shortShown);
        EXPECT_EQ((p[2].Flags & OPTPF_HIDE) == 0, c.longShown);
    }
}

TEST(DocumentTree, AdvancedPageSetHasTheSameItems) {
    DocSheet normal(DemoPpd());
    DocSheet advanced(DemoPpd());
    ASSERT_TRUE(normal.Open(nullptr, CPSUI_PDLGPAGE_DOCPROP));
    ASSERT_TRUE(advanced.Open(nullptr, CPSUI_PDLGPAGE_ADVDOCPROP));
    // For a predefined page set the pointer field holds the small page identifier itself, so it is
    // compared as a number and must not be followed.
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(normal.sheet()->pDlgPage), CPSUI_PDLGPAGE_DOCPROP);
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(advanced.sheet()->pDlgPage), CPSUI_PDLGPAGE_ADVDOCPROP);
    // The page set changes where the items appear, not which fixed items are packed or their
    // order.
    EXPECT_EQ(ActualKeys(normal), ActualKeys(advanced));
    // On the standard page only the items the library places by DMPubID.
    const SheetView view = BuildSheetView(*normal.sheet(), "Demo");
    std::vector<std::string> standard;
    for (const ItemView& item : view.items)
        if (item.standardPage) standard.push_back(item.name);
    // Paper Size carries a DMPubID that the library knows and so moves to the standard page; Media
    // Type stays in the tree alone.
    EXPECT_NE(std::find(standard.begin(), standard.end(), "Paper Size"), standard.end());
    EXPECT_EQ(std::find(standard.begin(), standard.end(), "Media Type"), standard.end());
}

}  // namespace
}  // namespace psui::test::ui::document
