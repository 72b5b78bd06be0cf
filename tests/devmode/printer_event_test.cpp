// The spooler's printer events: initialising a freshly installed printer,
// refreshing the cached printer under the spooler's own identity, and every
// other event left alone.
#include "devmode/printer_install.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "devmode/forms.h"
#include "platform/module/library_registry.h"
#include "settings/printer_data.h"
#include "store/ppd_cache.h"
#include "tests/devmode/install_fixture.h"

namespace {

using psui::test::Dword;
using psui::test::InstallPrinter;
using psui::test::Word;

// Copies the name first because DrvPrinterEvent takes a writable pointer. A null printer is passed
// on as null, not as an empty name, so the two stay distinct.
BOOL Event(const char16_t* printer, INT event) {
    std::u16string name = printer ? printer : u"";
    return DrvPrinterEvent(printer ? name.data() : nullptr, event, 0, 0);
}

// A binary PPD that doesn't exist sets ec and counts as not current; the stored PPD's time is then
// never read. Equal times count as current, which keeps the check steady when both files fall
// within one tick of the file clock.
bool BinaryPpdIsCurrent(const InstallPrinter& printer) {
    std::error_code ec;
    auto bpd = std::filesystem::last_write_time(printer.BinaryPpd(), ec);
    return !ec && bpd >= std::filesystem::last_write_time(printer.StoredPpd());
}

TEST(PrinterEventInitialize, FreshPrinterGetsFormsBinaryPpdAndCurrentRecord) {
    InstallPrinter printer;
    PSUI_REQUIRE_INSTALL_PRINTER(printer);
    // Without this precondition the later check could pass on a file the event never wrote.
    ASSERT_FALSE(std::filesystem::exists(printer.BinaryPpd()));
    EXPECT_TRUE(Event(u"Office", PRINTER_EVENT_INITIALIZE));

    EXPECT_TRUE(BinaryPpdIsCurrent(printer));
    std::vector<BYTE> form(256);
    DWORD needed = 0;
    // The buffer is larger than FORM_INFO_1W because GetFormW places the form's name behind the
    // structure, in the same buffer.
    ASSERT_TRUE(GetFormW(printer.handle(), psui::test::kPhotoForm, 1, form.data(), DWORD(form.size()), &needed));
    const auto* photo = reinterpret_cast<const FORM_INFO_1W*>(form.data());
    EXPECT_EQ(photo->Flags, FORM_PRINTER);
    EXPECT_EQ(photo->Size.cx, PSRealToMicron(288 * 256));
    EXPECT_EQ(photo->Size.cy, PSRealToMicron(432 * 256));
    EXPECT_EQ(printer.Get(FORMS_VALUE), Dword(FORMS_ADDED));

    std::string record = printer.Get(u"PrinterData");
    ASSERT_EQ(record.size(), sizeof(PRINTERDATA));
    // The record opens with two 16-bit words: the version, 0x0400, and the record's own size, 112
    // bytes.
    EXPECT_EQ(record.substr(0, 4), Word(0x0400) + Word(112));
    EXPECT_EQ(record.substr(offsetof(PRINTERDATA, dwFreeMem), 4), Dword(2097152));  // the PPD's *FreeVM
    EXPECT_EQ(record.substr(offsetof(PRINTERDATA, wFeatureCount), 2), Word(1));
    EXPECT_EQ(record[offsetof(PRINTERDATA, aFeatures)], 0) << "Option1's default, True";
    EXPECT_EQ(printer.Get(u"PrinterDataSize"), Dword(112));
    // FreeMem repeats the record's free memory in kilobytes: 2097152 / 1024 = 2048.
    EXPECT_EQ(printer.Get(u"FreeMem"), Dword(2048));
    // The form-to-tray table is the upgrade's to convert; none is invented.
    EXPECT_EQ(printer.Get(u"TrayFormTable"), "");
}

TEST(PrinterEventInitialize, OldRecordIsRaisedToTheCurrentVersion) {
    InstallPrinter printer;
    PSUI_REQUIRE_INSTALL_PRINTER(printer);
    printer.SetStored(u"PrinterData", u"PrinterDataSize", Word(0x0300) + Word(24) + Dword(0) + Dword(4u << 20) +
                                                              Dword(45) + Dword(90));
    EXPECT_TRUE(Event(u"Office", PRINTER_EVENT_INITIALIZE));
    std::string record = printer.Get(u"PrinterData");
    ASSERT_EQ(record.size(), sizeof(PRINTERDATA));
    EXPECT_EQ(record.substr(0, 4), Word(0x0400) + Word(112));
    // Twelve bytes from dwFreeMem cover three adjoining fields: 4194304 bytes of memory and the
    // values 45 and 90. All three must outlive the change of version.
    EXPECT_EQ(record.substr(offsetof(PRINTERDATA, dwFreeMem), 12), Dword(4u << 20) + Dword(45) + Dword(90));
}

// Failures on the way are the next reader's to meet: the event still answers TRUE.
TEST(PrinterEventInitialize, PrinterOrPpdMissingStillAnswersTrue) {
    InstallPrinter printer;
    PSUI_REQUIRE_INSTALL_PRINTER(printer);
    EXPECT_TRUE(Event(u"Nobody", PRINTER_EVENT_INITIALIZE));
    EXPECT_TRUE(Event(nullptr, PRINTER_EVENT_INITIALIZE));
    // The flush has to come with the removal: a PPD still held in the cache could be used instead
    // of the missing file, and the failure path would not run.
    FlushPpdCache();
    std::filesystem::remove(printer.StoredPpd());
    EXPECT_TRUE(Event(u"Office", PRINTER_EVENT_INITIALIZE));
    // None of the three failed events leaves a value behind, so neither the forms marker nor a
    // partial record is stored when the printer or its PPD can't be had.
    EXPECT_TRUE(printer.ValueNames().empty());
}

TEST(PrinterEvent, OtherEventsAnswerTrueAndTouchNothing) {
    InstallPrinter printer;
    PSUI_REQUIRE_INSTALL_PRINTER(printer);
    // The gaps at 3 and 5 are PRINTER_EVENT_INITIALIZE and PRINTER_EVENT_CACHE_REFRESH, the two
    // events with work to do. -1 and 1000 stand for numbers the platform doesn't define.
    for (INT event : {0, 1, 2, 4, 6, 7, -1, 1000}) {
        SCOPED_TRACE(event);
        EXPECT_TRUE(Event(u"Office", event));
    }
    EXPECT_TRUE(printer.ValueNames().empty());
    EXPECT_FALSE(std::filesystem::exists(printer.BinaryPpd()));
}

TEST(PrinterEventCacheRefresh, WritesAMissingOrOutdatedBinaryPpd) {
    InstallPrinter printer;
    PSUI_REQUIRE_INSTALL_PRINTER(printer);
    EXPECT_TRUE(Event(u"Office", PRINTER_EVENT_CACHE_REFRESH));
    EXPECT_TRUE(BinaryPpdIsCurrent(printer));

    // Dating the binary PPD an hour before its source makes it outdated without touching its
    // contents, so only the time comparison can trigger the rewrite.
    std::filesystem::last_write_time(printer.BinaryPpd(),
                                     std::filesystem::last_write_time(printer.StoredPpd()) - std::chrono::hours(1));
    ASSERT_FALSE(BinaryPpdIsCurrent(printer));
    EXPECT_TRUE(Event(u"Office", PRINTER_EVENT_CACHE_REFRESH));
    EXPECT_TRUE(BinaryPpdIsCurrent(printer));
    EXPECT_TRUE(printer.ValueNames().empty()) << "a refresh changes no printer data";
    EXPECT_TRUE(Event(u"Nobody", PRINTER_EVENT_CACHE_REFRESH));
}

// A stand-in spooler library that records the identity switch.
int g_reverts = 0;
// The stubs are plain function pointers and can't capture anything, so what they record lives in
// globals that the test resets before each case.
int g_impersonations = 0;
// g_token is what the revert stub hands out and g_impersonated is what the impersonation stub gets
// back; the two must match when a client token exists.
HANDLE g_token = nullptr;
HANDLE g_impersonated = nullptr;
std::filesystem::path g_binaryPpd;
bool g_writtenBeforeRevert = false;
bool g_writtenBeforeReturn = false;
// Looks for the binary PPD at the moment of the switch. Finding it here would mean the PPD was
// loaded before the identity changed.
HANDLE CountingRevert() {
    ++g_reverts;
    g_writtenBeforeRevert = std::filesystem::exists(g_binaryPpd);
    return g_token;
}
// The counterpart at the way back: by now the file must exist, or the load would run under the
// client's identity.
BOOL CountingImpersonate(HANDLE token) {
    ++g_impersonations;
    g_impersonated = token;
    g_writtenBeforeReturn = std::filesystem::exists(g_binaryPpd);
    return TRUE;
}
// One overload per signature, so a function of another type in an export table fails to compile
// instead of being cast silently.
FARPROC Proc(HANDLE (*f)()) { return reinterpret_cast<FARPROC>(f); }
FARPROC Proc(BOOL (*f)(HANDLE)) { return reinterpret_cast<FARPROC>(f); }

class SpoolerLibrary : public ::testing::Test {
protected:
    // Puts the real functions back under the library's name, even when an assertion has ended the
    // test early; otherwise later tests would call the counting stubs. The table is static so that
    // it outlives this call.
    void TearDown() override {
        static const psui::platform::module::Export real[] = {
            {"RevertToPrinterSelf", Proc(&RevertToPrinterSelf)},
            {"ImpersonatePrinterClient", Proc(&ImpersonatePrinterClient)},
        };
        psui::platform::module::RegisterLibrary(u"spoolss.dll", real, std::size(real));
    }
};

TEST_F(SpoolerLibrary, CacheRefreshSwitchesIdentityAroundTheLoad) {
    InstallPrinter printer;
    PSUI_REQUIRE_INSTALL_PRINTER(printer);
    static const psui::platform::module::Export counting[] = {
        {"RevertToPrinterSelf", Proc(&CountingRevert)},
        {"ImpersonatePrinterClient", Proc(&CountingImpersonate)},
    };
    static const psui::platform::module::Export noImpersonation[] = {{"RevertToPrinterSelf", Proc(&CountingRevert)}};
    static const psui::platform::module::Export noRevert[] = {{"ImpersonatePrinterClient", Proc(&CountingImpersonate)}};
    // Only the address matters: it serves as a token that is not null and is never dereferenced
    // here.
    static int token = 0;
    // Both exports must be found before anything happens: with either missing the event answers
    // FALSE, doesn't revert and writes no file. With both present the load takes place, and the
    // impersonation follows only if the revert returned a token.
    struct Case {
        const char* what;
        const psui::platform::module::Export* exports;
        std::size_t count;
        HANDLE token;
        BOOL result;
        int reverts, impersonations;
        bool written;  // the binary PPD file
    } cases[] = {
        {"ImpersonatePrinterClient missing", noImpersonation, 1, &token, FALSE, 0, 0, false},
        {"RevertToPrinterSelf missing", noRevert, 1, &token, FALSE, 0, 0, false},
        {"no client token", counting, 2, nullptr, TRUE, 1, 0, true},
        {"a client token", counting, 2, &token, TRUE, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A current file left by the case before would make the existence flags meaningless.
        std::filesystem::remove(printer.BinaryPpd());
        // Registering again under the same name replaces the exports, so the expectations depend
        // on the event looking them up anew for each case.
        psui::platform::module::RegisterLibrary(u"spoolss.dll", c.exports, c.count);
        g_reverts = g_impersonations = 0;
        g_token = c.token;
        g_impersonated = nullptr;
        g_binaryPpd = printer.BinaryPpd();
        g_writtenBeforeRevert = g_writtenBeforeReturn = false;
        EXPECT_EQ(Event(u"Office", PRINTER_EVENT_CACHE_REFRESH), c.result);
        EXPECT_EQ(g_reverts, c.reverts);
        EXPECT_EQ(g_impersonations, c.impersonations);
        EXPECT_FALSE(g_writtenBeforeRevert);
        // Without an impersonation the stub never ran and both values still hold their reset
        // state, so there is nothing to compare.
        if (c.impersonations) {
            EXPECT_EQ(g_impersonated, c.token);
            EXPECT_TRUE(g_writtenBeforeReturn) << "the PPD loads under the spooler's identity";
        }
        EXPECT_EQ(std::filesystem::exists(printer.BinaryPpd()), c.written);
    }
}

}  // namespace
