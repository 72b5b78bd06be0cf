// The sheet instance and the framework's services on a real printer of a
// scratch spool store: opening and building an instance, the packing of the
// installable-option items, message strings, forms, icons and the help file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/memory/heap.h"
#include "platform/spooler/spool_store.h"
#include "platform/spooler/spooler.h"
#include "resources/string_table.h"
#include "store/ppd_cache.h"
#include "settings/printer_data.h"
#include "tests/ui/ui_fixture.h"
#include "ui/document/constraint_marks.h"
#include "ui/document/items.h"
#include "ui/framework/items.h"
#include "ui/framework/services.h"

namespace psui::test::ui {
namespace {

// The printer sheet's installable-option run alone: a heading, then one item
// per installable feature with options.
BOOL PackInstallableOptions(ITEMPACK* pPack) {
    UIDATA* u = pPack->pUiData;
    PackOptItemGroupHeader(pPack, IDS_INSTALLABLE_OPTIONS, IDI_CPSUI_INSTALLABLE_OPTION, 1032);
    UIGROUP* first = u->pPpd->pUiGroups;
    // The installable features follow the document features in one linked list, so the first
    // cGroups nodes are skipped. With 5 document features the loop stops on the sixth node. The
    // null test ends it early if the list is shorter than its count.
    for (WORD i = 0; i < u->pPpd->cGroups && first != nullptr; ++i) first = first->pNext;
    // The record keeps at most MAX_PRINTER_FEATURES selections, while the PPD may have more
    // features. The widened array has to cover cInstallableGroups, so the packing below never
    // indexes the record itself. A null result makes the function return FALSE.
    auto selections = psui::ui::WidenSelections(u->printerData.aFeatures, MAX_PRINTER_FEATURES,
                                                u->pPpd->cInstallableGroups);
    return selections && PackPrinterFeatureItems(pPack, first, u->pPpd->cInstallableGroups, selections.get(),
                                                 u->hHeap);
}

TEST(SheetInstance, OpensWithItsOwnHeapAndBuildsTheSheet) {
    ScratchPrinter printer(ConstrainedPpd());
    auto u = Open(printer.handle());
    ASSERT_NE(u.get(), nullptr);
    EXPECT_TRUE(psui::ui::ValidUiData(u.get()));
    EXPECT_EQ(Text(u->pwstrDriverName), u"Query Test Printer");  // from the PPD's nickname
    EXPECT_EQ(u->devmode.dmPublic.dmSize, 220);
    EXPECT_EQ(u->printerData.wVersion, PRINTERDATA_VERSION);
    EXPECT_EQ(u->printerData.wSize, sizeof(PRINTERDATA));

    // Permission has to be set before the sheet is built, because it decides whether
    // CPSUIF_UPDATE_PERMISSION is among the flags checked below.
    u->bUpdatePermission = TRUE;
    COMPROPSHEETUI* sheet = PrepareDataForCommonUi(u.get(), CPSUI_PDLGPAGE_PRINTERPROP, PackInstallableOptions);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->cbSize, kCbComPropSheetUi);
    EXPECT_EQ(sheet->Flags, CPSUIF_ABOUT_CALLBACK | CPSUIF_UPDATE_PERMISSION);
    // Some pointer fields carry a small number instead of an address: here a string id, and for
    // pDlgPage the number of a standard page set. They must not be dereferenced.
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(sheet->pCallerName), IDS_POSTSCRIPT_DRIVER);
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(sheet->pDlgPage), CPSUI_PDLGPAGE_PRINTERPROP);
    EXPECT_EQ(sheet->UserData, reinterpret_cast<ULONG_PTR>(u.get()));
    EXPECT_EQ(sheet->IconID, IDI_CPSUI_POSTSCRIPT);
    EXPECT_EQ(sheet->pOptItemName, u->pwstrDriverName);

    // Heading, duplex unit, envelope feeder; the lists the items display.
    ASSERT_EQ(sheet->cOptItem, 3);
    const OPTITEM* items = sheet->pOptItem;
    // A heading has no option type, and its Sel holds an icon id instead of a selection. Code that
    // walks the items must look at pOptType before it treats Sel as an index.
    EXPECT_EQ(items[0].pOptType, nullptr);
    EXPECT_EQ(items[0].Sel, static_cast<LONG>(IDI_CPSUI_INSTALLABLE_OPTION));
    EXPECT_EQ(Text(items[1].pName), u"Duplex Unit");
    EXPECT_EQ(items[1].Level, 2);
    EXPECT_EQ(items[1].HelpIndex, 1032u);
    EXPECT_TRUE(items[1].Flags & OPTIF_CALLBACK);
    // An installable feature's item keeps the address of its UIGROUP in UserData, while fixed
    // items keep a small id there. ITEMID_LIMIT separates the two, so ids must stay below it.
    EXPECT_GE(items[1].UserData, ITEMID_LIMIT);
    ASSERT_EQ(items[1].pOptType->Type, TVOT_LISTBOX);
    ASSERT_EQ(items[1].pOptType->Count, 2);
    EXPECT_EQ(Text(items[1].pOptType->pOptParam[1].pData), u"Not Installed");
    EXPECT_EQ(items[1].pOptType->pOptParam[1].IconID, IDI_CPSUI_INSTALLABLE_OPTION);
    EXPECT_EQ(items[1].Sel, 1);  // the PPD's default, False
    EXPECT_EQ(u->cInputSlots, 3u);  // automatic selection, then both trays
    EXPECT_EQ(u->cCoverBins, 2u);
    EXPECT_GE(u->cForms, 3u);
    EXPECT_EQ(u->cCrdRgbSources, 0);  // no *ColorMatchDevice
}

