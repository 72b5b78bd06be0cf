// Field tables of the devmode records, and their decoding for people.
#include "cli/devmode_fields.h"

#include "cli/text_output.h"
#include "platform/text/unicode.h"

#include <cstdio>
#include <cstring>

namespace psui::cli {
namespace {

using nlohmann::ordered_json;

// Selects the reader that Value applies. U16, I16, U32 and ColorAdj read a fixed number of bytes
// whatever the field's width says, so a table entry's kind must match its member's real size and
// sign.
enum class Kind { U16, I16, U32, WStr, Str, Bytes, ColorAdj };

// The offset counts from the start of the field's own part, not of the whole record. The name
// serves both as the output key and as what DecodePart compares to find the two flag words.
struct Field {
    const char* name;
    std::size_t offset;
    std::size_t width;
    Kind kind;
};

// Name, offset and width all come from the one member name, so they follow the struct when it
// changes; just the kind is chosen by hand.
#define PUB(f, k) Field{#f, offsetof(DEVMODEW, f), sizeof(DEVMODEW::f), Kind::k}
#define PRIV(f, k) Field{#f, offsetof(DRVEXTRA, f), sizeof(DRVEXTRA::f), Kind::k}

// Table order is output order, because ordered_json keeps insertion order.
const Field kPublic[] = {
    PUB(dmDeviceName, WStr),   PUB(dmSpecVersion, U16),    PUB(dmDriverVersion, U16), PUB(dmSize, U16),
    PUB(dmDriverExtra, U16),   PUB(dmFields, U32),         PUB(dmOrientation, I16),   PUB(dmPaperSize, I16),
    PUB(dmPaperLength, I16),   PUB(dmPaperWidth, I16),     PUB(dmScale, I16),         PUB(dmCopies, I16),
    PUB(dmDefaultSource, I16), PUB(dmPrintQuality, I16),   PUB(dmColor, I16),         PUB(dmDuplex, I16),
    PUB(dmYResolution, I16),   PUB(dmTTOption, I16),       PUB(dmCollate, I16),       PUB(dmFormName, WStr),
    PUB(dmLogPixels, U16),     PUB(dmBitsPerPel, U32),     PUB(dmPelsWidth, U32),     PUB(dmPelsHeight, U32),
    PUB(dmDisplayFlags, U32),  PUB(dmDisplayFrequency, U32), PUB(dmICMMethod, U32),   PUB(dmICMIntent, U32),
    PUB(dmMediaType, U32),     PUB(dmDitherType, U32),     PUB(dmReserved1, U32),     PUB(dmReserved2, U32),
    PUB(dmPanningWidth, U32),  PUB(dmPanningHeight, U32),
};

// The signature and the feature bytes are absent here because DecodePrivate adds them itself, the
// first before these fields and the second after them.
const Field kPrivate[] = {
    PRIV(dwFlags, U32),          PRIV(reserved0, Bytes),       PRIV(coloradj, ColorAdj),
    PRIV(wChecksum, U16),        PRIV(wFeatureCount, U16),     PRIV(reserved1, U32),
    PRIV(nupRows, U32),          PRIV(nupCols, U32),           PRIV(nupRowSpacing, U32),
    PRIV(nupColSpacing, U32),    PRIV(bookletFold, U32),       PRIV(bookletSheets, U32),
    PRIV(bookletInnerMargin, U32), PRIV(bookletStockThickness, U32), PRIV(coverPageSource, U32),
    PRIV(printCoverPage, U32),   PRIV(insertPageSource, U32),  PRIV(printInsertPage, U32),
    PRIV(physPaperSize, U32),    PRIV(physOrientation, U32),   PRIV(reserved2, U32),
    PRIV(pageBorder, U32),       PRIV(scaleToFit, U32),        PRIV(reserved3, U32),
    PRIV(firstPage, U32),        PRIV(lastPage, U32),          PRIV(toEndOfDocument, U32),
    PRIV(marginExchange, U32),   PRIV(marginTop, U32),         PRIV(marginBottom, U32),
    PRIV(marginRight, U32),      PRIV(marginLeft, U32),        PRIV(multiImageMode, U32),
    PRIV(nupPageOrder, U32),     PRIV(useOtherMargins, U32),   PRIV(eodType, U32),
    PRIV(eodPosition, U32),      PRIV(restoreChoice, U32),     PRIV(mediaType, U32),
    PRIV(reserved4, U32),        PRIV(advStaple, U32),         PRIV(jogOutput, U32),
    PRIV(traySwitch, U32),       PRIV(tonerSaver, U32),        PRIV(reserved5, Bytes),
    PRIV(reserved6, U32),        PRIV(reserved7, U32),         PRIV(reserved8, U32),
    PRIV(reserved9, Bytes),      PRIV(outputBin, U32),         PRIV(reserved10, U32),
    PRIV(halftoneType, U32),     PRIV(pageSizePolicy, U32),    PRIV(headerSource, U32),
    PRIV(printHeader, U32),      PRIV(firstPageSource, U32),   PRIV(printFirstPage, U32),
    PRIV(trailerSource, U32),    PRIV(printTrailer, U32),      PRIV(reserved11, U32),
    PRIV(colorModel, U32),       PRIV(colorHalftoneMode, U32), PRIV(reserved12, U32),
    PRIV(htText, U32),           PRIV(htLineArt, U32),         PRIV(htImage, U32),
    PRIV(crdMode, U32),          PRIV(reserved13, U32),        PRIV(crdText, U32),
    PRIV(crdLineArt, U32),       PRIV(crdImage, U32),          PRIV(iccColorMatch, U32),
    PRIV(iccRgbSource, U32),     PRIV(iccSimulation, U32),     PRIV(crdRgbSource, U32),
    PRIV(reserved14, Bytes),     PRIV(szFormName, Str),        PRIV(szSlotName, Str),
    PRIV(wszPhysPaperName, WStr),
};

#undef PUB
#undef PRIV

struct Bit {
    DWORD bit;
    const char* name;
};
// A bit without an entry is not lost: BitNames reports it in hex. DM_MEDIATYPE is one such bit.
const Bit kFieldBits[] = {
    {DM_ORIENTATION, "DM_ORIENTATION"},   {DM_PAPERSIZE, "DM_PAPERSIZE"},       {DM_PAPERLENGTH, "DM_PAPERLENGTH"},
    {DM_PAPERWIDTH, "DM_PAPERWIDTH"},     {DM_SCALE, "DM_SCALE"},               {DM_COPIES, "DM_COPIES"},
    {DM_DEFAULTSOURCE, "DM_DEFAULTSOURCE"}, {DM_PRINTQUALITY, "DM_PRINTQUALITY"}, {DM_COLOR, "DM_COLOR"},
    {DM_DUPLEX, "DM_DUPLEX"},             {DM_YRESOLUTION, "DM_YRESOLUTION"},   {DM_TTOPTION, "DM_TTOPTION"},
    {DM_COLLATE, "DM_COLLATE"},           {DM_FORMNAME, "DM_FORMNAME"},
};
const Bit kFlagBits[] = {
    {DXF_MIRROR, "DXF_MIRROR"},       {DXF_BLACKTEXT, "DXF_BLACKTEXT"}, {DXF_NEGATIVE, "DXF_NEGATIVE"},
    {DXF_TTSUBST, "DXF_TTSUBST"},     {DXF_COMPRESSBMP, "DXF_COMPRESSBMP"}, {DXF_BIT7, "DXF_BIT7"},
    {DXF_PAGEINDEP, "DXF_PAGEINDEP"}, {DXF_LSROTATE, "DXF_LSROTATE"}, {DXF_BIT12, "DXF_BIT12"},
    {DXF_BIT13, "DXF_BIT13"},         {DXF_EDGESMOOTH, "DXF_EDGESMOOTH"},
};

// Copies the value out because a field may lie at any address in the byte buffer, where a cast
// pointer could be misaligned. The caller must have checked that sizeof(T) bytes are there.
template <typename T>
T Read(const std::uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// Names come in table order, not bit order, and a zero value gives an empty array, which Flatten
// prints as "(none)".
ordered_json BitNames(DWORD value, std::span<const Bit> bits) {
    ordered_json names = ordered_json::array();
    DWORD known = 0;
    for (const Bit& b : bits) {
        known |= b.bit;
        if (value & b.bit) names.push_back(b.name);
    }
    // All bits without a name share one last entry: DM_COPIES together with 0x2000000 gives
    // "DM_COPIES", "0x2000000".
    if (DWORD rest = value & ~known) {
        char buf[16];
        std::snprintf(buf, sizeof(buf), "0x%X", rest);
        names.push_back(buf);
    }
    return names;
}

// A fixed UTF-16 field up to its terminator; a field that is not well-formed
// shows its units in hex.
ordered_json WideString(const std::uint8_t* p, std::size_t width) {
    std::u16string s;
    // The width is in bytes, so a 64-byte field holds at most 32 units. A field filled to the end
    // without a terminator is taken whole.
    for (std::size_t i = 0; i < width / 2; ++i) {
        char16_t c = Read<char16_t>(p + 2 * i);
        if (c == 0) break;
        s.push_back(c);
    }
    if (auto utf8 = psui::platform::text::Utf16ToUtf8(s)) return *utf8;
    std::string hex;
    char buf[8];
    for (char16_t c : s) std::snprintf(buf, sizeof(buf), "\\u%04X", unsigned(c)), hex += buf;
    return hex;
}

// 8-bit fields hold code-page text; bytes outside ASCII are shown escaped.
ordered_json NarrowString(const std::uint8_t* p, std::size_t width) {
    std::string s;
    char buf[8];
    // The width test must come first, so that a field without a terminator is not read past its
    // end.
    for (std::size_t i = 0; i < width && p[i] != 0; ++i) {
        if (p[i] >= 0x20 && p[i] < 0x7F) s.push_back(static_cast<char>(p[i]));
        else std::snprintf(buf, sizeof(buf), "\\x%02X", p[i]), s += buf;
    }
    return s;
}

// Reserved byte runs: 0 when all zero, else their bytes in hex.
ordered_json ByteRun(const std::uint8_t* p, std::size_t width) {
    bool zero = true;
    std::string hex;
    char buf[4];
    for (std::size_t i = 0; i < width; ++i) {
        // Stays true until the first nonzero byte. The hex is built regardless, since the answer
        // is known only after the last byte: 00 0A gives "000A", leading zeros kept.
        zero = zero && p[i] == 0;
        std::snprintf(buf, sizeof(buf), "%02X", p[i]);
        hex += buf;
    }
    return zero ? ordered_json(0) : ordered_json(hex);
}

// Reads twelve consecutive 16-bit values, 24 bytes in all, and relies on DecodePart having checked
// that the member fits. The names must stay in memory order, since the index gives both name and
// offset.
ordered_json ColorAdjustment(const std::uint8_t* p) {
    static const char* const kNames[] = {"caSize", "caFlags", "caIlluminantIndex", "caRedGamma", "caGreenGamma",
                                         "caBlueGamma", "caReferenceBlack", "caReferenceWhite", "caContrast",
                                         "caBrightness", "caColorfulness", "caRedGreenTint"};
    ordered_json ca;
    for (int i = 0; i < 12; ++i) {
        // The first eight values are unsigned and the last four, from caContrast at byte 16 on,
        // are signed: FFF6 there reads as -10, not 65526.
        if (i < 8) ca[kNames[i]] = Read<WORD>(p + 2 * i);
        else ca[kNames[i]] = Read<SHORT>(p + 2 * i);
    }
    return ca;
}

ordered_json Value(const Field& f, const std::uint8_t* p) {
    switch (f.kind) {
    case Kind::U16: return Read<WORD>(p);
    case Kind::I16: return Read<SHORT>(p);
    case Kind::U32: return Read<DWORD>(p);
    case Kind::WStr: return WideString(p, f.width);
    case Kind::Str: return NarrowString(p, f.width);
    case Kind::Bytes: return ByteRun(p, f.width);
    case Kind::ColorAdj: return ColorAdjustment(p);
    }
    // Reached only by a kind outside the enum; it would show as null.
    return nullptr;
}

// The fields of one part that lie wholly inside its `size` bytes.
ordered_json DecodePart(std::span<const Field> fields, const std::uint8_t* part, std::size_t size) {
    // Made an object explicitly, so that a part with no complete field gives {} and not null.
    ordered_json out = ordered_json::object();
    for (const Field& f : fields) {
        // A field cut by the end of the part is left out rather than read in part. With dmSize
        // 188, dmDisplayFrequency (184 + 4) still fits, while dmICMMethod (188 + 4) is skipped.
        if (f.offset + f.width > size) continue;
        out[f.name] = Value(f, part + f.offset);
        // The raw number stays and the names follow it under a second key. Flatten recognises such
        // lists by the "Bits" ending, so the two must change together.
        if (std::strcmp(f.name, "dmFields") == 0) out["dmFieldsBits"] = BitNames(Read<DWORD>(part + f.offset), kFieldBits);
        if (std::strcmp(f.name, "dwFlags") == 0) out["dwFlagsBits"] = BitNames(Read<DWORD>(part + f.offset), kFlagBits);
    }
    return out;
}

ordered_json DecodePrivate(const std::uint8_t* part, std::size_t size) {
    // The size test guards the read: with no private bytes, `part` may point just past the buffer.
    // A null result tells a foreign or absent private part from one of ours.
    if (size < 4 || Read<DWORD>(part) != DRVEXTRA_SIGNATURE) return nullptr;
    ordered_json out;
    out["dwSignature"] = "PRIV";
    out.update(DecodePart(kPrivate, part, size));
    ordered_json features = ordered_json::array();
    // The count itself must lie inside the part before it is read; otherwise the list stays empty.
    if (size >= offsetof(DRVEXTRA, wFeatureCount) + 2) {
        // The count comes from the record, so it is capped at the array's capacity, and the loop
        // also stops at the end of the part: a count of 10 with 4 feature bytes present lists 4.
        std::size_t count = std::min<std::size_t>(Read<WORD>(part + offsetof(DRVEXTRA, wFeatureCount)), MAX_DEVMODE_FEATURES);
        for (std::size_t i = 0; i < count && offsetof(DRVEXTRA, aFeatures) + i < size; ++i)
            features.push_back(part[offsetof(DRVEXTRA, aFeatures) + i]);
    }
    out["aFeatures"] = features;
    return out;
}

// Walks the tree depth first, so lines keep the order of the JSON. Each level adds its key to the
// prefix, as in "public.dmCopies: 2".
void Flatten(const std::string& prefix, const ordered_json& j, std::vector<std::string>& lines) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        std::string key = prefix.empty() ? it.key() : prefix + "." + it.key();
        const ordered_json& v = it.value();
        if (v.is_object()) {
            Flatten(key, v, lines);
        } else if (v.is_array() && (it.key().ends_with("Bits"))) {
            std::string joined;
            // Flag names join on one line, as in "DM_COPIES|DM_DUPLEX". The get throws on anything
            // but a string, so a "Bits" array may hold nothing else.
            for (const auto& n : v) joined.append(joined.empty() ? "" : "|").append(n.get<std::string>());
            lines.push_back(key + ": " + (joined.empty() ? "(none)" : joined));
        } else if (v.is_string()) {
            lines.push_back(key + ": \"" + Printable(v.get<std::string>()) + "\"");
        } else {
            // Takes numbers, nulls and other arrays, so the features stay on one line and a
            // missing private part reads "private: null".
            lines.push_back(key + ": " + v.dump());
        }
    }
}

}  // namespace

