// Writing the document items back: every item of the demo sheet changes only
// its own devmode fields (and the feature selection bytes its field mirrors),
// and the values written follow the item's rules: tray codes, form fields,
// colour, orientation, check boxes, the result callers compare with 0xFFFF,
// and the restore-defaults choice with its message boxes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/dialogs/dialogs.h"
#include "platform/sheets/front_end.h"
#include "tests/ui/doc_sheet_fixture.h"
#include "ui/document/document_properties.h"

namespace psui::test::ui::document {
namespace {

namespace d = psui::ui::docitem;

// A run of bytes inside DRVDEVMODE, counted from the start of the whole structure, not from its
// public or private half. The run is half-open: the byte at offset + size already belongs to
// something else.
struct Range {
    std::size_t offset, size;
};
// The field sits in a nested structure, so two offsets are added: that of dmPublic in DRVDEVMODE
// and that of the field in DEVMODEW. The result can be compared directly with the positions
// ChangedBytes reports.
#define PUB(f)                                                                      \
    Range {                                                                         \
        offsetof(DRVDEVMODE, dmPublic) + offsetof(DEVMODEW, f), sizeof(DEVMODEW::f) \
    }
// The same sum for the private half. For an array such as szSlotName the size is that of the whole
// buffer, so a write to any of its bytes is allowed.
#define PRIV(f)                                                                      \
    Range {                                                                          \
        offsetof(DRVDEVMODE, dmPrivate) + offsetof(DRVEXTRA, f), sizeof(DRVEXTRA::f) \
    }

// The whole selection array. Which byte a built-in feature uses depends on its wSortIndex in the
// opened PPD, unknown when this table is built, so items that mirror a feature are allowed the
// full array. Items of the PPD's own features are held to one byte in
// ExpectEveryItemWritesOnlyItsFields.
const Range kFeatures = PRIV(aFeatures);

// The fields each item may write.
const std::map<ULONG_PTR, std::vector<Range>> kFields = {
    {d::Orientation, {PUB(dmOrientation), PRIV(dwFlags)}},
    {d::Scale, {PUB(dmScale)}},
    {d::Copies, {PUB(dmCopies), PUB(dmCollate), kFeatures}},
    {d::ColorModel, {PRIV(colorModel), PUB(dmColor)}},
    {d::Duplex, {PUB(dmDuplex), kFeatures}},
    {d::TrueType, {PRIV(dwFlags)}},
    {d::Mirror, {PRIV(dwFlags)}},
    {d::Negative, {PRIV(dwFlags)}},
    {d::BlackText, {PRIV(dwFlags)}},
    {d::PageIndependence, {PRIV(dwFlags)}},
    {d::CompressBitmaps, {PRIV(dwFlags)}},
    {d::EdgeSmoothing, {PRIV(dwFlags)}},
    {d::Resolution, {PUB(dmPrintQuality), kFeatures}},
    {d::InputSlot, {PUB(dmDefaultSource), PRIV(szSlotName), kFeatures}},
    {d::OutputBin, {PRIV(outputBin), kFeatures}},
    {d::Halftone, {PRIV(halftoneType)}},
    {d::PageSizePolicy, {PRIV(pageSizePolicy)}},
    {d::AdvStaple, {PRIV(advStaple), kFeatures}},
    {d::Jog, {PRIV(jogOutput)}},
    {d::TraySwitch, {PRIV(traySwitch)}},
    {d::TonerSaver, {PRIV(tonerSaver)}},
    {d::FormName, {PUB(dmFields), PUB(dmPaperSize), PUB(dmFormName), PRIV(szFormName), kFeatures}},
    {d::BookletFold, {PRIV(bookletFold)}},
    {d::ScaleToFit, {PRIV(scaleToFit)}},
    {d::BookletSheets, {PRIV(bookletSheets)}},
    {d::BookletInnerMargin, {PRIV(bookletInnerMargin)}},
    {d::BookletStockThickness, {PRIV(bookletStockThickness)}},
    {d::CoverPage, {PRIV(coverPageSource), PRIV(printCoverPage)}},
    {d::InsertPage, {PRIV(insertPageSource), PRIV(printInsertPage)}},
    {d::PhysPaperSize, {PRIV(physPaperSize), PRIV(wszPhysPaperName)}},
    {d::PhysOrientation, {PRIV(physOrientation)}},
    {d::PageBorder, {PRIV(pageBorder)}},
    {d::FirstPageNumber, {PRIV(firstPage)}},
    {d::LastPageNumber, {PRIV(lastPage), PRIV(toEndOfDocument)}},
    {d::MarginExchange, {PRIV(marginExchange)}},
    {d::MarginTop, {PRIV(marginTop)}},
    {d::MarginBottom, {PRIV(marginBottom)}},
    {d::MarginLeft, {PRIV(marginLeft)}},
    {d::MarginRight, {PRIV(marginRight)}},
    {d::NupRows, {PRIV(nupRows)}},
    {d::NupCols, {PRIV(nupCols)}},
    {d::NupRowSpacing, {PRIV(nupRowSpacing)}},
    {d::NupColSpacing, {PRIV(nupColSpacing)}},
    {d::MultiImageMode, {PRIV(multiImageMode)}},
    {d::NupPageOrder, {PRIV(nupPageOrder)}},
    {d::EodType, {PRIV(eodType)}},
    {d::EodPosition, {PRIV(eodPosition)}},
    {d::MediaType, {PRIV(mediaType), kFeatures}},
    {d::RestoreDefaults, {PRIV(restoreChoice)}},
    {d::HeaderPage, {PRIV(headerSource), PRIV(printHeader)}},
    {d::FirstPageTray, {PRIV(firstPageSource), PRIV(printFirstPage)}},
    {d::TrailerPage, {PRIV(trailerSource), PRIV(printTrailer)}},
    {d::ColorHalftoneMode, {PRIV(colorHalftoneMode)}},
    {d::HalftoneText, {PRIV(htText)}},
    {d::HalftoneLineArt, {PRIV(htLineArt)}},
    {d::HalftoneImage, {PRIV(htImage)}},
    {d::CrdMode, {PRIV(crdMode)}},
    {d::CrdText, {PRIV(crdText)}},
    {d::CrdLineArt, {PRIV(crdLineArt)}},
    {d::CrdImage, {PRIV(crdImage)}},
    {d::CrdRgbSource, {PRIV(crdRgbSource)}},
    {d::IccColorMatch, {PRIV(iccColorMatch)}},
    {d::IccRgbSource, {PRIV(iccRgbSource)}},
    {d::IccSimulation, {PRIV(iccSimulation)}},
};

// The field an item stores its selection in as it stands, and its value.
DWORD PlainValue(const DRVDEVMODE& dm, const std::vector<Range>& fields) {
    // Only the first range of the list is read, so the order of ranges in kFields matters: the
    // field that holds the selection must come first. Four bytes are copied whatever the range's
    // size, so a narrower field would bring its neighbour's bytes into the value. The list must
    // not be empty.
    DWORD value = 0;
    std::memcpy(&value, reinterpret_cast<const BYTE*>(&dm) + fields.front().offset, sizeof value);
    return value;
}

// Compares the raw structures rather than named fields, so a stray write shows up even where no
// field was expected to change. Offsets come back in ascending order; a dmCopies going from 1 to 2
// yields just one, since only its low byte differs.
std::vector<std::size_t> ChangedBytes(const DRVDEVMODE& before, const DRVDEVMODE& after) {
    std::vector<std::size_t> out;
    const auto* a = reinterpret_cast<const BYTE*>(&before);
    const auto* b = reinterpret_cast<const BYTE*>(&after);
    for (std::size_t i = 0; i < sizeof(DRVDEVMODE); ++i)
        if (a[i] != b[i]) out.push_back(i);
    return out;
}

// With a range of offset 100 and size 2, bytes 100 and 101 are inside and 102 is not. An empty
// list accepts nothing.
bool Within(std::size_t byte, const std::vector<Range>& fields) {
    for (const Range& r : fields)
        if (byte >= r.offset && byte < r.offset + r.size) return true;
    return false;
}

// A different selection the host would accept: the next shown choice, or
// for a number the next value inside its range.
LONG OtherSelection(const OPTITEM& item) {
    // An up-down item has no list of choices: its second parameter carries the limits instead, the
    // lowest value in IconID and the highest in lParam. It has to be told apart first, because the
    // loop below would take its parameters for choices.
    const OPTTYPE& t = *item.pOptType;
    if (t.Type == TVOT_UDARROW) {
        const LONG low = static_cast<LONG>(t.pOptParam[1].IconID),
                   high = static_cast<LONG>(t.pOptParam[1].lParam);
        // In a range of 1 to 10, a selection of 5 becomes 6 and 10 wraps to 1. The max lifts a
        // selection lying below the range up to its lower limit. When both limits are equal the
        // result may equal the current value.
        return item.Sel < high ? std::max(item.Sel + 1, low) : low;
    }
    // Steps run from 1 to Count - 1, so the search goes once round the list and stops before
    // returning to the current choice. With four choices and selection 2 it tries 3, 0 and 1,
    // passing over hidden ones.
    for (WORD step = 1; step < t.Count; ++step) {
        const WORD k = static_cast<WORD>((item.Sel + step) % t.Count);
        if (!(t.pOptParam[k].Flags & OPTPF_HIDE)) return k;
    }
    // Getting the current selection back means there is no alternative. Callers have to allow for
    // that, since no other signal is given.
    return item.Sel;
}

// Has the same two trays as TwoTrayPpd; the *NUP and *VormelDocDevice lines are what differs. The
// cover-page and insert-page cases open their sheets on it.
std::string CoverPagePpd() {
    return Ppd(std::string(psui::test::query::kPageSizes) +
               "*NUP: True\n*VormelDocDevice: True\n"
               "*OpenUI *InputSlot: PickOne\n*DefaultInputSlot: Upper\n*InputSlot Upper/Upper Tray: \"u\"\n"
               "*InputSlot Lower/Lower Tray: \"l\"\n*CloseUI: *InputSlot\n");
}

// Works through one open sheet without resetting it, so choices pile up from item to item. Each
// comparison still concerns a single item, because the devmode is copied again just before that
// item is written. A failed ASSERT leaves this helper only; the calling test goes on.
void ExpectEveryItemWritesOnlyItsFields(DocSheet& s) {
    for (OPTITEM* item = s.begin(); item != s.end(); ++item) {
        // Must come before OtherSelection, which follows pOptType without checking it.
        if (item->pOptType == nullptr || item->pOptType->Count == 0) continue;
        SCOPED_TRACE("item " + std::to_string(item->UserData));
        // An item of the PPD's own features writes its feature's byte alone.
        const WORD feature = psui::ui::PpdFeatureOfItem(item->UserData);
        // Built for each item because the byte depends on the feature number found at run time. It
        // is a named variable since the iterator chosen below points into it and is used until the
        // end of the pass. For 0xFFFF, meaning no feature of the PPD, its entry is not consulted.
        const std::map<ULONG_PTR, std::vector<Range>> own = {
            {item->UserData, {Range{kFeatures.offset + feature, 1}}}};
        const auto fields = feature != 0xFFFF ? own.find(item->UserData) : kFields.find(item->UserData);
        // The end iterator has to come from the map that was searched, as iterators of two maps
        // can't be compared. An item missing from kFields fails here, so a new item on the sheet
        // needs an entry there.
        ASSERT_NE(fields, feature != 0xFFFF ? own.end() : kFields.end());
        const DRVDEVMODE before = s.devmode();
        const LONG other = OtherSelection(*item);
        // A check box still gives the item something to change, so it is skipped only when it has
        // neither another choice nor a box.
        if (other == item->Sel && item->pExtChkBox == nullptr) continue;  // a single choice
        item->Sel = other;
        if (item->pExtChkBox != nullptr) item->Flags ^= OPTIF_ECB_CHECKED;
        // Passing this item with a count of 1 keeps the other items from being written, so every
        // changed byte is this item's doing.
        UnpackDocumentPropertiesItems(s.ui(), &s.devmode(), item, 1);
        const auto changed = ChangedBytes(before, s.devmode());
        // Without this, an item that wrote nothing would pass, as the loop below would have no
        // bytes to test.
        EXPECT_FALSE(changed.empty());
        for (std::size_t byte : changed) EXPECT_TRUE(Within(byte, fields->second)) << "byte " << byte;
        // Items that keep their selection as it is: that number, in the first field.
        const BYTE type = item->pOptType->Type;
        // Picks the items to check by position: the first field must lie at or after nupRows in
        // DRVEXTRA. Reordering that structure therefore changes which items are covered, without
        // any failure. The items named are left out because they store something derived, such as
        // a tray code or paper code, or, for ColorModel, are checked in kWrites instead.
        const bool plain =
            fields->second.front().offset >= offsetof(DRVDEVMODE, dmPrivate) + offsetof(DRVEXTRA, nupRows) &&
            item->UserData != d::InputSlot && item->UserData != d::FormName &&
            item->UserData != d::CoverPage && item->UserData != d::InsertPage &&
            item->UserData != d::PhysPaperSize && item->UserData != d::HeaderPage &&
            item->UserData != d::FirstPageTray && item->UserData != d::TrailerPage &&
            item->UserData != d::ColorModel && feature == 0xFFFF;
        if (plain) {
            EXPECT_EQ(PlainValue(s.devmode(), fields->second), static_cast<DWORD>(item->Sel)) << int(type);
        }
    }
}

TEST(DocumentUnpack, EveryItemWritesOnlyItsOwnFields) {
    DocSheet demo(DemoPpd());
    ASSERT_TRUE(demo.Open());
    ExpectEveryItemWritesOnlyItsFields(demo);
    DocSheet cover(CoverPagePpd());
    ASSERT_TRUE(cover.Open());
    ExpectEveryItemWritesOnlyItsFields(cover);
}

// The selection byte of a built-in feature in the devmode.
BYTE FeatureByte(const DocSheet& s, WORD group) {
    // The group constant finds the feature, and the feature's wSortIndex finds its byte; the two
    // numbers need not match. A missing group is reported with EXPECT, since ASSERT can't be used
    // in a function that returns a value, and 0 is returned to avoid following a null pointer.
    const UIGROUP* g = s.ui()->pPpd->apBuiltinGroups[group];
    EXPECT_NE(g, nullptr);
    return g != nullptr ? s.devmode().dmPrivate.aFeatures[g->wSortIndex] : 0;
}

// The names are fixed-size buffers that may be filled to the last byte without a terminator, so
// the length search stops at n. The n passed must not exceed the buffer's size.
std::string Narrow(const char* s, std::size_t n) {
    return std::string(s, strnlen(s, n));
}

// One row of the table: open a sheet on the PPD, set one item, then let expect look at the devmode
// and at the value the write returned. The PPD is held as a function, so its text is built only
// when the row runs.
struct WriteCase {
    const char* name;
    std::string (*ppd)();
    ULONG_PTR item;
    // A negative number stands for the A4 form, whose place in the list is looked up once the
    // sheet is open.
    LONG sel;
    int checked;  // -1 leaves the check box as packed
    std::function<void(const DocSheet&, WORD result)> expect;
};

// Here the list of sources ends with a tray, while in DemoPpd it ends with manual feed. The pair
// shows that the last position alone doesn't make a source manual.
std::string TwoTrayPpd() {
    return Ppd(
        std::string(psui::test::query::kPageSizes) +
        "*OpenUI *InputSlot: PickOne\n*DefaultInputSlot: Upper\n"
        "*InputSlot Upper/Upper Tray: \"u\"\n*InputSlot Lower/Lower Tray: \"l\"\n*CloseUI: *InputSlot\n");
}

const WriteCase kWrites[] = {
    {"manual feed, the last source", DemoPpd, d::InputSlot, 5, -1,
     [](const DocSheet& s, WORD) {
         EXPECT_EQ(s.devmode().dmPublic.dmDefaultSource, DMBIN_MANUAL);
         EXPECT_EQ(Narrow(s.devmode().dmPrivate.szSlotName, 32), "Manual Feed");
     }},
    {"last source, a tray", TwoTrayPpd, d::InputSlot, 2, -1,
     [](const DocSheet& s, WORD) { EXPECT_EQ(s.devmode().dmPublic.dmDefaultSource, 255 + 2); }},
    {"first tray", DemoPpd, d::InputSlot, 1, -1,
     [](const DocSheet& s, WORD) {
         // The list begins with the form source, so trays start at selection 1 and their code is
         // 255 plus the selection: 1 gives 256 and 3 gives 258. The feature byte counts the PPD's
         // options without that extra entry, hence 0 below.
         EXPECT_EQ(s.devmode().dmPublic.dmDefaultSource, 256);
         EXPECT_EQ(Narrow(s.devmode().dmPrivate.szSlotName, 32), "Multipurpose Tray");
         EXPECT_EQ(s.devmode().dmPublic.dmFields & DM_DEFAULTSOURCE, DM_DEFAULTSOURCE);
         EXPECT_EQ(FeatureByte(s, UIGRP_INPUTSLOT), 0);
     }},
    {"source from the form", DemoPpd, d::InputSlot, 0, -1,
     [](const DocSheet& s, WORD) {
         EXPECT_EQ(s.devmode().dmPublic.dmDefaultSource, DMBIN_FORMSOURCE);
         // The form source is no tray of the PPD, so the slot name must be emptied; otherwise the
         // name of an earlier tray would stay beside the new code.
         EXPECT_EQ(Narrow(s.devmode().dmPrivate.szSlotName, 32), "");
     }},
    {"header page from the form", DemoPpd, d::HeaderPage, 0, 1,
     [](const DocSheet& s, WORD result) {
         EXPECT_EQ(s.devmode().dmPrivate.headerSource, static_cast<DWORD>(DMBIN_FORMSOURCE));
         // The field keeps the flag bit itself, not 1, so it has to be compared with
         // OPTIF_ECB_CHECKED.
         EXPECT_EQ(s.devmode().dmPrivate.printHeader, OPTIF_ECB_CHECKED);
         EXPECT_EQ(result, 0);
     }},
    {"trailer page from manual feed", DemoPpd, d::TrailerPage, 5, 0,
     [](const DocSheet& s, WORD result) {
         EXPECT_EQ(s.devmode().dmPrivate.trailerSource, static_cast<DWORD>(DMBIN_MANUAL));
         EXPECT_EQ(s.devmode().dmPrivate.printTrailer, 0u);
         // Page-source items return the selection itself, here 5, and not a feature index.
         EXPECT_EQ(result, 5);
     }},
    {"first page from tray 3", DemoPpd, d::FirstPageTray, 3, -1,
     [](const DocSheet& s, WORD) { EXPECT_EQ(s.devmode().dmPrivate.firstPageSource, 258u); }},
    {"colour output", DemoPpd, d::ColorModel, 0, -1,
     [](const DocSheet& s, WORD result) {
         // The list runs colour then monochrome, while DMCOLOR_COLOR is 2 and DMCOLOR_MONOCHROME
         // is 1, so the public field needs a translation. The private colorModel takes the
         // selection as it is.
         EXPECT_EQ(s.devmode().dmPublic.dmColor, DMCOLOR_COLOR);
         EXPECT_EQ(s.devmode().dmPrivate.colorModel, 0u);
         EXPECT_EQ(result, 0xFFFF);  // nothing the constraints look at
     }},
    {"monochrome output", DemoPpd, d::ColorModel, 1, -1,
     [](const DocSheet& s, WORD) { EXPECT_EQ(s.devmode().dmPublic.dmColor, DMCOLOR_MONOCHROME); }},
    {"portrait", DemoPpd, d::Orientation, 0, -1,
     [](const DocSheet& s, WORD) { EXPECT_EQ(s.devmode().dmPublic.dmOrientation, DMORIENT_PORTRAIT); }},
    {"landscape", DemoPpd, d::Orientation, 1, -1,
     [](const DocSheet& s, WORD) {
         // Both landscape choices share one public value; DXF_LSROTATE in the private flags is the
         // only thing that tells them apart.
         EXPECT_EQ(s.devmode().dmPublic.dmOrientation, DMORIENT_LANDSCAPE);
         EXPECT_FALSE(s.devmode().dmPrivate.dwFlags & DXF_LSROTATE);
     }},
    {"rotated landscape", DemoPpd, d::Orientation, 2, -1,
     [](const DocSheet& s, WORD) {
         EXPECT_EQ(s.devmode().dmPublic.dmOrientation, DMORIENT_LANDSCAPE);
         EXPECT_TRUE(s.devmode().dmPrivate.dwFlags & DXF_LSROTATE);
     }},
    {"short-edge duplex", DemoPpd, d::Duplex, 1, -1,
     [](const DocSheet& s, WORD result) {
         // Three numberings meet here. Selection 1 is short edge, DMDUP_HORIZONTAL is 3 and the
         // PPD option is 2; for long edge they are 2, 2 and 1. Storing the selection directly
         // would swap the two kinds of duplex in the feature byte.
         EXPECT_EQ(s.devmode().dmPublic.dmDuplex, DMDUP_HORIZONTAL);
         EXPECT_EQ(FeatureByte(s, UIGRP_DUPLEX), 2);  // "DuplexTumble" is the third option
         EXPECT_NE(result, 0xFFFF);
     }},
    {"long-edge duplex", DemoPpd, d::Duplex, 2, -1,
     [](const DocSheet& s, WORD) {
         EXPECT_EQ(s.devmode().dmPublic.dmDuplex, DMDUP_VERTICAL);
         EXPECT_EQ(FeatureByte(s, UIGRP_DUPLEX), 1);
     }},
    {"1200 dpi", DemoPpd, d::Resolution, 2, -1,
     [](const DocSheet& s, WORD) {
         // The public field holds the resolution in dpi, while the feature byte holds the position
         // in the list.
         EXPECT_EQ(s.devmode().dmPublic.dmPrintQuality, 1200);
         EXPECT_EQ(FeatureByte(s, UIGRP_RESOLUTION), 2);
     }},
    {"collated copies", DemoPpd, d::Copies, 4, 1,
     [](const DocSheet& s, WORD) {
         EXPECT_EQ(s.devmode().dmPublic.dmCopies, 4);
         EXPECT_EQ(s.devmode().dmPublic.dmCollate, DMCOLLATE_TRUE);
         // The option order runs against the public value: collated is DMCOLLATE_TRUE, which is 1,
         // but option 0, and uncollated is 0 but option 1.
         EXPECT_EQ(FeatureByte(s, UIGRP_COLLATE), 0);  // "True"
     }},
    {"uncollated copies", DemoPpd, d::Copies, 2, 0,
     [](const DocSheet& s, WORD) {
         EXPECT_EQ(s.devmode().dmPublic.dmCollate, DMCOLLATE_FALSE);
         EXPECT_EQ(FeatureByte(s, UIGRP_COLLATE), 1);
     }},
    {"A4", DemoPpd, d::FormName, -1, -1,
     [](const DocSheet& s, WORD) {
         const DEVMODEW& pub = s.devmode().dmPublic;
         // A set length or width bit makes those measurements override dmPaperSize, so both must
         // be cleared when a form is chosen, or the named form would not take effect.
         EXPECT_EQ(pub.dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH), 0u);
         EXPECT_EQ(pub.dmFields & (DM_PAPERSIZE | DM_FORMNAME), DM_PAPERSIZE | DM_FORMNAME);
         EXPECT_EQ(pub.dmPaperSize, DMPAPER_A4);
         EXPECT_EQ(std::u16string(pub.dmFormName), u"A4");
         EXPECT_EQ(Narrow(s.devmode().dmPrivate.szFormName, 32), "A4");
         EXPECT_EQ(FeatureByte(s, UIGRP_PAGESIZE), 3);  // the PPD's fourth page size
     }},
    {"physical paper A4", DemoPpd, d::PhysPaperSize, -1, -1,
     [](const DocSheet& s, WORD) {
         // What is stored is the paper code with the form's name, not the position in the list, so
         // the choice doesn't depend on the order of forms.
         EXPECT_EQ(s.devmode().dmPrivate.physPaperSize, static_cast<DWORD>(DMPAPER_A4));
         EXPECT_EQ(std::u16string(s.devmode().dmPrivate.wszPhysPaperName), u"A4");
     }},
    {"output bin", DemoPpd, d::OutputBin, 1, -1,
     [](const DocSheet& s, WORD result) {
         EXPECT_EQ(s.devmode().dmPrivate.outputBin, 1u);
         EXPECT_EQ(FeatureByte(s, UIGRP_OUTPUTBIN), 1);
         // For an item that mirrors a feature the result is that feature's wSortIndex, the same
         // number that locates its byte in aFeatures.
         EXPECT_EQ(result, s.ui()->pPpd->apBuiltinGroups[UIGRP_OUTPUTBIN]->wSortIndex);
     }},
    {"fold horizontally", DemoPpd, d::BookletFold, 1, -1,
     [](const DocSheet& s, WORD) { EXPECT_EQ(s.devmode().dmPrivate.bookletFold, 1u); }},
    {"to the end of the document", DemoPpd, d::LastPageNumber, 20, 0,
     [](const DocSheet& s, WORD) {
         EXPECT_EQ(s.devmode().dmPrivate.lastPage, 20u);
         EXPECT_EQ(s.devmode().dmPrivate.toEndOfDocument, 0u);
     }},
    {"cover page from the second slot", CoverPagePpd, d::CoverPage, 1, 1,
     [](const DocSheet& s, WORD result) {
         // This list has no form-source entry in front, so the code is 256 plus the selection: 1
         // gives 257 here, and 0 gives 256 for the insert page. For InputSlot the same two trays
         // sit one position later.
         EXPECT_EQ(s.devmode().dmPrivate.coverPageSource, 257u);
         EXPECT_EQ(s.devmode().dmPrivate.printCoverPage, OPTIF_ECB_CHECKED);
         EXPECT_EQ(result, 1);
     }},
    {"insert page from the first slot", CoverPagePpd, d::InsertPage, 0, 0,
     [](const DocSheet& s, WORD result) {
         EXPECT_EQ(s.devmode().dmPrivate.insertPageSource, 256u);
         EXPECT_EQ(s.devmode().dmPrivate.printInsertPage, 0u);
         EXPECT_EQ(result, 0);
     }},
    {"left margin", DemoPpd, d::MarginLeft, 720, -1,
     [](const DocSheet& s, WORD) {
         // The number goes in without scaling, and the opposite margin stays at 0.
         EXPECT_EQ(s.devmode().dmPrivate.marginLeft, 720u);
         EXPECT_EQ(s.devmode().dmPrivate.marginRight, 0u);
     }},
};

TEST(DocumentUnpack, ItemsWriteTheirRules) {
    for (const WriteCase& c : kWrites) {
        SCOPED_TRACE(c.name);
        // A new sheet for each row keeps one row's writes from reaching the next, so rows can be
        // added or moved freely.
        DocSheet s(c.ppd());
        ASSERT_TRUE(s.Open());
        OPTITEM* item = s.Find(c.item);
        ASSERT_NE(item, nullptr);
        LONG sel = c.sel;
        // The form list belongs to the opened sheet, so this can't be done before Open.
        if (sel < 0) sel = FormIndex(s.ui(), u"A4");
        // The box must be set before Choose writes the item, as the write takes the flag along
        // with the selection. A value of -1 matches neither line.
        if (c.checked == 1) item->Flags |= OPTIF_ECB_CHECKED;
        if (c.checked == 0) item->Flags &= ~OPTIF_ECB_CHECKED;
        // Choose runs first, because its result is an argument; expect gets the sheet by reference
        // and so sees the devmode already written.
        c.expect(s, s.Choose(c.item, sel));
    }
}

// Every item moved to another choice and written back at once: a sheet
// opened on the result shows each item on its new choice, so packing and
// writing agree on every field.
TEST(DocumentUnpack, ChoicesSurviveTheRoundTrip) {
    for (auto ppd : {DemoPpd, CoverPagePpd}) {
        DocSheet first(ppd());
        ASSERT_TRUE(first.Open());
        // Two parallel lists in item order, leaving out items without a type. The second loop must
        // skip by the same test, or k would pair an item with another one's values.
        std::vector<LONG> sels;
        std::vector<DWORD> checks;
        for (OPTITEM* item = first.begin(); item != first.end(); ++item) {
            if (item->pOptType == nullptr) continue;
            // Restore Defaults always opens on its second choice.
            if (item->UserData != d::RestoreDefaults) item->Sel = OtherSelection(*item);
            if (item->pExtChkBox != nullptr) item->Flags ^= OPTIF_ECB_CHECKED;
            sels.push_back(item->Sel);
            checks.push_back(item->Flags & OPTIF_ECB_CHECKED);
        }
        // All items go in one call, so an item that overwrote another's field would show up as a
        // wrong choice on the second sheet.
        UnpackDocumentPropertiesItems(first.ui(), &first.devmode(), first.begin(), first.sheet()->cOptItem);

        DocSheet second(ppd());
        // Only the address of the public half is passed, yet private choices are expected back
        // too, so the devmode handed over must be the one embedded in a full DRVDEVMODE.
        ASSERT_TRUE(second.Open(&first.devmode().dmPublic));
        // Stops the test on a different count, since k would otherwise run past the recorded
        // values.
        ASSERT_EQ(second.sheet()->cOptItem, first.sheet()->cOptItem);
        std::size_t k = 0;
        for (const OPTITEM* item = second.begin(); item != second.end(); ++item) {
            if (item->pOptType == nullptr) continue;
            SCOPED_TRACE("item " + std::to_string(item->UserData));
            EXPECT_EQ(item->Sel, sels[k]);
            EXPECT_EQ(item->Flags & OPTIF_ECB_CHECKED, checks[k]);
            ++k;
        }
    }
}

// Identifiers the sheet does not know, and installable-option items, write nothing.
TEST(DocumentUnpack, ForeignItemsWriteNothing) {
    DocSheet s(DemoPpd());
    ASSERT_TRUE(s.Open());
    // Zeroed items have a null pOptType, so they also show that writing decides by UserData before
    // it touches the type.
    OPTITEM foreign[2] = {};
    foreign[0].UserData = 99;
    // An installable-option item carries a pointer to its group as UserData instead of a small
    // identifier.
    foreign[1].UserData = reinterpret_cast<ULONG_PTR>(s.ui()->pPpd->pUiGroups);
    const DRVDEVMODE still = s.devmode();
    // 0xFFFF is the result when no item written concerns a feature.
    EXPECT_EQ(UnpackDocumentPropertiesItems(s.ui(), &s.devmode(), foreign, 2), 0xFFFF);
    EXPECT_EQ(std::memcmp(&still, &s.devmode(), sizeof still), 0);
}

// A selection outside a list names no entry: nothing is read past the lists.
TEST(DocumentUnpack, SelectionsOutsideTheListsWriteNothingFromThem) {
    DocSheet s(DemoPpd());
    ASSERT_TRUE(s.Open());
    for (ULONG_PTR id : {d::FormName, d::PhysPaperSize, d::Resolution}) {
        SCOPED_TRACE(id);
        const DRVDEVMODE before = s.devmode();
        // One below the list, the first index past it, and one far beyond. For a list of three
        // choices that is -1, 3 and 32767. The copy is taken once per item, so none of the three
        // may disturb the fields.
        for (LONG sel : {LONG{-1}, static_cast<LONG>(s.Find(id)->pOptType->Count), LONG{0x7FFF}}) {
            s.Choose(id, sel);
            EXPECT_EQ(s.devmode().dmPublic.dmPaperSize, before.dmPublic.dmPaperSize);
            EXPECT_EQ(s.devmode().dmPublic.dmPrintQuality, before.dmPublic.dmPrintQuality);
            EXPECT_EQ(s.devmode().dmPrivate.physPaperSize, before.dmPrivate.physPaperSize);
        }
    }
}

// Records the message boxes of the restore-defaults item and answers OK.
class MessageBoxes final : public psui::platform::sheets::FrontEnd {
public:
    // The test calls the callback directly and drives no sheet, so an empty action is enough here.
    psui::platform::sheets::UserAction NextAction(const psui::platform::sheets::SheetView&) override {
        return {};
    }
    bool ActionRefused(const psui::platform::sheets::UserAction&, const std::string&) override {
        return false;
    }
    std::optional<int> AnswerDialog(const psui::platform::sheets::DialogView& dialog) override {
        seen.push_back(dialog);
        return IDOK;
    }
    std::vector<psui::platform::sheets::DialogView> seen;
};

// Writing the item back only records the choice; the sheet's callback says
// what it means, on the change and again when the items are reverted.
TEST(DocumentUnpack, RestoreDefaultsSetsTheChoiceAndTheCallbackSaysSo) {
    DocSheet s(DemoPpd());
    ASSERT_TRUE(s.Open());
    MessageBoxes boxes;
    // Declared after boxes so that it is destroyed first; the registered front end thus never
    // outlives the object it points to.
    psui::platform::sheets::ScopedFrontEnd frontEnd(&boxes);
    OPTITEM* item = s.Find(d::RestoreDefaults);
    ASSERT_NE(item, nullptr);
    const struct {
        LONG sel;
        DWORD restoreChoice;
        const char* text;
    } cases[] = {
        {0, 0, "You must exit the driver now for defaults to take effect"},
        {1, 1, "You have canceled the restore"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sel);
        boxes.seen.clear();
        EXPECT_EQ(s.Choose(d::RestoreDefaults, c.sel), 0xFFFF);
        EXPECT_EQ(s.devmode().dmPrivate.restoreChoice, c.restoreChoice);
        EXPECT_TRUE(boxes.seen.empty()) << "writing back asks nobody";
        // The message must depend on the choice alone, so the same text is expected for both
        // reasons. The list is cleared for each one to make the count of 1 apply to that call.
        for (WORD reason : {WORD{CPSUICB_REASON_SEL_CHANGED}, WORD{CPSUICB_REASON_ITEMS_REVERTED}}) {
            boxes.seen.clear();
            // The previous selection passed is the other of the two choices: 1 when the item now
            // stands on 0, and 0 when it stands on 1.
            CPSUICBPARAM p{sizeof p, reason, s.sheet()->cOptItem, 0, 1 - c.sel, nullptr, s.begin(), item,
                           reinterpret_cast<ULONG_PTR>(s.ui()), 0};
            DocumentPropertyCallback(&p);
            EXPECT_EQ(s.devmode().dmPrivate.restoreChoice, c.restoreChoice);
            // An ASSERT, because the lines below read the first entry and would go out of bounds
            // if no box had been shown.
            ASSERT_EQ(boxes.seen.size(), 1u) << "reason " << reason;
            EXPECT_TRUE(boxes.seen[0].messageBox);
            EXPECT_EQ(boxes.seen[0].caption, "Restore driver Defaults");
            EXPECT_EQ(boxes.seen[0].text, c.text);
            EXPECT_EQ(boxes.seen[0].style, MB_OK | MB_SYSTEMMODAL);
        }
    }
}

}  // namespace
}  // namespace psui::test::ui::document