// More installable features than the printer-sticky record keeps: the
// features past it have no selection and rule nothing out, and nothing reads
// past the record.
TEST(SheetInstance, FeaturesPastTheRecordsRoomTakeNoPartInTheMarks) {
    std::string body(psui::test::query::kPageSizes);
    body += "*OpenUI *InputSlot: PickOne\n*DefaultInputSlot: Upper\n*InputSlot Upper: \"u\"\n"
            "*InputSlot Lower: \"l\"\n*CloseUI: *InputSlot\n*OpenGroup: InstallableOptions\n";
    // Seventy Boolean features, Opt0 to Opt69, all False by default. Both constraints added after
    // the loop name a False option, so by the PPD alone both trays would be ruled out.
    for (int i = 0; i < 70; ++i) {
        const std::string f = "Opt" + std::to_string(i);
        body += "*OpenUI *" + f + ": Boolean\n*Default" + f + ": False\n*" + f + " True: \"\"\n*" + f +
                " False: \"\"\n*CloseUI: *" + f + "\n";
    }
    body += "*CloseGroup: InstallableOptions\n*UIConstraints: *Opt69 False *InputSlot Lower\n"
            "*UIConstraints: *Opt3 False *InputSlot Upper\n";
    ScratchPrinter printer(Ppd(body));
    auto u = Open(printer.handle());
    ASSERT_NE(u.get(), nullptr);
    ASSERT_EQ(u->pPpd->cInstallableGroups, 70);
    COMPROPSHEETUI* sheet = PrepareDataForCommonUi(u.get(), CPSUI_PDLGPAGE_PRINTERPROP, PackInstallableOptions);
    ASSERT_NE(sheet, nullptr);
    // One heading and 70 features. A feature without room in the record still gets its item; it
    // only has no stored selection.
    EXPECT_EQ(sheet->cOptItem, 71);

    // A paper source item made by hand, with automatic selection at 0, Upper at 1 and Lower at 2.
    // The flags start at zero, so a warning found afterwards was set by DocPropShowConstraints,
    // which is given the feature through the id in UserData.
    OPTPARAM params[3] = {};
    OPTTYPE type{kCbOptType, TVOT_LISTBOX, 0, 3, 0, 0, {}, {}, params};
    OPTITEM source{};
    source.pOptType = &type;
    source.UserData = psui::ui::docitem::InputSlot;
    DocPropShowConstraints(u.get(), &source, 1);
    EXPECT_TRUE(params[1].Flags & OPTPF_OVERLAY_WARNING_ICON);   // Opt3 is within the record
    EXPECT_FALSE(params[2].Flags & OPTPF_OVERLAY_WARNING_ICON);  // Opt69 is past it
}

TEST(SheetInstance, RecordFailingItsSelfPointerTestIsRefused) {
    ScratchPrinter printer(ConstrainedPpd());
    auto u = Open(printer.handle());
    ASSERT_NE(u.get(), nullptr);
    // The record holds its own address near its start and its end. A plain copy takes both over
    // unchanged, so they still name the original. Correcting the first alone isn't enough.
    UIDATA copy = *u.get();
    EXPECT_FALSE(psui::ui::ValidUiData(&copy));
    copy.pCheckStart = &copy;
    EXPECT_FALSE(psui::ui::ValidUiData(&copy));  // the end pointer still names the original
    EXPECT_FALSE(psui::ui::ValidUiData(nullptr));
}

