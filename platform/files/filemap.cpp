// File mapping over POSIX open/fstat/pread: the whole file as one read-only view.
#include "platform/files/filemap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unicode/ustring.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace psui::platform::files {

namespace {

DWORD ErrorFromErrno(int err) {
    switch (err) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
            return ERROR_ACCESS_DENIED;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        default:
            return ERROR_INVALID_HANDLE;
    }
}

BOOL Fail(DWORD err) {
    SetLastError(err);
    return FALSE;
}

// The last released view is kept for the next file, when it is no larger
// than kKeptViewMax: a fresh heap block of a PPD's size per parse made the C
// heap merge its free chunks every time. Under AddressSanitizer nothing is
// kept, so a read of a released view is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kKeptViewMax = 0;
#else
constexpr std::size_t kKeptViewMax = 1 << 20;
#endif
std::mutex g_keptLock;
BYTE* g_keptView = nullptr;
std::size_t g_keptSize = 0;  // bytes it holds at least

BYTE* TakeView(std::size_t size) {
    BYTE* view = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_keptLock);
        if (g_keptView != nullptr && g_keptSize >= size) {
            view = g_keptView;
            g_keptView = nullptr;
        }
    }
    if (view != nullptr) return view;
    // 64-byte aligned: the kernel's copy into a destination 8 or 16 bytes
    // past a 32-byte boundary, where malloc's blocks often start, ran several
    // times slower (bench/README.md).
    constexpr std::size_t kAlign = 64;
    return static_cast<BYTE*>(std::aligned_alloc(kAlign, (std::max<std::size_t>(size, 1) + kAlign - 1) & ~(kAlign - 1)));
}

void ReleaseView(BYTE* view, std::size_t size) {
    if (size <= kKeptViewMax) {
        std::lock_guard<std::mutex> lock(g_keptLock);
        if (g_keptView == nullptr || g_keptSize < size) {
            std::swap(view, g_keptView);
            g_keptSize = size;
        }
    }
    std::free(view);
}

}  // namespace

std::string NativePath(const WCHAR* pwstrPath) {
    std::string out;
    if (pwstrPath == nullptr) return out;
    const UChar* src = reinterpret_cast<const UChar*>(pwstrPath);
    UErrorCode err = U_ZERO_ERROR;
    int32_t need = 0;
    u_strToUTF8WithSub(nullptr, 0, &need, src, -1, 0xFFFD, nullptr, &err);
    out.resize(static_cast<std::size_t>(need));
    err = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), need, &need, src, -1, 0xFFFD, nullptr, &err);
    if (U_FAILURE(err)) out.clear();
    return out;
}

std::u16string WidePath(const std::string& path) {
    std::u16string out;
    UErrorCode err = U_ZERO_ERROR;
    int32_t need = 0;
    auto len = static_cast<int32_t>(path.size());
    u_strFromUTF8WithSub(nullptr, 0, &need, path.data(), len, 0xFFFD, nullptr, &err);
    out.resize(static_cast<std::size_t>(need));
    err = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), need, &need, path.data(), len, 0xFFFD, nullptr,
                         &err);
    if (U_FAILURE(err)) out.clear();
    return out;
}

namespace {

// A short ASCII path (the usual case) is its own UTF-8: copied into out
// without the converter or a heap string. False for anything else.
bool ShortAsciiPath(const WCHAR* pwstrPath, char (&out)[256]) {
    if (pwstrPath == nullptr) return false;
    for (std::size_t i = 0; i < sizeof out; ++i) {
        const WCHAR ch = pwstrPath[i];
        if (ch >= 0x80) return false;
        out[i] = static_cast<char>(ch);
        if (ch == 0) return true;
    }
    return false;
}

}  // namespace

BOOL MapFileReadOnly(const WCHAR* pwstrPath, const BYTE** ppView, std::size_t* pcbSize) {
    char ascii[256];
    std::string converted;
    const char* path = ascii;
    if (!ShortAsciiPath(pwstrPath, ascii)) {
        converted = NativePath(pwstrPath);
        path = converted.c_str();
    }
    if (path[0] == '\0') return Fail(ERROR_INVALID_NAME);
    // Non-blocking so that a named pipe or device fails the type check below
    // instead of waiting in open(); reads of a regular file are unaffected.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Fail(ErrorFromErrno(errno));
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return Fail(ERROR_ACCESS_DENIED);
    }
    // The platform cannot map an empty file; sizes are 32-bit in its records.
    if (st.st_size == 0 || static_cast<unsigned long long>(st.st_size) > 0xFFFFFFFFull) {
        close(fd);
        return Fail(st.st_size == 0 ? ERROR_INVALID_DATA : ERROR_NOT_ENOUGH_MEMORY);
    }
    // Read into memory rather than mapped: a mapping faults (SIGBUS) on the
    // next read past the end of a file that another process shrinks, while a
    // copy keeps what was read. A file that shrank gives what it still held.
    auto size = static_cast<std::size_t>(st.st_size);
    BYTE* view = TakeView(size);
    if (view == nullptr) {
        close(fd);
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    std::size_t got = 0;
    while (got < size) {
        ssize_t n = pread(fd, view + got, size - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    close(fd);
    if (got == 0) {
        ReleaseView(view, size);
        return Fail(ERROR_INVALID_DATA);
    }
    *ppView = view;
    *pcbSize = got;
    return TRUE;
}

void UnmapFileView(const BYTE* pView, std::size_t cbSize) {
    ReleaseView(const_cast<BYTE*>(pView), cbSize);
}

}  // namespace psui::platform::files
