// What `psui ppd check` says about text that is not in the encoding the
// PPD's *LanguageEncoding declares: translation strings of a JIS83-RKSJ PPD
// must be Shift-JIS, and a file written in another encoding (EUC-JP, say)
// shows its names garbled in every sheet.
#pragma once

#include <optional>
#include <string_view>

#include "cli/ppd_lint.h"
#include "platform/wintypes.h"

namespace psui::cli {

// The first translation string (after the '/' of an option, or of the value
// of *OpenGroup and *CloseGroup) whose bytes, hexadecimal substrings decoded,
// do not decode in the declared encoding, as a warning whose reason also
// counts the lines that share the fault; nothing when all decode or the
// encoding takes any bytes (ISOLatin1 and the rest).
std::optional<PpdWarning> FirstTextNotInEncoding(std::string_view file, WORD wLangEncoding);

}  // namespace psui::cli
