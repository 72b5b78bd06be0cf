// The entry points from many threads at once on two printers: capability
// queries, job checks, default devmodes and conversions, printer properties,
// with the PPD cache switching between the printers all the time. Every
// answer must equal the one a single thread got before the threads started;
// ThreadSanitizer watches for races and lock-order faults.
#include "devmode/devmode.h"
#include "platform/memory/global_memory.h"
#include "query/device_caps.h"
#include "query/job_check.h"
#include "settings/form_tray.h"
#include "settings/printer_data.h"
#include "store/ppd_cache.h"
#include "tests/platform/spool_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>
#include <vector>

namespace {

using psui::test::SpoolTest;

// What one thread alone gets from a printer; the threads must get the same.
struct Answers {
    std::vector<BYTE> papers;     // DC_PAPERS
    std::vector<BYTE> bins;       // DC_BINS
    std::vector<BYTE> names;      // DC_PAPERNAMES
    // Left empty when the conversion fails.
    std::vector<BYTE> devmode;    // CDM_DRIVER_DEFAULT
    DWORD resolutions = 0;        // DC_ENUMRESOLUTIONS count
    BOOL printable = FALSE;       // DevQueryPrintEx of the default devmode
    DWORD freeMem = 0;            // GetPrinterProperties
};

// A count of 0 and the error value 0xFFFFFFFF both give an empty vector. Otherwise the second call
// fills n * unit bytes: two paper names at 64 WCHARs of 2 bytes take 256.
std::vector<BYTE> Capability(HANDLE h, const char16_t* name, WORD cap, std::size_t unit) {
    DWORD n = DrvDeviceCapabilities(h, name, cap, nullptr, nullptr);
    if (n == 0 || n == 0xFFFFFFFF) return {};
    std::vector<BYTE> out(n * unit);
    DrvDeviceCapabilities(h, name, cap, out.data(), nullptr);
    return out;
}

// Each call opens and closes its own handle, so a thread goes through the whole path from open to
// PPD load every time. A printer that doesn't open gives the default Answers, whose empty vectors
// the test asserts against. Both parameters point to the same name; DrvConvertDevMode takes a
// non-const pointer.
Answers Ask(const char16_t* name, PWSTR mutableName) {
    Answers a;
    HANDLE h = nullptr;
    if (!OpenPrinterW(name, &h, nullptr)) return a;
    a.papers = Capability(h, name, DC_PAPERS, sizeof(WORD));
    a.bins = Capability(h, name, DC_BINS, sizeof(WORD));
    a.names = Capability(h, name, DC_PAPERNAMES, 64 * sizeof(WCHAR));
    a.resolutions = DrvDeviceCapabilities(h, name, DC_ENUMRESOLUTIONS, nullptr, nullptr);
    // Same compares every byte of this buffer, so it starts zeroed: bytes the conversion doesn't
    // write are then equal from call to call.
    a.devmode.assign(sizeof(DRVDEVMODE), 0);
    LONG cb = static_cast<LONG>(a.devmode.size());
    if (!DrvConvertDevMode(mutableName, nullptr, reinterpret_cast<DEVMODEW*>(a.devmode.data()), &cb,
                           CDM_DRIVER_DEFAULT))
        a.devmode.clear();
    WCHAR reason[128] = {};
    // Without a devmode the query gets null and answers TRUE, having nothing to check. The
    // printable flag therefore proves something only together with a non-empty devmode, and the
    // test asserts both.
    DEVQUERYPRINT_INFO info{sizeof(DEVQUERYPRINT_INFO), 1, h,
                            a.devmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(a.devmode.data()),
                            reason, 128, 0};
    a.printable = DevQueryPrintEx(&info);
    // Each successful load is paired with an unload, which the final reference count of 0 depends
    // on. The record is a separate allocation and is released with GlobalFree.
    if (PPDOBJ* ppd = LoadPpdFile(h, TRUE)) {
        if (PRINTERDATA* pd = GetPrinterProperties(h, ppd)) {
            a.freeMem = pd->dwFreeMem;
            GlobalFree(pd);
        }
        UnloadPpdFile(ppd);
    }
    ClosePrinter(h);
    return a;
}

// Compares whole buffers and not just counts, so one wrong byte in a paper name or devmode makes
// the answers differ.
bool Same(const Answers& a, const Answers& b) {
    return a.papers == b.papers && a.bins == b.bins && a.names == b.names && a.devmode == b.devmode &&
           a.resolutions == b.resolutions && a.printable == b.printable && a.freeMem == b.freeMem;
}

TEST_F(SpoolTest, EntryPointsFromManyThreadsOnTwoPrinters) {
    FlushPpdCache();
    std::ifstream sample(psui::test::SamplePpd(), std::ios::binary);
    std::string demo((std::istreambuf_iterator<char>(sample)), {});
    AddPrinter("Demo", "demo.ppd", demo);
    AddPrinter("Plain", "plain.ppd",
               "*PPD-Adobe: \"4.3\"\n*NickName: \"Plain\"\n*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n"
               "*PageSize A4: \"a4\"\n*PageSize Letter: \"letter\"\n*CloseUI: *PageSize\n"
               "*PaperDimension A4: \"595 842\"\n*PaperDimension Letter: \"612 792\"\n"
               "*ImageableArea A4: \"10 10 585 832\"\n*ImageableArea Letter: \"10 10 602 782\"\n");
    std::u16string names[2] = {u"Demo", u"Plain"};
    // The baselines are taken one after the other, before any thread exists; from then on the
    // threads only read them.
    Answers expected[2] = {Ask(names[0].c_str(), names[0].data()), Ask(names[1].c_str(), names[1].data())};
    for (const Answers& a : expected) {
        ASSERT_FALSE(a.papers.empty());
        ASSERT_FALSE(a.devmode.empty());
        ASSERT_TRUE(a.printable);
    }
    // If both printers answered alike, a reply built from the other printer's PPD would still
    // match and a mix-up in the cache would go unnoticed.
    ASSERT_FALSE(Same(expected[0], expected[1])) << "the two printers must be told apart";

    // 8 threads of 25 rounds make 200 Ask calls, besides the writer's 25 rounds.
    constexpr int kThreads = 8, kRounds = 25;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the thread starts.
        threads.emplace_back([&, t] {
            // Seeding with the thread number gives each thread the same sequence of printers in
            // every run; only the interleaving varies.
            std::mt19937 rng(static_cast<unsigned>(t));
            // Ask passes the name on as a mutable pointer, so each thread works on its own copies.
            std::u16string mine[2] = {names[0], names[1]};
            for (int r = 0; r < kRounds; ++r) {
                int p = static_cast<int>(rng() % 2);
                if (!Same(Ask(mine[p].c_str(), mine[p].data()), expected[p])) ++wrong;
            }
        });
    }
    // Meanwhile the printers' tables are rewritten with what they already hold.
    std::thread writer([&] {
        // r % 2 alternates the printers: Demo gets 13 of the 25 rounds and Plain 12. Each round
        // saves the record it has just read, so the readers' expected free memory stays right
        // whether they read before or after the write.
        for (int r = 0; r < kRounds; ++r) {
            // The writer asks for PRINTER_ALL_ACCESS because it stores values; Ask opens its
            // handles with no such request.
            HANDLE h = Open(names[r % 2].c_str(), PRINTER_ALL_ACCESS);
            if (PPDOBJ* ppd = LoadPpdFile(h, TRUE)) {
                if (PRINTERDATA* pd = GetPrinterProperties(h, ppd)) {
                    SavePrinterProperties(h, pd, sizeof *pd);
                    GlobalFree(pd);
                }
                UnloadPpdFile(ppd);
            }
            ClosePrinter(h);
        }
    });
    for (auto& th : threads) th.join();
    writer.join();
    EXPECT_EQ(wrong.load(), 0) << "an entry point answered differently under load";
    // With all threads joined, every load has had its unload, so a count other than 0 means a
    // reference was lost or released twice.
    EXPECT_EQ(psui::store::GetPpdCacheState().cacheRefCount, 0);
}

}  // namespace
