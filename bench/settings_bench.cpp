// The settings store and forms on their hot paths: matching every form of the
// standard forms database against a PPD's page sizes (what the paper
// capability queries and the job check do per form), reading the printer-
// sticky record from the spool store, and a font substitution lookup.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "devmode/forms.h"
#include "platform/memory/global_memory.h"
#include "platform/spooler/database/standard_forms.h"
#include "platform/spooler/spool_store.h"
#include "resources/module_resources.h"
#include "settings/printer_data.h"
#include "settings/tt_subst.h"
#include "store/ppd_image.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

// The demo PPD's image, built in a scratch directory (its image file goes there).
class DemoImage {
public:
    DemoImage() {
        fs::path ppd = dir_.path() / "demo.ppd";
        fs::copy_file(psui::test::SamplePpd(), ppd);
        const std::string path8 = ppd.string();
        const std::u16string path16(path8.begin(), path8.end());
        image_ = PpdCreate(path16.c_str());
    }
    // Runs before dir_ is destroyed, so the image is deleted while its scratch directory still
    // exists.
    ~DemoImage() { PpdDelete(image_); }
    const PPDOBJ* get() const { return image_; }

private:
    psui::test::TempDir dir_;
    PPDOBJ* image_ = nullptr;
};

// The image is built once, on the first call, and shared by the benchmarks that need a PPD. They
// call this ahead of their loops and check get() for null, since building the image can fail.
const DemoImage& Image() {
    static DemoImage image;
    return image;
}

// Builds the form records ahead of the loop, so that only the matching is timed. One iteration is
// a pass over the whole table; the "forms" counter gives the number of forms to divide by for the
// cost of one.
void BM_FormSupportedOnPrinterStandardForms(benchmark::State& state) {
    const PPDOBJ* ppd = Image().get();
    if (ppd == nullptr) {
        state.SkipWithError("the demo PPD does not load");
        return;
    }
    // Filled completely before any form is built: the forms keep pointers into these strings, and
    // a vector that grew later could move them and leave the pointers dangling. The names must
    // also outlive the loop.
    std::vector<std::u16string> names;
    for (const auto& f : psui::platform::spooler::kStandardForms)
        names.emplace_back(f.name, f.name + std::strlen(f.name));
    std::vector<FORM_INFO_1W> forms;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto& f = psui::platform::spooler::kStandardForms[i];
        // The imageable area is the whole sheet: a form with cx 210000 and cy 297000 gets the size
        // {210000, 297000} and the area {0, 0, 210000, 297000}.
        forms.push_back({FORM_BUILTIN, names[i].data(), {f.cx, f.cy}, {0, 0, f.cx, f.cy}});
    }
    for (auto _ : state) {
        int supported = 0;
        for (const FORM_INFO_1W& form : forms) {
            PRINTERFORM pf;
            supported += FormSupportedOnPrinter(ppd, &form, &pf, TRUE);
        }
        benchmark::DoNotOptimize(supported);
    }
    state.counters["forms"] = double(forms.size());
}

void BM_GetPrinterPropertiesStored(benchmark::State& state) {
    psui::test::TempDir dir;
    psui::platform::spooler::SelectStore(dir.path() / "spool");
    HANDLE h = nullptr;
    // Full access is requested because the record is written below as well as read.
    PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
    const PPDOBJ* ppd = Image().get();
    if (ppd == nullptr || !psui::platform::spooler::AddPrinter({"Bench Sticky", "", psui::test::SamplePpd(), {}}).ok() ||
        !OpenPrinterW(u"Bench Sticky", &h, &admin)) {
        state.SkipWithError("no printer in a scratch store");
        return;
    }
    // Writes the record back once before timing, so the loop reads a printer that has had its
    // properties saved.
    PRINTERDATA* pd = GetPrinterProperties(h, ppd);
    SavePrinterProperties(h, pd, sizeof(PRINTERDATA));
    GlobalFree(pd);
    for (auto _ : state) {
        PRINTERDATA* read = GetPrinterProperties(h, ppd);
        benchmark::DoNotOptimize(read);
        // Each call hands over a record that the caller must free, so the free is part of the
        // measured time.
        GlobalFree(read);
    }
    // The handle is closed and the scratch store deselected before dir goes out of scope and takes
    // the files with it.
    ClosePrinter(h);
    psui::platform::spooler::SelectStore();
}

void BM_FindTrueTypeSubstDefaultTable(benchmark::State& state) {
    // The table is fetched once and belongs to this function until the GlobalFree below; the loop
    // times the lookup alone.
    WCHAR* table = DefaultTrueTypeSubstTable(psui::resources::PsuiModuleInstance());
    for (auto _ : state) benchmark::DoNotOptimize(FindTrueTypeSubst(table, u"Times New Roman Italic"));
    GlobalFree(table);
}

BENCHMARK(BM_FormSupportedOnPrinterStandardForms)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetPrinterPropertiesStored)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindTrueTypeSubstDefaultTable);

}  // namespace
