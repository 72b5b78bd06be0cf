// Decoders for the printer data values of the settings store, for
// `psui printer show`: each turns the stored bytes of one value into JSON with
// the record's field names. Stored bytes are untrusted: a decoder reads only
// what is there and says what it could not decode.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

namespace psui::cli {

using PrinterValueDecoder = nlohmann::ordered_json (*)(const std::vector<std::uint8_t>& bytes);

// The decoder for a value name ("PrinterData", "TrayFormTable", ...), or null
// for a value this module does not define.
PrinterValueDecoder FindPrinterValueDecoder(std::string_view valueName);

// The decoded value, or nothing when no decoder knows the name.
std::optional<nlohmann::ordered_json> DecodePrinterValue(std::string_view valueName,
                                                         const std::vector<std::uint8_t>& bytes);

}  // namespace psui::cli
