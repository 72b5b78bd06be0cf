// Decoding of devmode records for the psui command: every field of the
// public and private parts by its name, as far as the record's own sizes
// reach, as JSON (field order kept) and as text lines.
#pragma once

#include "devmode/devmode.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace psui::cli {

// What a file's bytes hold, or an empty string when they fit: the sizes in
// the header must lie inside the bytes.
std::string DevmodeLayoutError(std::span<const std::uint8_t> bytes);

// The record in `bytes` (which DevmodeLayoutError accepted): "generation",
// "public" (fields inside dmSize), "private" (fields inside dmDriverExtra
// when it carries our signature, else null) and "privateBytes".
nlohmann::ordered_json DecodeDevmode(std::span<const std::uint8_t> bytes);

// One line per field, nested objects flattened as "a.b".
std::vector<std::string> DevmodeTextLines(const nlohmann::ordered_json& decoded);

}  // namespace psui::cli
