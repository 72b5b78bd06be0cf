// The conversion entry point: its three modes, and what each failure leaves
// in the last error and in *pcbNeeded.
#include "devmode/devmode.h"
#include "devmode_fixture.h"
#include "platform/spooler/spool_store.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using psui::test::devmode::RawRecord;

namespace {

constexpr DWORD NOT_SET = 0xDEAD;  // last error a failure must leave alone
constexpr LONG UNCHANGED = -7;     // marks *pcbNeeded values that must not move

// Each row is one call that must return 0. The sizes come from the two layouts: 220 + 868 = 1088
// bytes for the driver's own record, 188 + 112 = 300 for the earlier generation, so 1087 and 299
// are each one byte short.
struct FailureCase {
    const char* what;
    DWORD fMode;
    bool withOutput;
    LONG cbGiven;
    WORD inSize;  // 0: a valid 1088-byte input; else a record of this size and version 0
    DWORD lastError;
    LONG cbAfter;  // UNCHANGED: as given
};

// A missing or short output is reported by mode: CDM_CONVERT sets ERROR_INVALID_PARAMETER and
// leaves the size alone, the other two set ERROR_INSUFFICIENT_BUFFER and store the size needed.
TEST(CommonDrvConvertDevmode, FailuresSetTheErrorAndSizeOfTheirMode) {
    const FailureCase cases[] = {
        {"convert without output", CDM_CONVERT, false, 1088, 0, ERROR_INVALID_PARAMETER, UNCHANGED},
        {"convert into a smaller buffer", CDM_CONVERT, true, 1087, 0, ERROR_INVALID_PARAMETER, UNCHANGED},
        {"convert a buffer too small for a header", CDM_CONVERT, true, 10, 0, ERROR_INVALID_PARAMETER, UNCHANGED},
        {"convert an unknown generation", CDM_CONVERT, true, 1088, 100, ERROR_INVALID_PARAMETER, UNCHANGED},
        {"earlier generation without output", CDM_CONVERT351, false, 300, 0, ERROR_INSUFFICIENT_BUFFER, 300},
        {"earlier generation, 299 bytes", CDM_CONVERT351, true, 299, 0, ERROR_INSUFFICIENT_BUFFER, 300},
        {"earlier generation of an unknown one", CDM_CONVERT351, true, 300, 100, ERROR_INVALID_PARAMETER, UNCHANGED},
        {"default without output", CDM_DRIVER_DEFAULT, false, 1088, 0, ERROR_INSUFFICIENT_BUFFER, 1088},
        {"default into 1087 bytes", CDM_DRIVER_DEFAULT, true, 1087, 0, ERROR_INSUFFICIENT_BUFFER, 1088},
    };
    for (const FailureCase& c : cases) {
        RawRecord in = c.inSize ? RawRecord(c.inSize, 0, 0) : RawRecord(220, 868, 0x0401);
        // The buffer really holds 1088 bytes in every row; a smaller one is only claimed through
        // cb, so a wrong write would still land in owned memory.
        RawRecord out(220, 868, 0x0401, 0x77, 0x88);
        LONG cb = c.cbGiven;
        SetLastError(NOT_SET);
        int r = CommonDrvConvertDevmode(u"P", in.dm(), in.size(), c.withOutput ? out.dm() : nullptr, &cb, c.fMode,
                                        psDriverVersions);
        EXPECT_EQ(r, 0) << c.what;
        EXPECT_EQ(GetLastError(), c.lastError) << c.what;
        EXPECT_EQ(cb, c.cbAfter == UNCHANGED ? c.cbGiven : c.cbAfter) << c.what;
    }
}

// A null size pointer is a failure, while the result 2 marks calls that are neither failed nor
// carried out: size and last error stay as they were.
TEST(CommonDrvConvertDevmode, NullSizeAndUnknownModes) {
    RawRecord in(220, 868, 0x0401);
    SetLastError(NOT_SET);
    EXPECT_EQ(CommonDrvConvertDevmode(u"P", in.dm(), in.size(), in.dm(), nullptr, CDM_CONVERT, psDriverVersions), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    LONG cb = 5;
    SetLastError(NOT_SET);
    EXPECT_EQ(CommonDrvConvertDevmode(u"P", in.dm(), in.size(), in.dm(), &cb, 3, psDriverVersions), 2);
    EXPECT_EQ(cb, 5);
    EXPECT_EQ(GetLastError(), NOT_SET);
    // The default mode takes a null input, and with room for all 1088 bytes it gets past the size
    // check that the 1087-byte row above fails.
    LONG cbDefault = 1088;
    EXPECT_EQ(CommonDrvConvertDevmode(u"P", nullptr, 0, in.dm(), &cbDefault, CDM_DRIVER_DEFAULT, psDriverVersions), 2);
    EXPECT_EQ(cbDefault, 1088);
}

TEST(DrvConvertDevMode, EarlierGenerationOfTheDriversRecord) {
    RawRecord in(220, 868, 0x0401, 0x11, 0x22);
    // The output header holds zero sizes, so the 188 + 112 layout must come from the mode and not
    // from the caller's buffer.
    RawRecord out(0, 0, 0, 0x00, 0x00, false, 400);
    LONG cb = static_cast<LONG>(out.size());
    ASSERT_TRUE(DrvConvertDevMode(nullptr, in.dm(), out.dm(), &cb, CDM_CONVERT351));
    EXPECT_EQ(cb, 300);
    EXPECT_EQ(out.dm()->dmSpecVersion, 0x0320);
    EXPECT_EQ(out.dm()->dmSize, 188);
    EXPECT_EQ(out.dm()->dmDriverVersion, 0x0350);
    EXPECT_EQ(out.dm()->dmDriverExtra, 112);
    EXPECT_EQ(std::memcmp(out.at(188), "PRIV", 4), 0);
    EXPECT_EQ(*out.at(299), 0x22);
    // The first byte past the 300 must keep its zero although the caller offered 400.
    EXPECT_EQ(*out.at(300), 0x00);
}

// A caller may convert its record in place: the earlier layout is written
// over the very bytes it is taken from.
TEST(DrvConvertDevMode, EarlierGenerationInPlaceTakesThePrivatePartFromWhereItWas) {
    RawRecord rec(220, 868, 0x0401, 0x11, 0x22);
    // The conversion overwrites its own source, so the expected bytes have to be saved first.
    std::vector<BYTE> original = rec.bytes;
    LONG cb = static_cast<LONG>(rec.size());
    ASSERT_TRUE(DrvConvertDevMode(nullptr, rec.dm(), rec.dm(), &cb, CDM_CONVERT351));
    EXPECT_EQ(cb, 300);
    EXPECT_EQ(rec.dm()->dmSize, 188);
    EXPECT_EQ(rec.dm()->dmDriverExtra, 112);
    // The comparison starts at 72 because the version and size words just before it are rewritten.
    EXPECT_EQ(std::memcmp(rec.at(72), original.data() + 72, 188 - 72), 0);
    // Source 220..331 and target 188..299 overlap, and the source offset is the old dmSize:
    // reading dmSize after it became 188 would take the wrong bytes.
    EXPECT_EQ(std::memcmp(rec.at(188), original.data() + 220, 112), 0);
}

TEST(DrvConvertDevMode, IntoALayoutTheCallerPrepared) {
    RawRecord in(188, 112, 0x0320, 0x11, 0x22);
    RawRecord out(220, 868, 0x0401, 0x77, 0x88);
    LONG cb = 1088;
    ASSERT_TRUE(DrvConvertDevMode(nullptr, in.dm(), out.dm(), &cb, CDM_CONVERT));
    EXPECT_EQ(cb, 1088);
    EXPECT_EQ(*out.at(187), 0x11);
    EXPECT_EQ(*out.at(188), 0x77);
    EXPECT_EQ(*out.at(220 + 111), 0x22);
    EXPECT_EQ(*out.at(220 + 112), 0x88);
}

TEST(DrvConvertDevMode, DefaultForAPrinterThatCannotBeOpenedFails) {
    // The store is a fresh directory with no printers in it, so the name can't be opened.
    psui::test::TempDir store;
    psui::platform::spooler::SelectStore(store.path());
    RawRecord out(0, 0, 0, 0, 0, false, 1088);
    LONG cb = 1088;
    SetLastError(NOT_SET);
    EXPECT_FALSE(DrvConvertDevMode(const_cast<PWSTR>(u"no such printer"), nullptr, out.dm(), &cb, CDM_DRIVER_DEFAULT));
    EXPECT_EQ(cb, 1088);
}

}  // namespace
