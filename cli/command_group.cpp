#include <utility>

#include "cli/commands.h"

namespace psui::cli {

void AddGroup(CLI::App& app, const std::string& name, const std::string& description,
              std::function<void(CLI::App&)> fill) {
    CLI::App* group = app.add_subcommand(name, description);
    // Called once, when the group is met on the command line and before any
    // of its arguments is read.
    group->preparse_callback([group, fill = std::move(fill)](std::size_t) { fill(*group); });
}

}  // namespace psui::cli
