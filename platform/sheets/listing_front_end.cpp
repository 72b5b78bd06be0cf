/*
 * Prints one snapshot of a property sheet to a stream, as indented JSON or as text lines whose
 * values come from Value, and then cancels the sheet.
 */
#include "platform/sheets/listing_front_end.h"

namespace psui::platform::sheets {

namespace {

std::string Value(const ItemView& item) {
    if (item.heading) return {};
    // Appends, not +: GCC 12 at -O3 takes the concatenation for an overlapping copy.
    if (item.hasRange) {
        std::string text = std::to_string(item.sel);
        text += item.suffix;
        return text;
    }
    // A selection that names no choice is printed as its number instead: -1 gives "#-1", and 5
    // among three choices gives "#5".
    if (item.sel >= 0 && item.sel < static_cast<LONG>(item.choices.size())) return item.choices[item.sel].name;
    std::string text = "#";
    text += std::to_string(item.sel);
    return text;
}

}  // namespace

UserAction ListingFrontEnd::NextAction(const SheetView& view) {
    if (format_ == Format::Json) {
        // Invalid UTF-8 is replaced, where the default handler would throw.
        out_ << SheetViewJson(view).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    } else {
        out_ << view.caption << " (" << PageSetName(view.pageSet) << (view.permission ? "" : ", read-only")
             << ")\n";
        for (const ItemView& item : view.items) {
            if (!item.shown) continue;
            // Level 1 has no indent and level 3 has four spaces; max keeps level 0 from becoming a
            // huge unsigned count.
            out_ << '#' << item.index << '\t' << std::string(2 * static_cast<std::size_t>(std::max(item.level - 1, 0)), ' ')
                 << item.name;
            if (!item.heading) out_ << ": " << Value(item);
            if (item.ext) out_ << " [" << (item.ext->checked ? "x" : " ") << "] " << item.ext->name;
            if (item.flags & OPTIF_DISABLED) out_ << " (disabled)";
            out_ << '\n';
        }
    }
    out_.flush();
    return {ActionKind::Cancel, -1, 0};
}

}  // namespace psui::platform::sheets
