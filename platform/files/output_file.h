// The files a command writes on request (-o OUT): replaced whole or not at
// all, and written into what OUT is rather than over its directory entry.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>

namespace psui::platform::files {

// Writes exactly these bytes to the output named by path:
//  - "-" is standard output;
//  - a FIFO, a device or anything else that is not a regular file (such as
//    /dev/stdout on a pipe or a terminal) is opened and written through;
//  - a symbolic link is followed to its target, which is then handled as
//    below in its own folder (the link stays);
//  - a regular file is replaced atomically (temporary file beside it, synced,
//    renamed over it), keeping its permission bits (and, where the process
//    may, its owner and group); a new file gets those the
//    umask gives; a file this user may not write is refused.
// FALSE with the last error set on failure; a replaced file is then as it was.
BOOL WriteOutputFile(const WCHAR* path, const void* data, std::size_t size);

}  // namespace psui::platform::files
