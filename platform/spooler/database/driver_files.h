// Driver files in the store's driver directory: copied in whole or not at all.
#pragma once

#include "platform/spooler/database/sqlite_db.h"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace psui::platform::spooler {

// Largest driver file `printer add` copies (a PPD or help file).
constexpr std::uintmax_t kMaxDriverFileBytes = 64u << 20;

// Reads a whole regular file of at most kMaxDriverFileBytes. Throws StoreFailure.
std::vector<std::uint8_t> ReadDriverFile(const std::filesystem::path& source, const char* what);

struct PlacedFile {
    std::filesystem::path path;
    bool created = false;  // a new file, to remove again if the change fails
};
// Puts `bytes` into `dir` under `name`: reuses an identical file, replaces a
// different one that no printer uses, else picks "stem-N.ext". Written to a
// temporary file and renamed, so no reader sees half a file.
PlacedFile PlaceDriverFile(sqlite::Database& db, const std::filesystem::path& dir, const std::filesystem::path& name,
                           const std::vector<std::uint8_t>& bytes);

// Removes a driver file no printer refers to any more, with the binary PPD
// file written beside it.
void RemoveDriverFile(const std::filesystem::path& path);

// The store keeps driver files by their name inside the driver directory, so
// a store can be moved or copied whole. A stored name that is not a plain
// file name is refused rather than followed out of the directory.
std::filesystem::path DriverFilePath(const std::filesystem::path& dir, std::string_view storedName);

}  // namespace psui::platform::spooler
