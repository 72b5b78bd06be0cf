// psui forms ...: not yet available.
#include "cli/commands.h"

namespace psui_cli {

void AddFormsCommands(CLI::App& app, GlobalOptions& global) {
    (void)app;
    (void)global;
}

}  // namespace psui_cli
