// A front end that shows the sheet once and closes it as cancelled: the
// view model for `--list` (text) and `--list --json`.
#pragma once

#include "platform/sheets/front_end.h"

#include <algorithm>
#include <ostream>

namespace psui::platform::sheets {

class ListingFrontEnd final : public FrontEnd {
public:
    enum class Format { Text, Json };

    ListingFrontEnd(std::ostream& out, Format format) : out_(out), format_(format) {}

    // Writes the view (the JSON of SheetViewJson, or one line per shown item
    // indented by level) and answers Cancel.
    UserAction NextAction(const SheetView& view) override;
    bool ActionRefused(const UserAction&, const std::string&) override { return false; }
    // A dialog can't be answered without a user: the run ends.
    std::optional<int> AnswerDialog(const DialogView&) override { return std::nullopt; }

private:
    std::ostream& out_;
    Format format_;
};

}  // namespace psui::platform::sheets
