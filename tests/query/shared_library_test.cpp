// The two system queries as the platform's callers reach them: by name from
// libpsui.so, with the C ABI, in a library that set itself up on load (its
// lock, cache and resource handle). The library keeps its own copy of the
// platform, whose printer handles ours cannot stand in for, so the cases
// need none: a printer that can't be found still gets its answer and its
// reason text from the library's string table.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "devmode/devmode.h"
#include "query/device_caps.h"
#include "query/job_check.h"

namespace {

using DeviceCapabilitiesFn = DWORD (*)(HANDLE, PCWSTR, WORD, PVOID, const DEVMODEW*);
using QueryPrintFn = BOOL (*)(DEVQUERYPRINT_INFO*);

TEST(SharedLibrary, EntryPointsAnswerByName) {
    void* library = dlopen(PSUI_BINARY_DIR "/libpsui.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto caps = reinterpret_cast<DeviceCapabilitiesFn>(dlsym(library, "DrvDeviceCapabilities"));
    auto query = reinterpret_cast<QueryPrintFn>(dlsym(library, "DevQueryPrintEx"));
    ASSERT_NE(caps, nullptr);
    ASSERT_NE(query, nullptr);

    EXPECT_EQ(caps(nullptr, nullptr, DC_COPIES, nullptr, nullptr), GDI_ERROR);

    DEVQUERYPRINT_INFO info{sizeof info, 1, nullptr, nullptr, nullptr, 0, 0};
    EXPECT_TRUE(query(&info));  // no devmode: nothing to check

    DEVMODEW dm{};
    dm.dmSize = sizeof dm;
    dm.dmSpecVersion = DM_SPECVERSION;
    WCHAR reason[64] = {};
    info = {sizeof info, 1, nullptr, &dm, reason, 64, 0};
    EXPECT_FALSE(query(&info));
    EXPECT_EQ(std::u16string(reason), u"Couldn't load printer description file");
    EXPECT_EQ(info.cchNeeded, 39u);
    dlclose(library);
}

}  // namespace
