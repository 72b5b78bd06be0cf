// The established PPD parser on the same files as Parse/ and ParseAll, in the
// same run, so their ratio means something: ppdOpenFile + ppdClose per file.
// Built only when the library was found; only this benchmark links it.
#ifdef PSUI_BENCH_PEER
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_files.h"

// Its PPD functions are marked deprecated; they are what is measured.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

namespace {

namespace fs = std::filesystem;

void Peer(benchmark::State& state, const fs::path& path) {
    const std::string name = path.string();
    for (auto _ : state) {
        ppd_file_t* ppd = ppdOpenFile(name.c_str());
        if (ppd == nullptr) return state.SkipWithError("peer parse failed");
        benchmark::DoNotOptimize(ppd->num_groups);
        ppdClose(ppd);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}

// Every corpus PPD per iteration; files the peer refuses count as read.
void PeerAll(benchmark::State& state, const std::vector<std::string>& files, std::int64_t bytes) {
    for (auto _ : state) {
        for (const std::string& name : files) {
            ppd_file_t* ppd = ppdOpenFile(name.c_str());
            benchmark::DoNotOptimize(ppd);
            if (ppd != nullptr) ppdClose(ppd);
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

[[maybe_unused]] const bool registered = [] {
    for (const fs::path& path : psui::bench::ParseBenchFiles())
        benchmark::RegisterBenchmark(("Peer/" + path.filename().string()).c_str(), Peer, path)
            ->Unit(benchmark::kMillisecond);
    std::vector<std::string> all;
    std::int64_t bytes = 0;
    for (const fs::path& path : psui::bench::CorpusPpds()) {
        all.push_back(path.string());
        bytes += static_cast<std::int64_t>(fs::file_size(path));
    }
    if (!all.empty())
        benchmark::RegisterBenchmark("PeerAll", PeerAll, all, bytes)->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace

#pragma GCC diagnostic pop
#endif
