// psui ppd ...: not yet available.
#include "cli/commands.h"

namespace psui_cli {

void AddPpdCommands(CLI::App& app, GlobalOptions& global) {
    (void)app;
    (void)global;
}

}  // namespace psui_cli
