// Text from files, the store and devmodes as it may be shown on a terminal:
// control characters there would move the cursor, retitle the window or
// clear the screen of whoever looks.
#pragma once

#include <string>
#include <string_view>

namespace psui::cli {

// The text with every C0 control (tabs and line ends included), DEL and C1
// control written as an escape (\x1B, \u009B), and every byte that is not
// part of valid UTF-8 as \xNN. Other text is kept as it is.
std::string Printable(std::string_view text);

// Whether the text is well-formed UTF-8 (what a JSON string can hold).
bool IsUtf8(std::string_view text);

}  // namespace psui::cli
