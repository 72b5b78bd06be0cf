// The CUPS server as the psui command uses it: a queue's PPD, a job with its
// options, and a queue's PPD defaults replaced as an administrator does.
// libcups is opened on first use (dlopen), so that commands which never print
// don't pay for loading it, and the library's own layers never see it. The
// server is the one every CUPS client uses: $CUPS_SERVER, else the client
// configuration, else the local scheduler.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace psui::cli {

// One job option, as `lp -o NAME=VALUE` passes it.
struct CupsOption {
    std::string name;
    std::string value;
};

// A CUPS queue name: no space, control character, '/', '\\', '?', quote or
// '#', at most 127 bytes (as lpadmin accepts them). The reason it isn't one,
// or empty.
std::string CupsQueueNameProblem(const std::string& queue);

class CupsServer {
public:
    // Connects to the server; CommandError "cannot reach the CUPS server at
    // ..." when it can't, or when libcups can't be loaded.
    CupsServer();
    ~CupsServer();
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    // The server as CUPS names it (host[:port] or a socket path).
    const std::string& name() const { return name_; }

    // Writes the queue's PPD to `path`. CommandError when the queue does not
    // exist or has no PPD (a raw or driverless queue).
    void FetchPpd(const std::string& queue, const std::filesystem::path& path);

    // Submits the files as one job; its id. CommandError with the server's
    // status text when the job is refused.
    int Submit(const std::string& queue, const std::vector<std::string>& files, const std::string& title,
               const std::vector<CupsOption>& options);

    // Replaces the queue's PPD by the file at `ppd` (CUPS-Add-Modify-Printer,
    // as lpadmin does for -o). Empty on success, else the server's reason.
    std::string ReplacePpd(const std::string& queue, const std::filesystem::path& ppd);

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
    std::string name_;
};

// A private temporary directory removed with everything in it when the
// object dies.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace psui::cli
