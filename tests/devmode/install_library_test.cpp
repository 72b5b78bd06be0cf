// The installation and upgrade entry points as the spooler reaches them: by
// name from libpsui.so, with the C ABI. The library keeps its own copy of the
// platform, so it finds the test's store through PSUI_SPOOL, and what it
// writes is read back here through the store on disk.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/spooler/spooler.h"
#include "settings/printer_data.h"
#include "tests/devmode/install_fixture.h"

namespace {

using PrinterEventFn = BOOL (*)(PWSTR, INT, DWORD, LPARAM);
using UpgradePrinterFn = BOOL (*)(DWORD, BYTE*);

using psui::test::U16;
using psui::test::Word;

// Points the library at a store for the life of the object.
class SpoolEnvironment {
public:
    explicit SpoolEnvironment(const std::filesystem::path& dir) {
        if (const char* old = std::getenv("PSUI_SPOOL")) previous_ = old;
        setenv("PSUI_SPOOL", dir.c_str(), 1);
    }
    ~SpoolEnvironment() {
        if (previous_.empty()) unsetenv("PSUI_SPOOL");
        else setenv("PSUI_SPOOL", previous_.c_str(), 1);
    }

private:
    std::string previous_;
};

TEST(SharedLibrary, InstallAndUpgradeByName) {
    psui::test::InstallPrinter printer;
    PSUI_REQUIRE_INSTALL_PRINTER(printer);
    SpoolEnvironment spool(psui::platform::spooler::SelectedStoreDir());
    void* library = dlopen(PSUI_BINARY_DIR "/libpsui.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto event = reinterpret_cast<PrinterEventFn>(dlsym(library, "DrvPrinterEvent"));
    auto upgrade = reinterpret_cast<UpgradePrinterFn>(dlsym(library, "DrvUpgradePrinter"));
    ASSERT_NE(event, nullptr);
    ASSERT_NE(upgrade, nullptr);

    WCHAR office[] = u"Office";
    DRIVER_UPGRADE_INFO_1W info{office, nullptr};
    EXPECT_FALSE(upgrade(2, reinterpret_cast<BYTE*>(&info)));

    EXPECT_TRUE(event(office, PRINTER_EVENT_INITIALIZE, 0, 0));
    EXPECT_EQ(printer.Get(u"PrinterData").size(), sizeof(PRINTERDATA));
    EXPECT_TRUE(std::filesystem::exists(printer.BinaryPpd()));

    const std::string old = U16(u"Upper") + U16(u"A4") + U16(u"") + Word(0);
    printer.SetStored(u"TrayFormTable", u"TrayFormSize", old);
    EXPECT_TRUE(upgrade(1, reinterpret_cast<BYTE*>(&info)));
    EXPECT_EQ(printer.Get(u"TrayFormTable"), Word(unsigned(old.size() + 4)) + old.substr(0, old.size() - 2) +
                                                 Word(0) + Word(0));

    std::filesystem::remove(printer.BinaryPpd());
    EXPECT_TRUE(event(office, PRINTER_EVENT_CACHE_REFRESH, 0, 0));
    EXPECT_TRUE(std::filesystem::exists(printer.BinaryPpd()));
    dlclose(library);
}

}  // namespace
