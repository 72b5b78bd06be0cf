// Loading platform libraries by name and looking up their functions.
#include "platform/module/library_registry.h"
#include "platform/spooler/spooler.h"

#include <gtest/gtest.h>

namespace {

TEST(ModuleRegistry, SpoolerLibraryResolvesItsIdentityCalls) {
    // Letter case, a missing extension and a leading directory make no difference to which library
    // is found; each spelling must give the same functions.
    for (const char16_t* name : {u"spoolss.dll", u"SPOOLSS.DLL", u"spoolss", u"C:\\drivers\\spoolss.dll"}) {
        HMODULE lib = LoadLibraryW(name);
        ASSERT_NE(lib, nullptr);
        EXPECT_EQ(GetProcAddress(lib, "RevertToPrinterSelf"), reinterpret_cast<FARPROC>(&RevertToPrinterSelf));
        EXPECT_EQ(GetProcAddress(lib, "ImpersonatePrinterClient"),
                  reinterpret_cast<FARPROC>(&ImpersonatePrinterClient));
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(lib, "revertToPrinterSelf"), nullptr);  // function names are exact
        EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
        // A small integer in place of the name pointer asks for an ordinal. It has to be
        // recognised before the name is read, since address 5 can't be dereferenced as a string.
        EXPECT_EQ(GetProcAddress(lib, reinterpret_cast<PCSTR>(std::uintptr_t{5})), nullptr);  // ordinal
        EXPECT_TRUE(FreeLibrary(lib));
    }
}

TEST(ModuleRegistry, UnknownLibrariesAndStaleHandlesFail) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(u"nosuch.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibraryW(u""), nullptr);

    HMODULE lib = LoadLibraryW(u"spoolss.dll");
    ASSERT_NE(lib, nullptr);
    // This release matches the only load, so the handle is dead afterwards and both a second
    // release and a lookup must fail.
    ASSERT_TRUE(FreeLibrary(lib));
    // Released once per load: the handle is stale now.
    EXPECT_FALSE(FreeLibrary(lib));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetProcAddress(lib, "RevertToPrinterSelf"), nullptr);
    int notALibrary = 0;
    // A non-null pointer that no load returned is refused as well.
    EXPECT_FALSE(FreeLibrary(&notALibrary));
}

void Hello() {}

TEST(ModuleRegistry, RegisteredLibrariesLoadByName) {
    // Static storage keeps the table alive after the test, since the registration isn't undone
    // here. The load below uses other letter case than the registered name.
    static const psui::platform::module::Export exports[] = {{"Hello", &Hello}};
    psui::platform::module::RegisterLibrary(u"testlib.dll", exports, 1);
    HMODULE lib = LoadLibraryW(u"TestLib.dll");
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(GetProcAddress(lib, "Hello"), &Hello);
    EXPECT_TRUE(FreeLibrary(lib));
}

}  // namespace
