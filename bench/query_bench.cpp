// DrvDeviceCapabilities as every application's print dialog asks it: paper
// names and bins of a printer whose PPD is already cached. Each call builds
// and merges its own devmode; the paper names also read the forms database.
#include "query/device_caps.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/spooler/spool_store.h"
#include "platform/spooler/spooler.h"
#include "tests/test_support.h"

namespace {

// The demo printer in a scratch store, opened once for every benchmark.
class DemoPrinter {
public:
    DemoPrinter() {
        psui::platform::spooler::SelectStore(dir_.path() / "spool");
        auto status = psui::platform::spooler::AddPrinter({"Bench Printer", "", psui::test::SamplePpd(), {}});
        if (!status.ok() || !OpenPrinterW(u"Bench Printer", &handle_, nullptr)) handle_ = nullptr;
    }
    ~DemoPrinter() {
        if (handle_ != nullptr) ClosePrinter(handle_);
    }
    HANDLE handle() const { return handle_; }

private:
    psui::test::TempDir dir_;
    HANDLE handle_ = nullptr;
};

DemoPrinter& Printer() {
    static DemoPrinter printer;
    return printer;
}

void Capability(benchmark::State& state, WORD code, std::size_t cbEntry) {
    HANDLE h = Printer().handle();
    DWORD count = h ? DrvDeviceCapabilities(h, nullptr, code, nullptr, nullptr) : GDI_ERROR;
    if (count == GDI_ERROR) {
        state.SkipWithError("the demo printer cannot be queried");
        return;
    }
    std::vector<BYTE> buffer(count * cbEntry);
    for (auto _ : state) {
        benchmark::DoNotOptimize(DrvDeviceCapabilities(h, nullptr, code, buffer.data(), nullptr));
        benchmark::ClobberMemory();
    }
    state.counters["entries"] = count;
}

void BM_DeviceCapsPaperNames(benchmark::State& state) {
    Capability(state, DC_PAPERNAMES, CCH_PAPERNAME_ENTRY * sizeof(WCHAR));
}
void BM_DeviceCapsBins(benchmark::State& state) { Capability(state, DC_BINS, sizeof(WORD)); }

BENCHMARK(BM_DeviceCapsPaperNames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeviceCapsBins)->Unit(benchmark::kMicrosecond);

}  // namespace