TEST(SheetInstance, PrinterStickyCopyIsAlwaysAFullCurrentRecord) {
    ScratchPrinter printer(ConstrainedPpd());
    struct Case {
        DWORD cbStored;
        WORD wSize;
    };
    // Shorter than the record, the record exactly, and a longer value that
    // the store refuses as not a record at all.
    for (const Case c : {Case{40, 40}, Case{112, 112}, Case{112, 300}}) {
        // The stored value has exactly cbStored bytes, and the minimum keeps the copy within both
        // the vector and the header record. For 40, only the first 40 bytes of head are stored.
        std::vector<BYTE> stored(c.cbStored, 0);
        PRINTERDATA head{};
        head.wVersion = 0x0300;
        head.wSize = c.wSize;
        head.dwFreeMem = 777 * 1024;
        std::memcpy(stored.data(), &head, std::min<std::size_t>(c.cbStored, sizeof(head)));
        ASSERT_TRUE(SavePrinterDataToRegistry(printer.handle(), stored.data(), c.cbStored, REGINFO_PRINTERDATA));
        auto u = Open(printer.handle());
        ASSERT_NE(u.get(), nullptr);
        // Version and size must be the current ones whatever was stored, since later code relies
        // on a full record. The free memory, 777 * 1024 = 795648 bytes, has to come through
        // unchanged.
        EXPECT_EQ(u->printerData.wVersion, PRINTERDATA_VERSION) << c.cbStored;
        EXPECT_EQ(u->printerData.wSize, sizeof(PRINTERDATA)) << c.cbStored;
        EXPECT_EQ(u->printerData.dwFreeMem, 777u * 1024) << c.cbStored;
    }
}

TEST(SheetInstance, PrintersDevModeCountsOnlyWithinTheSpoolersBuffer) {
    ScratchPrinter printer(ConstrainedPpd());
    DRVDEVMODE landscape{};
    {
        auto u = Open(printer.handle());
        ASSERT_NE(u.get(), nullptr);
        landscape = u->devmode;
    }
    // The defaults must be portrait for the cases to mean anything: a 2 can then only come from
    // the stored devmode, and a 1 shows that it was left out.
    ASSERT_EQ(landscape.dmPublic.dmOrientation, 1);
    landscape.dmPublic.dmFields |= DM_ORIENTATION;
    landscape.dmPublic.dmOrientation = 2;
    struct Case {
        WORD dmDriverExtra;
        SHORT orientation;
    };
    // As stored, the printer's devmode wins over the defaults; one whose
    // private part would run far past the spooler's buffer is not read at all.
    for (const Case c : {Case{CB_DRVEXTRA, 2}, Case{60000, 1}}) {
        DRVDEVMODE stored = landscape;
        // Only the size claimed for the private part changes; the number of bytes stored stays the
        // same. With 60000 the record claims 220 + 60000 = 60220 bytes, far more than the spooler
        // holds.
        stored.dmPublic.dmDriverExtra = c.dmDriverExtra;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&stored);
        ASSERT_TRUE(psui::platform::spooler::SetPrinterDevMode(printer.name(), {bytes, bytes + sizeof(stored)}).ok());
        auto u = Open(printer.handle());
        ASSERT_NE(u.get(), nullptr);
        EXPECT_EQ(u->devmode.dmPublic.dmOrientation, c.orientation) << c.dmDriverExtra;
        EXPECT_EQ(u->devmode.dmPublic.dmDriverExtra, CB_DRVEXTRA);
    }
}

TEST(SheetInstance, ThousandInstancesLeaveNothingBehind) {
    ScratchPrinter printer(ConstrainedPpd());
    Open(printer.handle());  // the cache holds the image from here on
    // The baseline is taken after the first instance is gone but with the PPD image already
    // cached. Taken earlier, the image itself would look like a leak.
    const std::size_t heaps = psui::platform::heap::LiveHeaps(), bytes = psui::platform::heap::LiveBytes();
    for (int i = 0; i < 1000; ++i) {
        auto u = Open(printer.handle());
        ASSERT_NE(u.get(), nullptr);
        ASSERT_NE(PrepareDataForCommonUi(u.get(), CPSUI_PDLGPAGE_PRINTERPROP, PackInstallableOptions), nullptr);
    }
    EXPECT_EQ(psui::platform::heap::LiveHeaps(), heaps);
    EXPECT_EQ(psui::platform::heap::LiveBytes(), bytes);
    // The image may stay in the cache, but no instance may still hold a reference to it once it
    // has been freed.
    EXPECT_EQ(psui::store::GetPpdCacheState().cacheRefCount, 0);
}

