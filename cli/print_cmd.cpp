// psui print PRINTER FILE...: a job on the printer's CUPS queue with the
// devmode's settings. The devmode is merged as the module merges an
// application's, checked as the spooler checks a job (the job check, then the
// constraint questions over its selections, naming each conflict), mapped to
// CUPS options through the one table of cups_job_options, and submitted.
#include "cli/browser_sheet.h"
#include "cli/commands.h"
#include "cli/cups_client.h"
#include "cli/cups_job_options.h"
#include "cli/cups_printer.h"
#include "cli/document_sheet.h"
#include "cli/query_support.h"
#include "cli/sheet_runner.h"
#include "cli/text_output.h"

#include "module/module_instance.h"
#include "platform/text/string_resources.h"
#include "platform/text/unicode.h"
#include "query/job_check.h"
#include "settings/printer_data.h"
#include "platform/memory/global_memory.h"
#include "store/ppd_cache.h"
#include "store/ppd_queries.h"
#include "ui/document/document_properties.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>

namespace psui::cli {
namespace {

// Submits files to a CUPS queue under one complete devmode record, built from the printer's own
// settings, a devmode file or the outcome of the document sheet. RunPrint sets the order: it
// checks the files, opens the printer and its PPD, picks the caller's record and merges it. The
// merged record must then pass two gates, the conflict list and the job check, before it is mapped
// to options and sent, so a refused job never reaches the server. Errors are thrown as
// CommandError, while a refusal is a return value that the command's callback stores in the global
// exit code.
constexpr int kExitRefused = 2;
// Counted in WCHARs, terminator included; a longer string is cut by LoadStringW.
constexpr DWORD kReasonBuffer = 256;

struct PrintOptions {
    std::string printer;
    std::vector<std::string> files;
    std::string devmode;
    std::string title;
    bool dryRun = false;
    bool json = false;
    bool ignore = false;
    bool sheet = false;
    std::string script;
    // This needs neither a printer nor files, so those two are not marked as required on the
    // command line; RunPrint checks them itself after handling this flag.
    bool mapping = false;
    BrowserRunOptions browser;
};

// The mapping table as the README shows it: one Markdown row a line.
void PrintMapping() {
    std::cout << "| devmode setting | CUPS job option |\n|---|---|\n";
    for (const JobOptionRow& row : JobOptionTable()) std::cout << "| " << row.setting << " | " << row.cups << " |\n";
}

// Reads one byte as well as opening, because open with O_RDONLY succeeds on a directory and only
// read then fails. An empty file gives n = 0 and passes.
void CheckReadable(const std::string& file) {
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw CommandError(file + ": cannot read it: " + std::strerror(errno));
    char byte;
    const ssize_t n = read(fd, &byte, 1);
    // Saved before close, which may overwrite errno and so lose the reason read failed.
    const int error = errno;
    close(fd);
    if (n < 0) throw CommandError(file + ": cannot read it: " + std::strerror(error));
}

// Lets a unique_ptr hand the PPD object back through UnloadPpdFile on every way out of RunPrint,
// thrown errors included.
struct PpdRelease {
    void operator()(PPDOBJ* ppd) const { UnloadPpdFile(ppd); }
};

// The job's complete record: the defaults, the printer's devmode and the
// caller's, as DrvDocumentProperties merges them for an application. A
// caller's record of an older generation comes back in its own layout, and
// is merged over the defaults once more to give the complete one.
DRVDEVMODE MergedDevmode(const StorePrinter& printer, const std::string& name, const PPDOBJ* ppd,
                         const std::vector<std::uint8_t>& in) {
    std::u16string wide = *psui::platform::text::Utf8ToUtf16(name);  // StorePrinter checked it
    DRVDEVMODE dm{};
    // An empty vector becomes a null pointer, meaning that the caller brings no record of its own.
    // The cast only drops const to fit the entry point's parameter type.
    auto* pdmIn = in.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(const_cast<std::uint8_t*>(in.data()));
    if (DrvDocumentProperties(nullptr, printer.get(), wide.data(), &dm.dmPublic, pdmIn, DM_COPY) < 0)
        throw CommandError("printer " + name + ": the devmode can't be merged (not a devmode of a known generation?)");
    // Both sizes must match the current layout. A record that agrees in dmSize but not in
    // dmDriverExtra still takes the second merge below.
    if (dm.dmPublic.dmSize == CB_DEVMODE_401 && dm.dmPublic.dmDriverExtra == CB_DRVEXTRA) return dm;
    DRVDEVMODE complete{};
    // The order matters: complete is first filled with defaults, and dm's settings are then laid
    // over it. Swapped, the defaults would overwrite the settings. If the first call fails, the
    // second is not run.
    if (!SetDefaultDevMode(&complete, nullptr, ppd, IsMetricCountry()) ||
        !ValidateSetDevMode(&complete, &dm.dmPublic, sizeof dm, ppd))
        throw CommandError("printer " + name + ": the devmode can't be merged (not a devmode of a known generation?)");
    return complete;
}

// The document sheet on the printer; the record it gives on OK, or nothing
// on Cancel.
std::optional<std::vector<std::uint8_t>> DevmodeFromSheet(const GlobalOptions& global, const PrintOptions& o) {
    // launch refers to this object, and both runners take their PPD from it, so it has to live
    // until the sheet has ended.
    DocumentSheetCall call(global, o.printer, o.devmode);
    const std::string what = "printer " + o.printer;
    auto launch = [&] { return call.Launch(0); };
    SheetRunOptions run;
    run.script = o.script;
    const SheetOutcome outcome = o.script.empty()
                                     ? RunSheetInBrowser(o.browser, what, launch, call.Ppd(), std::cerr)
                                     : RunSheet(run, what, launch, PpdRulingText(call.Ppd()), std::cerr);
    if (outcome != SheetOutcome::Ok) return std::nullopt;
    const DRVDEVMODE& out = call.Output();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&out);
    // The record states its own length as dmSize plus dmDriverExtra. The cap at sizeof out keeps
    // the copy inside the structure whatever those two fields say.
    const std::size_t cb = std::min<std::size_t>(std::size_t{out.dmPublic.dmSize} + out.dmPublic.dmDriverExtra, sizeof out);
    // A copy is returned because the record belongs to call, which is destroyed on return.
    return std::vector<std::uint8_t>(bytes, bytes + cb);
}

// The job check's answer: empty when accepted, else its reason.
std::string ModuleString(UINT id) {
    // RunPrint compares this text with the refusal from the job check, so how it is loaded and
    // converted decides whether --ignore recognises a conflict.
    WCHAR text[kReasonBuffer] = {};
    LoadStringW(ghInstance, id, text, static_cast<int>(kReasonBuffer));
    return Utf16ToUtf8(text, kReasonBuffer);
}

// Turns a pair of indexes into text such as "Duplex=DuplexTumble". When no group is found for
// feature 7 the result is "feature 7"; when the group is found but the option or its name is not,
// the option is shown as "?".
std::string SelectionName(const PPDOBJ* ppd, WORD feature, WORD option) {
    UIGROUP* group = nullptr;
    UIOPTION* chosen = nullptr;
    if (!PpdFindFeatureSelection(ppd, feature, option, &group, &chosen) || group == nullptr)
        return "feature " + std::to_string(feature);
    return std::string(group->pstrName) + "=" + (chosen != nullptr && chosen->pstrName ? chosen->pstrName : "?");
}

// Every document selection that the PPD's constraints rule out, given the
// installed options, named as "Duplex=DuplexTumble conflicts with ...".
std::vector<std::string> Conflicts(const StorePrinter& printer, const PPDOBJ* ppd, DRVDEVMODE dm) {
    // dm is a by-value copy, so what these two calls change does not reach the record that
    // RunPrint maps later. Both must run before aFeatures is copied below, or the check would see
    // the selections as they were before the calls.
    DevModeFieldsToOptions(&dm, dm.dmPublic.dmFields, ppd);
    DevModeFieldsToOptions(&dm, 0xFFFFFFFF, ppd);
    // The returned block is owned here and is freed with GlobalFree as soon as its selections are
    // copied.
    PRINTERDATA* data = GetPrinterProperties(printer.get(), ppd);
    if (data == nullptr) throw CommandError("out of memory");
    // At least one element, so that data() points at something even for a PPD with no installable
    // groups. The copy is bounded by both the record's array and the PPD's group count; groups
    // beyond the record's array stay NO_SELECTION.
    std::vector<BYTE> installed(std::max<std::size_t>(ppd->cInstallableGroups, 1), NO_SELECTION);
    std::copy_n(data->aFeatures, std::min<std::size_t>(MAX_PRINTER_FEATURES, ppd->cInstallableGroups), installed.begin());
    GlobalFree(data);
    std::vector<BYTE> document(std::max<std::size_t>(ppd->cGroups, 1), NO_SELECTION);
    std::copy_n(dm.dmPrivate.aFeatures, std::min<std::size_t>(MAX_DEVMODE_FEATURES, ppd->cGroups), document.begin());

    std::vector<std::string> conflicts;
    for (WORD i = 0; i < ppd->cGroups; ++i) {
        // Zero means that nothing rules the selection out. Otherwise the one DWORD packs the
        // opposing feature, its option and a flag for an installed option, so each group adds at
        // most one line to the list.
        const DWORD ruling = PpdFeatureConstrained(ppd, installed.data(), document.data(), i, document[i]);
        if (ruling == 0) continue;
        // The feature index is masked first and then shifted down; the option index sits in the
        // lowest bits and needs no shift.
        const WORD feature = static_cast<WORD>((ruling & CONSTRAINT_FEATURE_MASK) >> CONSTRAINT_FEATURE_SHIFT);
        const WORD option = static_cast<WORD>(ruling & CONSTRAINT_OPTION_MASK);
        conflicts.push_back(SelectionName(ppd, i, document[i]) + " conflicts with " + SelectionName(ppd, feature, option) +
                            ((ruling & CONSTRAINT_INSTALLABLE) ? " (an installed option)" : ""));
    }
    return conflicts;
}

// The queue can be missing here, since a dry run is allowed for an unbound printer: JSON then
// carries null, and the text form does not mention the queue at all.
void PrintDryRun(const PrintOptions& o, const std::optional<std::string>& queue, const JobOptions& mapped) {
    if (o.json) {
        nlohmann::ordered_json j = JobOptionsJson(mapped);
        j["queue"] = queue ? nlohmann::ordered_json(*queue) : nlohmann::ordered_json(nullptr);
        j["files"] = o.files;
        std::cout << j.dump(2) << "\n";
        return;
    }
    for (const CupsOption& option : mapped.options) std::cout << option.name << "=" << option.value << "\n";
    for (const std::string& line : mapped.notPassed) std::cout << "not passed: " << line << "\n";
    for (const std::string& line : mapped.dropped) std::cout << "dropped: " << line << "\n";
}

int RunPrint(const GlobalOptions& global, const PrintOptions& o) {
    if (o.mapping) {
        PrintMapping();
        return 0;
    }
    if (o.printer.empty() || o.files.empty()) throw CommandError("print needs PRINTER and at least one FILE");
    // Done before the printer is opened and before a sheet can appear, so nobody fills in a sheet
    // for a file that can't be read.
    for (const std::string& file : o.files) CheckReadable(file);
    StorePrinter printer(global, o.printer);
    const std::optional<std::string> queue = BoundQueue(o.printer);
    if (!queue && !o.dryRun)
        throw CommandError("printer " + o.printer + " is not bound to a CUPS queue (psui printer add NAME --cups QUEUE)");
    std::unique_ptr<PPDOBJ, PpdRelease> ppd(LoadPpdFile(printer.get(), TRUE));
    if (!ppd) throw CommandError("printer " + o.printer + ": its PPD can't be loaded");

    std::vector<std::uint8_t> in;
    // The sheet wins over --devmode but is itself given that file's name. With neither option, in
    // stays empty and the printer's own devmode decides.
    if (o.sheet) {
        std::optional<std::vector<std::uint8_t>> chosen = DevmodeFromSheet(global, o);
        if (!chosen) {
            std::cerr << "psui: printer " << Printable(o.printer) << ": the sheet was cancelled; nothing printed\n";
            return kExitRefused;
        }
        in = std::move(*chosen);
    } else if (!o.devmode.empty()) {
        in = ReadDevModeFile(o.devmode);
    }
    const DRVDEVMODE dm = MergedDevmode(printer, o.printer, ppd.get(), in);

    const std::vector<std::string> conflicts = Conflicts(printer, ppd.get(), dm);
    // Conflicts are listed even with --ignore, marked as ignored, so the user still sees what was
    // overridden.
    for (const std::string& c : conflicts)
        std::cerr << "psui: printer " << Printable(o.printer) << ": " << Printable(c) << (o.ignore ? " (ignored)" : "") << "\n";
    if (!conflicts.empty() && !o.ignore) {
        std::cerr << "psui: nothing printed (--ignore prints despite the conflicts)\n";
        return kExitRefused;
    }
    // The job check asks the constraint questions too; with --ignore that
    // one refusal is passed over, every other still refuses.
    const std::optional<std::string> refusal = JobRefusal(printer.get(), &dm.dmPublic);
    // JobRefusal gives text and no id, so the conflict refusal is recognised by comparing strings.
    // If either text came to be made differently, --ignore would no longer get past it.
    if (refusal && !(o.ignore && *refusal == ModuleString(IDS_DQPERR_FEATURE_CONFLICT))) {
        std::cerr << "psui: printer " << Printable(o.printer) << ": the job is refused: " << Printable(*refusal)
                  << "; nothing printed\n";
        return kExitRefused;
    }

    const JobOptions mapped = MapJobOptions(printer.get(), ppd.get(), dm);
    if (o.dryRun) {
        PrintDryRun(o, queue, mapped);
        return 0;
    }
    // Only dropped settings are warned about on a real submission; the notPassed lines appear in a
    // dry run.
    for (const std::string& line : mapped.dropped) std::cerr << "psui: warning: dropped " << Printable(line) << "\n";
    // Without --title, "/tmp/a/report.pdf" as first file gives the title "report.pdf".
    const std::string title =
        !o.title.empty() ? o.title : std::filesystem::path(o.files.front()).filename().string();
    CupsServer server;
    // queue holds a value here: an unbound printer was refused above unless it was a dry run, and
    // a dry run has already returned.
    const int job = server.Submit(*queue, o.files, title, mapped.options);
    // For queue "laser" and job 42 the id is "laser-42", the same text that the plain output
    // prints.
    if (o.json)
        std::cout << nlohmann::ordered_json{{"queue", *queue}, {"job", job}, {"id", *queue + "-" + std::to_string(job)}}.dump(2)
                  << "\n";
    else
        std::cout << *queue << "-" << job << "\n";
    return 0;
}

}  // namespace