std::string DevmodeLayoutError(std::span<const std::uint8_t> bytes) {
    char buf[160];
    // Must come first, because both size fields are read from the header below.
    if (bytes.size() < CB_DEVMODE_HEADER) {
        std::snprintf(buf, sizeof(buf), "%zu bytes, shorter than a devmode header (%u)", bytes.size(),
                      unsigned{CB_DEVMODE_HEADER});
        return buf;
    }
    WORD dmSize = Read<WORD>(bytes.data() + offsetof(DEVMODEW, dmSize));
    WORD dmDriverExtra = Read<WORD>(bytes.data() + offsetof(DEVMODEW, dmDriverExtra));
    // Added as size_t, and bytes beyond the sum are accepted. Sizes 220 + 100 need 320 bytes: 300
    // are refused, while 330 pass and DecodeDevmode reports 10 trailing.
    if (std::size_t{dmSize} + dmDriverExtra > bytes.size()) {
        std::snprintf(buf, sizeof(buf), "dmSize %u + dmDriverExtra %u = %zu bytes, but the file has %zu",
                      unsigned{dmSize}, unsigned{dmDriverExtra}, std::size_t{dmSize} + dmDriverExtra, bytes.size());
        return buf;
    }
    // The sum can fit while dmSize is too small, which would make the private part start inside
    // the header.
    if (dmSize < CB_DEVMODE_HEADER) {
        std::snprintf(buf, sizeof(buf), "dmSize %u is shorter than the header itself", unsigned{dmSize});
        return buf;
    }
    return {};
}