TEST(SheetInstance, OutOfMemoryAnywhereFailsCleanly) {
    ScratchPrinter printer(ConstrainedPpd());
    Open(printer.handle());
    const std::size_t heaps = psui::platform::heap::LiveHeaps();
    bool built = false;
    for (long n = 0; n < 64 && !built; ++n) {
        // With n at 0 the first allocation fails, and each pass lets one more succeed, so the
        // failure moves step by step through opening and building. The loop ends with the first
        // pass that builds the sheet.
        psui::platform::heap::SetFailAfter(n);
        UIDATA* u = FillUiData(printer.handle(), nullptr);
        if (u != nullptr) built = PrepareDataForCommonUi(u, CPSUI_PDLGPAGE_PRINTERPROP, PackInstallableOptions);
        // Failing is switched off before the cleanup and the checks, so that they run under normal
        // conditions. FreeUiData is also reached with null, when FillUiData itself failed.
        psui::platform::heap::SetFailAfter(-1);
        psui::ui::FreeUiData(u);
        EXPECT_EQ(psui::platform::heap::LiveHeaps(), heaps) << n;
        EXPECT_EQ(psui::store::GetPpdCacheState().cacheRefCount, 0) << n;
    }
    // Without this the loop could run out at 64 with a failure in every pass, and the test would
    // pass without having reached a complete sheet.
    EXPECT_TRUE(built);
}

TEST(PrinterFeatureItems, GroupWithoutOptionsGivesNoItemButUsesItsByte) {
    HANDLE heap = HeapCreate(0, UIHEAP_INITIAL_SIZE, 0);
    UIOPTION yes{nullptr, const_cast<char*>("Yes"), 0, const_cast<char*>(""), nullptr};
    UIOPTION no{nullptr, const_cast<char*>("No"), 0, nullptr, nullptr};
    // The one "No" option serves two lists: it is the second choice of Third and the only choice
    // of First, whose list starts at it.
    yes.pNext = &no;
    UIGROUP third{};
    third.pstrName = const_cast<char*>("Third");
    third.pOptions = &yes;
    third.cbOption = sizeof(UIOPTION);
    UIGROUP empty{};
    empty.pstrName = const_cast<char*>("Empty");
    empty.pNext = &third;
    UIGROUP first{};
    first.pstrName = const_cast<char*>("First");
    first.pstrXlation = const_cast<char*>("First Option");
    first.pOptions = &no;
    first.cbOption = sizeof(UIOPTION);
    first.pNext = &empty;
    // One byte for each group in list order. The 7 belongs to the group without options and is no
    // valid index for any list here. If that group didn't use up its byte, Third would be given
    // the 7.
    const BYTE selections[] = {0, 7, 1};

    UIDATA u{};
    u.hHeap = heap;
    // With no arrays in the pack, the call only counts the items and option types. That tells a
    // caller how much to allocate before a second call fills them in.
    ITEMPACK pack{};
    pack.pUiData = &u;
    ASSERT_TRUE(PackPrinterFeatureItems(&pack, &first, 3, selections, heap));
    EXPECT_EQ(pack.cItems, 2);
    EXPECT_EQ(pack.cOptTypes, 2);

    OPTITEM items[2] = {};
    OPTTYPE types[2] = {};
    // The counts start at zero again for the filling pass. Both passes must take the same groups
    // and selections, or the arrays wouldn't fit what was counted.
    pack = {0, 0, items, types, &u, 0};
    ASSERT_TRUE(PackPrinterFeatureItems(&pack, &first, 3, selections, heap));
    EXPECT_EQ(Text(items[0].pName), u"First Option");
    EXPECT_EQ(items[0].Sel, 0);
    EXPECT_EQ(Text(items[1].pName), u"Third");
    EXPECT_EQ(items[1].Sel, 1);  // the third byte, not the second
    EXPECT_EQ(items[1].UserData, reinterpret_cast<ULONG_PTR>(&third));
    EXPECT_EQ(Text(items[1].pOptType->pOptParam[0].pData), u"Yes");  // empty translation: the keyword
    // The pack is left pointing just past the last item written, which is where the next packing
    // function goes on.
    EXPECT_EQ(pack.pItem, items + 2);
    HeapDestroy(heap);
}

