// The printer-sticky record: defaults from the PPD and the locale, storage
// with its size value, and what an untrusted stored value is allowed to do.
#include "settings/printer_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/memory/global_memory.h"
#include "store/ppd_image.h"
#include "tests/settings/printer_data_fixture.h"

namespace {

using psui::test::HandPpd;
using psui::test::StorePrinter;

// Records come back as plain pointers that have to be released with GlobalFree, so the default
// deleter of unique_ptr would not match. A null result is fine, since unique_ptr doesn't call its
// deleter for null.
struct Freer {
    void operator()(void* p) const { GlobalFree(p); }
};
using RecordPtr = std::unique_ptr<PRINTERDATA, Freer>;

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    // The old value is copied before setenv runs, because the pointer getenv returns may not
    // survive a change to the environment. A null value removes the variable for the object's
    // life.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // A variable that did not exist before is removed again, not left behind as an empty string,
    // which getenv would report as present.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* name_;
    // Empty when the variable was not set, which is different from holding an empty string.
    std::optional<std::string> old_;
};

// Two installable features: 3 options (default 2) and 2 options (default 1).
class PrinterDataTest : public ::testing::Test {
protected:
    // A skip here also keeps the test body from running, so the tests can use the handle
    // unchecked. The order of the two calls fixes the positions in aFeatures: Tray3 is 0 and
    // Duplexer is 1.
    void SetUp() override {
        PSUI_REQUIRE_STORE(printer);
        ppd.AddInstallable("Tray3", 3, 2);
        ppd.AddInstallable("Duplexer", 2, 1);
    }
    // A value of the wrong length fails the test but doesn't stop it, so the copy is limited to
    // the shorter length. What a short value leaves out stays zero, and extra bytes are dropped.
    PRINTERDATA Stored() {
        PRINTERDATA pd{};
        std::vector<BYTE> bytes = printer.Get(u"PrinterData");
        EXPECT_EQ(bytes.size(), sizeof(pd));
        std::memcpy(&pd, bytes.data(), std::min(bytes.size(), sizeof(pd)));
        return pd;
    }
    // Writes raw bytes as the record, with a size value of its own choosing.
    void StoreRaw(const void* data, DWORD cb, DWORD sizeValue) {
        printer.SetDword(u"PrinterDataSize", sizeValue);
        printer.SetBinary(u"PrinterData", data, cb);
    }
    StorePrinter printer;
    HandPpd ppd;
};

TEST_F(PrinterDataTest, DefaultsComeFromThePpdAndFreeMem) {
    // The flags depend on these two variables, so they are pinned here; otherwise the check for
    // zero flags would depend on the machine running the test.
    ScopedEnv acp("PSUI_ACP", "1252");
    ScopedEnv country("PSUI_COUNTRY", "1");
    RecordPtr pd(GetPrinterProperties(printer.handle(), ppd.get()));
    ASSERT_NE(pd, nullptr);
    EXPECT_EQ(pd->wVersion, 0x0400);
    EXPECT_EQ(pd->wSize, 112);
    EXPECT_EQ(pd->dwFreeMem, 4u * 1024 * 1024);
    EXPECT_EQ(pd->dwJobTimeout, 30u);
    EXPECT_EQ(pd->dwWaitTimeout, 300u);
    EXPECT_EQ(pd->wChecksum, 0x1234);
    EXPECT_EQ(pd->dwFlags, 0u);
    EXPECT_EQ(pd->wFeatureCount, 2);
    // Get returns no bytes for a value it can't read, so a size of 0 shows that the defaults were
    // built in memory only.
    EXPECT_EQ(printer.Get(u"PrinterData").size(), 0u) << "reading stores nothing";

    struct Case {
        DWORD kilobytes;
        DWORD expected;
    };
    // FreeMem is stored in kilobytes and the record holds bytes. 64 KB is 65536 bytes, which is
    // raised to 102400. 4194303 * 1024 is 4294966272, just under 2^32, while 4194304 * 1024 is
    // exactly 2^32 and would wrap to 0 in a DWORD, so the PPD's 4 MB is expected instead.
    const Case cases[] = {
        {64, 102400},                           // not larger than the minimum
        {2048, 2097152},        {100, 102400},  // exactly the minimum
        {4194303, 4294966272u},                 // the largest that fits
        {4194304, 4u << 20},                    // would not fit: the PPD's figure stays
    };
    for (const Case& c : cases) {
        printer.SetDword(u"FreeMem", c.kilobytes);
        RecordPtr again(DefaultPrinterProperties(printer.handle(), ppd.get()));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->dwFreeMem, c.expected) << c.kilobytes;
    }
    printer.SetBinary(u"FreeMem", "\x01\x00", 2);  // not a REG_DWORD's 4 bytes
    RecordPtr shortValue(DefaultPrinterProperties(printer.handle(), ppd.get()));
    EXPECT_EQ(shortValue->dwFreeMem, 4u * 1024 * 1024);
}

