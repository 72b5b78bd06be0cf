// The files the benchmarks measure: the largest vendor PPDs of the shared
// corpus (when present) and the project's demo PPD.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace psui::bench {

inline std::filesystem::path CorpusDir() {
    if (const char* env = std::getenv("PSUI_CORPUS")) return env;
    return std::filesystem::path(PSUI_SOURCE_DIR).parent_path() / "shared" / "corpus";
}

inline std::filesystem::path SamplePpd() {
    return std::filesystem::path(PSUI_SOURCE_DIR) / "samples" / "psui-demo.ppd";
}

// Every corpus PPD; empty without a corpus.
inline std::vector<std::filesystem::path> CorpusPpds() {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(CorpusDir(), ec))
        if (e.path().extension() == ".ppd") files.push_back(e.path());
    return files;
}

// The `count` largest corpus PPDs, largest first.
inline std::vector<std::filesystem::path> LargestCorpusPpds(std::size_t count) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files = CorpusPpds();
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return fs::file_size(a) > fs::file_size(b); });
    if (files.size() > count) files.resize(count);
    return files;
}

// What Parse/ and Peer/ measure: the three largest corpus PPDs and the demo PPD.
inline std::vector<std::filesystem::path> ParseBenchFiles() {
    std::vector<std::filesystem::path> files = LargestCorpusPpds(3);
    if (std::filesystem::exists(SamplePpd())) files.push_back(SamplePpd());
    return files;
}

}  // namespace psui::bench
