// Opening the document sheet as the sheet entry does and closing it again:
// the instance (PPD from the cache, devmode, printer data), the name lists,
// both packing passes of the document items, the feature copies of the
// public fields and the constraint marks, then the destroy path. Measured on
// the largest corpus PPD (SheetOpen/<file>), else on the demo PPD.
#include "bench/bench_files.h"
#include "platform/spooler/spool_store.h"
#include "platform/spooler/spooler.h"
#include "tests/test_support.h"
#include "ui/document/constraint_marks.h"
#include "ui/document/items.h"
#include "ui/framework/uidata.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A printer of the PPD in a scratch store of its own. The store is selected
// for the benchmark's run and the previous one put back afterwards, since
// other benchmarks keep printers of their own stores open.
class SheetPrinter {
public:
    explicit SheetPrinter(const fs::path& ppd) {
        const fs::path previous = psui::platform::spooler::SelectedStoreDir();
        psui::platform::spooler::SelectStore(dir_.path() / "spool");
        auto status = psui::platform::spooler::AddPrinter({"Sheet Bench", "", ppd, {}});
        if (!status.ok() || !OpenPrinterW(u"Sheet Bench", &handle_, nullptr)) handle_ = nullptr;
        psui::platform::spooler::SelectStore(previous);
    }
    ~SheetPrinter() {
        if (handle_ != nullptr) ClosePrinter(handle_);
    }
    HANDLE handle() const { return handle_; }
    fs::path store() const { return dir_.path() / "spool"; }

private:
    psui::test::TempDir dir_;
    HANDLE handle_ = nullptr;
};

bool OpenAndClose(HANDLE hPrinter) {
    psui::ui::UiDataPtr owned(FillUiData(hPrinter, nullptr));
    UIDATA* ui = owned.get();
    if (ui == nullptr) return false;
    ui->bUpdatePermission = TRUE;
    COMPROPSHEETUI* sheet = PrepareDataForCommonUi(ui, CPSUI_PDLGPAGE_DOCPROP, PackDocumentPropertyItems);
    if (sheet != nullptr) {
        DevModeFieldsToOptions(&ui->devmode, ui->devmode.dmPublic.dmFields, ui->pPpd);
        DocPropShowConstraints(ui, sheet->pOptItem, sheet->cOptItem);
        benchmark::DoNotOptimize(sheet->cOptItem);
    }
    return sheet != nullptr;
}

void SheetOpen(benchmark::State& state, fs::path ppd) {
    SheetPrinter printer(ppd);
    const fs::path previous = psui::platform::spooler::SelectedStoreDir();
    psui::platform::spooler::SelectStore(printer.store());
    // The first opening parses the PPD and writes its binary file; every
    // later one finds it in the cache, as a sheet opened again does.
    if (printer.handle() == nullptr || !OpenAndClose(printer.handle())) {
        state.SkipWithError("the document sheet cannot be opened");
    } else {
        for (auto _ : state) benchmark::DoNotOptimize(OpenAndClose(printer.handle()));
    }
    psui::platform::spooler::SelectStore(previous);
}

[[maybe_unused]] const bool registered = [] {
    const auto largest = psui::bench::LargestCorpusPpds(1);
    const fs::path ppd = largest.empty() ? psui::bench::SamplePpd() : largest.front();
    benchmark::RegisterBenchmark(("SheetOpen/" + ppd.filename().string()).c_str(), SheetOpen, ppd)
        ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
