// psui ppd ...: reading PPD files. One function per subcommand; each
// registers its options and its action.
#include <iostream>
#include <memory>
#include <vector>

#include "cli/commands.h"
#include "cli/ppd_image_cmd.h"
#include "cli/ppd_json.h"
#include "cli/ppd_load.h"
#include "cli/ppd_show.h"

namespace psui::cli {

namespace {

void AddShowCommand(CLI::App& ppd) {
    auto path = std::make_shared<std::string>();
    CLI::App* cmd =
        ppd.add_subcommand("show", "Summarise a PPD for people: paper, slots, features, constraints");
    cmd->add_option("PPD", *path, "PPD file")->required();
    cmd->callback([path] {
        PpdPtr obj = LoadPpdOrThrow(*path);
        ShowPpd(std::cout, obj.get());
    });
}

struct CheckOptions {
    std::vector<std::string> paths;
    bool quiet = false;
    bool json = false;
};

nlohmann::ordered_json CheckJson(const std::string& path, const PpdLoadResult& r) {
    nlohmann::ordered_json j{{"file", path}, {"loaded", r.ppd != nullptr}};
    if (!r.ppd) j["error"] = {{"line", r.errorLine}, {"reason", r.error}};
    auto& skipped = j["skipped"] = nlohmann::ordered_json::array();
    for (const PpdSkip& s : r.skips)
        skipped.push_back({{"line", s.line}, {"keyword", s.keyword}, {"reason", s.reason}});
    return j;
}

void PrintCheck(const std::string& path, const PpdLoadResult& r, bool quiet) {
    if (r.ppd) {
        std::cout << path << ": loaded";
    } else {
        std::cout << path << ": failed" << (r.errorLine ? " at line " + std::to_string(r.errorLine) : "")
                  << ": " << r.error;
    }
    std::size_t n = r.skips.size();
    if (n != 0) std::cout << ", " << n << (n == 1 ? " entry" : " entries") << " skipped";
    std::cout << "\n";
    if (quiet) return;
    for (const PpdSkip& s : r.skips) {
        std::cout << "  line " << s.line << ": *" << s.keyword << ": " << s.reason << "\n";
    }
}

void AddCheckCommand(CLI::App& ppd, GlobalOptions& global) {
    auto opts = std::make_shared<CheckOptions>();
    CLI::App* cmd =
        ppd.add_subcommand("check", "Lint PPD files: whether each loads, and every entry the reader skips");
    cmd->add_option("PPD", opts->paths, "PPD files")->required();
    cmd->add_flag("-q,--quiet", opts->quiet, "Only the one line per file");
    cmd->add_flag("--json", opts->json, "Machine-readable output");
    cmd->callback([opts, &global] {
        nlohmann::ordered_json all = nlohmann::ordered_json::array();
        for (const std::string& path : opts->paths) {
            PpdLoadResult r = LoadPpd(path);
            if (!r.ppd) global.exitCode = 1;
            if (opts->json) {
                all.push_back(CheckJson(path, r));
            } else {
                PrintCheck(path, r, opts->quiet);
            }
        }
        if (opts->json) std::cout << all.dump(2) << "\n";
    });
}

void AddDumpCommand(CLI::App& ppd) {
    auto path = std::make_shared<std::string>();
    auto parsed = std::make_shared<bool>(false);
    CLI::App* cmd = ppd.add_subcommand(
        "dump", "Dump a PPD's image (through its binary PPD file when valid) as JSON under its record field names");
    cmd->add_option("PPD", *path, "PPD file")->required();
    cmd->add_flag("--parsed", *parsed, "The object as the reader builds it (before packing)");
    cmd->callback([path, parsed] {
        if (!*parsed) return DumpPpdImage(std::cout, *path);
        PpdPtr obj = LoadPpdOrThrow(*path);
        std::cout << PpdToJson(obj.get()).dump(2) << "\n";
    });
}

}  // namespace

void AddPpdCommands(CLI::App& app, GlobalOptions& global) {
    CLI::App* ppd = app.add_subcommand("ppd", "Read, check and dump PPD files");
    ppd->require_subcommand(1);
    AddShowCommand(*ppd);
    AddCheckCommand(*ppd, global);
    AddDumpCommand(*ppd);
    AddPpdImageCommands(*ppd, global);
}

}  // namespace psui::cli
