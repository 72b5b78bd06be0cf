// Read-only view of a whole file, the stand-in for the platform's file
// mapping calls. The view stays valid after the file is closed.
#pragma once

#include <string>

#include "platform/wintypes.h"

namespace psui::platform::files {

// Maps the whole regular file at path. Fails (FALSE, last error set) when the
// file is missing, unreadable, not a regular file, empty, or over 4 GB - 1.
BOOL MapFileReadOnly(const WCHAR* pwstrPath, const BYTE** ppView, std::size_t* pcbSize);
void UnmapFileView(const BYTE* pView, std::size_t cbSize);

// A UTF-16 path as the file system spells it (UTF-8), and back. Also the
// UTF-16 <-> UTF-8 conversion for tools that print text.
std::string NativePath(const WCHAR* pwstrPath);
std::u16string WidePath(const std::string& path);

}  // namespace psui::platform::files
