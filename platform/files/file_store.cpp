// POSIX behind platform/files/file_store.h.
#include "platform/files/file_store.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace psui::platform::files {

namespace {

// Maps an errno value to the last-error code callers see. Values not listed fall to
// ERROR_INVALID_DATA; that includes the EINVAL ReadWholeFileInto passes for a file that is too
// large or not a regular one. ELOOP is also what its O_NOFOLLOW open gives for a symbolic link.
DWORD ErrnoToError(int err) {
    switch (err) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG: return ERROR_INVALID_NAME;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EFBIG: return ERROR_FILE_TOO_LARGE;
    case EISDIR: return ERROR_DIRECTORY;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    case EIO: return ERROR_WRITE_FAULT;
    default: return ERROR_INVALID_DATA;
    }
}

// Takes the errno value as an argument, so it is captured before the caller's destructors, such as
// Fd's close, can change errno. Returns FALSE so that a caller can fail in one return statement.
BOOL Fail(int err) {
    SetLastError(ErrnoToError(err));
    return FALSE;
}

FileWriteTime FromStat(const struct stat& st) {
    return {static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

FileWriteTime ChangeTimeFromStat(const struct stat& st) {
    return {static_cast<std::int64_t>(st.st_ctim.tv_sec), static_cast<std::int64_t>(st.st_ctim.tv_nsec)};
}

// Either write bit is enough: mode 0664 gives writableByOthers true, 0644 gives false.
FileWriter WriterFromStat(const struct stat& st) {
    return {static_cast<std::uint32_t>(st.st_uid), (st.st_mode & (S_IWGRP | S_IWOTH)) != 0};
}

// Owns one descriptor and closes it on whichever return path is taken. A negative value is held
// without being closed, so the result of a failed open can be wrapped first and tested afterwards.
// Copying is deleted because two owners would close the same number twice.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Hands the descriptor over and leaves -1 behind, so the destructor does nothing and the
    // caller must close it.
    int release() { int fd = fd_; fd_ = -1; return fd; }

private:
    int fd_;
};

// A write may take fewer bytes than asked, so the loop advances by what was accepted. An
// interrupted call is repeated; a result of 0 with bytes still to go counts as failure, otherwise
// the loop might never end.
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

// A new temporary file in dir, open for writing, named as IsTempFileName
// expects; created with these permission bits (less the umask).
int CreateTempFile(const std::filesystem::path& dir, mode_t mode, std::string* path) {
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = kTempFilePrefix;
        // sizeof counts the terminating null, so the - 1 keeps the index within the 62 letters and
        // digits that IsTempFileName accepts.
        for (std::size_t i = 0; i < kTempFileRandomChars; ++i) name += kChars[random() % (sizeof kChars - 1)];
        *path = (dir.empty() ? std::filesystem::path(name) : dir / name).string();
        const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        // O_EXCL makes the open fail with EEXIST when the name is taken, and that is the one error
        // worth another name. Any other failure goes straight back with errno set for the caller.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

void RemoveAbandonedTempFiles(const std::string& target, std::int64_t olderThanSeconds) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(target).parent_path();
    const std::int64_t now = SecondsNowForFileTimes();
    std::error_code ec;
    for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!IsTempFileName(it->path().filename().string())) continue;
        struct stat st {};
        // lstat looks at the entry itself, so a symbolic link with a matching name is skipped as
        // not regular.
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        // The comparison is strict: with a limit of 600, a file changed exactly 600 seconds ago
        // stays and one changed 601 seconds ago goes. The difference is signed, so a file changed
        // after now was read gives a negative age and stays.
        if (now - st.st_ctime > olderThanSeconds) ::unlink(it->path().c_str());
    }
}

std::int64_t SecondsNowForFileTimes() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec;
}

