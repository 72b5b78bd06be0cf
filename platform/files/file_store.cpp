// POSIX behind platform/files/file_store.h.
#include "platform/files/file_store.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace psui::platform::files {

namespace {

DWORD ErrnoToError(int err) {
    switch (err) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG: return ERROR_INVALID_NAME;
    default: return ERROR_INVALID_DATA;
    }
}

BOOL Fail(int err) {
    SetLastError(ErrnoToError(err));
    return FALSE;
}

FileWriteTime FromStat(const struct stat& st) {
    return {static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

FileWriter WriterFromStat(const struct stat& st) {
    return {static_cast<std::uint32_t>(st.st_uid), (st.st_mode & (S_IWGRP | S_IWOTH)) != 0};
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { int fd = fd_; fd_ = -1; return fd; }

private:
    int fd_;
};

bool WriteAll(int fd, const BYTE* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// A writer killed between creating its temporary file and renaming it leaves
// the file behind. One that old belongs to no live writer (a write takes
// milliseconds), so the next successful write in that directory removes it.
// The change time tells: the modification time is set to the source's.
constexpr time_t kAbandonedTempSeconds = 600;

}  // namespace

void RemoveAbandonedTempFiles(const std::string& target, std::int64_t olderThanSeconds) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(target).parent_path();
    const std::string_view prefix = kTempFilePrefix;
    const time_t now = ::time(nullptr);
    std::error_code ec;
    for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        if (now - st.st_ctime > olderThanSeconds) ::unlink(it->path().c_str());
    }
}

bool MayTrustCacheFile(const FileWriter& cache, const FileWriter& source) {
    return !cache.writableByOthers && (cache.owner == source.owner || cache.owner == ::geteuid());
}

std::string CacheFileNameBeside(const std::string& fileName) {
    const std::size_t dot = fileName.rfind('.');
    if (dot != std::string::npos && fileName.compare(dot, std::string::npos, ".BPD") == 0) return {};
    return (dot == std::string::npos ? fileName : fileName.substr(0, dot)) + ".BPD";
}

std::string NativePathFromWide(const WCHAR* path) {
    if (path == nullptr) return {};
    // An ASCII path is its own UTF-8: copied without the converter, which
    // cost each file opened a few allocations and a parse of the path.
    std::size_t length = 0;
    while (path[length] != 0 && path[length] < 0x80) ++length;
    if (path[length] == 0) {
        std::string narrow(length, '\0');
        for (std::size_t i = 0; i < length; ++i) narrow[i] = path[i] == u'\\' ? '/' : static_cast<char>(path[i]);
        return narrow;
    }
    std::u16string wide(path);
    for (auto& c : wide)
        if (c == u'\\') c = u'/';
    return std::filesystem::path(wide).string();
}

BOOL GetFileWriteTime(const WCHAR* path, FileWriteTime* time, FileWriter* writer) {
    struct stat st {};
    if (::stat(NativePathFromWide(path).c_str(), &st) != 0) return Fail(errno);
    *time = FromStat(st);
    if (writer) *writer = WriterFromStat(st);
    return TRUE;
}

BOOL SetFileWriteTime(const WCHAR* path, const FileWriteTime& time) {
    struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(time.seconds), static_cast<long>(time.nanoseconds)}};
    if (::utimensat(AT_FDCWD, NativePathFromWide(path).c_str(), times, 0) != 0) return Fail(errno);
    return TRUE;
}

BOOL ReadWholeFileInto(const WCHAR* path, std::size_t maxSize, const std::function<BYTE*(std::size_t)>& allocate,
                       std::size_t* got, FileWriteTime* time, FileWriter* writer) {
    *got = 0;
    // O_NONBLOCK: opening a pipe or device left in the file's place must not
    // wait; such a file is then refused (it has no effect on regular files).
    Fd fd(::open(NativePathFromWide(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (fd.get() < 0) return Fail(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return Fail(errno);
    if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > maxSize) return Fail(EINVAL);
    const auto size = static_cast<std::size_t>(st.st_size);
    BYTE* data = allocate(size);
    if (data == nullptr && size != 0) return Fail(ENOMEM);
    std::size_t n = 0;
    while (n < size) {
        ssize_t r = ::read(fd.get(), data + n, size - n);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return Fail(errno);
        if (r == 0) break;  // the file shrank under us: what was read is all there is
        n += static_cast<std::size_t>(r);
    }
    *got = n;
    if (time) *time = FromStat(st);
    if (writer) *writer = WriterFromStat(st);
    return TRUE;
}

BOOL ReadWholeFile(const WCHAR* path, std::size_t maxSize, std::vector<BYTE>* data, FileWriteTime* time,
                   FileWriter* writer) {
    std::size_t got = 0;
    const BOOL ok = ReadWholeFileInto(
        path, maxSize,
        [data](std::size_t size) {
            data->resize(size);
            return data->data();
        },
        &got, time, writer);
    if (ok) data->resize(got);
    return ok;
}

BOOL ReplaceFileContents(const WCHAR* path, const void* data, std::size_t size, const FileWriteTime* writeTime) {
    const std::string target = NativePathFromWide(path);
    const std::filesystem::path dir = std::filesystem::path(target).parent_path();
    std::string temp = (dir / (std::string(kTempFilePrefix) + "XXXXXX")).string();
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0) return Fail(errno);
    // No fsync: after a crash the worst outcome is a short file, which the
    // size check of the next load rejects, and the PPD is parsed again.
    bool ok = ::fchmod(fd.get(), 0644) == 0 && WriteAll(fd.get(), static_cast<const BYTE*>(data), size);
    if (ok && writeTime) {
        const struct timespec times[2] = {{0, UTIME_OMIT},
                                          {static_cast<time_t>(writeTime->seconds), static_cast<long>(writeTime->nanoseconds)}};
        ok = ::futimens(fd.get(), times) == 0;
    }
    int err = errno;
    if (::close(fd.release()) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return Fail(err);
    }
    RemoveAbandonedTempFiles(target, kAbandonedTempSeconds);
    return TRUE;
}

}  // namespace psui::platform::files
