// Whole-file reads and replacements for files the module keeps beside others
// (the binary PPD file): one descriptor per read so the bytes and the time
// belong to the same file, and replacement through a temporary file renamed
// into place so no reader ever sees half a file.
#pragma once

#include "platform/wintypes.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace psui::platform::files {

// A file's last-write time at the resolution its file system keeps.
struct FileWriteTime {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    auto operator<=>(const FileWriteTime&) const = default;
};

// The path as the operating system takes it: UTF-8, with a backslash from
// stored data read as the separator.
std::string NativePathFromWide(const WCHAR* path);

// Who may have written a file: its owner, and whether its mode lets anyone
// else (its group or all users) write it.
struct FileWriter {
    std::uint32_t owner = 0;
    bool writableByOthers = true;
};

// With changed, also the file's status-change time (ctime): moved forward by
// every write, replace, copy and rename, and never set back by a copy that
// keeps the modification time.
BOOL GetFileWriteTime(const WCHAR* path, FileWriteTime* time, FileWriter* writer = nullptr,
                      FileWriteTime* changed = nullptr);
BOOL SetFileWriteTime(const WCHAR* path, const FileWriteTime& time);

// Reads the whole of an existing regular file of at most maxSize bytes.
// FALSE (last error set) when it cannot be opened or read, or is larger, or
// is a symbolic link: a cache file is taken only from its own place, never
// from wherever a link planted beside the source leads.
BOOL ReadWholeFile(const WCHAR* path, std::size_t maxSize, std::vector<BYTE>* data,
                   FileWriteTime* time, FileWriter* writer = nullptr);

// ReadWholeFile into memory the caller provides: allocate(size) is called
// once the file's size is known and returns where the bytes go (at least size
// of them), or null to fail with ERROR_NOT_ENOUGH_MEMORY (for an empty file
// null is fine). *got is how many bytes were read (fewer when the file shrank
// meanwhile). Saves a copy for a caller that keeps the bytes in a block of
// its own.
BOOL ReadWholeFileInto(const WCHAR* path, std::size_t maxSize, const std::function<BYTE*(std::size_t)>& allocate,
                       std::size_t* got, FileWriteTime* time, FileWriter* writer = nullptr,
                       FileWriteTime* changed = nullptr);

// Whether a cache file made from a source file may be believed: written by the
// source's owner or by this process's user, and writable by nobody else.
// Anyone else could have put any content there, even in a folder we share.
bool MayTrustCacheFile(const FileWriter& cache, const FileWriter& source);

// The name of the cache file kept beside a file of this name (the binary PPD
// file): everything after the name's last dot replaced by "BPD", or ".BPD"
// appended when it has none. Empty when that is the name itself.
std::string CacheFileNameBeside(const std::string& fileName);

// Replaces (or creates) path with exactly these bytes, atomically: readers see
// the old file or the new one. On failure the old file is left as it was.
// With writeTime, the new file carries that last-write time from the moment
// it appears.
BOOL ReplaceFileContents(const WCHAR* path, const void* data, std::size_t size,
                         const FileWriteTime* writeTime = nullptr);

// How a replacement is made. mode is the new file's permission bits; with
// kModeOfNewFile it gets what the process's umask gives a new file. sync
// waits until the bytes are on disk before the rename, so that a crash
// leaves the old file or the whole new one.
struct ReplaceOptions {
    static constexpr int kModeOfNewFile = -1;
    const FileWriteTime* writeTime = nullptr;
    int mode = 0644;
    bool sync = false;
    // When set, the new file is given this owner and group where the process
    // may (root replacing another user's file); it keeps its own otherwise.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> owner;
};

// ReplaceFileContents with the choices above; target is a native path.
BOOL ReplaceFileContentsWith(const std::string& target, const void* data, std::size_t size,
                             const ReplaceOptions& options);

// ReplaceFileContents writes into a temporary file beside the target named
// this prefix and six random letters or digits: a dot name with a fixed
// marker, so that no user's file is ever taken for one.
constexpr char kTempFilePrefix[] = ".psui-temp-";
constexpr std::size_t kTempFileRandomChars = 6;

// Whether a file name is one the temporary-file generator makes.
bool IsTempFileName(const std::string& name);

// The time now in whole seconds, to compare with files' times: never behind a
// time the file system has already stamped on a file, which time() can be
// (file times can be finer than its coarse clock).
std::int64_t SecondsNowForFileTimes();

// Removes the temporary files that writers in the directory of `target` (a
// native path) left behind when they were killed: names of the form above,
// regular files owned by this process's user, last changed over
// olderThanSeconds ago. ReplaceFileContents does this after each successful
// replacement.
void RemoveAbandonedTempFiles(const std::string& target, std::int64_t olderThanSeconds);

}  // namespace psui::platform::files
