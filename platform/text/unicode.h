// UTF-16/UTF-8 conversions and case folding: names cross the spooler calls in
// UTF-16 and are stored in UTF-8, and are compared by their case-folded form.
#pragma once

#include "platform/wintypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace psui::platform::text {

// Null when the input is not well-formed (unpaired surrogates, bad UTF-8).
std::optional<std::string> Utf16ToUtf8(std::u16string_view text);
std::optional<std::u16string> Utf8ToUtf16(std::string_view text);
// Every byte that is not part of well-formed UTF-8 becomes U+FFFD: for stored
// text that is shown or compared but must not stop the rest from being read.
std::u16string Utf8ToUtf16Lossy(std::string_view text);
// The name in Unicode normalisation form C: names that look the same (an
// accented letter as one character or as a letter and a combining accent)
// are then the same name.
std::optional<std::u16string> Nfc(std::u16string_view text);
// The key under which a name is unique: its full Unicode case folding of the
// name's NFC form, itself in NFC, UTF-8.
std::optional<std::string> FoldedKey(std::string_view utf8);

// The length of a NUL-terminated UTF-16 string, or nullopt when no terminator
// is found within `limit` characters.
std::optional<std::size_t> BoundedLength(PCWSTR text, std::size_t limit);

}  // namespace psui::platform::text
