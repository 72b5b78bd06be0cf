// Orders texts for display as the locale-neutral (root) collation does, with
// digits by their numeric value ("20" before "199"). ICU's
// collation library is loaded the first time texts are compared rather than
// with the program: only the property sheets sort texts for people.
#pragma once

#include <optional>
#include <string_view>

namespace psui::platform::text {

// Negative, zero or positive as UTF-8 text A sorts before, with or after B;
// nothing when the collation can't be had (its library or data missing), and
// the caller then orders some other way. Each thread has its own collator.
// Texts are at most INT32_MAX bytes.
std::optional<int> CompareByRootCollation(std::string_view a, std::string_view b);

}  // namespace psui::platform::text
