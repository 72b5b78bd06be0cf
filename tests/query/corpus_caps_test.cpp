// Every vendor PPD of the shared corpus through DrvDeviceCapabilities: each
// list code writes exactly the entries its count announces, the count is the
// same with and without a buffer, the bin lists stay parallel, and the job
// check answers with a whole reason.
// Skips when the corpus is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devmode/devmode.h"
#include "query/device_caps.h"
#include "query/job_check.h"
#include "tests/query/query_fixture.h"

namespace {

using namespace psui::test::query;

struct ListCode {
    WORD code;
    std::size_t cbEntry;
};
constexpr ListCode kListCodes[] = {
    {DC_PAPERS, sizeof(WORD)},
    {DC_PAPERSIZE, sizeof(PAPERSIZEENTRY)},
    {DC_PAPERNAMES, CCH_PAPERNAME_ENTRY * sizeof(WCHAR)},
    {DC_BINS, sizeof(WORD)},
    {DC_BINNAMES, CCH_BINNAME_ENTRY * sizeof(WCHAR)},
    {DC_ENUMRESOLUTIONS, sizeof(RESOLUTIONENTRY)},
};

std::vector<std::filesystem::path> CorpusPpds() {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(psui::test::CorpusDir(), ec)) {
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
        if (ext == ".ppd") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(CorpusCapabilities, ListCodesAnswerConsistently) {
    std::vector<std::filesystem::path> files = CorpusPpds();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << psui::test::CorpusDir();
    // One store for all of them: a printer per PPD.
    psui::test::TempDir dir;
    psui::platform::spooler::SelectStore(dir.path() / "spool");
    int answered = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].filename().string());
        std::string name = "Corpus " + std::to_string(i);
        ASSERT_TRUE(psui::platform::spooler::AddPrinter({name, "", files[i], {}}).ok());
        std::u16string wname = Widen(name);
        HANDLE h = nullptr;
        ASSERT_TRUE(OpenPrinterW(reinterpret_cast<PCWSTR>(wname.c_str()), &h, nullptr));
        std::unique_ptr<void, BOOL (*)(HANDLE)> close(h, ClosePrinter);
        if (DrvDeviceCapabilities(h, nullptr, DC_COPIES, nullptr, nullptr) == GDI_ERROR)
            continue;  // not loadable
        ++answered;
        for (const auto& c : kListCodes) {
            SCOPED_TRACE(c.code);
            DWORD count = DrvDeviceCapabilities(h, nullptr, c.code, nullptr, nullptr);
            ASSERT_NE(count, GDI_ERROR);
            GuardedBuffer buffer((count + 1) * c.cbEntry);
            EXPECT_EQ(DrvDeviceCapabilities(h, nullptr, c.code, buffer.data(), nullptr), count);
            EXPECT_TRUE(buffer.OnlyWritten(count * c.cbEntry));
        }
        EXPECT_EQ(DrvDeviceCapabilities(h, nullptr, DC_BINS, nullptr, nullptr),
                  DrvDeviceCapabilities(h, nullptr, DC_BINNAMES, nullptr, nullptr));

        // A Letter job from the last bin: accepted, or refused with a whole reason.
        DWORD cBins = DrvDeviceCapabilities(h, nullptr, DC_BINS, nullptr, nullptr);
        std::vector<WORD> bins(cBins);
        DrvDeviceCapabilities(h, nullptr, DC_BINS, bins.data(), nullptr);
        DEVMODEW dm{};
        dm.dmSize = sizeof dm;
        dm.dmSpecVersion = DM_SPECVERSION;
        dm.dmFields = DM_PAPERSIZE | DM_DEFAULTSOURCE;
        dm.dmPaperSize = DMPAPER_LETTER;
        dm.dmDefaultSource = static_cast<SHORT>(bins.back());
        WCHAR reason[128] = {};
        DEVQUERYPRINT_INFO info{sizeof info, 1, h, &dm, reason, 128, 0};
        if (!DevQueryPrintEx(&info)) {
            EXPECT_EQ(info.cchNeeded, std::u16string(reason).size() + 1);
        }
    }
    EXPECT_GT(answered, 0);
}

}  // namespace
