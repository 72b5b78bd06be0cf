// Decoding the settings store's printer data values for display.
#include "cli/printer_values.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "cli/printer_data_view.h"
#include "devmode/forms.h"
#include "platform/graphics/halftone.h"
#include "platform/text/unicode.h"
#include "settings/form_tray.h"
#include "settings/printer_data.h"
#include "settings/tt_subst.h"

namespace psui::cli {
namespace {

using json = nlohmann::ordered_json;
using Bytes = std::vector<std::uint8_t>;

// The result is always an object, never a number. The callers of DecodeDword rely on that: they
// test is_number() and hand an error object back unchanged.
json Malformed(const Bytes& bytes, const char* why) {
    return json{{"error", why}, {"bytes", bytes.size()}};
}

// UTF-16 units of the value, copied so that alignment doesn't matter.
std::vector<char16_t> Units(const Bytes& bytes) {
    // Integer division drops an odd last byte, so 5 bytes give 2 units.
    std::vector<char16_t> units(bytes.size() / 2);
    // An empty vector may have a null data(), which memcpy must not be given even for zero bytes.
    if (!units.empty()) std::memcpy(units.data(), bytes.data(), units.size() * 2);
    return units;
}

// Reads up to the first NUL, so the caller must have established that one exists. Text that
// doesn't convert becomes a placeholder, because the JSON library throws when it dumps a string
// that isn't UTF-8.
std::string Utf8(const char16_t* s) {
    auto text = psui::platform::text::Utf16ToUtf8(s);
    return text ? *text : std::string("(not valid UTF-16)");
}

json DecodeDword(const Bytes& bytes) {
    // The size must match exactly; a longer value is refused rather than read by its first 4
    // bytes.
    if (bytes.size() != 4) return Malformed(bytes, "not a 4-byte number");
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data(), 4);
    return v;
}

json DecodeFreeMem(const Bytes& bytes) {
    json v = DecodeDword(bytes);
    if (!v.is_number()) return v;
    // Widened before multiplying: 4194304 kilobytes is 2^32 bytes, which would wrap to 0 in 32
    // bits.
    return json{{"kilobytes", v}, {"bytes", std::uint64_t(v.get<std::uint32_t>()) * 1024}};
}

json DecodeFormsFlag(const Bytes& bytes) {
    json v = DecodeDword(bytes);
    if (!v.is_number()) return v;
    std::uint32_t flag = v.get<std::uint32_t>();
    // Compared as whole values, not tested as bits, so a combination of the two constants shows as
    // "unknown".
    const char* meaning = flag == FORMS_ADDED      ? "page sizes added as printer forms"
                          : flag == FORMS_READDING ? "page sizes being re-added"
                                                   : "unknown";
    return json{{"value", flag}, {"meaning", meaning}};
}

json DecodePrinterHT(const Bytes& bytes) {
    json v = DecodeDword(bytes);
    if (!v.is_number()) return v;
    // Any nonzero number counts as set; the raw number is kept beside the boolean.
    return json{{"value", v}, {"PDF_PRINTERHT", v.get<std::uint32_t>() != 0}};
}

json FlagNames(std::uint32_t flags) {
    json names = json::array();
    const std::pair<std::uint32_t, const char*> bits[] = {{PDF_METRIC, "PDF_METRIC"},
                                                          {PDF_PRINTERHT, "PDF_PRINTERHT"},
                                                          {PDF_IGNOREDEVFONT, "PDF_IGNOREDEVFONT"},
                                                          {PDF_SLOWFONTSUBST, "PDF_SLOWFONTSUBST"}};
    for (const auto& [bit, name] : bits) {
        if (flags & bit) names.push_back(name);
    }
    // Everything above the low four bits shares one entry: 0x30 adds "unknown bits" once. Keep the
    // mask in step with the table when a flag is added.
    if (flags & ~std::uint32_t(0xF)) names.push_back("unknown bits");
    return names;
}

json DecodePrinterData(const Bytes& bytes) {
    // Four bytes cover wVersion and wSize, which are reported below without a present() check.
    if (bytes.size() < 4) return Malformed(bytes, "shorter than the record's header");
    PRINTERDATA pd{};
    // Copies no more than either side holds. A longer value loses its tail, and a shorter one
    // leaves the remaining fields at the zeros set above.
    std::memcpy(&pd, bytes.data(), std::min(bytes.size(), sizeof(pd)));
    json out{{"stored_bytes", bytes.size()}, {"wVersion", pd.wVersion}, {"wSize", pd.wSize}};
    // Takes the offset just past a field, so a field is listed only when all of it was stored.
    // Without this, a cut-off field would show the zero from the initialiser as if it were data.
    auto present = [&](std::size_t end) { return bytes.size() >= end; };
    if (present(8)) out["dwFlags"] = json{{"value", pd.dwFlags}, {"names", FlagNames(pd.dwFlags)}};
    if (present(12)) out["dwFreeMem"] = pd.dwFreeMem;
    if (present(16)) out["dwJobTimeout"] = pd.dwJobTimeout;
    if (present(20)) out["dwWaitTimeout"] = pd.dwWaitTimeout;
    if (present(38)) out["wChecksum"] = pd.wChecksum;
    if (present(40)) out["wFeatureCount"] = pd.wFeatureCount;
    // aFeatures starts at offset 48. The size test keeps the unsigned subtraction from wrapping
    // for shorter values, and the cap keeps the loop inside the array.
    std::size_t stored =
        bytes.size() > 48 ? std::min<std::size_t>(bytes.size() - 48, MAX_PRINTER_FEATURES) : 0;
    // The record's own count is believed only as far as bytes back it: a 60-byte value with
    // wFeatureCount 20 has 12 stored entries, so 12 are listed and the note below reports the
    // difference.
    std::size_t count = std::min<std::size_t>(pd.wFeatureCount, stored);
    json features = json::array();
    for (std::size_t i = 0; i < count; ++i) {
        // 0xFF becomes null instead of being skipped, so each later entry keeps its feature index
        // as its array position.
        if (pd.aFeatures[i] == 0xFF)
            features.push_back(nullptr);
        else
            features.push_back(pd.aFeatures[i]);
    }
    out["aFeatures"] = features;
    if (bytes.size() < sizeof(PRINTERDATA)) out["note"] = "shorter than 112 bytes: read over the defaults";
    // Replaces the note about a short record when both conditions hold.
    if (pd.wFeatureCount > count) out["note"] = "wFeatureCount is more than the record holds";
    return out;
}

json DecodeFormTrayTable(const Bytes& bytes) {
    std::vector<char16_t> units = Units(bytes);
    // Must come before the walk, which has no bound of its own and stops only at a zero unit. The
    // size is passed in bytes, not in units.
    if (!psui::settings::IsFormTrayTableValid(units.data(), DWORD(bytes.size()))) {
        return Malformed(bytes, "not a current form-to-tray table (older layout, or cut short)");
    }
    json entries = json::array();
    // Unit 0 is the table's size, reported below as cbTable; the entries follow it.
    const WCHAR* pos = units.data() + 1;
    while (*pos != 0) {
        const WCHAR *tray, *form, *printerForm;
        DWORD flag = 0;
        // The returned position is where the next entry starts, so it has to be assigned back for
        // the loop to advance.
        pos = EnumFormTrayTable(pos, &tray, &form, &printerForm, &flag);
        entries.push_back({{"tray", Utf8(tray)},
                           {"form", Utf8(form)},
                           {"printerForm", Utf8(printerForm)},
                           {"defaultTray", flag == FORMTRAY_DEFAULT_TRAY}});
    }
    return json{{"cbTable", units[0]}, {"entries", entries}};
}

json DecodeTTSubstTable(const Bytes& bytes) {
    std::vector<char16_t> units = Units(bytes);
    // The loop below trusts the terminators completely; this check is what guarantees the final
    // empty name lies inside the value.
    if (!psui::settings::IsTrueTypeSubstTableValid(units.data(), DWORD(bytes.size()))) {
        return Malformed(bytes, "not a substitution table (no final empty name inside the value)");
    }
    json pairs = json::array();
    // Names come in pairs, each ended by a NUL, and an empty face name ends the table. For the
    // units A B 0 C D E 0 0, the face is at 0, the device font at 3, and the next face at 7 is
    // empty, so one pair results.
    for (const char16_t* p = units.data(); *p != 0;) {
        const char16_t* devFont = p + std::char_traits<char16_t>::length(p) + 1;
        pairs.push_back({{"face", Utf8(p)}, {"deviceFont", Utf8(devFont)}});
        p = devFont + std::char_traits<char16_t>::length(devFont) + 1;
    }
    return pairs;
}

// The keys "y" and "Y" differ only in case and are separate members.
json Chroma(const CIECHROMA& c) {
    return json{{"x", c.x}, {"y", c.y}, {"Y", c.Y}};
}

json DecodeDevHTInfo(const Bytes& bytes) {
    // Unlike DecodePrinterData, no partial record is shown: the exact size lets the copy below
    // fill the whole uninitialised struct.
    if (bytes.size() != sizeof(DEVHTINFO)) return Malformed(bytes, "not a 132-byte halftone record");
    DEVHTINFO ht;
    std::memcpy(&ht, bytes.data(), sizeof(ht));
    const COLORINFO& c = ht.ColorInfo;
    return json{{"HTFlags", ht.HTFlags},
                {"HTPatternSize", ht.HTPatternSize},
                {"DevPelsDPI", ht.DevPelsDPI},
                {"ColorInfo",
                 {{"Red", Chroma(c.Red)},
                  {"Green", Chroma(c.Green)},
                  {"Blue", Chroma(c.Blue)},
                  {"Cyan", Chroma(c.Cyan)},
                  {"Magenta", Chroma(c.Magenta)},
                  {"Yellow", Chroma(c.Yellow)},
                  {"AlignmentWhite", Chroma(c.AlignmentWhite)},
                  {"RedGamma", c.RedGamma},
                  {"GreenGamma", c.GreenGamma},
                  {"BlueGamma", c.BlueGamma},
                  {"MagentaInCyanDye", c.MagentaInCyanDye},
                  {"YellowInCyanDye", c.YellowInCyanDye},
                  {"CyanInMagentaDye", c.CyanInMagentaDye},
                  {"YellowInMagentaDye", c.YellowInMagentaDye},
                  {"CyanInYellowDye", c.CyanInYellowDye},
                  {"MagentaInYellowDye", c.MagentaInYellowDye}}}};
}

struct DecoderRow {
    std::string_view name;
    PrinterValueDecoder decoder;
};

// Serves both the lookup by name and the registration below, so one new row covers both. It has to
// stay above kDecodersRegistered, whose initialiser walks it.
const DecoderRow kDecoders[] = {
    {"PrinterData", DecodePrinterData},
    {"PrinterDataSize", DecodeDword},
    {"TrayFormTable", DecodeFormTrayTable},
    {"TrayFormSize", DecodeDword},
    {"TTFontSubTable", DecodeTTSubstTable},
    {"TTFontSubTableSize", DecodeDword},
    {"FreeMem", DecodeFreeMem},
    {"PrinterHT", DecodePrinterHT},
    {"CurDevHTInfo", DecodeDevHTInfo},
    {"Forms?", DecodeFormsFlag},
};

}  // namespace

