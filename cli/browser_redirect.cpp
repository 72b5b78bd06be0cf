// The browser's redirect file, written so that no other user can read it at
// any moment: the folder is made private before the file exists, the file
// is created with its final mode and never follows a link.
#include "cli/browser_redirect.h"

#include "cli/commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace psui::cli {
namespace {

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

// The runtime folder only when it is ours and private, as it should be.
std::string BaseFolder() {
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* dir = std::getenv(name);
        struct stat st {};
        if (dir == nullptr || *dir != '/' || stat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        if (std::string(name) == "XDG_RUNTIME_DIR" && (st.st_uid != getuid() || (st.st_mode & 077) != 0)) continue;
        return dir;
    }
    return "/tmp";
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

BrowserRedirect::BrowserRedirect(const std::string& url) {
    std::string pattern = BaseFolder() + "/psui-sheet-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr)
        throw CommandError(pattern + ": can't make a folder for the browser: " + std::strerror(errno));
    folder_ = name.data();
    file_ = folder_ + "/sheet.html";
    const int fd = open(file_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const std::string link = Escaped(url);
    const std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
                             "<meta http-equiv=\"refresh\" content=\"0;url=" + link + "\">\n"
                             "<title>psui</title></head>\n"
                             "<body><p><a href=\"" + link + "\">Open the sheet</a></p></body></html>\n";
    const bool written = fd >= 0 && WriteAll(fd, html);
    const int error = errno;
    if (fd >= 0) close(fd);
    if (!written) {
        unlink(file_.c_str());
        rmdir(folder_.c_str());
        throw CommandError(file_ + ": can't write the browser's file: " + std::strerror(error));
    }
}

BrowserRedirect::~BrowserRedirect() {
    unlink(file_.c_str());
    rmdir(folder_.c_str());
}

}  // namespace psui::cli
