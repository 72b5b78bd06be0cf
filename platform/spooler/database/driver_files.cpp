// Copying driver files into the store.
#include "platform/spooler/database/driver_files.h"

#include "platform/spooler/database/store_db.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace psui::platform::spooler {

namespace {

bool Referenced(sqlite::Database& db, const std::filesystem::path& path) {
    auto row = db.Prepare("SELECT 1 FROM printers WHERE data_file = ?1 OR help_file = ?1 LIMIT 1");
    return row.Bind(1, path.filename().string()).Step();
}

bool SameContent(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    if (std::filesystem::file_size(path, ec) != bytes.size() || ec) return false;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> have((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return have == bytes;
}

[[noreturn]] void WriteFailed(const std::filesystem::path& path, int err) {
    throw StoreFailure(err == ENOSPC ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED,
                       "cannot write " + path.string() + ": " + std::strerror(err));
}

void WriteWhole(const std::filesystem::path& target, const std::vector<std::uint8_t>& bytes) {
    std::string temp = (target.parent_path() / ".incoming-XXXXXX").string();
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
        int err = errno;
        unlink(temp.c_str());
        WriteFailed(target, err);
    }
}

}  // namespace

std::vector<std::uint8_t> ReadDriverFile(const std::filesystem::path& source, const char* what) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(source, ec))
        throw StoreFailure(ERROR_FILE_NOT_FOUND, std::string(what) + " " + source.string() + " not found");
    auto size = std::filesystem::file_size(source, ec);
    if (ec || size > kMaxDriverFileBytes)
        throw StoreFailure(ERROR_INVALID_DATA, std::string(what) + " " + source.string() + " is too large");
    std::ifstream in(source, std::ios::binary);
    if (!in) throw StoreFailure(ERROR_ACCESS_DENIED, std::string("cannot read ") + what + " " + source.string());
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    if (in.gcount() != static_cast<std::streamsize>(size))
        throw StoreFailure(ERROR_INVALID_DATA, std::string("cannot read ") + what + " " + source.string());
    return bytes;
}

PlacedFile PlaceDriverFile(sqlite::Database& db, const std::filesystem::path& dir, const std::filesystem::path& name,
                           const std::vector<std::uint8_t>& bytes) {
    std::filesystem::path stem = name.stem(), ext = name.extension();
    for (int n = 1;; ++n) {
        std::filesystem::path candidate =
            dir / (n == 1 ? name : std::filesystem::path(stem.string() + "-" + std::to_string(n) + ext.string()));
        std::error_code ec;
        bool exists = std::filesystem::exists(candidate, ec);
        if (exists && SameContent(candidate, bytes)) return {candidate, false};
        if (exists && Referenced(db, candidate)) continue;
        WriteWhole(candidate, bytes);
        return {candidate, true};
    }
}

std::filesystem::path DriverFilePath(const std::filesystem::path& dir, std::string_view storedName) {
    if (storedName.empty() || storedName == "." || storedName == ".." ||
        storedName.find_first_of("/\\") != std::string_view::npos || storedName.find('\0') != std::string_view::npos)
        throw StoreFailure(ERROR_INVALID_DATA, "stored driver file name \"" + std::string(storedName) + "\" is not a file name");
    return dir / storedName;
}

void RemoveDriverFile(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    std::filesystem::path bpd = path;
    bpd.replace_extension(".BPD");
    std::filesystem::remove(bpd, ec);
}

}  // namespace psui::platform::spooler
