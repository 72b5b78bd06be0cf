// How `psui printer show` and `get-data` present printer data values: raw
// (type, size, bytes) always, plus a decoded form where a decoder for the
// value's name is registered. Decoders for the module's stored records are
// registered by the files that know those records.
#pragma once

#include "platform/spooler/spool_store.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

namespace psui::cli {

// The decoded value as JSON, or nullopt when the bytes don't decode.
using DataDecoder = std::function<std::optional<nlohmann::ordered_json>(const psui::platform::spooler::DataValue&)>;

// Value names compare case-insensitively (ASCII), as the store compares them.
// Register from a static initialiser, e.g.
//   const bool kRegistered = (RegisterDataDecoder("PrinterData", DecodePrinterData), true);
void RegisterDataDecoder(const std::string& valueName, DataDecoder decoder);
std::optional<nlohmann::ordered_json> DecodeDataValue(const psui::platform::spooler::DataValue& value);

// "REG_DWORD", "REG_BINARY", ... or the number for unknown types.
std::string DataTypeName(DWORD type);
// The raw value as JSON: {"name", "type", "size", "value"} where value is a
// number for a 4-byte REG_DWORD and a hex string otherwise; "decoded" when a
// decoder gives one.
nlohmann::ordered_json DataValueJson(const psui::platform::spooler::DataValue& value);
// The same as lines of text, each starting with `indent`.
std::string DataValueText(const psui::platform::spooler::DataValue& value, const std::string& indent);

}  // namespace psui::cli
