// LoadStringW with the platform's semantics, and the module's string table.
#include "platform/text/string_resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "resources/module_resources.h"
#include "resources/string_table.h"

namespace {

// Tests LoadStringW against a two-row table, then checks the module's real string table through
// the same call. A handle is just an address that has been registered with a table, so a test must
// register before loading, and unregistering makes the same address invalid again.
const STRINGRESOURCE kRows[] = {{7, u"Seven"}, {8, u""}};
const RESOURCEMODULE kModule = {kRows, 2};
int g_handleTag;  // any address serves as a handle; it is never dereferenced
// Registers the table on each call, so a test gets a working handle even after another one has
// unregistered it.
HINSTANCE Handle(const RESOURCEMODULE&) {
    psui::platform::resources::RegisterModuleResources(&g_handleTag, &kModule);
    return &g_handleTag;
}

TEST(LoadString, CopiesTruncatesAndTerminates) {
    struct Case {
        UINT id;
        int cch;
        int result;
        std::u16string text;
    };
    const Case cases[] = {
        {7, 64, 5, u"Seven"}, {7, 6, 5, u"Seven"},  // exactly enough room
        {7, 5, 4, u"Seve"},                         // one short: cut, still terminated
        {7, 1, 0, u""},       {8, 64, 0, u""},      // an empty string exists but loads as nothing
    };
    for (const Case& c : cases) {
        // One unit more than the largest cch, so buffer[c.cch] is a valid index even for 64 and
        // must still hold the filler afterwards.
        WCHAR buffer[65];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(LoadStringW(Handle(kModule), c.id, buffer, c.cch), c.result) << c.id << "/" << c.cch;
        EXPECT_EQ(std::u16string(buffer), c.text) << c.id << "/" << c.cch;
        EXPECT_EQ(buffer[c.cch], u'#') << "wrote past the buffer";
    }
}

TEST(LoadString, ZeroSizeHandsOutTheResourceItself) {
    alignas(8) WCHAR raw[8] = {};
    // With size 0 the call stores a pointer to the text in the buffer and returns the length, 5
    // for "Seven". Starting at raw + 1 puts that pointer 2 bytes past an 8-byte boundary.
    EXPECT_EQ(LoadStringW(Handle(kModule), 7, raw + 1, 0), 5);  // unaligned on purpose
    const WCHAR* text = nullptr;
    // memcpy reads the pointer without requiring alignment, which a direct dereference would.
    std::memcpy(&text, raw + 1, sizeof(text));
    EXPECT_EQ(text, kRows[0].pwstrText);
}

TEST(LoadString, FailsCleanlyForMissingStringsAndBadHandles) {
    // Starts with text in it, so the zero found at buffer[0] must have been written by the failed
    // load.
    WCHAR buffer[8] = u"junk";
    EXPECT_EQ(LoadStringW(Handle(kModule), 9, buffer, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(LoadStringW(nullptr, 7, buffer, 8), 0);
    int unregistered = 0;
    EXPECT_EQ(LoadStringW(&unregistered, 7, buffer, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    HINSTANCE h = Handle(kModule);
    psui::platform::resources::UnregisterModuleResources(h);
    EXPECT_EQ(LoadStringW(h, 7, buffer, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // Handle registers the table again, so the null buffer is the only thing wrong with this call.
    EXPECT_EQ(LoadStringW(Handle(kModule), 7, nullptr, 8), 0);
}

TEST(ModuleStringTable, NumbersAreUniqueAndTextsPresent) {
    std::set<UINT> seen;
    for (DWORD i = 0; i < psui::resources::cModuleStringTable; ++i) {
        EXPECT_TRUE(seen.insert(psui::resources::moduleStringTable[i].uId).second)
            << "duplicate id " << psui::resources::moduleStringTable[i].uId;
        ASSERT_NE(psui::resources::moduleStringTable[i].pwstrText, nullptr);
    }
    WCHAR buffer[128];
    for (UINT id = IDS_TTFONT_FIRST; id <= IDS_TTFONT_LAST; ++id) {
        EXPECT_GT(LoadStringW(psui::resources::PsuiModuleInstance(), id, buffer, 128), 0) << id;
    }
    int attached = 0;
    ASSERT_TRUE(psui::resources::AttachModuleResources(&attached));
    // The count leaves out the terminator: 7 + 1 + 6 + 1 + 6 = 21 for "Century Gothic Italic".
    ASSERT_EQ(LoadStringW(&attached, 71, buffer, 128), 21);
    // Done before attached goes out of scope, so its address does not stay registered. The text
    // was copied into buffer and can still be compared.
    psui::platform::resources::UnregisterModuleResources(&attached);
    EXPECT_EQ(std::u16string(buffer), u"Century Gothic Italic");
}

}  // namespace
