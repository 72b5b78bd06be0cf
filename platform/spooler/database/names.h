// The rules for names in the spool store, and their case-folded keys.
#pragma once

#include "platform/wintypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace psui::platform::spooler {

constexpr std::size_t kMaxPrinterName = 220;  // UTF-16 units
constexpr std::size_t kMaxFormName = 63;
constexpr std::size_t kMaxValueName = 255;

enum class NameKind { Printer, Form, Value };

// The UTF-8 form of a valid name, in NFC (as names are stored), or nullopt:
// empty, too long, not well-formed, with control characters, or (printers)
// with ',', '!' or '\'.
std::optional<std::string> ValidName(NameKind kind, std::u16string_view name);
std::optional<std::string> ValidName(NameKind kind, std::string_view utf8);
// The key of a NUL-terminated UTF-16 name (folded case), or nullopt if invalid.
std::optional<std::string> KeyFromWide(NameKind kind, PCWSTR name);
inline std::optional<std::string> PrinterKeyFromWide(PCWSTR name) { return KeyFromWide(NameKind::Printer, name); }

}  // namespace psui::platform::spooler
