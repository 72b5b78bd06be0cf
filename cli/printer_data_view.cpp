// Presenting printer data values, with the registry of per-name decoders.
#include "cli/printer_data_view.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>

#include "cli/text_output.h"

namespace psui::cli {

namespace {

// Presents printer data values as JSON or as indented text, and adds a decoded form when a decoder
// is registered for the value's name. Registration and lookup both lower-case the name before
// using the shared map, which makes the match ignore ASCII case. Both presentations show a 4-byte
// REG_DWORD as a number and other values as hex, then ask DecodeDataValue for the extra form.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::map<std::string, DataDecoder>& Decoders() {
    // Built on the first call, so static initialisers in other source files can register decoders
    // whatever order they run in.
    static std::map<std::string, DataDecoder> decoders;
    return decoders;
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        // High half first: the byte 0x1f becomes "1f".
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

std::optional<DWORD> AsDword(const psui::platform::spooler::DataValue& v) {
    // A REG_DWORD of any other length isn't read as a number; its bytes are shown in hex instead.
    if (v.type != REG_DWORD || v.bytes.size() != 4) return std::nullopt;
    DWORD d = 0;
    std::memcpy(&d, v.bytes.data(), 4);  // stored little-endian, as this machine is
    return d;
}

}  // namespace

void RegisterDataDecoder(const std::string& valueName, DataDecoder decoder) {
    // Registering a name again, in whatever case, replaces the earlier decoder.
    Decoders()[Lower(valueName)] = std::move(decoder);
}

std::optional<nlohmann::ordered_json> DecodeDataValue(const psui::platform::spooler::DataValue& value) {
    auto it = Decoders().find(Lower(value.name));
    if (it == Decoders().end()) return std::nullopt;
    return it->second(value);
}

std::string DataTypeName(DWORD type) {
    switch (type) {
        case REG_NONE: return "REG_NONE";
        case REG_SZ: return "REG_SZ";
        case REG_BINARY: return "REG_BINARY";
        case REG_DWORD: return "REG_DWORD";
        default: return std::to_string(type);
    }
}

nlohmann::ordered_json DataValueJson(const psui::platform::spooler::DataValue& value) {
    nlohmann::ordered_json j{{"name", value.name}, {"type", DataTypeName(value.type)}, {"size", value.bytes.size()}};
    if (auto d = AsDword(value))
        j["value"] = *d;
    else
        j["value"] = Hex(value.bytes);
    if (auto decoded = DecodeDataValue(value)) j["decoded"] = *decoded;
    return j;
}

std::string DataValueText(const psui::platform::spooler::DataValue& value, const std::string& indent) {
    std::string out = indent + Printable(value.name) + "  " + DataTypeName(value.type) + "  ";
    if (auto d = AsDword(value)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%u (0x%08x)", *d, *d);
        out += buf;
        out += "\n";
    } else {
        out += std::to_string(value.bytes.size()) + " bytes\n";
        // Sixteen bytes to a row, each row headed by its offset in hex: 20 bytes give row 000000
        // with 16 bytes and row 000010 with 4. An empty value has no rows.
        for (std::size_t row = 0; row < value.bytes.size(); row += 16) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%06zx:", row);
            out += indent + "  " + buf;
            for (std::size_t i = row; i < std::min(row + 16, value.bytes.size()); ++i) {
                std::snprintf(buf, sizeof buf, " %02x", value.bytes[i]);
                out += buf;
            }
            out += "\n";
        }
    }
    if (auto decoded = DecodeDataValue(value)) out += indent + "  decoded: " + Printable(decoded->dump()) + "\n";
    return out;
}

}  // namespace psui::cli
