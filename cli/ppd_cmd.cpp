// psui ppd ...: reading PPD files. One function per subcommand; each
// registers its options and its action.
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <vector>

#include "cli/commands.h"
#include "cli/ppd_encoding.h"
#include "cli/ppd_image_cmd.h"
#include "cli/ppd_json.h"
#include "cli/ppd_lint.h"
#include "cli/ppd_load.h"
#include "cli/ppd_show.h"
#include "cli/text_output.h"

namespace psui::cli {

namespace {

// Reads PPD files and reports on them as text or JSON. AddPpdCommands has FillPpdGroup register
// the subcommands, whose options live in shared state that the callbacks also hold, so it outlasts
// registration. The show command and dump --parsed go through LoadPpdOrThrow and end at a PPD that
// doesn't load. The check command keeps the load result instead, because a failure is one of its
// answers, and passes it through Findings to CheckJson or PrintCheck.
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

// Everything `ppd check` says about one file beyond the reader's own skips.
struct CheckFindings {
    std::vector<PpdWarning> warnings;  // "no PPD entries", dead entries, then the encoding's
    // Counted apart from warnings, which mixes several kinds, so that PrintCheck can give the
    // number in its headline.
    std::size_t deadEntries = 0;
    bool textNotInEncoding = false;
    std::string binaryFile;      // the binary PPD file beside it, when it has one that is rejected
    std::string binaryRejected;  // why
    // Skipped entries, dead entries, badly encoded text and a rejected binary file are reported
    // but don't fail the check; a PPD that doesn't load, or loads without a single entry, does.
    bool Failed(const PpdLoadResult& r) const { return !r.ppd || !r.anyEntry; }
};

CheckFindings Findings(const std::string& path, const PpdLoadResult& r) {
    CheckFindings f;
    // Without an object there are no lists or declared encoding to check, so the reader's own
    // error is the whole report.
    if (!r.ppd) return f;
    if (!r.anyEntry) f.warnings.push_back({0, "", "no PPD entries found"});
    std::vector<PpdWarning> dead = DeadListEntries(r.ppd.get(), r.entryLines);
    f.deadEntries = dead.size();
    f.warnings.insert(f.warnings.end(), dead.begin(), dead.end());
    // The encoding check needs the raw bytes with their line ends, which the loaded object no
    // longer has, so the file is read a second time, in binary mode.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (std::optional<PpdWarning> w = FirstTextNotInEncoding(bytes, r.ppd->wLangEncoding)) {
        f.warnings.push_back(*w);
        f.textNotInEncoding = true;
    }
    const BinaryFileVerdict verdict = CheckBinaryFile(path);
    f.binaryFile = verdict.file;
    f.binaryRejected = verdict.rejected;
    return f;
}

nlohmann::ordered_json CheckJson(const std::string& path, const PpdLoadResult& r, const CheckFindings& f) {
    nlohmann::ordered_json j{{"file", path}, {"loaded", r.ppd != nullptr}};
    if (!r.ppd) j["error"] = {{"line", r.errorLine}, {"reason", r.error}};
    // ordered_json stores its members in a vector, so adding a key may move them and leave this
    // reference dangling. The array is therefore filled before "warnings" is added, and that one
    // before "binaryFile".
    auto& skipped = j["skipped"] = nlohmann::ordered_json::array();
    for (const PpdSkip& s : r.skips)
        skipped.push_back({{"line", s.line}, {"keyword", s.keyword}, {"reason", s.reason}});
    auto& warnings = j["warnings"] = nlohmann::ordered_json::array();
    for (const PpdWarning& w : f.warnings)
        warnings.push_back({{"line", w.line}, {"keyword", w.keyword}, {"reason", w.reason}});
    // The key is present either way, null when nothing was rejected. Both branches name the JSON
    // type because the conditional needs a common one.
    j["binaryFile"] = f.binaryRejected.empty()
                          ? nlohmann::ordered_json(nullptr)
                          : nlohmann::ordered_json{{"file", f.binaryFile}, {"rejected", f.binaryRejected}};
    return j;
}

// Counted(1, ...) gives "1 entry skipped" and Counted(3, ...) "3 entries skipped".
std::string Counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

void PrintCheck(const std::string& path, const PpdLoadResult& r, const CheckFindings& f, bool quiet) {
    std::string line = Printable(path) + ": ";
    if (!r.ppd)
        line += "failed" + (r.errorLine ? " at line " + std::to_string(r.errorLine) : "") + ": " + Printable(r.error);
    else
        line += r.anyEntry ? "loaded" : "loaded, but no PPD entries found";
    if (!r.skips.empty()) line += ", " + Counted(r.skips.size(), "entry skipped", "entries skipped");
    if (f.deadEntries != 0) line += ", " + Counted(f.deadEntries, "entry never matches", "entries never match");
    if (f.textNotInEncoding) line += ", text not in its *LanguageEncoding";
    std::cout << line << "\n";
    if (quiet) return;
    for (const PpdSkip& s : r.skips)
        std::cout << "  line " << s.line << ": *" << Printable(s.keyword) << ": " << Printable(s.reason) << "\n";
    for (const PpdWarning& w : f.warnings)
        if (w.line != 0) std::cout << "  line " << w.line << ": *" << w.keyword << ": " << Printable(w.reason) << "\n";
    if (!f.binaryRejected.empty())
        std::cout << "  " << BinaryRejectedText(f.binaryFile, f.binaryRejected) << "\n";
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
            const CheckFindings f = Findings(path, r);
            // Set on failure and not reset by a later good file, so one bad file among several
            // decides the exit code while the rest are still checked.
            if (f.Failed(r)) global.exitCode = 1;
            if (opts->json) {
                all.push_back(CheckJson(path, r, f));
            } else {
                PrintCheck(path, r, f, opts->quiet);
            }
        }
        // The JSON is one array, even for a single file, so it is printed after the loop; the text
        // form prints as it goes.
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
        // Without --parsed the output comes from the packed image, which may have been read from
        // the binary PPD file; with it the text PPD is parsed afresh and packing plays no part.
        if (!*parsed) return DumpPpdImage(std::cout, *path);
        PpdPtr obj = LoadPpdOrThrow(*path);
        std::cout << PpdToJson(obj.get()).dump(2) << "\n";
    });
}

void FillPpdGroup(CLI::App* ppd, GlobalOptions& global) {
    ppd->require_subcommand(1);
    AddShowCommand(*ppd);
    AddCheckCommand(*ppd, global);
    AddDumpCommand(*ppd);
    AddPpdImageCommands(*ppd, global);
}

}  // namespace

void AddPpdCommands(CLI::App& app, GlobalOptions& global) {
    AddGroup(app, "ppd", "Read, check and dump PPD files",
             [&global](CLI::App& group) { FillPpdGroup(&group, global); });
}

}  // namespace psui::cli
