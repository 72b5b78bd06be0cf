// `psui sheet document` opening the browser as a user runs it, with an
// xdg-open of the test's own: the browser gets a private file that sends it
// on to the sheet, so the token is on no process's command line, and the
// file goes when the sheet ends.
#include "platform/spooler/spool_store.h"
#include "tests/browser/raw_http_client.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, and the callers count on that: a file not
// written yet and a process that has just ended both look empty.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The processes whose command line holds `text`.
int CommandLinesWith(const std::string& text) {
    int found = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        // Directories named by digits alone are processes; the rest of /proc is skipped.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // The kernel separates the arguments in cmdline with NUL bytes, so `text` is found when it
        // lies within one argument, not across two.
        found += Slurp(entry.path() / "cmdline").find(text) != std::string::npos ? 1 : 0;
    }
    return found;
}

TEST(BrowserCommand, OpensTheBrowserOnAPrivateRedirectFile) {
    psui::test::TempDir dir;
    const fs::path store = dir.path() / "spool";
    psui::platform::spooler::SelectStore(store);
    ASSERT_TRUE(psui::platform::spooler::AddPrinter({"Demo", "", psui::test::SamplePpd(), {}}).ok());
    const fs::path bin = dir.path() / "bin", runtime = dir.path() / "run", opened = dir.path() / "opened";
    fs::create_directories(bin);
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    // Stays a while, so that its command line can be read.
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s' \"$*\" > '" << opened.string() << "'\nsleep 2\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);

    // The test's own directory comes first in PATH, so its xdg-open is found before an installed
    // one. The shell that popen starts expands the inherited PATH behind it.
    const std::string command = "DISPLAY=:99 XDG_RUNTIME_DIR='" + runtime.string() + "' PATH='" + bin.string() +
                                ":'\"$PATH\" '" PSUI_BINARY_DIR "/cli/psui' --spool '" + store.string() +
                                "' sheet document Demo 2>&1";
    FILE* psui = popen(command.c_str(), "r");
    ASSERT_NE(psui, nullptr);
    char line[512] = "";
    // Blocks until the command has written a line. The URL has to be in that first line, with
    // stderr merged into it.
    ASSERT_NE(std::fgets(line, sizeof line, psui), nullptr);
    std::smatch url;
    const std::string first = line;
    ASSERT_TRUE(std::regex_search(first, url, std::regex("http://127\\.0\\.0\\.1:(\\d+)/\\?token=([0-9a-f]{32})"))) << first;
    const int port = std::stoi(url[1]);
    const std::string token = url[2];

    // Waits up to about two seconds for text, not for the file to exist: the shell creates the
    // file for its redirection before printf has written the path into it.
    for (int i = 0; i < 400 && Slurp(opened).empty(); ++i) std::this_thread::sleep_for(5ms);
    const fs::path file = Slurp(opened);
    ASSERT_FALSE(file.empty()) << "xdg-open never ran";
    // The file lies in a folder of its own directly below the runtime directory, so both that
    // folder and the file have modes to check.
    EXPECT_EQ(file.parent_path().parent_path(), runtime);
    struct stat fileStat {}, folderStat {};
    ASSERT_EQ(stat(file.c_str(), &fileStat), 0);
    ASSERT_EQ(stat(file.parent_path().c_str(), &folderStat), 0);
    EXPECT_EQ(fileStat.st_mode & 07777, 0600u);
    EXPECT_EQ(folderStat.st_mode & 07777, 0700u);
    EXPECT_NE(Slurp(file).find("url=" + std::string(url[0])), std::string::npos);
    // The script is still in its sleep here, so its arguments are among the command lines
    // searched.
    EXPECT_EQ(CommandLinesWith(token), 0) << "the token is on a command line";

    const std::string host = "127.0.0.1:" + std::to_string(port);
    // The sheet may still be opening: its first view comes with the phase.
    nlohmann::json state;
    // Each try is a new connection. A missing or broken reply parses to a discarded value, which
    // is no object, so it leads to another try instead of an exception.
    for (int i = 0; i < 200; ++i) {
        psui::test::RawConnection c(port);
        c.Send("GET /api/state?since=0&token=" + token + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
        state = nlohmann::json::parse(c.Read().body, nullptr, false);
        if (state.is_object() && state["phase"] == "action") break;
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(state.is_object() && state["phase"] == "action") << state.dump();
    const auto version = state["version"].get<std::uint64_t>();
    const std::string cancel = nlohmann::json{{"kind", "cancel"}, {"version", version}}.dump();
    psui::test::RawConnection post(port);
    // A change needs the sheet's own Origin as well as the token, and the version of the view it
    // was made on.
    post.Send("POST /api/action?token=" + token + " HTTP/1.1\r\nHost: " + host + "\r\nOrigin: http://" + host +
              "\r\nContent-Length: " + std::to_string(cancel.size()) + "\r\n\r\n" + cancel);
    EXPECT_EQ(post.Read().status, 204);
    // pclose waits for the command to end, so the checks below see what is left after its cleanup.
    // A cancelled sheet is expected to exit with 2.
    const int status = pclose(psui);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file.parent_path()));
}

}  // namespace