// The match is exact, including case: "printerdata" finds nothing here, though names registered
// for the data view compare case-insensitively.
PrinterValueDecoder FindPrinterValueDecoder(std::string_view valueName) {
    for (const DecoderRow& row : kDecoders) {
        if (row.name == valueName) return row.decoder;
    }
    return nullptr;
}

std::optional<nlohmann::ordered_json> DecodePrinterValue(std::string_view valueName,
                                                         const std::vector<std::uint8_t>& bytes) {
    PrinterValueDecoder decoder = FindPrinterValueDecoder(valueName);
    // Nothing is returned only for an unknown name. Bytes that don't decode still give a value,
    // the object built by Malformed.
    if (decoder == nullptr) return std::nullopt;
    return decoder(bytes);
}

}  // namespace psui::cli

namespace psui::cli {
namespace {

// `psui printer show` presents every value it finds; these are the ones the
// settings store defines.
const bool kDecodersRegistered = [] {
    for (const DecoderRow& row : kDecoders) {
        // A copy of the function pointer, so the stored lambda doesn't refer to the loop variable.
        PrinterValueDecoder decoder = row.decoder;
        RegisterDataDecoder(
            std::string(row.name),
            [decoder](const psui::platform::spooler::DataValue& value) -> std::optional<nlohmann::ordered_json> {
                // Always engaged, so a malformed value appears with its error text instead of
                // losing its decoded form.
                return decoder(value.bytes);
            });
    }
    // The value carries no information; it gives the constant an initialiser, and running that
    // does the registering.
    return true;
}();

}  // namespace
}  // namespace psui::cli
