// What every entry point pays the spool store: the driver information
// (size query, then fetch) and one printer data value, on a warm store.
#include "platform/spooler/spool_store.h"
#include "platform/spooler/spooler.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A throw-away store with one printer, selected for the process.
struct WarmStore {
    // Any failing step aborts the program, so a benchmark that gets a WarmStore can use the handle
    // without a check. mkdtemp rewrites the XXXXXX in place, which is why dir is taken from templ
    // only after the call.
    WarmStore() {
        std::string templ = (std::filesystem::temp_directory_path() / "psui-bench-XXXXXX").string();
        if (mkdtemp(templ.data()) == nullptr) std::abort();
        dir = templ;
        psui::platform::spooler::SelectStore(dir / "store");
        // The temporary stream closes at the end of this statement, so the PPD is fully written
        // before AddPrinter gets its path.
        std::ofstream(dir / "bench.ppd") << "*PPD-Adobe: \"4.3\"\n*ModelName: \"Bench Model\"\n";
        if (!psui::platform::spooler::AddPrinter({"Bench Printer", "", dir / "bench.ppd", {}}).ok()) std::abort();
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        if (!OpenPrinterW(u"Bench Printer", &handle, &all)) std::abort();
        std::vector<BYTE> data(112, 0x5A);
        // Returns an error code, so 0 is success, unlike the BOOL of OpenPrinterW.
        if (SetPrinterDataW(handle, u"PrinterData", REG_BINARY, data.data(), 112) != 0) std::abort();
    }
    // Lets go of the store before deleting its files: handle first, then the selection, then the
    // stores. The error_code overload keeps a failed removal from throwing out of the destructor.
    ~WarmStore() {
        ClosePrinter(handle);
        psui::platform::spooler::SelectStore();
        psui::platform::spooler::ReleaseStores();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
    HANDLE handle = nullptr;
};

void BM_GetPrinterDriverLevel2(benchmark::State& state) {
    WarmStore store;
    std::vector<BYTE> buf;
    for (auto _ : state) {
        DWORD needed = 0;
        // Called with no buffer just to learn the size, so its failure is expected and the result
        // ignored. buf lives outside the loop, so once it has grown to that size later resizes
        // allocate nothing.
        GetPrinterDriverW(store.handle, nullptr, 2, nullptr, 0, &needed);
        buf.resize(needed);
        if (!GetPrinterDriverW(store.handle, nullptr, 2, buf.data(), needed, &needed)) state.SkipWithError("fetch");
        benchmark::DoNotOptimize(buf.data());
    }
}
BENCHMARK(BM_GetPrinterDriverLevel2);

void BM_GetPrinterData(benchmark::State& state) {
    WarmStore store;
    // Exactly the 112 bytes WarmStore stored, so one call fetches the value without a size query.
    BYTE buf[112];
    for (auto _ : state) {
        DWORD type = 0, needed = 0;
        if (GetPrinterDataW(store.handle, u"PrinterData", &type, buf, sizeof buf, &needed) != 0)
            state.SkipWithError("get");
        benchmark::DoNotOptimize(buf);
    }
}
BENCHMARK(BM_GetPrinterData);

}  // namespace
