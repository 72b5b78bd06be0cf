// Parse speed of PPDOBJ_Create beside a plain byte-by-byte CRC-16 pass over
// the same bytes, the floor for any reader that looks at every byte. Runs on
// the largest corpus PPDs and the demo PPD (whichever are present), over
// the whole corpus per iteration (ParseAll), and on a two-line PPD (ParseTiny).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "ppd/parser.h"

namespace {

namespace fs = std::filesystem;

void Parse(benchmark::State& state, const fs::path& path) {
    std::u16string wide = path.u16string();
    auto bytes = static_cast<std::int64_t>(fs::file_size(path));
    for (auto _ : state) {
        PPDOBJ* ppd = PPDOBJ_Create(wide.c_str());
        if (ppd == nullptr) {
            state.SkipWithError("parse failed");
            break;
        }
        benchmark::DoNotOptimize(ppd->wChecksum);
        PPDOBJ_Delete(ppd);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

// Every corpus PPD per iteration; files that fail to parse count as read.
void ParseAll(benchmark::State& state, const std::vector<std::u16string>& files, std::int64_t bytes) {
    for (auto _ : state) {
        for (const std::u16string& wide : files) {
            PPDOBJ* ppd = PPDOBJ_Create(wide.c_str());
            benchmark::DoNotOptimize(ppd);
            if (ppd != nullptr) PPDOBJ_Delete(ppd);
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void Crc16(benchmark::State& state, const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const WORD* table = Crc16Table();
    for (auto _ : state) {
        WORD crc = 0;
        for (unsigned char b : data) crc = static_cast<WORD>((crc << 8) ^ table[(crc >> 8) ^ b]);
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}

// The fixed cost of one PPDOBJ_Create: a two-line PPD, written once to the
// temporary directory.
void ParseTiny(benchmark::State& state) {
    fs::path path = fs::temp_directory_path() / ("psui-bench-tiny-" + std::to_string(getpid()) + ".ppd");
    {
        std::ofstream out(path, std::ios::binary);
        out << "*PPD-Adobe: \"4.3\"\n*NickName: \"Tiny\"\n";
    }
    Parse(state, path);
    std::error_code ec;
    fs::remove(path, ec);
}

// The module's checksum over the same bytes, in one call.
void Checksum(benchmark::State& state, const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto _ : state) {
        WORD crc = psui::ppd::Crc16Update(0, reinterpret_cast<const BYTE*>(data.data()), data.size());
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}

[[maybe_unused]] const bool registered = [] {
    for (const fs::path& path : psui::bench::ParseBenchFiles()) {
        std::string name = path.filename().string();
        benchmark::RegisterBenchmark(("Parse/" + name).c_str(), Parse, path)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Crc16/" + name).c_str(), Crc16, path)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Checksum/" + name).c_str(), Checksum, path)->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("ParseTiny", ParseTiny)->Unit(benchmark::kMicrosecond);
    std::vector<std::u16string> all;
    std::int64_t bytes = 0;
    for (const fs::path& path : psui::bench::CorpusPpds()) {
        all.push_back(path.u16string());
        bytes += static_cast<std::int64_t>(fs::file_size(path));
    }
    if (!all.empty())
        benchmark::RegisterBenchmark("ParseAll", ParseAll, all, bytes)->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
