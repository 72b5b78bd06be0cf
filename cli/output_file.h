// Every file a command writes on request (-o OUT), through one helper: the
// old contents survive a kill or a full disk, and a link, FIFO, device or
// "-" is written through rather than replaced.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <string>

namespace psui::cli {

// Writes `size` bytes to OUT as platform/files/output_file.h describes;
// throws CommandError naming the file and saying in words what went wrong.
void WriteOutputFile(const std::string& path, const void* data, std::size_t size);

// What a failed file operation's error code means, in words.
std::string FileErrorText(DWORD code);

}  // namespace psui::cli
