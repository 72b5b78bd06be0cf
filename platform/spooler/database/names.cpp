// Name checks shared by the spooler calls and the store's own operations.
#include "platform/spooler/database/names.h"

#include "platform/text/unicode.h"

namespace psui::platform::spooler {

namespace {
// Turns a printer, form or value name into the UTF-8 text to store or the folded key to look up
// by. Every route passes through the UTF-16 ValidName, which normalises to NFC before it tests
// length and characters, so equivalent spellings meet the same rules and give the same result.
std::size_t Limit(NameKind kind) {
    switch (kind) {
        case NameKind::Printer: return kMaxPrinterName;
        case NameKind::Form: return kMaxFormName;
        case NameKind::Value: return kMaxValueName;
    }
    return 0;
}
}  // namespace

std::optional<std::string> ValidName(NameKind kind, std::u16string_view given) {
    if (given.size() > 4 * Limit(kind)) return std::nullopt;  // no normalising of what can't fit anyway
    auto normal = text::Nfc(given);
    if (!normal) return std::nullopt;
    const std::u16string_view name = *normal;
    // Measured again because normalising can change the length, counted in UTF-16 units.
    if (name.empty() || name.size() > Limit(kind)) return std::nullopt;
    for (char16_t c : name) {
        if (c < 0x20 || c == 0x7F) return std::nullopt;
        // These three are barred in printer names only; a value name may contain a backslash.
        if (kind == NameKind::Printer && (c == u',' || c == u'!' || c == u'\\')) return std::nullopt;
    }
    return text::Utf16ToUtf8(name);
}

std::optional<std::string> ValidName(NameKind kind, std::string_view utf8) {
    auto wide = text::Utf8ToUtf16(utf8);
    if (!wide) return std::nullopt;
    return ValidName(kind, std::u16string_view(*wide));
}

std::optional<std::string> KeyFromWide(NameKind kind, PCWSTR name) {
    auto len = text::BoundedLength(name, Limit(kind));
    if (!len) return std::nullopt;
    auto utf8 = ValidName(kind, std::u16string_view(name, *len));
    if (!utf8) return std::nullopt;
    return text::FoldedKey(*utf8);
}

}  // namespace psui::platform::spooler
