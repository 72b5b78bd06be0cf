// psui printer ...: add, remove, list and show printers of the spool store,
// read or write single printer data values, and run the driver's
// installation, upgrade and cache-refresh calls on a printer.
#include "cli/commands.h"
#include "cli/cups_printer.h"
#include "cli/output_file.h"
#include "cli/ppd_image_cmd.h"
#include "cli/ppd_load.h"
#include "cli/printer_data_view.h"
#include "cli/spool_cli.h"
#include "cli/text_output.h"
#include "devmode/forms.h"
#include "devmode/printer_install.h"
#include "platform/spooler/spool_store.h"
#include "store/ppd_cache.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

namespace psui::cli {

namespace {

using json = nlohmann::ordered_json;

// Turns a failed spool store call into the CommandError that ends the command, with the store's
// own message. Callers can therefore use the output arguments on the next line without testing
// anything.
void Check(const psui::platform::spooler::Status& status) {
    if (!status.ok()) throw CommandError(status.message);
}

// Stored text that isn't UTF-8 (a damaged row) can't be a JSON string: the
// field is null, named under "damaged", and the damage is reported on stderr.
json StoredText(const std::string& printer, const std::string& text, const char* field, json& damaged) {
    // Valid text passes through with no side effect. Otherwise the field's name is appended to the
    // caller's damaged array, and the caller decides whether that array becomes part of its
    // output.
    if (IsUtf8(text)) return text;
    std::cerr << "psui: printer \"" << Printable(printer) << "\": stored " << field
              << " is not UTF-8 (the spool store is damaged): " << Printable(text) << "\n";
    damaged.push_back(field);
    return nullptr;
}

json PrinterJson(const psui::platform::spooler::PrinterSummary& p) {
    json damaged = json::array();
    // An empty file path gives null without counting as damage. A reader of the JSON tells the two
    // kinds of null apart by looking for the field's name under "damaged". The braces evaluate
    // left to right, so names are collected in field order.
    json j{{"pPrinterName", StoredText(p.name, p.name, "pPrinterName", damaged)},
           {"pDriverName", StoredText(p.name, p.driverName, "pDriverName", damaged)},
           {"pDataFile", p.dataFile.empty() ? json(nullptr) : StoredText(p.name, p.dataFile.string(), "pDataFile", damaged)},
           {"pHelpFile", p.helpFile.empty() ? json(nullptr) : StoredText(p.name, p.helpFile.string(), "pHelpFile", damaged)},
           {"hasDevMode", p.hasDevMode}};
    std::optional<std::string> queue = BoundQueue(p.name);
    j["cupsQueue"] = queue ? json(*queue) : json(nullptr);
    if (!p.damage.empty()) {
        std::cerr << "psui: printer \"" << Printable(p.name) << "\": " << Printable(p.damage)
                  << " (the spool store is damaged)\n";
        // The summary's damage text doesn't name its field, so the field is inferred: an empty
        // dataFile puts the blame on "pDataFile", and a dataFile that is present puts it on
        // "pHelpFile".
        damaged.push_back(p.dataFile.empty() ? "pDataFile" : "pHelpFile");
    }
    // The key exists only when something is damaged, so an intact printer's object has no
    // "damaged" member.
    if (!damaged.empty()) j["damaged"] = damaged;
    return j;
}

// A name that is not UTF-8 can't go into the JSON as it is, because the library throws on such a
// string when it is dumped. The value is therefore converted from a copy with an escaped name, and
// the name is then replaced by null.
json ValueJson(const std::string& printer, const psui::platform::spooler::DataValue& v) {
    if (IsUtf8(v.name)) return DataValueJson(v);
    json damaged = json::array();
    psui::platform::spooler::DataValue named = v;
    named.name = Printable(v.name);
    json j = DataValueJson(named);
    // Called for its null and for its report on stderr. The long label it adds to the local array
    // suits the message but is not a JSON key, so the next line writes "name" instead.
    j["name"] = StoredText(printer, v.name, "printer data value name", damaged);
    j["damaged"] = json::array({"name"});
    return j;
}

// Text output shows damaged text escaped; it is reported all the same.
void ReportDamage(const psui::platform::spooler::PrinterSummary& p, const std::vector<psui::platform::spooler::DataValue>& values) {
    // Reuses the JSON builders only for what they print on stderr; both the object and the array
    // are thrown away.
    json ignored = json::array();
    PrinterJson(p);
    for (const auto& v : values) StoredText(p.name, v.name, "printer data value name", ignored);
}

void Show(const std::string& name, bool asJson) {
    psui::platform::spooler::PrinterSummary p;
    // The rows are read and the printer is opened before anything goes to stdout, so an unknown
    // printer ends in an error with no half-written output.
    Check(psui::platform::spooler::FindPrinter(name, p));
    std::vector<psui::platform::spooler::DataValue> values;
    Check(psui::platform::spooler::ListPrinterData(name, values));
    OpenedPrinter h(name, PRINTER_ACCESS_USE);
    if (asJson) {
        json j = PrinterJson(p);
        j["ppdImage"] = PrinterPpdSummaryJson(h.get());
        j["printerData"] = json::array();
        for (const auto& v : values) j["printerData"].push_back(ValueJson(p.name, v));
        std::cout << j.dump(2) << "\n";
        return;
    }
    // Only the text form needs this call. The JSON form reports damage while it builds its
    // objects, so calling it there too would print each message twice.
    ReportDamage(p, values);
    std::cout << "Printer: " << Printable(p.name) << "\n"
              << "  Driver:    " << Printable(p.driverName) << "\n"
              << "  Data file: " << Printable(p.dataFile.string()) << "\n"
              << "  Help file: " << (p.helpFile.empty() ? "(none)" : Printable(p.helpFile.string())) << "\n"
              << "  Devmode:   " << (p.hasDevMode ? "stored" : "(none)") << "\n";
    if (std::optional<std::string> queue = BoundQueue(p.name)) std::cout << "  CUPS queue: " << *queue << "\n";
    PrintPrinterPpdSummary(std::cout, h.get());
    std::cout << "  Printer data: " << values.size() << (values.size() == 1 ? " value" : " values") << "\n";
    for (const auto& v : values) std::cout << DataValueText(v, "    ");
}

// Builds the bytes first and opens the printer last, so a file that can't be read or is too large
// leaves the store untouched. A present dword wins over binaryFile; the command line does not let
// both be given.
void SetData(const std::string& printer, const std::string& value, const std::optional<std::uint32_t>& dword,
             const std::string& binaryFile) {
    std::vector<BYTE> bytes;
    DWORD type = REG_BINARY;
    if (dword) {
        type = REG_DWORD;
        bytes.resize(4);
        // The four bytes are stored in the machine's own order: on a little-endian machine 258
        // becomes 02 01 00 00.
        std::memcpy(bytes.data(), &*dword, 4);
    } else {
        // Read at most one byte past the store's bound: the file may be a
        // device or pipe that never ends.
        std::ifstream in(binaryFile, std::ios::binary);
        if (!in) throw CommandError("cannot read " + binaryFile);
        bytes.resize(psui::platform::spooler::kMaxValueBytes + 1);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A file shorter than the buffer sets eof and fail, which is the normal case here, so only
        // bad() counts as a read error. gcount then gives the real length.
        if (in.bad()) throw CommandError("cannot read " + binaryFile);
        bytes.resize(static_cast<std::size_t>(in.gcount()));
        // The extra byte is what reveals an oversized file. One of exactly kMaxValueBytes fills
        // all but the last byte and is accepted; one byte more fills the buffer and is refused.
        if (bytes.size() > psui::platform::spooler::kMaxValueBytes)
            throw CommandError(binaryFile + " is too large for a printer data value (at most 16 MiB)");
    }
    // Full access because a value is written; GetData and Show ask only for PRINTER_ACCESS_USE.
    OpenedPrinter h(printer, PRINTER_ALL_ACCESS);
    std::u16string wide = WideName(value, "value name");
    DWORD rc = SetPrinterDataW(h.get(), wide.c_str(), type, bytes.data(), static_cast<DWORD>(bytes.size()));
    if (rc != ERROR_SUCCESS)
        throw CommandError("printer \"" + printer + "\": cannot set \"" + value + "\": " + SpoolErrorText(rc));
}

void GetData(const std::string& printer, const std::string& value, const std::string& outFile) {
    OpenedPrinter h(printer, PRINTER_ACCESS_USE);
    std::u16string wide = WideName(value, "value name");
    DWORD type = 0, needed = 0;
    // The size-first protocol, as the module uses it.
    DWORD rc = GetPrinterDataW(h.get(), wide.c_str(), &type, nullptr, 0, &needed);
    // The first call passes no buffer, so a value of 12 bytes answers ERROR_MORE_DATA with needed
    // = 12 and is fetched by the second call. An empty value succeeds at once and skips it. Any
    // other code also skips it and is thrown below.
    std::vector<BYTE> bytes(needed);
    if (rc == ERROR_MORE_DATA) rc = GetPrinterDataW(h.get(), wide.c_str(), &type, bytes.data(), needed, &needed);
    if (rc != ERROR_SUCCESS)
        throw CommandError("printer \"" + printer + "\": value \"" + value + "\": " + SpoolErrorText(rc));
    // The second call sets needed again, so a value that shrank between the two calls is trimmed
    // to its new length. One that grew fails with ERROR_MORE_DATA instead of being cut short.
    bytes.resize(needed);
    // With an output file the raw bytes go there and nothing is printed; otherwise the value is
    // formatted as text, as Show does it but without the indent.
    if (!outFile.empty()) {
        WriteOutputFile(outFile, bytes.data(), bytes.size());
        return;
    }
    std::cout << DataValueText({value, type, bytes}, "");
}

// The printer is opened first, so that an unknown printer or a store this user
// can't change gets its own message rather than the entry point's bare FALSE.
void Upgrade(const std::string& name) {
    std::u16string wide = WideName(name, "printer name");
    { OpenedPrinter check(name, PRINTER_ALL_ACCESS); }
    // Level 1 of the upgrade record: the printer's name and no old driver directory. It points
    // into wide, which therefore has to stay alive and unchanged through the call.
    DRIVER_UPGRADE_INFO_1W info{wide.data(), nullptr};
    if (!DrvUpgradePrinter(1, reinterpret_cast<BYTE*>(&info)))
        throw CommandError("printer \"" + name +
                           "\": upgrade failed: its PPD can't be loaded or a stored value is malformed "
                           "(see psui printer show)");
}

// The forms database is shared by every printer, so one printer adds only so
// many page sizes to it: say how many got no form, so that the user knows
// why they can't be chosen.
void NoteFormsLeftOut(const std::string& name) {
    OpenedPrinter h(name, PRINTER_ACCESS_USE);
    PPDOBJ* ppd = LoadPpdFile(h.get(), TRUE);
    // This is only a note after a printer has been added, so a PPD that can't be loaded here ends
    // it quietly and does not make the command fail.
    if (ppd == nullptr) return;
    // The count is taken while the object is still loaded; the message below uses only the number,
    // so the PPD can be released first.
    const DWORD left = PageSizesLeftWithoutForms(ppd);
    UnloadPpdFile(ppd);
    if (left != 0)
        std::cerr << "psui: printer \"" << Printable(name) << "\": " << left
                  << " of its page sizes got no form: one printer adds at most " << MAX_FORMS_ONE_PRINTER_ADDS
                  << " to the forms database, which all printers share\n";
}

// The event itself answers TRUE whatever it could do (as the spooler expects
// of it), so what it did is read from the binary PPD file before and after.
void Refresh(const std::string& name) {
    std::u16string wide = WideName(name, "printer name");
    { OpenedPrinter check(name, PRINTER_ACCESS_USE); }
    // For a printer bound to a queue this comes first, so that the path lookup and the checks of
    // the binary file that follow see the PPD as this call leaves it.
    if (std::optional<std::string> queue = BoundQueue(name)) RefreshQueuePpd(name, *queue);
    psui::platform::spooler::PrinterSummary summary;
    auto found = psui::platform::spooler::FindPrinter(name, summary);
    if (!found.ok()) throw CommandError(found.message);
    const std::string shown = "printer \"" + name + "\": ";
    const std::u16string ppd = summary.dataFile.u16string();
    std::error_code ec;
    // The error_code overload does not throw, so a path that can't be examined is reported as
    // missing, just like one that isn't there.
    if (!std::filesystem::is_regular_file(summary.dataFile, ec))
        throw CommandError(shown + "its PPD " + summary.dataFile.string() + " is missing; nothing was refreshed");
    WCHAR bpd[PSUI_MAX_PATH];
    // The name made here serves the messages only; LoadBinaryPpdFile is given the PPD's path and
    // not this one.
    if (!GenerateBpdFilename(bpd, ppd.c_str()))
        throw CommandError(shown + "its PPD's name leaves no room for a binary PPD file; nothing was refreshed");
    const std::string bpdShown = std::filesystem::path(std::u16string(bpd)).string();
    std::string why;
    // Must be asked before the event, since afterwards an old file and a newly written one look
    // alike. The temporary pointer releases the image at once, as only its being non-null matters.
    const bool wasCurrent = ImagePtr(psui::store::LoadBinaryPpdFile(ppd.c_str(), &why)) != nullptr;
    if (!DrvPrinterEvent(wide.data(), PRINTER_EVENT_CACHE_REFRESH, 0, 0))
        throw CommandError(shown + "cache refresh failed: " + SpoolErrorText(GetLastError()));
    // The first load may have left its reason for rejecting the old file, which would otherwise
    // show up as the reason for a failure after the event.
    why.clear();
    // This second load decides the outcome. No image means an error, with "missing" when no reason
    // was given; an image means success, worded as "was already current" or "written" according to
    // wasCurrent.
    if (ImagePtr(psui::store::LoadBinaryPpdFile(ppd.c_str(), &why)) == nullptr)
        throw CommandError(shown + "binary PPD file " + bpdShown + " could not be written (" +
                           (why.empty() ? "missing" : why) +
                           "); the PPD is parsed on every load until the store's owner refreshes it");
    std::cout << shown << "binary PPD file " << bpdShown << (wasCurrent ? " was already current" : " written")
              << "\n";
}

// Whether some line of the file starts as a PPD entry does: '*' and a letter.
bool HasEntryLine(const std::filesystem::path& file) {
    // "*PageSize: Letter" counts, while a "*%" comment, a lone "*" and an indented entry do not. A
    // file that can't be opened yields no lines and so gives false.
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line))
        if (line.size() >= 2 && line[0] == '*' && std::isalpha(static_cast<unsigned char>(line[1]))) return true;
    return false;
}

