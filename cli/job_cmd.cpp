// psui job ...: not yet available.
#include "cli/commands.h"

namespace psui_cli {

void AddJobCommands(CLI::App& app, GlobalOptions& global) {
    (void)app;
    (void)global;
}

}  // namespace psui_cli
