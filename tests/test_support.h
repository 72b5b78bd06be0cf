// Helpers shared by the tests: paths of the source tree, the shared corpus,
// and scratch directories that clean up after themselves.
#pragma once

#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>
#include <sys/wait.h>
#include <unistd.h>

namespace psui::test {

inline std::filesystem::path SourceDir() { return PSUI_SOURCE_DIR; }
inline std::filesystem::path SamplePpd() { return SourceDir() / "samples" / "psui-demo.ppd"; }
// Vendor PPDs shared beside the repository; tests that read them skip when absent.
inline std::filesystem::path CorpusDir() {
    if (const char* env = std::getenv("PSUI_CORPUS")) return env;
    return SourceDir().parent_path() / "shared" / "corpus";
}

// A fresh directory under the system's temp dir, removed when the object dies.
class TempDir {
public:
    TempDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "psui-test-XXXXXX").string();
        if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = templ;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct CommandResult {
    int status;  // the exit code; -1 when the command did not exit normally
    std::string out;
};

// Runs a shell command line and collects what it writes to standard output.
inline CommandResult RunCommand(const std::string& command) {
    CommandResult result{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char chunk[4096];
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) result.out.append(chunk, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace psui::test
