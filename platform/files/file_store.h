// Whole-file reads and replacements for files the module keeps beside others
// (the binary PPD file): one descriptor per read so the bytes and the time
// belong to the same file, and replacement through a temporary file renamed
// into place so no reader ever sees half a file.
#pragma once

#include "platform/wintypes.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A file's last-write time at the resolution its file system keeps.
struct FileWriteTime {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    auto operator<=>(const FileWriteTime&) const = default;
};

// The path as the operating system takes it: UTF-8, with a backslash from
// stored data read as the separator.
std::string NativePathFromWide(const WCHAR* path);

BOOL GetFileWriteTime(const WCHAR* path, FileWriteTime* time);
BOOL SetFileWriteTime(const WCHAR* path, const FileWriteTime& time);

// Reads the whole of an existing regular file of at most maxSize bytes.
// FALSE (last error set) when it cannot be opened or read, or is larger.
BOOL ReadWholeFile(const WCHAR* path, std::size_t maxSize, std::vector<BYTE>* data,
                   FileWriteTime* time);

// Replaces (or creates) path with exactly these bytes, atomically: readers see
// the old file or the new one. On failure the old file is left as it was.
// With writeTime, the new file carries that last-write time from the moment
// it appears.
BOOL ReplaceFileContents(const WCHAR* path, const void* data, std::size_t size,
                         const FileWriteTime* writeTime = nullptr);

// Removes the temporary files that writers of `target` (a native path) left
// behind when they were killed: those last changed over olderThanSeconds ago.
// ReplaceFileContents does this after each successful replacement.
void RemoveAbandonedTempFiles(const std::string& target, std::int64_t olderThanSeconds);
