// A printer for the installation and upgrade tests: a small PPD with one
// installable option and a page size the forms database doesn't have, in a
// store of the test's own, opened for administration; and byte builders for
// the records an older driver left behind.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/spooler/spool_store.h"
#include "platform/spooler/spooler.h"
#include "tests/test_support.h"

namespace psui::test {

inline constexpr const char* kInstallPpd = R"(*PPD-Adobe: "4.3"
*ModelName: "Install Model"
*NickName: "Install Model"
*FreeVM: "2097152"
*OpenGroup: InstallableOptions/Options Installed
*OpenUI *Option1/Duplex Unit: Boolean
*DefaultOption1: True
*Option1 True/Installed: ""
*Option1 False/Not Installed: ""
*CloseUI: *Option1
*CloseGroup: InstallableOptions
*OpenUI *PageSize/Page Size: PickOne
*DefaultPageSize: Letter
*PageSize Letter/Letter: "<</PageSize [612 792]>> setpagedevice"
*PageSize Photo/Photo 4x6: "<</PageSize [288 432]>> setpagedevice"
*CloseUI: *PageSize
*PaperDimension Letter/Letter: "612 792"
*PaperDimension Photo/Photo 4x6: "288 432"
*ImageableArea Letter/Letter: "18 18 594 774"
*ImageableArea Photo/Photo 4x6: "0 0 288 432"
)";

// The page size above that no standard form has, as the forms database names it.
inline constexpr const char16_t* kPhotoForm = u"Photo 4x6";

// Little-endian bytes of stored values.
inline std::string Word(unsigned v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
inline std::string Dword(unsigned v) { return Word(v & 0xFFFF) + Word(v >> 16); }
inline std::string U16(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out += Word(c);
    return out + Word(0);
}

class InstallPrinter {
public:
    InstallPrinter() {
        psui::platform::spooler::SelectStore(dir_.path() / "store");
        ppd_ = dir_.path() / "install.ppd";
        std::ofstream(ppd_, std::ios::binary) << kInstallPpd;
        if (!psui::platform::spooler::AddPrinter({"Office", "", ppd_, {}}).ok()) return;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        if (!OpenPrinterW(u"Office", &handle_, &defaults)) handle_ = nullptr;
    }
    ~InstallPrinter() {
        if (handle_ != nullptr) ClosePrinter(handle_);
        psui::platform::spooler::SelectStore();
    }
    InstallPrinter(const InstallPrinter&) = delete;
    InstallPrinter& operator=(const InstallPrinter&) = delete;

    bool ok() const { return handle_ != nullptr; }
    HANDLE handle() const { return handle_; }
    // The store's copy of the PPD and the binary PPD file beside it.
    std::filesystem::path StoredPpd() const { return psui::platform::spooler::DriverDirectory() / "install.ppd"; }
    std::filesystem::path BinaryPpd() const { return psui::platform::spooler::DriverDirectory() / "install.BPD"; }

    // A binary value with its companion size value, as the settings store keeps them.
    void SetStored(const char16_t* value, const char16_t* sizeValue, const std::string& bytes) {
        ASSERT_EQ(SetPrinterDataW(handle_, value, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                                  DWORD(bytes.size())),
                  ERROR_SUCCESS);
        SetDword(sizeValue, DWORD(bytes.size()));
    }
    void SetDword(const char16_t* value, DWORD v) {
        ASSERT_EQ(SetPrinterDataW(handle_, value, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_SUCCESS);
    }
    // The bytes of a value; empty when there is none.
    std::string Get(const char16_t* value) const {
        DWORD type = 0, needed = 0;
        BYTE probe = 0;
        if (GetPrinterDataW(handle_, value, &type, &probe, 0, &needed) != ERROR_MORE_DATA) return {};
        std::string bytes(needed, '\0');
        if (GetPrinterDataW(handle_, value, &type, reinterpret_cast<BYTE*>(bytes.data()), needed, &needed) !=
            ERROR_SUCCESS)
            return {};
        return bytes;
    }
    // Every value name the printer holds.
    std::vector<std::string> ValueNames() const {
        std::vector<psui::platform::spooler::DataValue> values;
        psui::platform::spooler::ListPrinterData("Office", values);
        std::vector<std::string> names;
        for (const auto& v : values) names.push_back(v.name);
        return names;
    }

private:
    TempDir dir_;
    std::filesystem::path ppd_;
    HANDLE handle_ = nullptr;
};

#define PSUI_REQUIRE_INSTALL_PRINTER(printer) \
    if (!(printer).ok()) GTEST_SKIP() << "the spool store is not available in this build"

}  // namespace psui::test
