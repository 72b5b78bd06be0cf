// DrvDeviceCapabilities on printers in a scratch spool store: every code's
// answer, the list codes writing exactly count x entry size, and the -1
// answers for a printer, code or devmode that can't be used.
#include "query/device_caps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "devmode/devmode.h"
#include "tests/query/query_fixture.h"

namespace {

using namespace psui::test::query;

// Builds the printer behind most of these tests, and several expectations count its options: three
// *InputSlot entries plus *ManualFeed give the five bins, the two *Resolution entries give the two
// resolutions, and *Duplex adds DM_DUPLEX to the fields. Adding or reordering an option means
// updating those numbers.
const std::string kPrinterPpd = Ppd(std::string(kPageSizes) + R"(
*OpenUI *InputSlot: PickOne
*DefaultInputSlot: Upper
*InputSlot Upper/Upper Tray: "upper"
*InputSlot Lower/Lower Tray: "lower"
*InputSlot Envelope/Envelope Feeder: "envelope"
*CloseUI: *InputSlot
*OpenUI *ManualFeed: Boolean
*DefaultManualFeed: False
*ManualFeed True: "manual on"
*ManualFeed False: "manual off"
*CloseUI: *ManualFeed
*OpenUI *Duplex: PickOne
*DefaultDuplex: None
*Duplex None: "simplex"
*Duplex DuplexNoTumble: "long edge"
*CloseUI: *Duplex
*OpenUI *Resolution: PickOne
*DefaultResolution: 600dpi
*Resolution 300dpi: "300"
*Resolution 600dpi: "600"
*CloseUI: *Resolution
)");

// DM_DUPLEX is kept apart because it depends on the PPD: a printer without a *Duplex option
// reports the bare 0x14713, as RotatedLandscapeFromThePpd checks.
constexpr DWORD kDefaultFields = 0x14713 | DM_DUPLEX;

// With the defaults, a call passes no buffer and no devmode, which for a list code asks only for
// the count.
DWORD Caps(HANDLE hPrinter, WORD code, void* pOutput = nullptr, const DEVMODEW* pdm = nullptr) {
    return DrvDeviceCapabilities(hPrinter, u"Query Test", code, pOutput, pdm);
}

// Copies the first count entries out of the raw bytes, so T must be trivially copyable and the
// buffer must hold at least count of them. A smaller count than the buffer holds is fine.
template <typename T>
std::vector<T> Entries(const GuardedBuffer& buffer, DWORD count) {
    std::vector<T> out(count);
    std::memcpy(out.data(), const_cast<GuardedBuffer&>(buffer).data(), count * sizeof(T));
    return out;
}

// These codes answer through the return value alone. Each gets a real buffer anyway, to show that
// it stays untouched, and the last three codes show that an unknown one yields GDI_ERROR without
// writing either.
TEST(DeviceCapabilities, ValueCodesAnswerFromTheDefaultDevmode) {
    ScratchPrinter printer(kPrinterPpd);
    struct Case {
        WORD code;
        DWORD expected;
    } cases[] = {
        {DC_FIELDS, kDefaultFields},
        {DC_DUPLEX, 1},
        {DC_SIZE, 220},
        {DC_EXTRA, 868},
        {DC_VERSION, 0x401},
        {DC_DRIVER, 0x400},
        {DC_TRUETYPE, 6},
        {DC_ORIENTATION, 90},
        {DC_COPIES, 999},
        {0, GDI_ERROR},
        {19, GDI_ERROR},
        {0xFFFF, GDI_ERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        GuardedBuffer untouched(64);
        EXPECT_EQ(Caps(printer.handle(), c.code, untouched.data()), c.expected);
        EXPECT_TRUE(untouched.OnlyWritten(0));
    }
}

// Unlike the list codes, the count of 0 still comes with a write: a single terminating WCHAR, two
// bytes, when there is a buffer.
TEST(DeviceCapabilities, FileDependenciesAreAnEmptyList) {
    ScratchPrinter printer(kPrinterPpd);
    GuardedBuffer buffer(64);
    EXPECT_EQ(Caps(printer.handle(), DC_FILEDEPENDENCIES, buffer.data()), 0u);
    EXPECT_TRUE(buffer.OnlyWritten(sizeof(WCHAR)));
    EXPECT_EQ(buffer.as<WCHAR>()[0], 0);
    EXPECT_EQ(Caps(printer.handle(), DC_FILEDEPENDENCIES), 0u);
}

TEST(DeviceCapabilities, ListCodesWriteExactlyCountEntries) {
    ScratchPrinter printer(kPrinterPpd);
    struct Case {
        WORD code;
        std::size_t cbEntry;
    } cases[] = {
        {DC_PAPERS, sizeof(WORD)},
        {DC_PAPERSIZE, sizeof(PAPERSIZEENTRY)},
        {DC_BINS, sizeof(WORD)},
        {DC_BINNAMES, CCH_BINNAME_ENTRY * sizeof(WCHAR)},
        {DC_ENUMRESOLUTIONS, sizeof(RESOLUTIONENTRY)},
        {DC_PAPERNAMES, CCH_PAPERNAME_ENTRY * sizeof(WCHAR)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        DWORD count = Caps(printer.handle(), c.code);
        // Must come before the buffer is sized: GDI_ERROR is the largest DWORD, so count + 1 would
        // wrap to 0. The check for a nonzero count keeps the write test from passing on an empty
        // list.
        ASSERT_NE(count, GDI_ERROR);
        ASSERT_GT(count, 0u);
        // One entry more than announced, so that an extra entry lands in the buffer and is seen by
        // OnlyWritten.
        GuardedBuffer buffer((count + 1) * c.cbEntry);
        EXPECT_EQ(Caps(printer.handle(), c.code, buffer.data()), count);
        EXPECT_TRUE(buffer.OnlyWritten(count * c.cbEntry));
    }
}

TEST(DeviceCapabilities, ListContents) {
    ScratchPrinter printer(kPrinterPpd);
    HANDLE h = printer.handle();

    // Paper numbers are database positions: forms no page size holds leave
    // gaps (3 Tabloid, 4 Ledger, 8 A3, ...).
    DWORD cPapers = Caps(h, DC_PAPERS);
    ASSERT_NE(cPapers, GDI_ERROR);
    GuardedBuffer papers(cPapers * sizeof(WORD));
    ASSERT_EQ(Caps(h, DC_PAPERS, papers.data()), cPapers);
    std::vector<WORD> numbers = Entries<WORD>(papers, cPapers);
    // Guards the begin() + 5 on the next line against a shorter list.
    ASSERT_GE(numbers.size(), 5u);
    EXPECT_EQ(std::vector<WORD>(numbers.begin(), numbers.begin() + 5), (std::vector<WORD>{1, 2, 5, 6, 7}));
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));

    GuardedBuffer sizes(cPapers * sizeof(PAPERSIZEENTRY));
    ASSERT_EQ(Caps(h, DC_PAPERSIZE, sizes.data()), cPapers);
    PAPERSIZEENTRY letter = Entries<PAPERSIZEENTRY>(sizes, 1)[0];
    EXPECT_EQ(letter.cx, 2159);  // 215.9 mm
    EXPECT_EQ(letter.cy, 2794);

    GuardedBuffer names(cPapers * CCH_PAPERNAME_ENTRY * sizeof(WCHAR));
    ASSERT_EQ(Caps(h, DC_PAPERNAMES, names.data()), cPapers);
    // Names run parallel to the numbers by index, not by paper number: index 2 is Legal because
    // numbers[2] is 5.
    std::vector<std::u16string> paperNames = Names(names.as<WCHAR>(), cPapers, CCH_PAPERNAME_ENTRY);
    EXPECT_EQ(paperNames[0], u"Letter");
    EXPECT_EQ(paperNames[2], u"Legal");

    GuardedBuffer bins(5 * sizeof(WORD));
    ASSERT_EQ(Caps(h, DC_BINS, bins.data()), 5u);
    // The three *InputSlot options are numbered from 256 in PPD order, between the entries 15 and
    // 4, which the names below pair with Automatically Select and Manual Feed.
    EXPECT_EQ(Entries<WORD>(bins, 5), (std::vector<WORD>{15, 256, 257, 258, 4}));
    GuardedBuffer binNames(5 * CCH_BINNAME_ENTRY * sizeof(WCHAR));
    ASSERT_EQ(Caps(h, DC_BINNAMES, binNames.data()), 5u);
    EXPECT_EQ(Names(binNames.as<WCHAR>(), 5, CCH_BINNAME_ENTRY),
              (std::vector<std::u16string>{u"Automatically Select", u"Upper Tray", u"Lower Tray",
                                           u"Envelope Feeder", u"Manual Feed"}));

    GuardedBuffer resolutions(2 * sizeof(RESOLUTIONENTRY));
    ASSERT_EQ(Caps(h, DC_ENUMRESOLUTIONS, resolutions.data()), 2u);
    auto res = Entries<RESOLUTIONENTRY>(resolutions, 2);
    EXPECT_EQ(res[0].x, 300);
    EXPECT_EQ(res[1].y, 600);

    // Smallest: 6 3/4 Envelope's width (92.075 mm), Envelope B6's height
    // (125 mm); largest: Letter's width, Legal's height.
    EXPECT_EQ(Caps(h, DC_MINEXTENT), 920u | 1250u << 16);
    // Both extents pack the width in the low word and the height in the high word, in tenths of a
    // millimetre. Fractions are cut off, so 92.075 mm gives 920, and each axis is taken
    // separately, so the pair need not be a real form.
    EXPECT_EQ(Caps(h, DC_MAXEXTENT), 2159u | 3556u << 16);
}

// Minus90 turns the answer to 270, where kPrinterPpd gets 90. With no *Duplex option, DC_DUPLEX is
// 0 and its field bit is gone.
TEST(DeviceCapabilities, RotatedLandscapeFromThePpd) {
    ScratchPrinter printer(Ppd(std::string(kPageSizes) + "*LandscapeOrientation: Minus90\n"));
    EXPECT_EQ(Caps(printer.handle(), DC_ORIENTATION), 270u);
    EXPECT_EQ(Caps(printer.handle(), DC_DUPLEX), 0u);
    EXPECT_EQ(Caps(printer.handle(), DC_FIELDS), 0x14713u);
}

TEST(DeviceCapabilities, CallerDevmodeIsMergedOrRefusesEveryCode) {
    ScratchPrinter printer(kPrinterPpd);
    DRVDEVMODE dm{};
    dm.dmPublic.dmSize = sizeof(DEVMODEW);
    dm.dmPublic.dmSpecVersion = DM_SPECVERSION;
    // Only the fields flagged here count as set by the caller; the others keep the printer's
    // defaults, so the expected mask starts from kDefaultFields.
    dm.dmPublic.dmFields = DM_PAPERLENGTH | DM_PAPERWIDTH;
    dm.dmPublic.dmPaperWidth = 1000;
    dm.dmPublic.dmPaperLength = 2000;
    // A custom size leaves length and width as the only paper bits.
    EXPECT_EQ(Caps(printer.handle(), DC_FIELDS, nullptr, &dm.dmPublic),
              (kDefaultFields & ~(DM_PAPERSIZE | DM_FORMNAME)) | DM_PAPERLENGTH | DM_PAPERWIDTH);

    // A record of no known generation: even codes that don't read the
    // devmode answer -1.
    dm.dmPublic.dmSize = 100;
    dm.dmPublic.dmSpecVersion = 0;
    for (WORD code : {DC_BINS, DC_COPIES, DC_PAPERS}) {
        SCOPED_TRACE(code);
        GuardedBuffer untouched(64);
        EXPECT_EQ(Caps(printer.handle(), code, untouched.data(), &dm.dmPublic), GDI_ERROR);
        EXPECT_TRUE(untouched.OnlyWritten(0));
    }
}

TEST(DeviceCapabilities, PrinterWithoutItsPpdAnswersMinusOne) {
    ScratchPrinter printer(kPrinterPpd);
    std::filesystem::path ppd = printer.DataFile();
    std::filesystem::remove(ppd);
    // The .BPD beside the PPD goes too, so that the printer can't be answered for from it.
    // Removing a file that doesn't exist is no error here.
    std::filesystem::remove(std::filesystem::path(ppd).replace_extension(".BPD"));
    EXPECT_EQ(Caps(printer.handle(), DC_COPIES), GDI_ERROR);
    EXPECT_EQ(Caps(nullptr, DC_COPIES), GDI_ERROR);
}

}  // namespace