// Checks no sizes itself: the header reads, the start of the private part and the trailing count
// all rely on DevmodeLayoutError having returned an empty string.
nlohmann::ordered_json DecodeDevmode(std::span<const std::uint8_t> bytes) {
    WORD dmSize = Read<WORD>(bytes.data() + offsetof(DEVMODEW, dmSize));
    WORD dmDriverExtra = Read<WORD>(bytes.data() + offsetof(DEVMODEW, dmDriverExtra));
    WORD generation = CheckDevmodeVersion(reinterpret_cast<const DEVMODEW*>(bytes.data()), bytes.size());
    ordered_json out;
    char buf[8];
    std::snprintf(buf, sizeof(buf), "0x%04X", unsigned{generation});
    // A version check result of 0 becomes null; others are a four-digit hex string such as
    // "0x0401".
    out["generation"] = generation ? ordered_json(buf) : ordered_json(nullptr);
    out["public"] = DecodePart(kPublic, bytes.data(), dmSize);
    // The private part starts at the record's own dmSize, not at sizeof(DEVMODEW), since older
    // records have a shorter public part.
    out["private"] = DecodePrivate(bytes.data() + dmSize, dmDriverExtra);
    out["privateBytes"] = dmDriverExtra;
    // Cannot wrap below zero, as the sum was checked against the size. The key is present only
    // when bytes are left over.
    if (std::size_t trailing = bytes.size() - dmSize - dmDriverExtra) out["trailingBytes"] = trailing;
    return out;
}

std::vector<std::string> DevmodeTextLines(const nlohmann::ordered_json& decoded) {
    std::vector<std::string> lines;
    Flatten("", decoded, lines);
    return lines;
}

}  // namespace psui::cli
