// Driver files in the store's driver directory: copied in whole or not at all,
// under names that never meet another stored file or a binary PPD file.
#pragma once

#include "platform/spooler/database/sqlite_db.h"

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace psui::platform::spooler {

// Largest driver file `printer add` copies (a PPD or help file).
constexpr std::uintmax_t kMaxDriverFileBytes = 64u << 20;

// Reads a whole regular file of at most kMaxDriverFileBytes, to its end
// whatever size it claims. Throws StoreFailure: not found, not a regular file,
// too large, unreadable.
std::vector<std::uint8_t> ReadDriverFile(const std::filesystem::path& source, const char* what);

// The name under which the store keeps a file called `fileName` (native
// bytes): a backslash, bytes that are not UTF-8 and a leading dot become "_".
// The store reads its file names back as UTF-16 paths, where a backslash is a
// separator, and keeps dot names for its own working files.
std::string StorableFileName(const std::string& fileName);

// The names spoken for in the driver directory while a printer is added.
struct DriverFileNames {
    std::set<std::string> files;       // every stored driver file, and those this add placed
    std::set<std::string> ppds;        // those of them that are PPDs
    std::set<std::string> cacheFiles;  // the binary PPD file names of those PPDs
    static DriverFileNames Stored(sqlite::Database& db);
    void Add(const std::string& name, bool ppd);
};

struct PlacedFile {
    std::filesystem::path path;
    bool created = false;  // a new file, to remove again if the change fails
};
// Puts `bytes` into `dir` under `name` (a storable name) and records it in
// `taken`: reuses an identical file, replaces a different one that is not
// taken, else picks "stem-N.ext". A name that is a stored PPD's binary file
// name is never used, and a PPD gets no name whose binary file name is
// another stored file or another PPD's. Written to a temporary file and
// renamed, so no reader sees half a file.
PlacedFile PlaceDriverFile(const std::filesystem::path& dir, const std::string& name, bool ppd,
                           const std::vector<std::uint8_t>& bytes, DriverFileNames& taken);

// Removes a driver file no printer refers to any more; for a PPD also the
// binary PPD file beside it, unless some printer uses that name as its own
// driver file. Inside a write transaction.
void RemoveDriverFile(sqlite::Database& db, const std::filesystem::path& path, bool ppd);

// Removes the temporary files of adds that were killed before they finished:
// dot names ".incoming-" and six characters, owned by this process's user,
// taken by no printer, last changed over olderThanSeconds ago. Inside a write
// transaction, so no live add of another process is writing one.
void RemoveAbandonedIncomingFiles(const std::filesystem::path& dir, const DriverFileNames& taken,
                                  std::int64_t olderThanSeconds);
constexpr std::int64_t kAbandonedIncomingSeconds = 600;

// The store keeps driver files by their name inside the driver directory, so
// a store can be moved or copied whole. A stored name that is not a plain
// file name is refused rather than followed out of the directory.
std::filesystem::path DriverFilePath(const std::filesystem::path& dir, std::string_view storedName);

}  // namespace psui::platform::spooler
