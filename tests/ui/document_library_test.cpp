// The document-properties entry points as the platform reaches them: by name
// from libpsui.so, with the C ABI. The library keeps its own copy of the
// platform, whose printer handles and property-sheet front ends ours can't
// stand in for; so here the modes are those answered without a printer, and
// those that must fail cleanly for a printer or a sheet the library can't
// reach. The same modes on a real printer are in document_properties_test.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "tests/query/query_fixture.h"
#include "ui/document/document_properties.h"

namespace {

using DocumentPropertiesFn = LONG (*)(HWND, HANDLE, PWSTR, DEVMODEW*, DEVMODEW*, DWORD);
using AdvancedDocumentPropertiesFn = LONG (*)(HWND, HANDLE, PWSTR, DEVMODEW*, DEVMODEW*);
using DocumentPropertySheetsFn = LONG (*)(PROPSHEETUI_INFO*, LPARAM);

TEST(SharedLibrary, DocumentPropertiesByName) {
    void* library = dlopen(PSUI_BINARY_DIR "/libpsui.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto properties = reinterpret_cast<DocumentPropertiesFn>(dlsym(library, "DrvDocumentProperties"));
    auto advanced = reinterpret_cast<AdvancedDocumentPropertiesFn>(dlsym(library, "DrvAdvancedDocumentProperties"));
    auto sheets = reinterpret_cast<DocumentPropertySheetsFn>(dlsym(library, "DrvDocumentPropertySheets"));
    ASSERT_NE(properties, nullptr);
    ASSERT_NE(advanced, nullptr);
    ASSERT_NE(sheets, nullptr);
    for (const char* internal : {"PsDocumentProperties", "SimpleDocumentProperties", "DocumentPropertyCallback"})
        EXPECT_EQ(dlsym(library, internal), nullptr) << internal << " is the module's own";

    WCHAR name[] = u"Office";
    HANDLE unknown = reinterpret_cast<HANDLE>(0x5A5A);
    DRVDEVMODE in{};
    in.dmPublic.dmSize = sizeof(DEVMODEW);
    in.dmPublic.dmSpecVersion = DM_SPECVERSION;
    struct Case {
        const char* what;
        bool withOut;
        DWORD fMode;
        LONG expected;
    } cases[] = {
        {"size query: mode 0", true, 0, CB_DOCUMENT_DEVMODE},
        {"size query: no output record", false, DM_COPY | DM_UPDATE, CB_DOCUMENT_DEVMODE},
        {"no prompt, a printer the library can't open", true, DM_COPY | DM_UPDATE, -1},
        {"a read-only sheet the library has no front end for", true, DM_PROMPT | DM_COPY | DM_NOPERMISSION, -1},
    };
    for (const Case& c : cases) {
        psui::test::query::GuardedBuffer out(CB_DOCUMENT_DEVMODE);
        EXPECT_EQ(properties(nullptr, unknown, name, c.withOut ? out.as<DEVMODEW>() : nullptr, &in.dmPublic, c.fMode),
                  c.expected)
            << c.what;
        EXPECT_TRUE(out.OnlyWritten(0)) << c.what;
    }

    psui::test::query::GuardedBuffer out(CB_DOCUMENT_DEVMODE);
    EXPECT_EQ(advanced(nullptr, unknown, name, nullptr, nullptr), CB_DOCUMENT_DEVMODE);
    EXPECT_EQ(advanced(nullptr, unknown, name, out.as<DEVMODEW>(), nullptr), 0);
    EXPECT_TRUE(out.OnlyWritten(0));

    DOCUMENTPROPERTYHEADER header{kCbDocumentPropertyHeader, 0, unknown, name, nullptr, nullptr, 0, 0};
    EXPECT_EQ(sheets(nullptr, reinterpret_cast<LPARAM>(&header)), CB_DOCUMENT_DEVMODE);
    EXPECT_EQ(header.cbOut, DWORD{CB_DOCUMENT_DEVMODE});
    EXPECT_EQ(sheets(nullptr, 0), -1);
    dlclose(library);
}

}  // namespace
