// A private CUPS scheduler for the printing tests: cupsd -f with its own
// ServerRoot, cache, spool and log in a temporary folder, listening only on a
// Unix socket there, file: devices allowed. One server serves every case of
// the test binary; it is stopped by its process id when the binary ends, and
// dies with the binary when that crashes (the parent-death signal).
#pragma once

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/test_support.h"

namespace psui::test {

class PrivateCupsd {
public:
    static constexpr const char* kCupsd = "/usr/sbin/cupsd";

    // Empty when the server runs, else why it doesn't (the tests then skip).
    std::string Start() {
        if (access(kCupsd, X_OK) != 0) return "cupsd is not installed (cups-daemon)";
        if (access("/usr/lib/cups/filter/pstops", X_OK) != 0) return "pstops is not installed (cups-core-drivers)";
        root_ = std::make_unique<TempDir>();
        const auto& dir = root_->path();
        // Filters run as another user than the test: they must reach the spool.
        std::filesystem::permissions(dir, std::filesystem::perms(0755));
        for (const char* sub : {"conf", "cache", "state", "spool", "log", "out"})
            std::filesystem::create_directory(dir / sub);
        std::filesystem::permissions(dir / "out", std::filesystem::perms(0777));
        const bool root = geteuid() == 0;
        const passwd* pw = getpwuid(geteuid());
        const group* gr = getgrgid(getegid());
        const std::string user = root ? "lp" : (pw ? pw->pw_name : "nobody");
        const std::string grp = root ? "lp" : (gr ? gr->gr_name : "nogroup");
        std::ofstream(dir / "conf" / "cups-files.conf")
            << "ServerRoot " << (dir / "conf").string() << "\nCacheDir " << (dir / "cache").string() << "\nStateDir "
            << (dir / "state").string() << "\nRequestRoot " << (dir / "spool").string() << "\nTempDir "
            << (dir / "spool").string() << "\nErrorLog " << (dir / "log" / "error_log").string() << "\nAccessLog "
            << (dir / "log" / "access_log").string() << "\nPageLog " << (dir / "log" / "page_log").string()
            << "\nFileDevice Yes\nUser " << user << "\nGroup " << grp << "\nSystemGroup " << (root ? "root" : grp)
            << "\n";
        WriteConfig();
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ < 0) return "fork failed";
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(1);
            const std::string conf = (dir / "conf" / "cupsd.conf").string();
            const std::string files = (dir / "conf" / "cups-files.conf").string();
            const std::string log = (dir / "log" / "cupsd.out").string();
            std::freopen(log.c_str(), "w", stdout);
            std::freopen(log.c_str(), "a", stderr);
            execl(kCupsd, kCupsd, "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        setenv("CUPS_SERVER", socket().c_str(), 1);
        for (int i = 0; i < 200; ++i) {
            if (Accepting()) return {};
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return "cupsd exited at start: " + ReadFile(dir / "log" / "cupsd.out");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "cupsd did not open its socket";
    }

    ~PrivateCupsd() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }

    std::filesystem::path dir() const { return root_->path(); }
    std::filesystem::path socket() const { return root_->path() / "cups.sock"; }
    std::filesystem::path ServerPpd(const std::string& queue) const { return dir() / "conf" / "ppd" / (queue + ".ppd"); }

    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    // Anyone may print and read; only the system group (root, or the user
    // running the tests) may change queues, as on a stock server.
    void WriteConfig() const {
        std::ofstream(dir() / "conf" / "cupsd.conf")
            << "LogLevel warn\nListen " << socket().string()
            << "\nBrowsing Off\nWebInterface No\nDefaultAuthType None\n"
               "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
               "<Policy default>\nJobPrivateAccess all\nJobPrivateValues none\nSubscriptionPrivateAccess all\n"
               "SubscriptionPrivateValues none\n"
            << "<Limit CUPS-Add-Modify-Printer CUPS-Delete-Printer CUPS-Accept-Jobs CUPS-Reject-Jobs>\n"
               "AuthType Default\nRequire user @SYSTEM\nOrder deny,allow\n</Limit>\n"
               "<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n";
    }

    bool Accepting() const {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::string path = socket().string();
        if (path.size() >= sizeof addr.sun_path) return false;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        close(fd);
        return ok;
    }

    std::unique_ptr<TempDir> root_;
    pid_t pid_ = -1;
};

}  // namespace psui::test
