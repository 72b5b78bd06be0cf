// The psui command's subcommand groups. Each group lives in its own file and
// registers its subcommands on the top-level app.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <stdexcept>
#include <string>

namespace psui::cli {

struct GlobalOptions {
    std::string spool;  // --spool DIR; empty means PSUI_SPOOL or the default store
    int exitCode = 0;   // set by the subcommand that ran
};

// A failure to report to the user as one line on stderr, exit code 1.
struct CommandError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Points the process at the spool store --spool names (else $PSUI_SPOOL or the
// default store). Every command that reaches printers or forms calls it first.
void SelectSpoolStore(const GlobalOptions& global);

// Registers the top-level subcommand NAME, whose subcommands and options FILL
// adds only when the command line names it: building every group's would
// cost a short command more than all else it does.
void AddGroup(CLI::App& app, const std::string& name, const std::string& description,
              std::function<void(CLI::App&)> fill);

void AddPpdCommands(CLI::App& app, GlobalOptions& global);
void AddPrinterCommands(CLI::App& app, GlobalOptions& global);
void AddFormsCommands(CLI::App& app, GlobalOptions& global);
void AddDevmodeCommands(CLI::App& app, GlobalOptions& global);
void AddCapsCommands(CLI::App& app, GlobalOptions& global);
void AddJobCommands(CLI::App& app, GlobalOptions& global);
void AddSheetCommands(CLI::App& app, GlobalOptions& global);
// `sheet printer`, registered on the sheet group.
void AddPrinterSheetCommand(CLI::App& sheetGroup, GlobalOptions& global);
// `devmode set`, registered on the devmode group.
void AddDevmodeSetCommand(CLI::App& devmodeGroup, GlobalOptions& global);

}  // namespace psui::cli
