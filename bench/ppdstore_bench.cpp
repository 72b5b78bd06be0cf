// The PPD store's costs: a load through a valid binary PPD file beside the
// parse it replaces (LoadBpd/ParsePack on the largest corpus PPDs; UnpackBpd
// is LoadBpd without reading the file; FirstConstraintQuestion is LoadBpd and
// the question that builds the image's constraint index), a cache
// hit including the spooler query (LoadCacheHit), and the constraint question
// for every option of every document feature of the most constrained corpus
// PPD, through the index and by the plain walk (MarkSheet/MarkSheetWalk).
#include "bench/bench_files.h"
#include "platform/files/file_store.h"
#include "platform/spooler/spool_store.h"
#include "platform/spooler/spooler.h"
#include "store/ppd_cache.h"
#include "store/ppd_image.h"
#include "store/ppd_queries.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLargestCorpusFiles = 3;

std::vector<fs::path> CorpusFiles() { return psui::bench::CorpusPpds(); }

// A scratch directory for copies, so nothing is written beside the corpus;
// removed when the program ends.
struct Scratch {
    fs::path dir;
    Scratch() {
        std::string templ = (fs::temp_directory_path() / "psui-bench-XXXXXX").string();
        if (mkdtemp(templ.data()) == nullptr) std::abort();
        dir = templ;
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const fs::path& ScratchDir() {
    static const Scratch scratch;
    return scratch.dir;
}

std::u16string CopyToScratch(const fs::path& ppd) {
    const fs::path copy = ScratchDir() / ppd.filename();
    fs::copy_file(ppd, copy, fs::copy_options::overwrite_existing);
    return copy.u16string();
}

using ImagePtr = psui::store::PpdImagePtr;

ImagePtr CreateImage(const std::u16string& path) {
    psui::platform::threads::CriticalSectionLock lock(&psuiSemaphore);
    return ImagePtr(PpdCreate(path.c_str()));
}

void LoadBpd(benchmark::State& state, std::u16string path) {
    if (!CreateImage(path)) return state.SkipWithError("PPD does not load");  // writes the binary PPD file
    for (auto _ : state) {
        ImagePtr image = CreateImage(path);
        if (!image) return state.SkipWithError("binary PPD file not used");
        benchmark::DoNotOptimize(image.get());
    }
}

// LoadBpd without the file: the checks and the unpacking of bytes already in memory.
void UnpackBpd(benchmark::State& state, std::u16string path) {
    if (!CreateImage(path)) return state.SkipWithError("PPD does not load");  // writes the binary PPD file
    const psui::store::PackedPpd bytes = GetBinaryPpdData(path.c_str());
    if (bytes.empty()) return state.SkipWithError("binary PPD file not read");
    for (auto _ : state) {
        ImagePtr image(UnpackPpdData(bytes));
        if (!image) return state.SkipWithError("binary PPD file rejected");
        benchmark::DoNotOptimize(image.get());
    }
}

// A load and then one constraint question, the first on the image: the
// difference to LoadBpd is the index build, which only such callers pay.
void FirstConstraintQuestion(benchmark::State& state, std::u16string path) {
    if (!CreateImage(path)) return state.SkipWithError("PPD does not load");  // writes the binary PPD file
    for (auto _ : state) {
        ImagePtr image = CreateImage(path);
        if (!image) return state.SkipWithError("binary PPD file not used");
        benchmark::DoNotOptimize(SearchUiConstraints(image.get(), 0, 0, 1, 0));
    }
}

// The floor for LoadBpd: the same binary PPD file's bytes read into a buffer.
void ReadFile(benchmark::State& state, std::u16string path) {
    if (!CreateImage(path)) return state.SkipWithError("PPD does not load");  // writes the binary PPD file
    WCHAR bpdPath[PSUI_MAX_PATH];
    if (!GenerateBpdFilename(bpdPath, path.c_str())) return state.SkipWithError("no binary PPD file name");
    // Into a 64-byte aligned buffer, as LoadBpd reads: the kernel's copy is
    // several times slower into some other alignments.
    std::unique_ptr<BYTE, decltype(&std::free)> buffer(nullptr, &std::free);
    std::size_t capacity = 0, size = 0;
    const auto into = [&](std::size_t n) {
        if (n > capacity) {
            capacity = (n + 63) & ~std::size_t{63};
            buffer.reset(static_cast<BYTE*>(std::aligned_alloc(64, capacity)));
        }
        return buffer.get();
    };
    for (auto _ : state) {
        if (!psui::platform::files::ReadWholeFileInto(bpdPath, BPD_MAX_FILE_SIZE, into, &size, nullptr, nullptr))
            return state.SkipWithError("binary PPD file not read");
        benchmark::DoNotOptimize(buffer.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

void ParsePack(benchmark::State& state, std::u16string path) {
    for (auto _ : state) {
        psui::platform::threads::CriticalSectionLock lock(&psuiSemaphore);
        ImagePtr image(psui::store::PpdLoadImage(path.c_str(), false));
        if (!image) return state.SkipWithError("PPD does not load");
        benchmark::DoNotOptimize(image.get());
    }
}

// Both sides read the binary PPD file: make the parse side's file stale.
void ParsePackFresh(benchmark::State& state, std::u16string path) {
    const std::u16string other = path.substr(0, path.size() - 4) + u"-parse.ppd";
    fs::copy_file(fs::path(path), fs::path(other), fs::copy_options::overwrite_existing);
    ParsePack(state, other);
}

void LoadCacheHit(benchmark::State& state) {
    psui::platform::spooler::SelectStore(ScratchDir() / "spool");
    const fs::path demo = psui::bench::SamplePpd();
    psui::platform::spooler::PrinterSummary existing;
    if (!psui::platform::spooler::FindPrinter("Bench", existing).ok()) {
        const psui::platform::spooler::Status added = psui::platform::spooler::AddPrinter({"Bench", "", demo, {}});
        if (!added.ok()) return state.SkipWithError(added.message.c_str());
    }
    HANDLE h = nullptr;
    if (!OpenPrinterW(u"Bench", &h, nullptr)) return state.SkipWithError("cannot open printer");
    UnloadPpdFile(LoadPpdFile(h, TRUE));  // fills the cache
    for (auto _ : state) {
        PPDOBJ* image = LoadPpdFile(h, TRUE);
        if (!image) return state.SkipWithError("load failed");
        UnloadPpdFile(image);
    }
    ClosePrinter(h);
}

DWORD OptionCount(const UIGROUP* g) {
    DWORD n = 0;
    for (const UIOPTION* o = g->pOptions; o; o = o->pNext) ++n;
    return n;
}

// Every option of every document feature asked once, at the default selections.
void MarkSheetWith(benchmark::State& state, const std::u16string& path, bool useIndex) {
    ImagePtr image = CreateImage(path);
    if (!image) return state.SkipWithError("PPD does not load");
    const CONSTRAINTINDEX* index = image->pConstraintIndex;
    if (!useIndex) image->pConstraintIndex = nullptr;
    std::vector<BYTE> doc(image->cGroups + 1u), inst(image->cInstallableGroups + 1u);
    PpdDefaultDocumentStickyFeatures(image.get(), doc.data());
    PpdDefaultPrinterStickyFeatures(image.get(), inst.data());
    std::size_t questions = 0, ruledOut = 0;
    for (auto _ : state) {
        questions = ruledOut = 0;
        WORD f = 0;
        for (const UIGROUP* g = image->pUiGroups; g && f < image->cGroups; g = g->pNext, ++f)
            for (WORD o = 0; o < OptionCount(g); ++o, ++questions)
                ruledOut += PpdFeatureConstrained(image.get(), inst.data(), doc.data(), f, o) != 0;
        benchmark::DoNotOptimize(ruledOut);
    }
    image->pConstraintIndex = index;
    state.counters["questions"] = static_cast<double>(questions);
    state.counters["constraints"] = image->pConstraintArray->wCount;
    state.counters["ruledOut"] = static_cast<double>(ruledOut);
}

void MarkSheet(benchmark::State& state, std::u16string path) { MarkSheetWith(state, path, true); }
void MarkSheetWalk(benchmark::State& state, std::u16string path) { MarkSheetWith(state, path, false); }

std::size_t ConstraintLines(const fs::path& ppd) {
    std::ifstream in(ppd);
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) n += line.rfind("*UIConstraints", 0) == 0;
    return n;
}

bool Register() {
    std::vector<fs::path> files = CorpusFiles();
    benchmark::RegisterBenchmark("LoadCacheHit", LoadCacheHit);
    if (files.empty()) return true;
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return fs::file_size(a) > fs::file_size(b); });
    for (std::size_t k = 0; k < std::min(files.size(), kLargestCorpusFiles); ++k) {
        const std::string name = files[k].filename().string();
        const std::u16string copy = CopyToScratch(files[k]);
        benchmark::RegisterBenchmark(("LoadBpd/" + name).c_str(), LoadBpd, copy)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("UnpackBpd/" + name).c_str(), UnpackBpd, copy)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("ReadFile/" + name).c_str(), ReadFile, copy)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("FirstConstraintQuestion/" + name).c_str(), FirstConstraintQuestion, copy)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("ParsePack/" + name).c_str(), ParsePackFresh, copy)
            ->Unit(benchmark::kMillisecond);
    }
    const auto most = std::max_element(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return ConstraintLines(a) < ConstraintLines(b);
    });
    const std::string name = most->filename().string();
    const std::u16string copy = CopyToScratch(*most);
    benchmark::RegisterBenchmark(("MarkSheet/" + name).c_str(), MarkSheet, copy)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("MarkSheetWalk/" + name).c_str(), MarkSheetWalk, copy)
        ->Unit(benchmark::kMicrosecond);
    return true;
}

const bool registered = Register();

}  // namespace