TEST(ItemTemplate, FillsTheItemFromItsWordsAndKeepsFlagsAlreadySet) {
    HANDLE heap = HeapCreate(0, UIHEAP_INITIAL_SIZE, 0);
    UIDATA u{};
    u.hHeap = heap;
    // The checks below show how the words are read: 131 is the name's string id, 8 the item's id,
    // 1030 the help index. Two parameters follow, each with a text id and an icon id.
    static const ITEMINFO ItemInfo = {131, 2, 0, 8, 1030, 2, TVOT_UDARROW, {{133, 0}, {0, 5}}};
    OPTITEM item{};
    OPTTYPE type{};
    // A flag set beforehand must survive, so the template has to add its own flag to the field
    // instead of assigning it.
    item.Flags = OPTIF_COLLAPSE;
    ITEMPACK pack{0, 0, &item, &type, &u, 0};
    ASSERT_TRUE(PackOptItemTemplate(&pack, &ItemInfo, 45));
    EXPECT_EQ(item.Flags, OPTIF_COLLAPSE | OPTIF_CALLBACK);
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(item.pName), 131u);
    EXPECT_EQ(item.Level, 2);
    EXPECT_EQ(item.UserData, 8u);
    EXPECT_EQ(item.HelpIndex, 1030u);
    EXPECT_EQ(item.Sel, 45);
    EXPECT_EQ(item.pOptType, &type);
    EXPECT_EQ(type.cbSize, kCbOptType);
    EXPECT_EQ(type.Type, TVOT_UDARROW);
    ASSERT_EQ(type.Count, 2);
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(type.pOptParam[0].pData), 133u);
    EXPECT_EQ(type.pOptParam[1].IconID, 5u);
    EXPECT_EQ(type.pOptParam[1].cbSize, kCbOptParam);
    EXPECT_EQ(pack.cItems, 1);
    EXPECT_EQ(pack.cOptTypes, 1);

    psui::platform::heap::SetFailAfter(0);
    OPTPARAM* params = FillOutOptType(&type, TVOT_LISTBOX, 5000, heap);  // needs a new block
    psui::platform::heap::SetFailAfter(-1);
    EXPECT_EQ(params, nullptr);
    HeapDestroy(heap);
}

TEST(MessageStrings, IdRangesDecideWhereTheTextComesFrom) {
    struct Call {
        int count = 0;
        UINT function = 0;
        LPARAM lParam2 = 0;
    };
    // The service is a plain function pointer, so the lambda can't capture and records its calls
    // in a static. That outlives the test, hence the reset before use in case the test is
    // repeated.
    static Call call;
    call = {};
    auto service = [](HANDLE, UINT function, LPARAM lParam1, LPARAM lParam2) -> LONG_PTR {
        ++call.count;
        call.function = function;
        call.lParam2 = lParam2;
        // Eight characters are copied, seven letters and the terminator. The return value of 7
        // leaves the terminator out.
        std::memcpy(reinterpret_cast<WCHAR*>(lParam1), u"Library", 8 * sizeof(WCHAR));
        return 7;
    };
    const MSGSTRLIB lib{service, nullptr};
    WCHAR buffer[CCH_MSGSTR];

    EXPECT_EQ(Text(GetMsgStr(buffer, 64700, &lib)), u"Library");
    EXPECT_EQ(call.function, CPSFUNC_LOAD_CPSUI_STRINGW);
    // One parameter carries two numbers: the string id in the high word and the size of the
    // buffer, in characters, in the low word.
    EXPECT_EQ(call.lParam2, static_cast<LPARAM>((64700u << 16) | CCH_MSGSTR));

    EXPECT_EQ(Text(GetMsgStr(buffer, IDS_POSTSCRIPT_DRIVER, &lib)), u"PostScript Driver");
    EXPECT_EQ(Text(GetMsgStr(buffer, 64699, &lib)), u"");  // the module's range, no such string
    // The count is still 1 after two more lookups, so ids up to 64699 never reach the library.
    // 64700 is the first that does.
    EXPECT_EQ(call.count, 1);

    const WCHAR* text = u"As it is";
    // A value too large to be an id is taken as a pointer to the text and comes back as the same
    // address, not as a copy in the buffer.
    EXPECT_EQ(GetMsgStr(buffer, reinterpret_cast<ULONG_PTR>(text), &lib), text);
    EXPECT_EQ(Text(GetMsgStr(buffer, 64700, nullptr)), u"");  // no library: nothing to ask
}