TEST_F(PrinterDataTest, FlagsFollowTheLocaleAndCodePage) {
    struct Case {
        const char* acp;
        const char* country;
        DWORD flags;
    };
    // The code page and the country each control a flag of their own. The middle rows change one
    // at a time and the last changes both, which shows that neither flag hides the other.
    const Case cases[] = {
        {"1252", "1", 0},
        {"932", "1", PDF_IGNOREDEVFONT},
        {"1252", "49", PDF_METRIC},
        {"932", "81", PDF_METRIC | PDF_IGNOREDEVFONT},
    };
    for (const Case& c : cases) {
        // Both objects live for one pass of the loop, so the variables are restored before the
        // next case sets its own.
        ScopedEnv acp("PSUI_ACP", c.acp);
        ScopedEnv country("PSUI_COUNTRY", c.country);
        RecordPtr pd(DefaultPrinterProperties(printer.handle(), ppd.get()));
        ASSERT_NE(pd, nullptr);
        EXPECT_EQ(pd->dwFlags, c.flags) << c.acp << "/" << c.country;
    }
}

// The record is stored as written, so every byte of a new one is defined:
// the fields above, one selection per installable feature, zero elsewhere.
TEST_F(PrinterDataTest, NewRecordIsZeroOutsideItsFields) {
    ScopedEnv acp("PSUI_ACP", "1252");
    ScopedEnv country("PSUI_COUNTRY", "1");
    RecordPtr pd(DefaultPrinterProperties(printer.handle(), ppd.get()));
    ASSERT_NE(pd, nullptr);
    PRINTERDATA expected;
    // memset also clears padding between fields, which member initialisation need not do. The
    // comparison below covers the whole struct, so padding counts.
    std::memset(&expected, 0, sizeof expected);
    expected.wVersion = 0x0400;
    expected.wSize = 112;
    expected.dwFreeMem = 4u * 1024 * 1024;
    expected.dwJobTimeout = 30;
    expected.dwWaitTimeout = 300;
    expected.wChecksum = 0x1234;
    expected.wFeatureCount = 2;
    expected.aFeatures[0] = 2;
    expected.aFeatures[1] = 1;
    const auto* got = reinterpret_cast<const BYTE*>(pd.get());
    const auto* want = reinterpret_cast<const BYTE*>(&expected);
    // Comparing byte by byte names the offset of each difference, which a single memcmp could not.
    for (std::size_t i = 0; i < sizeof(PRINTERDATA); ++i) EXPECT_EQ(got[i], want[i]) << "offset " << i;
}

TEST_F(PrinterDataTest, SaveWritesRecordSizeFreeMemAndPrinterHT) {
    RecordPtr pd(GetPrinterProperties(printer.handle(), ppd.get()));
    // One byte less than 1 MB, so the division shows its rounding: 1048575 / 1024 gives 1023 in
    // FreeMem. The record itself keeps the exact byte count.
    pd->dwFreeMem = 1048575;
    pd->dwFlags |= PDF_PRINTERHT;
    pd->aFeatures[0] = 1;
    ASSERT_TRUE(SavePrinterProperties(printer.handle(), pd.get(), sizeof(PRINTERDATA)));
    EXPECT_EQ(printer.GetDword(u"FreeMem"), 1023u);
    EXPECT_EQ(printer.GetDword(u"PrinterHT"), 1u);
    EXPECT_EQ(printer.GetDword(u"PrinterDataSize"), 112u);
    PRINTERDATA stored = Stored();
    EXPECT_EQ(std::memcmp(&stored, pd.get(), sizeof(PRINTERDATA)), 0);

    // Reading back must give 1048575 again. Had the rounded FreeMem value taken precedence over
    // the stored record, the result would be 1023 * 1024 = 1047552.
    RecordPtr back(GetPrinterProperties(printer.handle(), ppd.get()));
    EXPECT_EQ(std::memcmp(back.get(), pd.get(), sizeof(PRINTERDATA)), 0);

    // Requests that must be refused: one byte more than the record holds, a record index equal to
    // the number of rows, and a negative index.
    EXPECT_FALSE(SavePrinterProperties(printer.handle(), pd.get(), sizeof(PRINTERDATA) + 1));
    EXPECT_FALSE(SavePrinterDataToRegistry(printer.handle(), pd.get(), 112, REGINFO_ROWS));
    EXPECT_EQ(GetPrinterDataFromRegistry(printer.handle(), nullptr, -1), nullptr);
}