void FillPrinterGroup(CLI::App* printer, GlobalOptions& global) {
    // Exactly one subcommand runs per call. That is why the subcommands below can share a single
    // Options object and bind the same fields, such as name, several times.
    printer->require_subcommand(1);

    struct Options {
        psui::platform::spooler::NewPrinter newPrinter;
        std::string name, value, binaryFile, outFile, cupsQueue;
        std::optional<std::uint32_t> dword;
        bool json = false;
    };
    // Each callback holds a copy of this pointer, which keeps the fields alive after this function
    // returns, when CLI11 parses into them.
    auto opt = std::make_shared<Options>();

    CLI::App* add = printer->add_subcommand("add", "Add a printer; its PPD is copied into the driver directory");
    add->add_option("NAME", opt->newPrinter.name, "Printer name (with --cups, default: the queue's name)");
    auto* ppdOption = add->add_option("--ppd", opt->newPrinter.ppd, "The printer's PPD file");
    auto* cupsOption = add->add_option("--cups", opt->cupsQueue,
                                       "Take the PPD of this CUPS queue (server: $CUPS_SERVER or the client "
                                       "configuration) and print on it");
    // With --cups the PPD comes from the queue, so naming a file as well is rejected by the
    // parser; --help-file is excluded in the same way below.
    ppdOption->excludes(cupsOption);
    add->add_option("--driver-name", opt->newPrinter.driverName, "Driver name (default: the PPD's *ModelName)");
    auto* helpOption = add->add_option("--help-file", opt->newPrinter.helpFile, "The driver's help file");
    helpOption->excludes(cupsOption);
    add->callback([opt, &global] {
        // Comes before any call on the store, here and in the other callbacks. It has to wait for
        // the callback because the global options have no parsed values while the commands are
        // being registered.
        SelectSpoolStore(global);
        if (!opt->cupsQueue.empty()) {
            // With --cups the printer takes the queue's name unless NAME was given: --cups office
            // alone adds a printer "office".
            const std::string name = opt->newPrinter.name.empty() ? opt->cupsQueue : opt->newPrinter.name;
            AddCupsPrinter(name, opt->cupsQueue, opt->newPrinter.driverName);
            return;
        }
        // Tested by hand because NAME and --ppd are needed only without --cups, so neither can be
        // marked as required on the parser.
        if (opt->newPrinter.name.empty() || opt->newPrinter.ppd.empty())
            throw CommandError("printer add needs NAME --ppd FILE, or --cups QUEUE");
        // The store takes only a PPD the module can load: parsed as stored.
        opt->newPrinter.checkPpd = [](const std::filesystem::path& stored) -> std::string {
            // The callback answers with an empty string to accept the PPD or with the reason to
            // refuse it. It is given the path of the stored copy, so the file checked is the one
            // that will be used.
            PpdLoadResult result = LoadPpd(stored.string());
            // A file without a single PPD entry line ("garbage", random bytes)
            // loads as a printer without paper: refused as `ppd check` fails it.
            if (result.ppd && !result.anyEntry && !HasEntryLine(stored)) return "no PPD entries found";
            if (result.ppd) return {};
            return (result.errorLine != 0 ? "line " + std::to_string(result.errorLine) + ": " : "") + result.error;
        };
        // A refused PPD or any other failure throws here, so the initialize event and the note
        // about forms run only for a printer that is in the store.
        Check(psui::platform::spooler::AddPrinter(opt->newPrinter));
        // As the spooler does once a printer is installed.
        std::u16string wide = WideName(opt->newPrinter.name, "printer name");
        // The event takes a writable wide string, hence the local copy of the name.
        DrvPrinterEvent(wide.data(), PRINTER_EVENT_INITIALIZE, 0, 0);
        NoteFormsLeftOut(opt->newPrinter.name);
    });

    AddPrinterPushCommand(*printer, global);

    CLI::App* upgrade = printer->add_subcommand(
        "upgrade", "Run the driver upgrade: stored records of an older driver into the current formats");
    upgrade->add_option("NAME", opt->name, "Printer name")->required();
    upgrade->callback([opt, &global] {
        SelectSpoolStore(global);
        Upgrade(opt->name);
    });

    CLI::App* refresh = printer->add_subcommand(
        "refresh", "Run the cache-refresh event: write the binary PPD file when it is missing or out of date");
    refresh->add_option("NAME", opt->name, "Printer name")->required();
    refresh->callback([opt, &global] {
        SelectSpoolStore(global);
        Refresh(opt->name);
    });

    CLI::App* remove = printer->add_subcommand("remove", "Remove a printer and its printer data");
    remove->add_option("NAME", opt->name, "Printer name")->required();
    remove->callback([opt, &global] {
        SelectSpoolStore(global);
        Check(psui::platform::spooler::RemovePrinter(opt->name));
    });

    CLI::App* list = printer->add_subcommand("list", "List the printers");
    list->add_flag("--json", opt->json, "Machine-readable output");
    list->callback([opt, &global] {
        SelectSpoolStore(global);
        std::vector<psui::platform::spooler::PrinterSummary> all;
        Check(psui::platform::spooler::ListPrinters(all));
        // The JSON form collects all printers in one array before printing, so an empty store
        // gives "[]"; the text form prints nothing in that case.
        if (opt->json) {
            json j = json::array();
            for (const auto& p : all) j.push_back(PrinterJson(p));
            std::cout << j.dump(2) << "\n";
        } else {
            for (const auto& p : all) {
                // An empty value list, because list does not read printer data; only the printer's
                // own fields are checked for damage.
                ReportDamage(p, {});
                // Columns are separated by tabs, and the third one appears only for a printer
                // bound to a CUPS queue.
                std::cout << Printable(p.name) << "\t" << Printable(p.driverName);
                if (std::optional<std::string> queue = BoundQueue(p.name)) std::cout << "\tCUPS queue " << *queue;
                std::cout << "\n";
            }
        }
    });

    CLI::App* show = printer->add_subcommand("show", "Driver information and every printer data value");
    show->add_option("NAME", opt->name, "Printer name")->required();
    show->add_flag("--json", opt->json, "Machine-readable output");
    show->callback([opt, &global] {
        SelectSpoolStore(global);
        Show(opt->name, opt->json);
    });

    CLI::App* set = printer->add_subcommand("set-data", "Write a printer data value");
    set->add_option("NAME", opt->name, "Printer name")->required();
    set->add_option("VALUE", opt->value, "Value name")->required();
    // Bound to an optional, so that --dword 0 is a value to store and differs from leaving the
    // option out.
    auto* dword = set->add_option("--dword", opt->dword, "A REG_DWORD value");
    auto* file = set->add_option("--binary-file", opt->binaryFile, "A REG_BINARY value: the file's bytes");
    dword->excludes(file);
    set->callback([opt, &global] {
        // The exclusion above only forbids giving both options; this catches giving neither,
        // before the store is selected.
        if (!opt->dword && opt->binaryFile.empty()) throw CommandError("set-data needs --dword N or --binary-file FILE");
        SelectSpoolStore(global);
        SetData(opt->name, opt->value, opt->dword, opt->binaryFile);
    });

    CLI::App* get = printer->add_subcommand("get-data", "Read a printer data value");
    get->add_option("NAME", opt->name, "Printer name")->required();
    get->add_option("VALUE", opt->value, "Value name")->required();
    // Leaving this out keeps outFile empty, which GetData takes as the request to print the value
    // as text.
    get->add_option("-o,--output", opt->outFile, "Write the raw bytes to this file");
    get->callback([opt, &global] {
        SelectSpoolStore(global);
        GetData(opt->name, opt->value, opt->outFile);
    });
}

}  // namespace

void AddPrinterCommands(CLI::App& app, GlobalOptions& global) {
    // The lambda and the callbacks registered through it hold global by reference, so it has to
    // stay alive until the command line has been parsed and the chosen command has run.
    AddGroup(app, "printer", "Printers of the spool store",
             [&global](CLI::App& group) { FillPrinterGroup(&group, global); });
}

}  // namespace psui::cli
