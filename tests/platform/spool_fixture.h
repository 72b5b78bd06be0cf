// A fresh spool store per test, selected for the process, with helpers to
// write small PPD fixtures and to add printers from them.
#pragma once

#include "platform/spooler/spool_store.h"
#include "platform/spooler/spooler.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace psui::test {

// Printers added without a driver name take theirs, "Tiny Model", from the *ModelName line.
inline constexpr const char* kTinyPpd = "*PPD-Adobe: \"4.3\"\n*ModelName: \"Tiny Model\"\n*NickName: \"Tiny\"\n";

class SpoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        store_ = temp_.path() / "store";
        psui::platform::spooler::SelectStore(store_);
    }
    // Runs before temp_ is destroyed, so the selection changes while the directory still exists.
    void TearDown() override { psui::platform::spooler::SelectStore(); }

    // A second call with the same name replaces the file. The stream closes at the end of its
    // statement, so the text is on disk before the path is returned.
    std::filesystem::path WriteFile(const std::string& name, const std::string& text) {
        auto path = temp_.path() / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // A failed assertion here leaves only this helper; the calling test goes on.
    void AddPrinter(const std::string& name, const std::string& ppdName = "tiny.ppd",
                    const std::string& text = kTinyPpd) {
        auto status = psui::platform::spooler::AddPrinter({name, "", WriteFile(ppdName, text), {}});
        ASSERT_TRUE(status.ok()) << status.message;
    }
    // The caller closes the handle. A null name opens the local server.
    HANDLE Open(const char16_t* name, ACCESS_MASK access = PRINTER_ACCESS_USE) {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
        HANDLE h = nullptr;
        EXPECT_TRUE(OpenPrinterW(name, &h, &defaults)) << GetLastError();
        return h;
    }

    TempDir temp_;
    std::filesystem::path store_;
};

inline std::u16string ToWide(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }
// Keeps the low byte of each unit, so it suits ASCII only; null gives "".
inline std::string Narrow(const char16_t* wide) {
    std::string out;
    for (; wide != nullptr && *wide; ++wide) out.push_back(static_cast<char>(*wide));
    return out;
}
inline bool InBuffer(const void* p, const std::vector<BYTE>& buf) {
    auto* b = static_cast<const BYTE*>(p);
    return b >= buf.data() && b < buf.data() + buf.size();
}

}  // namespace psui::test
