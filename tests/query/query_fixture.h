// Fixtures of the system-query tests: PPD images made from PPD text written
// next to the test, and printers in a scratch spool store, so every case
// goes through the real reader, image, cache and spooler.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spooler/spool_store.h"
#include "platform/spooler/spooler.h"
#include "platform/threads/lock.h"
#include "ppd/ppdobj.h"
#include "store/ppd_cache.h"
#include "store/ppd_image.h"
#include "tests/test_support.h"

namespace psui::test::query {

// The lines every fixture PPD starts with; the case adds its own features.
inline std::string Ppd(std::string_view body) {
    std::string text =
        "*PPD-Adobe: \"4.3\"\n"
        "*FormatVersion: \"4.3\"\n"
        "*LanguageVersion: English\n"
        "*LanguageEncoding: ISOLatin1\n"
        "*NickName: \"Query Test Printer\"\n"
        "*ModelName: \"Query Test Printer\"\n";
    text += body;
    return text;
}

// Page sizes most cases need: Letter, Legal and A4.
constexpr std::string_view kPageSizes = R"(*OpenUI *PageSize: PickOne
*DefaultPageSize: Letter
*PageSize Letter/US Letter: "letter"
*PageSize Legal: "legal"
*PageSize A4/A4: "a4"
*CloseUI: *PageSize
*ImageableArea Letter: "18 18 594 774"
*ImageableArea Legal: "18 18 594 990"
*ImageableArea A4: "18 18 577 824"
*PaperDimension Letter: "612 792"
*PaperDimension Legal: "612 1008"
*PaperDimension A4: "595 842"
)";

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::u16string Widen(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

inline std::filesystem::path WriteFile(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

using PpdImage = psui::store::PpdImagePtr;

// The image of a PPD made from text, built the way the cache builds it.
inline PpdImage LoadPpdText(const psui::test::TempDir& dir, std::string_view text,
                            const char* name = "test.ppd") {
    std::u16string path = Widen(WriteFile(dir.path() / name, text).string());
    psui::platform::threads::CriticalSectionLock lock(&psuiSemaphore);
    return PpdImage(PpdCreate(reinterpret_cast<const WCHAR*>(path.c_str())));
}

// A printer made from PPD text in a spool store of its own, opened for use.
class ScratchPrinter {
public:
    explicit ScratchPrinter(std::string_view ppdText, std::string name = "Query Test")
        : name_(std::move(name)) {
        psui::platform::spooler::SelectStore(dir_.path() / "spool");
        auto ppd = WriteFile(dir_.path() / "printer.ppd", ppdText);
        auto status = psui::platform::spooler::AddPrinter({name_, "", ppd, {}});
        EXPECT_TRUE(status.ok()) << status.message;
        // Opened to administer, so that cases can store printer data too.
        std::u16string wname = Widen(name_);
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        EXPECT_TRUE(OpenPrinterW(reinterpret_cast<PCWSTR>(wname.c_str()), &handle_, &defaults));
    }
    ~ScratchPrinter() {
        if (handle_ != nullptr) ClosePrinter(handle_);
    }
    ScratchPrinter(const ScratchPrinter&) = delete;
    ScratchPrinter& operator=(const ScratchPrinter&) = delete;

    HANDLE handle() const { return handle_; }
    const std::string& name() const { return name_; }
    const psui::test::TempDir& dir() const { return dir_; }
    // The store's copy of the printer's PPD.
    std::filesystem::path DataFile() const {
        psui::platform::spooler::PrinterSummary summary;
        EXPECT_TRUE(psui::platform::spooler::FindPrinter(name_, summary).ok());
        return summary.dataFile;
    }

private:
    psui::test::TempDir dir_;
    std::string name_;
    HANDLE handle_ = nullptr;
};

// An output buffer fenced by guard bytes, to show that a call writes exactly
// the bytes its answer accounts for.
class GuardedBuffer {
public:
    static constexpr BYTE kGuard = 0xA5;
    static constexpr std::size_t kFence = 16;

    explicit GuardedBuffer(std::size_t cb) : bytes_(cb + 2 * kFence, kGuard), cb_(cb) {}
    void* data() { return bytes_.data() + kFence; }
    template <typename T>
    T* as() {
        return static_cast<T*>(data());
    }
    // True when nothing outside [0, cbWritten) of the usable area changed.
    bool OnlyWritten(std::size_t cbWritten) const {
        for (std::size_t i = 0; i < bytes_.size(); ++i) {
            bool inside = i >= kFence && i < kFence + cbWritten;
            if (!inside && bytes_[i] != kGuard) return false;
        }
        return true;
    }
    std::size_t size() const { return cb_; }

private:
    std::vector<BYTE> bytes_;
    std::size_t cb_;
};

// The UTF-16 names of consecutive fixed-width entries.
inline std::vector<std::u16string> Names(const WCHAR* entries, DWORD count, DWORD cchEntry) {
    std::vector<std::u16string> names;
    for (DWORD i = 0; i < count; ++i) {
        std::u16string entry(cchEntry, u'\0');
        std::memcpy(entry.data(), entries + i * cchEntry, cchEntry * sizeof(WCHAR));
        names.push_back(entry.substr(0, entry.find(u'\0')));
    }
    return names;
}

}  // namespace psui::test::query