TEST_F(PrinterDataTest, AnotherPpdKeepsSettingsButNotSelections) {
    RecordPtr pd(GetPrinterProperties(printer.handle(), ppd.get()));
    pd->dwFreeMem = 8 << 20;
    pd->dwJobTimeout = 77;
    // 0 is a valid choice for both features but the default of neither (2 and 1). The reset below
    // can therefore only come from the changed checksum, not from a range check.
    pd->aFeatures[0] = 0;
    pd->aFeatures[1] = 0;
    ASSERT_TRUE(SavePrinterProperties(printer.handle(), pd.get(), sizeof(PRINTERDATA)));

    // The checksum ties stored selections to their PPD. Changing it alone makes the same object
    // count as another PPD, with its options and defaults unchanged.
    ppd->wChecksum = 0x4321;
    RecordPtr next(GetPrinterProperties(printer.handle(), ppd.get()));
    EXPECT_EQ(next->dwFreeMem, 8u << 20);
    EXPECT_EQ(next->dwJobTimeout, 77u);
    EXPECT_EQ(next->wChecksum, 0x4321);
    EXPECT_EQ(next->aFeatures[0], 2);
    EXPECT_EQ(next->aFeatures[1], 1);
}

TEST_F(PrinterDataTest, UnsafeStoredRecordsAreNotUsed) {
    RecordPtr defaults(DefaultPrinterProperties(printer.handle(), ppd.get()));
    PRINTERDATA custom = *defaults;
    // Marks the stored record: a timeout of 99 means it was used, 30 means the PPD's default took
    // its place.
    custom.dwJobTimeout = 99;
    std::vector<BYTE> longer(200, 0xAB);
    std::memcpy(longer.data(), &custom, sizeof(custom));
    struct Case {
        const char* what;
        const void* data;
        DWORD cb;
        DWORD sizeValue;
        bool used;
    };
    // The data and its size value must agree, but that isn't enough: 3 and 3 agree and are still
    // too few. A longer record is accepted when its size value matches, and only its start is
    // taken.
    const Case cases[] = {
        {"data longer than its size value", &custom, 112, 100, false},
        {"data shorter than its size value", &custom, 100, 112, false},
        {"size value 0", &custom, 112, 0, false},
        {"fewer bytes than the header", &custom, 3, 3, false},
        {"a longer record: its first 112 bytes", longer.data(), 200, 200, true},
        {"a matching record", &custom, 112, 112, true},
    };
    for (const Case& c : cases) {
        StoreRaw(c.data, c.cb, c.sizeValue);
        RecordPtr pd(GetPrinterProperties(printer.handle(), ppd.get()));
        ASSERT_NE(pd, nullptr) << c.what;
        EXPECT_EQ(pd->dwJobTimeout, c.used ? 99u : 30u) << c.what;
        EXPECT_EQ(pd->wSize, 112) << c.what;
    }
    // The last case left a good 112-byte record in place, so the null result below is due to the
    // malformed size value alone.
    printer.SetBinary(u"PrinterDataSize", "\x70\x00", 2);  // size value not 4 bytes
    EXPECT_EQ(GetPrinterDataFromRegistry(printer.handle(), nullptr, REGINFO_PRINTERDATA), nullptr);
}

