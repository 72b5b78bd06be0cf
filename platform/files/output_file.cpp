// POSIX behind platform/files/output_file.h.
#include "platform/files/output_file.h"

#include "platform/files/file_store.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace psui::platform::files {

namespace {

BOOL FailWith(DWORD code) {
    SetLastError(code);
    return FALSE;
}

BOOL FailErrno(int err) {
    switch (err) {
    case ENOENT: return FailWith(ERROR_FILE_NOT_FOUND);
    case ENOTDIR: return FailWith(ERROR_PATH_NOT_FOUND);
    case EACCES:
    case EPERM:
    case EROFS: return FailWith(ERROR_ACCESS_DENIED);
    case ENOSPC:
    case EDQUOT: return FailWith(ERROR_DISK_FULL);
    case EFBIG: return FailWith(ERROR_FILE_TOO_LARGE);
    case EISDIR: return FailWith(ERROR_DIRECTORY);
    case ELOOP: return FailWith(ERROR_CANT_RESOLVE_FILENAME);
    case ENAMETOOLONG: return FailWith(ERROR_INVALID_NAME);
    default: return FailWith(ERROR_WRITE_FAULT);
    }
}

BOOL WriteThrough(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t w = ::write(fd, p, size);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return FailErrno(w < 0 ? errno : EIO);
        p += w;
        size -= static_cast<std::size_t>(w);
    }
    return TRUE;
}

// The file a chain of symbolic links ends at, existing or not: each link's
// text is read relative to the link's own folder. Empty (errno set) when the
// chain is too long or a link can't be read.
std::string FollowLinks(std::string path) {
    namespace fs = std::filesystem;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string text(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
        if (n < 0) return {};
        text.resize(static_cast<std::size_t>(n));
        const fs::path link(text);
        path = (link.is_absolute() ? link : fs::path(path).parent_path() / link).string();
    }
    errno = ELOOP;
    return {};
}

}  // namespace

BOOL WriteOutputFile(const WCHAR* pathW, const void* data, std::size_t size) {
    const std::string path = NativePathFromWide(pathW);
    if (path.empty()) return FailWith(ERROR_INVALID_NAME);
    if (path == "-") return WriteThrough(STDOUT_FILENO, data, size);

    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) return FailErrno(EISDIR);
        // A FIFO's reader, a terminal or a device gets the bytes; replacing
        // the entry would leave them nothing (and, for /dev/stdout, replace
        // the system's link).
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) return FailErrno(errno);
        const BOOL ok = WriteThrough(fd, data, size);
        const int err = errno;
        if (::close(fd) != 0 && ok) return FailErrno(errno);
        errno = err;
        return ok;
    }

    const std::string target = FollowLinks(path);
    if (target.empty()) return FailErrno(errno);
    ReplaceOptions options;
    options.sync = true;
    options.mode = ReplaceOptions::kModeOfNewFile;
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return FailErrno(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        // Refused as writing into it would be: replacing the entry only
        // needs the folder's permission.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return FailErrno(errno);
        options.mode = static_cast<int>(st.st_mode & 07777);
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid())
            options.owner = std::pair<std::uint32_t, std::uint32_t>{st.st_uid, st.st_gid};
    } else if (errno != ENOENT) {
        return FailErrno(errno);
    }
    return ReplaceFileContentsWith(target, data, size, options);
}

}  // namespace psui::platform::files
