// The printer sheet's entry points as the platform reaches them: by name from
// libpsui.so, with the C ABI. The library keeps its own copy of the platform,
// so a printer handle of ours is unknown to it: the entry fails cleanly for
// every request it can't serve. The sheet on a real printer is in the other
// printer sheet tests.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "ui/printer/printer_properties.h"

namespace {

using DevicePropertySheetsFn = LONG (*)(PROPSHEETUI_INFO*, LPARAM);
using PrinterPropertiesFn = BOOL (*)(HWND, HANDLE);

TEST(SharedLibrary, PrinterPropertiesByName) {
    void* library = dlopen(PSUI_BINARY_DIR "/libpsui.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto sheets = reinterpret_cast<DevicePropertySheetsFn>(dlsym(library, "DrvDevicePropertySheets"));
    auto properties = reinterpret_cast<PrinterPropertiesFn>(dlsym(library, "PrinterProperties"));
    ASSERT_NE(sheets, nullptr);
    ASSERT_NE(properties, nullptr);
    for (const char* internal : {"PrinterPropertyCallback", "PrnPropApplyNow", "PackPrinterPropertyItems",
                                 "EnumFontFamiliesW"})
        EXPECT_EQ(dlsym(library, internal), nullptr) << internal << " is the module's own";

    HANDLE unknown = reinterpret_cast<HANDLE>(0x5A5A);
    WCHAR name[] = u"Office";
    DEVICEPROPERTYHEADER header{kCbDevicePropertyHeader, 0, unknown, name};
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof info;
    struct Case {
        const char* what;
        PROPSHEETUI_INFO* info;
        WORD reason;
        LPARAM lParamInit;
    } cases[] = {
        {"no request", nullptr, 0, 0},
        {"no header", &info, PROPSHEETUI_REASON_INIT, 0},
        {"a printer the library can't open", &info, PROPSHEETUI_REASON_INIT, reinterpret_cast<LPARAM>(&header)},
        {"a reason without a sheet", &info, PROPSHEETUI_REASON_DESTROY, reinterpret_cast<LPARAM>(&header)},
        {"an unknown reason", &info, 7, reinterpret_cast<LPARAM>(&header)},
    };
    for (const Case& c : cases) {
        info.Reason = c.reason;
        info.lParamInit = c.lParamInit;
        info.UserData = 0;
        EXPECT_EQ(sheets(c.info, 0), -1) << c.what;
    }
    EXPECT_FALSE(properties(nullptr, unknown)) << "no printer and no front end";
    dlclose(library);
}

}  // namespace
