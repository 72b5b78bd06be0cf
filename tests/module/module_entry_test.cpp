// The module as the platform loads it: libpsui.so exports its entry points
// with C names and keeps its internals hidden.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>

namespace {

TEST(ModuleEntry, SharedLibraryExportsTheEntryPointsByTheirCNames) {
    const std::filesystem::path lib = std::filesystem::path(PSUI_BINARY_DIR) / "libpsui.so";
    if (!std::filesystem::exists(lib)) GTEST_SKIP() << "libpsui.so not built";
    void* handle = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    using Entry = int (*)(void*, unsigned, void*);
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "DllInitialize"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(nullptr, 2, nullptr), 1);  // thread attach: nothing to do, TRUE
    EXPECT_NE(dlsym(handle, "DrvDeviceCapabilities"), nullptr);
    EXPECT_EQ(dlsym(handle, "_Z11LoadPpdFilePvi"), nullptr) << "module internals stay hidden";
    dlclose(handle);
}

}  // namespace
