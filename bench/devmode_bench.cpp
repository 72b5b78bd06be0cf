// The devmode work every capability query, job check and sheet does: the
// default record, the merge of a caller's record, the metric question, and
// the spooler's request for the driver's default (a fresh PPD image each
// time, from the binary PPD file).
#include "devmode/devmode.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/spooler/spool_store.h"
#include "platform/spooler/spooler.h"
#include "store/ppd_cache.h"
#include "tests/test_support.h"

namespace {

// Adds the demo printer to a scratch spool store and opens it with its PPD. A step that fails
// leaves ppd_ null, which the benchmarks using the printer test before their loops, so a setup
// error shows up as a skipped run.
class DemoPrinter {
public:
    DemoPrinter() {
        psui::platform::spooler::SelectStore(dir_.path() / "spool");
        auto status = psui::platform::spooler::AddPrinter({"Devmode Bench", "", psui::test::SamplePpd(), {}});
        if (status.ok() && OpenPrinterW(u"Devmode Bench", &handle_, nullptr)) ppd_ = LoadPpdFile(handle_, TRUE);
    }
    // Members are destroyed after this body, so the PPD and then the handle are given back while
    // the scratch directory still exists.
    ~DemoPrinter() {
        if (ppd_ != nullptr) UnloadPpdFile(ppd_);
        if (handle_ != nullptr) ClosePrinter(handle_);
    }
    const PPDOBJ* ppd() const { return ppd_; }

private:
    psui::test::TempDir dir_;
    HANDLE handle_ = nullptr;
    PPDOBJ* ppd_ = nullptr;
};

// Built on the first call, which comes before the timed loops, and shared from then on, so adding
// the printer and loading its PPD are not measured.
DemoPrinter& Printer() {
    static DemoPrinter printer;
    return printer;
}

void DefaultRecord(benchmark::State& state) {
    const PPDOBJ* ppd = Printer().ppd();
    if (ppd == nullptr) return state.SkipWithError("demo printer not available");
    DRVDEVMODE dm;
    for (auto _ : state) {
        SetDefaultDevMode(&dm, u"Devmode Bench", ppd, FALSE);
        benchmark::DoNotOptimize(dm);
    }
}
BENCHMARK(DefaultRecord)->Name("Devmode/Default");

void MergeCallerRecord(benchmark::State& state) {
    const PPDOBJ* ppd = Printer().ppd();
    if (ppd == nullptr) return state.SkipWithError("demo printer not available");
    DRVDEVMODE in, dm;
    SetDefaultDevMode(&in, nullptr, ppd, TRUE);
    in.dmPublic.dmCopies = 3;
    for (auto _ : state) {
        // Starts dm from the defaults again; otherwise every merge after the first would run on an
        // already merged record.
        SetDefaultDevMode(&dm, nullptr, ppd, FALSE);
        ValidateSetDevMode(&dm, &in.dmPublic, sizeof(in), ppd);
        // Has to follow the merge, because it takes the dmFields mask as the merge left it.
        DevModeFieldsToOptions(&dm, dm.dmPublic.dmFields, ppd);
        benchmark::DoNotOptimize(dm);
    }
}
BENCHMARK(MergeCallerRecord)->Name("Devmode/DefaultMergeMirror");

void MetricQuestion(benchmark::State& state) {
    // In POSIX locale rules LC_ALL and LC_PAPER outrank LANG, so both are cleared to let LANG
    // count. This changes the environment of the whole process.
    setenv("LANG", "de_DE.UTF-8", 1);
    unsetenv("PSUI_COUNTRY");
    unsetenv("LC_ALL");
    unsetenv("LC_PAPER");
    for (auto _ : state) benchmark::DoNotOptimize(IsMetricCountry());
}
BENCHMARK(MetricQuestion)->Name("Devmode/IsMetricCountry");

void DriverDefault(benchmark::State& state) {
    if (Printer().ppd() == nullptr) return state.SkipWithError("demo printer not available");
    DRVDEVMODE dm;
    for (auto _ : state) {
        // Passed by address, so the full size is set again before each call.
        LONG cb = sizeof(dm);
        if (!DrvConvertDevMode(const_cast<PWSTR>(u"Devmode Bench"), nullptr, &dm.dmPublic, &cb, CDM_DRIVER_DEFAULT))
            return state.SkipWithError("no default record");
    }
}
BENCHMARK(DriverDefault)->Name("Devmode/DrvConvertDevModeDefault");

}  // namespace
