// Copying driver files into the store.
#include "platform/spooler/database/driver_files.h"

#include "platform/files/file_store.h"
#include "platform/spooler/database/store_db.h"

#include <unicode/utf8.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace psui::platform::spooler {

namespace {

// Reads driver files whole into memory, places them in the driver directory under names that do
// not collide, and removes them once no printer row refers to them. Placement works from a
// DriverFileNames set, filled from the printers table by Stored and extended after each placed
// file, so different files of one add cannot overwrite each other. New content is written under a
// temporary name with this prefix and then renamed, and a cleanup pass recognises leftovers by the
// same prefix.
constexpr std::string_view kIncomingPrefix = ".incoming-";

// The size is compared first, so a file of another length is never read. A path whose size cannot
// be had, such as a dangling link, counts as different.
bool SameContent(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    if (std::filesystem::file_size(path, ec) != bytes.size() || ec) return false;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> have((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return have == bytes;
}

bool Referenced(sqlite::Database& db, const std::string& name) {
    // Both columns are searched because printers may share a file, and one name may serve either
    // role.
    return db.Prepare("SELECT 1 FROM printers WHERE data_file = ?1 OR help_file = ?1 LIMIT 1").Bind(1, name).Step();
}

// Whether `name` may hold this file, as far as the names already taken go.
bool NameFree(const std::string& name, bool ppd, const DriverFileNames& taken) {
    if (taken.cacheFiles.count(name) != 0) return false;
    if (!ppd) return true;
    const std::string cache = psui::platform::files::CacheFileNameBeside(name);
    if (cache.empty()) return true;
    // The binary file name must not be a stored file. It may already be claimed only if `name` is
    // itself a known PPD, since the claim can then be its own; without that exception an identical
    // PPD could not be reused.
    return taken.files.count(cache) == 0 && (taken.cacheFiles.count(cache) == 0 || taken.ppds.count(name) != 0);
}

[[noreturn]] void WriteFailed(const std::filesystem::path& path, int err) {
    throw StoreFailure(err == ENOSPC ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED,
                       "cannot write " + path.string() + ": " + std::strerror(err));
}

// The data is flushed with fsync before the rename, so the final name does not appear ahead of its
// content. A failure on the way removes the temporary file and leaves the target as it was.
void WriteWhole(const std::filesystem::path& target, const std::vector<std::uint8_t>& bytes) {
    // The temporary file sits beside the target because rename replaces a file in one step only
    // within one filesystem. mkstemp fills in the six X's, and RemoveAbandonedIncomingFiles
    // expects exactly that length.
    std::string temp = (target.parent_path() / (std::string(kIncomingPrefix) + "XXXXXX")).string();
    int fd = mkstemp(temp.data());
    if (fd < 0) WriteFailed(target, errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int err = errno;
            close(fd);
            unlink(temp.c_str());
            WriteFailed(target, err);
        }
        done += static_cast<std::size_t>(n);
    }
    // Readable by the store's readers, like the database itself.
    if (fchmod(fd, 0644) != 0 || fsync(fd) != 0 || close(fd) != 0 || rename(temp.c_str(), target.c_str()) != 0) {
        // Saved first, since unlink may overwrite errno.
        int err = errno;
        unlink(temp.c_str());
        WriteFailed(target, err);
    }
}

}  // namespace

std::vector<std::uint8_t> ReadDriverFile(const std::filesystem::path& source, const char* what) {
    const std::string named = std::string(what) + " " + source.string();
    // O_NONBLOCK: a pipe given as the file must not hang the command before
    // it is refused; regular files ignore it.
    int fd = open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        int err = errno;
        if (err == ENOENT || err == ENOTDIR) throw StoreFailure(ERROR_FILE_NOT_FOUND, named + " not found");
        throw StoreFailure(ERROR_ACCESS_DENIED, "cannot read " + named + ": " + std::strerror(err));
    }
    // Closes the descriptor on every way out, the throws below included.
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    // The open descriptor is examined, not the path, so the file checked is the file read even if
    // the path is replaced meanwhile.
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw StoreFailure(ERROR_INVALID_PARAMETER, named + " is not a regular file");
    // To the end, not by the size the file claims: files of /proc say 0.
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[64 << 10];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw StoreFailure(ERROR_INVALID_DATA, "cannot read " + named + ": " + std::strerror(errno));
        if (n == 0) break;
        // Tested before the append, so the buffer never exceeds the limit even if the file grows
        // while being read. A file of exactly the limit is accepted.
        if (bytes.size() + static_cast<std::size_t>(n) > kMaxDriverFileBytes)
            throw StoreFailure(ERROR_INVALID_DATA, named + " is too large");
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
}

