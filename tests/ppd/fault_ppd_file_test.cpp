// PPD files that change under the reader: shrunk and rewritten in place while
// a parse is reading them, replaced, or not files at all. A parse may fail or
// see either content, but it must never bring the process down.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include "ppd/ppdobj.h"
#include "tests/test_support.h"

namespace {

std::u16string Wide(const std::filesystem::path& p) {
    std::string s = p.string();
    return std::u16string(s.begin(), s.end());
}

// A PPD large enough that a parse spans many pages of the file.
std::string LargePpd() {
    std::ifstream in(psui::test::SamplePpd(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string ppd = text.str();
    for (int i = 0; ppd.size() < (4u << 20); ++i)
        ppd += "*Font Face" + std::to_string(i) + ": Standard \"(001.000)\" Standard ROM\n";
    return ppd;
}

// Runs body in a child process and reports how the child ended.
template <typename Body>
std::string InChild(Body body) {
    pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return WEXITSTATUS(status) == 0 ? "ok" : "exit " + std::to_string(WEXITSTATUS(status));
}

TEST(PpdFileFaults, FileShrunkAndRewrittenWhileParsing) {
    psui::test::TempDir dir;
    std::filesystem::path path = dir.path() / "moving.ppd";
    const std::string content = LargePpd();
    std::ofstream(path, std::ios::binary) << content;

    std::string outcome = InChild([&] {
        std::atomic<bool> stop{false};
        // An editor saving in place: cut the file to nothing, write it back.
        std::thread writer([&] {
            while (!stop) {
                int fd = open(path.c_str(), O_WRONLY);
                if (fd < 0) continue;
                if (ftruncate(fd, 0) != 0) break;
                std::this_thread::sleep_for(std::chrono::microseconds(300));
                if (write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) break;
                close(fd);
            }
        });
        std::u16string wide = Wide(path);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < until) {
            if (PPDOBJ* ppd = PPDOBJ_Create(wide.c_str())) PPDOBJ_Delete(ppd);
        }
        stop = true;
        writer.join();
    });
    EXPECT_EQ(outcome, "ok");
}

TEST(PpdFileFaults, NotARegularFile) {
    psui::test::TempDir dir;
    std::filesystem::create_directory(dir.path() / "dir.ppd");
    std::ofstream(dir.path() / "empty.ppd");
    for (const char* name : {"dir.ppd", "empty.ppd", "missing.ppd"}) {
        std::u16string wide = Wide(dir.path() / name);
        EXPECT_EQ(PPDOBJ_Create(wide.c_str()), nullptr) << name;
    }
    std::u16string fifo = Wide("/dev/null");
    EXPECT_EQ(PPDOBJ_Create(fifo.c_str()), nullptr);
}

// A named pipe with no writer: opening it to read would wait for one, with the
// module's lock held, so every other parse in the process would wait as well.
TEST(PpdFileFaults, NamedPipeFailsWithoutWaitingForAWriter) {
    psui::test::TempDir dir;
    std::filesystem::path pipe = dir.path() / "pipe.ppd";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::u16string wide = Wide(pipe);
    auto parse = std::async(std::launch::async, [&] { return PPDOBJ_Create(wide.c_str()); });
    bool waited = parse.wait_for(std::chrono::seconds(5)) == std::future_status::timeout;
    if (waited) {
        // Release the blocked reader so the test can end.
        int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
    }
    PPDOBJ* ppd = parse.get();
    EXPECT_FALSE(waited);
    EXPECT_EQ(ppd, nullptr);
    PPDOBJ_Delete(ppd);
}

}  // namespace
