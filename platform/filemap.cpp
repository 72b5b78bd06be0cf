// File mapping over POSIX open/fstat/mmap.
#include "platform/filemap.h"

#include <unicode/ustring.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives callers a whole regular file as read-only memory and converts paths between UTF-16 and
// UTF-8. MapFileReadOnly gets the UTF-8 path from NativePath, checks the opened descriptor, maps
// it and closes it. Its failures go through Fail, which sets the last error and returns FALSE. The
// caller later hands the view back to UnmapFileView with the size it was given.
DWORD ErrorFromErrno(int err) {
    switch (err) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_INVALID_HANDLE;
    }
}

BOOL Fail(DWORD err) {
    SetLastError(err);
    return FALSE;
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
    // The measuring call above ends with an overflow status, and ICU does nothing when entered
    // with a failure, so the status is cleared first.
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
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), need, &need, path.data(), len, 0xFFFD, nullptr, &err);
    if (U_FAILURE(err)) out.clear();
    return out;
}

BOOL MapFileReadOnly(const WCHAR* pwstrPath, const BYTE** ppView, std::size_t* pcbSize) {
    std::string path = NativePath(pwstrPath);
    // Empty stands for a null path, an empty one or a failed conversion.
    if (path.empty()) return Fail(ERROR_INVALID_NAME);
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail(ErrorFromErrno(errno));
    struct stat st {};
    // Checking the descriptor rather than the path ensures that the file tested is the one mapped.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return Fail(ERROR_ACCESS_DENIED);
    }
    // The platform cannot map an empty file; sizes are 32-bit in its records.
    if (st.st_size == 0 || static_cast<unsigned long long>(st.st_size) > 0xFFFFFFFFull) {
        close(fd);
        return Fail(st.st_size == 0 ? ERROR_INVALID_DATA : ERROR_NOT_ENOUGH_MEMORY);
    }
    auto size = static_cast<std::size_t>(st.st_size);
    void* view = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // Saved now because close may overwrite errno.
    int mapErr = errno;
    // The mapping stays valid without the descriptor.
    close(fd);
    if (view == MAP_FAILED) return Fail(ErrorFromErrno(mapErr));
    *ppView = static_cast<const BYTE*>(view);
    *pcbSize = size;
    return TRUE;
}

void UnmapFileView(const BYTE* pView, std::size_t cbSize) {
    if (pView != nullptr) munmap(const_cast<BYTE*>(pView), cbSize);
}