TEST_F(PrinterDataTest, ShortOlderRecordIsWidenedOverTheDefaults) {
    PRINTERDATA old{};
    old.wVersion = 0x0300;
    old.wSize = 40;
    old.dwFlags = PDF_SLOWFONTSUBST;
    old.dwFreeMem = 512 * 1024;
    old.dwJobTimeout = 5;
    old.wChecksum = 0x1234;  // same PPD, yet the selections weren't stored
    StoreRaw(&old, 40, 40);
    RecordPtr pd(GetPrinterProperties(printer.handle(), ppd.get()));
    ASSERT_NE(pd, nullptr);
    EXPECT_EQ(pd->wVersion, 0x0300) << "the upgrade still recognises an older record";
    EXPECT_EQ(pd->wSize, 112);
    EXPECT_EQ(pd->dwFlags, PDF_SLOWFONTSUBST);
    EXPECT_EQ(pd->dwFreeMem, 512u * 1024);
    EXPECT_EQ(pd->dwJobTimeout, 5u);
    // The old record's own count is 0, so the 2 comes from the PPD, as do the two selections.
    EXPECT_EQ(pd->wFeatureCount, 2);
    EXPECT_EQ(pd->aFeatures[0], 2);
    EXPECT_EQ(pd->aFeatures[1], 1);
}

TEST_F(PrinterDataTest, FieldCutByTheStoredLengthKeepsItsDefault) {
    RecordPtr defaults(DefaultPrinterProperties(printer.handle(), ppd.get()));
    PRINTERDATA old{};
    old.wVersion = 0x0300;
    // These patterns differ from the defaults and from each other, so a field copied only in part
    // would match neither the stored value nor the default.
    old.dwFlags = 0x11110008;
    old.dwFreeMem = 0x22222222;
    old.dwJobTimeout = 0x33333333;
    old.dwWaitTimeout = 0x44444444;
    // Lengths that end in the middle of a field, not on a boundary.
    for (DWORD cb : {6u, 10u, 14u, 18u, 21u}) {
        old.wSize = WORD(cb);
        StoreRaw(&old, cb, cb);
        RecordPtr pd(GetPrinterProperties(printer.handle(), ppd.get()));
        ASSERT_NE(pd, nullptr) << cb;
        // A field is taken from the store only when its four bytes all lie within the stored
        // length. With 10 bytes, a field at offset 4 ends at 8 and is taken; one at offset 8 would
        // end at 12 and keeps its default.
        auto expect = [&](DWORD got, DWORD stored, DWORD def, std::size_t offset) {
            EXPECT_EQ(got, offset + 4 <= cb ? stored : def) << cb << " bytes, field at " << offset;
        };
        expect(pd->dwFlags, old.dwFlags, defaults->dwFlags, offsetof(PRINTERDATA, dwFlags));
        expect(pd->dwFreeMem, old.dwFreeMem, defaults->dwFreeMem, offsetof(PRINTERDATA, dwFreeMem));
        expect(pd->dwJobTimeout, old.dwJobTimeout, defaults->dwJobTimeout,
               offsetof(PRINTERDATA, dwJobTimeout));
        expect(pd->dwWaitTimeout, old.dwWaitTimeout, defaults->dwWaitTimeout,
               offsetof(PRINTERDATA, dwWaitTimeout));
        EXPECT_EQ(pd->wVersion, 0x0300) << cb;
    }
}

TEST_F(PrinterDataTest, StoredSelectionsAreBoundedByThePpd) {
    RecordPtr pd(DefaultPrinterProperties(printer.handle(), ppd.get()));
    pd->wFeatureCount = 200;  // more than the record holds
    pd->aFeatures[0] = 7;     // Tray3 has 3 options
    pd->aFeatures[1] = 0xFF;  // no selection is kept
    // Written raw, so the odd values reach the reader exactly as set. The checksum still matches
    // the PPD, so the selections are judged one by one: 7 falls back to Tray3's default of 2,
    // while 0xFF stays although Duplexer has only two options.
    StoreRaw(pd.get(), 112, 112);
    RecordPtr back(GetPrinterProperties(printer.handle(), ppd.get()));
    EXPECT_EQ(back->wFeatureCount, 2);
    EXPECT_EQ(back->aFeatures[0], 2);
    EXPECT_EQ(back->aFeatures[1], 0xFF);
}

