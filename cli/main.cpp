// Entry of the psui command: global options, subcommand groups, and the one
// place where failures become a line on stderr and an exit code.
#include "cli/commands.h"
#include "cli/cups_printer.h"
#include "cli/text_output.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    using namespace psui::cli;
    CLI::App app{"psui: PostScript printer driver settings, PPD model and checks"};
    app.require_subcommand(1);
    GlobalOptions global;
    app.add_option("--spool", global.spool, "Spool store directory (default: $PSUI_SPOOL, else $XDG_DATA_HOME/psui)");

    AddPpdCommands(app, global);
    AddPrinterCommands(app, global);
    AddFormsCommands(app, global);
    AddDevmodeCommands(app, global);
    AddCapsCommands(app, global);
    AddJobCommands(app, global);
    AddSheetCommands(app, global);
    AddPrintCommand(app, global);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help and the like
        // Usage errors are one line too, and a failure like any other.
        std::fprintf(stderr, "psui: %s (see --help)\n", Printable(e.what()).c_str());
        return 1;
    } catch (const CommandError& e) {
        std::fprintf(stderr, "psui: %s\n", Printable(e.what()).c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "psui: %s\n", Printable(e.what()).c_str());
        return 1;
    }
    return global.exitCode;
}