void AddPrintCommand(CLI::App& app, GlobalOptions& global) {
    // CLI11 keeps references to these fields and fills them after this function has returned. The
    // callback's copy of the pointer keeps them alive until then.
    auto o = std::make_shared<PrintOptions>();
    CLI::App* cmd = app.add_subcommand("print", "Print files on the printer's CUPS queue with a devmode's settings");
    cmd->add_option("PRINTER", o->printer, "Printer name (bound to a queue by printer add --cups)");
    cmd->add_option("FILE", o->files, "Files to print (PostScript, PDF, text, ...)");
    cmd->add_flag("--mapping", o->mapping, "Print the devmode -> CUPS options table and exit");
    cmd->add_option("--devmode", o->devmode, "The job's devmode (default: the printer's own)");
    cmd->add_option("--title", o->title, "The job's title (default: the first file's name)");
    cmd->add_flag("--dry-run", o->dryRun, "Print the CUPS options instead of submitting");
    cmd->add_flag("--json", o->json, "Machine-readable output");
    cmd->add_flag("--ignore", o->ignore, "Print even when selections conflict");
    // Kept in a variable so that --script can name it as a prerequisite: --script without --sheet
    // is rejected while the command line is parsed.
    auto* sheet = cmd->add_flag("--sheet", o->sheet, "Open the document sheet first; print on OK");
    cmd->add_option("--script", o->script, "With --sheet: play the sheet from this script instead of a browser")
        ->needs(sheet);
    AddBrowserRunOptions(cmd, o->browser);
    cmd->footer(
        "The devmode -> CUPS options mapping is in the README (\"Print through CUPS\").\n"
        "Exit status: 0 printed (the job id is printed, QUEUE-N) or dry run, 2 refused (the job check,\n"
        "a conflict without --ignore, or Cancel on the sheet), 1 error.");
    // A CLI11 callback returns nothing, so the exit status travels through global, which has to
    // outlive the parse.
    cmd->callback([o, &global] { global.exitCode = RunPrint(global, *o); });
}

}  // namespace psui::cli