TEST(PrinterDataFeatures, NoneOrMoreThanTheRecordHolds) {
    StorePrinter printer;
    PSUI_REQUIRE_STORE(printer);
    // No features, exactly as many as the record has room for, and six more than that. With 70 the
    // count stops at 64, and slot 63 is the last one filled.
    for (int features : {0, 64, 70}) {
        HandPpd ppd;
        for (int i = 0; i < features; ++i) ppd.AddInstallable(std::string("F").append(std::to_string(i)), 2, 1);
        RecordPtr pd(GetPrinterProperties(printer.handle(), ppd.get()));
        ASSERT_NE(pd, nullptr);
        EXPECT_EQ(pd->wFeatureCount, std::min<int>(features, MAX_PRINTER_FEATURES)) << features;
        EXPECT_EQ(pd->aFeatures[0], features ? 1 : 0) << features;
        EXPECT_EQ(pd->aFeatures[63], features ? 1 : 0) << features;
    }
}

TEST(DeviceHalftone, StoresTheWholeRecord) {
    StorePrinter printer;
    PSUI_REQUIRE_STORE(printer);
    ASSERT_TRUE(SaveDeviceHalftoneSetup(printer.handle(), &DefDevHTInfo));
    std::vector<BYTE> bytes = printer.Get(u"CurDevHTInfo");
    // Fatal on a mismatch, because the memcmp below reads 132 bytes from the vector.
    ASSERT_EQ(bytes.size(), 132u);
    EXPECT_EQ(std::memcmp(bytes.data(), &DefDevHTInfo, 132), 0);
    // The comparison above would pass whatever the default record contained, so two of its fields
    // are checked against fixed values.
    EXPECT_EQ(DefDevHTInfo.ColorInfo.AlignmentWhite.x, 3127);
    EXPECT_EQ(DefDevHTInfo.ColorInfo.MagentaInYellowDye, 10000);
}

}  // namespace

namespace {

// The demo printer's PPD through the real reader: its installable features
// (memory twice, as InstalledMemory and VMOption, and three units) at their
// PPD defaults, in the image's order.
TEST(PrinterDataDemo, DefaultsFromTheDemoPpd) {
    StorePrinter printer;
    PSUI_REQUIRE_STORE(printer);
    psui::test::TempDir dir;
    std::filesystem::path ppdPath = dir.path() / "demo.ppd";
    std::filesystem::copy_file(psui::test::SamplePpd(), ppdPath);
    const std::string path8 = ppdPath.string();
    const std::u16string path16(path8.begin(), path8.end());  // a temp path: ASCII
    PPDOBJ* ppd = PpdCreate(path16.c_str());
    ASSERT_NE(ppd, nullptr);
    RecordPtr pd(GetPrinterProperties(printer.handle(), ppd));
    ASSERT_NE(pd, nullptr);
    EXPECT_EQ(pd->dwFreeMem, 8388608u);
    EXPECT_EQ(pd->wChecksum, ppd->wChecksum);
    ASSERT_EQ(pd->wFeatureCount, 5);
    const UIGROUP* group = ppd->pUiGroups;
    // The list holds the cGroups document features first and the installable ones after them.
    // Skipping the first part lines up group with aFeatures[0], and the next loop advances both
    // together.
    for (int i = 0; i < ppd->cGroups; ++i) group = group->pNext;
    for (int i = 0; i < pd->wFeatureCount; ++i, group = group->pNext) {
        ASSERT_NE(group, nullptr);
        std::string name = group->pstrName;
        if (group->pOptions == nullptr) continue;  // the memory options live in VMOption
        // A selection is the position of an option in its group's list, so it has to be looked up
        // there to get the option's name.
        LISTOBJ* option = LISTOBJ_FindIndexed(psui::ppd::AsList(group->pOptions), pd->aFeatures[i]);
        ASSERT_NE(option, nullptr) << name << " selection " << int(pd->aFeatures[i]);
        std::string chosen = option->pstrName;
        if (name == "Option1" || name == "Option2" || name == "EnvFeeder")
            EXPECT_EQ(chosen, "False") << name;
        else
            EXPECT_EQ(chosen, "256MB") << name;
    }
    PpdDelete(ppd);
}

}  // namespace