TEST(FormIcons, EnvelopeNamesGetTheEnvelopeIcon) {
    // The icon depends on a whole word between blanks, in any case and at any place in the name.
    // "DL  Env" has one, while "Environment" and "Env." only begin like one.
    const struct {
        const WCHAR* name;
        ULONG_PTR icon;
    } cases[] = {
        {u"Env #10", IDI_CPSUI_ENVELOPE},      {u"ENVELOPE C5", IDI_CPSUI_ENVELOPE},
        {u"Envelopes Monarch", IDI_CPSUI_ENVELOPE}, {u"  env", IDI_CPSUI_ENVELOPE},
        {u"DL  Env", IDI_CPSUI_ENVELOPE},      {u"Environment", IDI_CPSUI_STD_FORM},
        {u"Env.", IDI_CPSUI_STD_FORM},         {u"Letter", IDI_CPSUI_STD_FORM},
        {u"", IDI_CPSUI_STD_FORM},             {u"En", IDI_CPSUI_STD_FORM},
    };
    for (const auto& c : cases) EXPECT_EQ(GetFormIconID(c.name), c.icon) << std::string(c.name, c.name + 3);
}

TEST(FormNames, FoundByNameOrThroughThePpdsPaperName) {
    ScratchPrinter printer(ConstrainedPpd());
    auto u = Open(printer.handle());
    ASSERT_NE(u.get(), nullptr);
    ASSERT_NE(PrepareDataForCommonUi(u.get(), CPSUI_PDLGPAGE_PRINTERPROP, PackInstallableOptions), nullptr);
    std::vector<std::u16string> names;
    // The names lie in entries of a fixed CCH_FORMNAME_ENTRY characters, so name i starts at i
    // times that length. The position in this list is the index that FindFormNameIndex returns.
    for (DWORD i = 0; i < u->cForms; ++i) names.push_back(Text(u->pFormNames + i * CCH_FORMNAME_ENTRY));
    const auto position = [&](const std::u16string& n) {
        return static_cast<WORD>(std::find(names.begin(), names.end(), n) - names.begin());
    };
    ASSERT_LT(position(u"Legal"), names.size());
    EXPECT_EQ(FindFormNameIndex(u.get(), u"Legal"), position(u"Legal"));
    // Not in the list as written: the database form, then the PPD's name for its paper.
    EXPECT_EQ(FindFormNameIndex(u.get(), u"legal"), position(u"Legal"));
    ASSERT_LT(position(u"US Letter"), names.size());
    EXPECT_EQ(FindFormNameIndex(u.get(), u"letter"), position(u"US Letter"));
    // An unknown name and a null one both give 0, which is also the index of the first form. The
    // result alone doesn't tell a caller whether the name was found.
    EXPECT_EQ(FindFormNameIndex(u.get(), u"No Such Form"), 0);
    EXPECT_EQ(FindFormNameIndex(u.get(), nullptr), 0);
}

TEST(HelpFile, DriversOwnFileElseTheDefaultInTheDriverDirectory) {
    ScratchPrinter printer(ConstrainedPpd());
    HANDLE heap = HeapCreate(0, UIHEAP_INITIAL_SIZE, 0);
    DWORD needed = 0;
    // The first call has no buffer and only reports the size needed. That size is in bytes, so it
    // is divided by the size of a character for the vector, with one element to spare for a
    // terminator.
    GetPrinterDriverDirectoryW(nullptr, nullptr, 1, nullptr, 0, &needed);
    std::vector<WCHAR> dir(needed / sizeof(WCHAR) + 1);
    ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(dir.data()), needed,
                                           &needed));
    EXPECT_EQ(Text(GetHelpFileName(printer.handle(), heap)), Text(dir.data()) + u"/orvane.hlp");

    const auto help = psui::test::query::WriteFile(printer.dir().path() / "own.hlp", "help");
    ASSERT_TRUE(psui::platform::spooler::AddPrinter({"With Help", "", printer.DataFile(), help}).ok());
    HANDLE withHelp = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    ASSERT_TRUE(OpenPrinterW(u"With Help", &withHelp, &defaults));
    // The name is copied into a string of its own, so it can still be used after the printer is
    // closed and the heap that GetHelpFileName was given is destroyed.
    const std::u16string got = Text(GetHelpFileName(withHelp, heap));
    EXPECT_TRUE(got.ends_with(u"own.hlp")) << std::string(got.begin(), got.end());
    ClosePrinter(withHelp);
    HeapDestroy(heap);
}

}  // namespace
}  // namespace psui::test::ui
