// psui job check PRINTER --devmode FILE: asks DevQueryPrintEx whether a job
// with that devmode can print, as the spooler does before sending it.
#include <cstdio>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/query_support.h"
#include "cli/text_output.h"
#include "query/job_check.h"

namespace psui::cli {

// Turns a printer's answer about a job into text and an exit code. AddJobCommands registers the
// group, FillJobGroup binds the options, and the callback runs RunJobCheck, which loads the
// devmode bytes, opens the printer and passes both to JobRefusal. An empty optional from there
// means accepted, a string is the reason for refusal, and the result lands in global.exitCode,
// which main returns.
std::optional<std::string> JobRefusal(HANDLE printer, const DEVMODEW* devmode) {
    // The spooler's way: a buffer, and a larger one when the reason needs it.
    constexpr DWORD kFirstBuffer = 256;
    std::vector<WCHAR> reason(kFirstBuffer);
    DEVQUERYPRINT_INFO info{sizeof(DEVQUERYPRINT_INFO), 1, printer, devmode, reason.data(), kFirstBuffer, 0};
    BOOL accepted = DevQueryPrintEx(&info);
    if (!accepted && info.cchNeeded > kFirstBuffer) {
        // assign may move the buffer, so the pointer must be set again along with the size. A
        // reason that needs 300 characters doesn't fit in 256, gets a buffer of 300 here and is
        // asked for once more. cchNeeded starts at 0, so a refusal that leaves it alone skips this
        // step.
        reason.assign(info.cchNeeded, 0);
        info.pszErrorStr = reason.data();
        info.cchErrorStr = info.cchNeeded;
        accepted = DevQueryPrintEx(&info);
    }
    if (accepted) return std::nullopt;
    return Utf16ToUtf8(reason.data(), reason.size());
}

namespace {

// Kept apart from 1, which main returns for failures, so a script can tell a refusal from a
// question that couldn't be asked.
constexpr int kExitRefused = 2;

struct JobCheckOptions {
    std::string printer;
    std::string devmode;
    bool json = false;
};

int RunJobCheck(const GlobalOptions& global, const JobCheckOptions& opts) {
    if (opts.devmode.empty()) throw CommandError("job check: --devmode FILE is required");
    std::vector<std::uint8_t> devmode = ReadDevModeFile(opts.devmode);
    StorePrinter printer(global, opts.printer);

    const std::optional<std::string> refusal = JobRefusal(printer.get(), reinterpret_cast<const DEVMODEW*>(devmode.data()));
    const bool accepted = !refusal;
    std::string text = accepted ? "accepted" : *refusal;

    if (opts.json) {
        nlohmann::ordered_json out = {{"accepted", accepted}};
        if (!accepted) out["reason"] = text;
        std::printf("%s\n", out.dump(2).c_str());
    } else {
        std::printf("%s\n", Printable(text).c_str());
    }
    return accepted ? 0 : kExitRefused;
}

void FillJobGroup(CLI::App* job, GlobalOptions& global) {
    job->require_subcommand(1);
    // CLI11 holds references to these fields until parsing; the callback's copy of the pointer
    // keeps them alive after this function returns.
    auto opts = std::make_shared<JobCheckOptions>();
    CLI::App* check = job->add_subcommand(
        "check",
        "Ask whether a job with this devmode can print (DevQueryPrintEx); exit 0 accepted, 2 refused");
    check->add_option("PRINTER", opts->printer, "Printer name")->required();
    check->add_option("--devmode", opts->devmode, "The job's devmode file");
    check->add_flag("--json", opts->json, "Print {\"accepted\": B, \"reason\": TEXT}");
    check->callback([opts, &global] { global.exitCode = RunJobCheck(global, *opts); });
}

}  // namespace

void AddJobCommands(CLI::App& app, GlobalOptions& global) {
    AddGroup(app, "job", "Print-job questions",
             [&global](CLI::App& group) { FillJobGroup(&group, global); });
}

}  // namespace psui::cli