bool IsTempFileName(const std::string& name) {
    const std::string_view prefix = kTempFilePrefix;
    // The prefix has 11 characters, so a matching name has exactly 17. Testing the length first
    // also keeps the loop below to the six random characters.
    if (name.size() != prefix.size() + kTempFileRandomChars || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// A FileWriter left at its defaults has writableByOthers true, so a cache writer that was never
// filled in is refused.
bool MayTrustCacheFile(const FileWriter& cache, const FileWriter& source) {
    return !cache.writableByOthers && (cache.owner == source.owner || cache.owner == ::geteuid());
}

// Expects a bare file name, since the last dot is searched for in the whole string. "a.b.ppd"
// gives "a.b.BPD" and "printer" gives "printer.BPD". The comparison is case-sensitive: "x.BPD"
// gives an empty string, while "x.bpd" gives "x.BPD".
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
    // The scan stopped at the terminator, so the whole path is ASCII; stopping at any other
    // character leads to the converter below.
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

// Uses stat, so a symbolic link reports the file it leads to, whereas ReadWholeFileInto refuses to
// open one. On failure the outputs are left untouched.
BOOL GetFileWriteTime(const WCHAR* path, FileWriteTime* time, FileWriter* writer, FileWriteTime* changed) {
    struct stat st {};
    if (::stat(NativePathFromWide(path).c_str(), &st) != 0) return Fail(errno);
    *time = FromStat(st);
    if (writer) *writer = WriterFromStat(st);
    if (changed) *changed = ChangeTimeFromStat(st);
    return TRUE;
}

BOOL SetFileWriteTime(const WCHAR* path, const FileWriteTime& time) {
    // The first entry is the access time, which UTIME_OMIT leaves alone; the second is the
    // modification time.
    struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(time.seconds), static_cast<long>(time.nanoseconds)}};
    if (::utimensat(AT_FDCWD, NativePathFromWide(path).c_str(), times, 0) != 0) return Fail(errno);
    return TRUE;
}

BOOL ReadWholeFileInto(const WCHAR* path, std::size_t maxSize, const std::function<BYTE*(std::size_t)>& allocate,
                       std::size_t* got, FileWriteTime* time, FileWriter* writer, FileWriteTime* changed) {
    *got = 0;
    // O_NONBLOCK: opening a pipe or device left in the file's place must not
    // wait; such a file is then refused (it has no effect on regular files).
    Fd fd(::open(NativePathFromWide(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (fd.get() < 0) return Fail(errno);
    struct stat st {};
    // Asks the open descriptor, not the path, so size, times and owner describe the very file
    // being read even if another is renamed into its place meanwhile.
    if (::fstat(fd.get(), &st) != 0) return Fail(errno);
    if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > maxSize) return Fail(EINVAL);
    const auto size = static_cast<std::size_t>(st.st_size);
    BYTE* data = allocate(size);
    if (data == nullptr && size != 0) return Fail(ENOMEM);
    std::size_t n = 0;
    // Reads no further than the size found above, so bytes appended since then are ignored and the
    // caller's block cannot overrun. If a read fails, *got stays 0 although the block may be
    // partly filled.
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
    if (changed) *changed = ChangeTimeFromStat(st);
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
    // Cuts off the unread tail when the file shrank during the read. After a failure the vector
    // may keep the size it was given.
    if (ok) data->resize(got);
    return ok;
}

BOOL ReplaceFileContents(const WCHAR* path, const void* data, std::size_t size, const FileWriteTime* writeTime) {
    ReplaceOptions options;
    options.writeTime = writeTime;
    return ReplaceFileContentsWith(NativePathFromWide(path), data, size, options);
}

BOOL ReplaceFileContentsWith(const std::string& target, const void* data, std::size_t size,
                             const ReplaceOptions& options) {
    // The temporary file goes in the target's own directory because rename cannot cross file
    // systems.
    const std::filesystem::path dir = std::filesystem::path(target).parent_path();
    std::string temp;
    // With an explicit mode the file starts as 0600 and fchmod then sets the exact bits, which the
    // umask does not reduce. Otherwise 0666 less the umask is the final mode.
    Fd fd(CreateTempFile(dir, options.mode == ReplaceOptions::kModeOfNewFile ? 0666 : 0600, &temp));
    if (fd.get() < 0) return Fail(errno);
    // Without sync, after a crash the worst outcome is a short file; for the
    // binary PPD file the size check of the next load rejects it, and the PPD
    // is parsed again.
    bool ok = (options.mode == ReplaceOptions::kModeOfNewFile ||
               ::fchmod(fd.get(), static_cast<mode_t>(options.mode)) == 0) &&
              WriteAll(fd.get(), static_cast<const BYTE*>(data), size);
    // Must follow the writing, which would itself move the modification time, and precede the
    // rename, so that the file never appears under its final name with another time.
    if (ok && options.writeTime) {
        const struct timespec times[2] = {{0, UTIME_OMIT},
                                          {static_cast<time_t>(options.writeTime->seconds),
                                           static_cast<long>(options.writeTime->nanoseconds)}};
        ok = ::futimens(fd.get(), times) == 0;
    }
    if (ok && options.owner) (void)::fchown(fd.get(), options.owner->first, options.owner->second);  // best effort
    if (ok && options.sync) ok = ::fsync(fd.get()) == 0;
    // Saved now because the close below can overwrite errno; the first failure is the one
    // reported.
    int err = errno;
    // close can report a delayed write error, so it is checked before the rename. release keeps
    // the destructor from closing the descriptor again.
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