std::string StorableFileName(const std::string& fileName) {
    std::string out;
    const auto* s = reinterpret_cast<const std::uint8_t*>(fileName.data());
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(fileName.size(), INT32_MAX));
    for (std::int32_t i = 0; i < length;) {
        const std::int32_t start = i;
        UChar32 c = 0;
        // U8_NEXT moves i past one character and makes c negative for malformed bytes, so start to
        // i spans exactly the bytes to copy. For example, ".a\b" becomes "_a_b", while a dot
        // further in is kept.
        U8_NEXT(s, i, length, c);
        if (c < 0 || c == '\\' || (start == 0 && c == '.'))
            out.push_back('_');
        else
            out.append(fileName, static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
    }
    return out.empty() ? "_" : out;
}

DriverFileNames DriverFileNames::Stored(sqlite::Database& db) {
    DriverFileNames names;
    auto row = db.Prepare("SELECT data_file, help_file FROM printers");
    while (row.Step()) {
        names.Add(std::string(row.Text(0)), true);
        if (!row.IsNull(1)) names.Add(std::string(row.Text(1)), false);
    }
    return names;
}

void DriverFileNames::Add(const std::string& name, bool ppd) {
    files.insert(name);
    if (!ppd) return;
    ppds.insert(name);
    // An empty result means the name has no binary file beside it, so nothing is reserved.
    if (std::string cache = psui::platform::files::CacheFileNameBeside(name); !cache.empty())
        cacheFiles.insert(cache);
}

PlacedFile PlaceDriverFile(const std::filesystem::path& dir, const std::string& name, bool ppd,
                           const std::vector<std::uint8_t>& bytes, DriverFileNames& taken) {
    const std::filesystem::path whole(name);
    const std::string stem = whole.stem().string(), ext = whole.extension().string();
    // For "a.ppd" the candidates are "a.ppd", "a-2.ppd", "a-3.ppd" and so on, until one is free
    // and usable.
    for (int n = 1;; ++n) {
        const std::string candidate = n == 1 ? name : stem + "-" + std::to_string(n) + ext;
        if (!NameFree(candidate, ppd, taken)) continue;
        const std::filesystem::path path = dir / candidate;
        std::error_code ec;
        // symlink_status does not follow links, so even a dangling link counts as existing.
        const bool exists = std::filesystem::exists(std::filesystem::symlink_status(path, ec));
        PlacedFile placed{path, false};
        if (!exists || !SameContent(path, bytes)) {
            // A different file that is spoken for sends the search to the next number; one that
            // nobody claims is replaced. Identical content skips this whole block and leaves
            // created false, so undoing the add does not delete a file that was there before.
            if (exists && taken.files.count(candidate) != 0) continue;
            WriteWhole(path, bytes);
            placed.created = true;
            // A binary PPD file left under the new PPD's binary file name was
            // made for some other file: no load may take it for this one.
            if (ppd)
                if (std::string cache = psui::platform::files::CacheFileNameBeside(candidate); !cache.empty())
                    std::filesystem::remove(dir / cache, ec);
        }
        // Recorded even for a reused file, so the next placement sees this name and, for a PPD,
        // its binary file name.
        taken.Add(candidate, ppd);
        return placed;
    }
}

void RemoveAbandonedIncomingFiles(const std::filesystem::path& dir, const DriverFileNames& taken,
                                  std::int64_t olderThanSeconds) {
    const std::int64_t now = psui::platform::files::SecondsNowForFileTimes();
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != kIncomingPrefix.size() + 6 || name.compare(0, kIncomingPrefix.size(), kIncomingPrefix) != 0 ||
            taken.files.count(name) != 0)
            continue;
        struct stat st {};
        // lstat keeps a link from being judged by its target; links and other users' files are
        // left alone.
        if (lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
        // Writing to a file renews its change time, so one still being filled stays young.
        if (now - st.st_ctime > olderThanSeconds) unlink(it->path().c_str());
    }
}

std::filesystem::path DriverFilePath(const std::filesystem::path& dir, std::string_view storedName) {
    // A separator or ".." could lead out of the directory, and a NUL would cut the path short in
    // system calls. "x.ppd" passes, "../x.ppd" throws.
    if (storedName.empty() || storedName == "." || storedName == ".." ||
        storedName.find_first_of("/\\") != std::string_view::npos || storedName.find('\0') != std::string_view::npos)
        throw StoreFailure(ERROR_INVALID_DATA, "stored driver file name \"" + std::string(storedName) + "\" is not a file name");
    return dir / storedName;
}

void RemoveDriverFile(sqlite::Database& db, const std::filesystem::path& path, bool ppd) {
    const std::string name = path.filename().string();
    // The caller must have deleted or changed its printer row before this call, or that row still
    // counts as a reference and the file stays.
    if (Referenced(db, name)) return;
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (!ppd) return;
    const std::string cache = psui::platform::files::CacheFileNameBeside(name);
    // The binary file goes too, unless a printer names it as a driver file. Removal errors are
    // ignored, which can leave a file behind.
    if (!cache.empty() && !Referenced(db, cache)) std::filesystem::remove(path.parent_path() / cache, ec);
}

}  // namespace psui::platform::spooler
