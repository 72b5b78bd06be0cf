// psui devmode default|show|merge|convert: the driver's device mode records
// as the spooler and applications see them, through the module's own entry
// points and merge steps.
#include "cli/commands.h"
#include "cli/devmode_fields.h"
#include "cli/output_file.h"
#include "cli/spool_cli.h"
#include "cli/ppd_load.h"

#include "devmode/devmode.h"
#include "devmode/forms.h"
#include "platform/text/unicode.h"
#include "platform/spooler/spool_store.h"
#include "platform/spooler/spooler.h"
#include "store/ppd_cache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <vector>

namespace psui::cli {
namespace {

using Bytes = std::vector<std::uint8_t>;
using nlohmann::ordered_json;

// No record can be larger than two 16-bit sizes; a bigger file is refused
// before it is read whole.
constexpr std::size_t MAX_DEVMODE_FILE = 2 * 0xFFFF;

// Stops at a name that can't be converted, so the spooler is never asked for an altered one.
std::u16string Utf16Name(const std::string& name) {
    auto wide = psui::platform::text::Utf8ToUtf16(name);
    if (!wide) throw CommandError("printer name is not valid UTF-8: " + name);
    return *wide;
}

// Owns one spooler handle for its lifetime. It can't be copied, because two copies would both
// close the same handle.
class Printer {
public:
    explicit Printer(const std::string& name) : name_(name) {
        // A store that can't be used says why, naming the store.
        auto status = psui::platform::spooler::CheckStore();
        if (!status.ok()) throw CommandError(status.message);
        std::u16string wide = Utf16Name(name);
        // When opening fails the constructor throws, and the destructor then doesn't run:
        // ClosePrinter is called only for a handle that was opened.
        if (!OpenPrinterW(wide.c_str(), &handle_, nullptr)) {
            // Taken at once, before the message is built, since later calls may overwrite the
            // thread's last error.
            const DWORD code = GetLastError();
            throw CommandError("printer " + name + ": " +
                               (code == ERROR_INVALID_PRINTER_NAME ? "not found" : SpoolErrorText(code)));
        }
    }
    ~Printer() { ClosePrinter(handle_); }
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;
    HANDLE handle() const { return handle_; }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    HANDLE handle_ = nullptr;
};

// Holds a printer's PPD and unloads it once. A failed load throws in the constructor, so get()
// never gives null. Pointers to groups and options taken from it end with this object.
class LoadedPpd {
public:
    explicit LoadedPpd(const Printer& printer) : ppd_(LoadPpdFile(printer.handle(), TRUE)) {
        if (ppd_ == nullptr) throw CommandError("printer " + printer.name() + ": its PPD can't be loaded");
    }
    ~LoadedPpd() { UnloadPpdFile(ppd_); }
    LoadedPpd(const LoadedPpd&) = delete;
    LoadedPpd& operator=(const LoadedPpd&) = delete;
    const PPDOBJ* get() const { return ppd_; }

private:
    PPDOBJ* ppd_;
};

// The layout is checked here, before callers treat the bytes as a DEVMODEW and use the sizes in
// its header.
Bytes ReadDevmodeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CommandError(path + ": can't be read");
    // One byte more than the limit of 131070 is asked for: if 131071 bytes arrive the file is too
    // large, and no separate size query is needed.
    Bytes bytes(MAX_DEVMODE_FILE + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > MAX_DEVMODE_FILE) throw CommandError(path + ": larger than any devmode record");
    if (std::string error = DevmodeLayoutError(bytes); !error.empty()) throw CommandError(path + ": " + error);
    return bytes;
}

// Trusts the two sizes in the header, so they must describe memory the caller really holds. A
// public part of 220 bytes with 868 private ones gives 1088.
Bytes RecordBytes(const DEVMODEW* pdm) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(pdm);
    return Bytes(p, p + pdm->dmSize + pdm->dmDriverExtra);
}

// The text form: every field as a line, then each aFeatures byte named by
// its feature and option (keywords, then what a sheet shows).
void Print(const ordered_json& decoded, bool json) {
    if (json) {
        std::cout << decoded.dump(2) << "\n";
        return;
    }
    // Works on a copy without "features", since those entries get their own line format below; the
    // JSON form above keeps them in place.
    ordered_json fields = decoded;
    fields.erase("features");
    for (const std::string& line : DevmodeTextLines(fields)) std::cout << line << "\n";
    if (!decoded.contains("features")) return;
    std::size_t i = 0;
    for (const ordered_json& f : decoded["features"]) {
        std::string line = "aFeatures[" + std::to_string(i++) + "]: ";
        // FeatureNames leaves out featureName and optionName for such an entry, so it has to be
        // finished before they are read.
        if (f["feature"].is_null()) {
            std::cout << line << "(no feature of the PPD)\n";
            continue;
        }
        // A line reads, for instance, "aFeatures[2]: Duplex=None  (Duplex: Off)". A known feature
        // whose selection matches no option shows "(none)" and "no selection".
        line += f["feature"].get<std::string>() + "=" +
                (f["option"].is_null() ? std::string("(none)") : f["option"].get<std::string>());
        line += "  (" + f["featureName"].get<std::string>() + ": " +
                (f["optionName"].is_null() ? std::string("no selection") : f["optionName"].get<std::string>()) + ")";
        std::cout << line << "\n";
    }
}

// The document feature whose selection is byte `index` of aFeatures.
const UIGROUP* DocumentFeature(const PPDOBJ* ppd, std::size_t index) {
    // The byte's index is compared with wSortIndex, not with the group's place in the list, and
    // only the first cGroups groups are searched. Null means that no document feature uses this
    // byte.
    const UIGROUP* g = ppd->pUiGroups;
    for (std::size_t i = 0; g != nullptr && i < ppd->cGroups; ++i, g = g->pNext)
        if (!g->bInstallable && g->wSortIndex == index) return g;
    return nullptr;
}

// The translation when there is one; a null or empty translation falls back to the keyword.
std::string ShownName(const char* name, const char* xlation, WORD encoding) {
    return PpdText(xlation != nullptr && xlation[0] != 0 ? xlation : name, encoding);
}

// aFeatures as the PPD's feature and option names: keywords, and what a
// sheet shows for them.
ordered_json FeatureNames(const ordered_json& decoded, const PPDOBJ* ppd) {
    // Gives one entry per aFeatures byte, in order, so that Print can number the entries by
    // counting them. The bytes mean something only against the PPD they were made for; AddShow
    // compares the checksums.
    ordered_json names = ordered_json::array();
    const ordered_json& priv = decoded["private"];
    // A record decoded without a private part has no selections, and the list stays empty.
    if (priv.is_null()) return names;
    const ordered_json& selections = priv["aFeatures"];
    for (std::size_t i = 0; i < selections.size(); ++i) {
        ordered_json entry;
        const UIGROUP* g = DocumentFeature(ppd, i);
        unsigned sel = selections[i].get<unsigned>();
        entry["feature"] = g ? ordered_json(PpdText(g->pstrName, ppd->wLangEncoding)) : ordered_json(nullptr);
        // 0xFF is taken as "nothing selected" and not looked up. An index the option list doesn't
        // have also ends as a null option.
        const LISTOBJ* found = g && sel != 0xFF ? LISTOBJ_FindIndexed(psui::ppd::AsList(g->pOptions), sel) : nullptr;
        const auto* opt = reinterpret_cast<const UIOPTION*>(found);
        entry["option"] = opt ? ordered_json(PpdText(opt->pstrName, ppd->wLangEncoding)) : ordered_json(nullptr);
        if (g) {
            entry["featureName"] = ShownName(g->pstrName, g->pstrXlation, ppd->wLangEncoding);
            entry["optionName"] =
                opt ? ordered_json(ShownName(opt->pstrName, opt->pstrXlation, ppd->wLangEncoding))
                    : ordered_json(nullptr);
        }
        names.push_back(entry);
    }
    return names;
}

// The option values are shared pointers copied into the callback, which runs after this function
// has returned; the same holds for the other subcommands here.
void AddDefault(CLI::App& group, GlobalOptions& global) {
    auto* cmd = group.add_subcommand("default", "The driver's default devmode for a printer (1088 bytes)");
    auto printer = std::make_shared<std::string>();
    auto out = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    cmd->add_option("PRINTER", *printer, "Printer name")->required();
    cmd->add_option("-o,--output", *out, "Write the record to FILE");
    cmd->add_flag("--json", *json, "Print the decoded record as JSON");
    cmd->callback([=, &global] {
        // The store has to be chosen before the printer is opened. The short-lived Printer that
        // follows reports an unknown printer or an unusable store, so the failure further down can
        // be put down to the PPD.
        psui::platform::spooler::SelectStore(global.spool);
        { Printer check(*printer); }
        std::u16string name = Utf16Name(*printer);
        DRVDEVMODE dm;
        // Tells the call how much room the output has: the whole record, public and private part.
        LONG cb = sizeof(dm);
        if (!DrvConvertDevMode(name.data(), nullptr, &dm.dmPublic, &cb, CDM_DRIVER_DEFAULT))
            throw CommandError("printer " + *printer + ": no default devmode (its PPD can't be loaded)");
        if (!out->empty()) WriteOutputFile(*out, &dm, sizeof(dm));
        // With an output file the record is printed only if --json asks for it; without one it is
        // always printed.
        if (out->empty() || *json) Print(DecodeDevmode(RecordBytes(&dm.dmPublic)), *json);
    });
}

// Decoding needs no printer: the store is selected and the PPD loaded only when --printer is
// given.
void AddShow(CLI::App& group, GlobalOptions& global) {
    auto* cmd = group.add_subcommand("show", "Decode a devmode record of any generation");
    auto file = std::make_shared<std::string>();
    auto printer = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    cmd->add_option("FILE", *file, "Devmode file")->required();
    cmd->add_option("--printer", *printer, "Name aFeatures with this printer's PPD");
    cmd->add_flag("--json", *json, "Print JSON");
    cmd->callback([=, &global] {
        Bytes bytes = ReadDevmodeFile(*file);
        ordered_json decoded = DecodeDevmode(bytes);
        if (!printer->empty()) {
            psui::platform::spooler::SelectStore(global.spool);
            Printer p(*printer);
            LoadedPpd ppd(p);
            decoded["features"] = FeatureNames(decoded, ppd.get());
            // The selections are still named when the checksums differ, with a note added. The
            // test for the key comes first because a decoded private part need not have wChecksum.
            if (!decoded["private"].is_null() && decoded["private"].contains("wChecksum") &&
                decoded["private"]["wChecksum"] != ppd.get()->wChecksum)
                decoded["featuresNote"] = "wChecksum differs from the PPD's: the selections are for another PPD";
        }
        Print(decoded, *json);
    });
}

// PRINTER_INFO_2 in a buffer whose size is known, so that the devmode it
// points into can be bounded by it; empty when the spooler can't give it.
Bytes PrinterInfo2(const Printer& p) {
    DWORD cbNeeded = 0;
    // The call without a buffer is expected to fail and give the size needed. Success or any other
    // error means there is no size to work with.
    if (GetPrinterW(p.handle(), 2, nullptr, 0, &cbNeeded) || GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
    Bytes info(cbNeeded);
    if (!GetPrinterW(p.handle(), 2, info.data(), cbNeeded, &cbNeeded)) return {};
    return info;
}

// Field-by-field differences of two complete records, as text.
void PrintChanges(const char* stage, const DRVDEVMODE& before, const DRVDEVMODE& after) {
    // Turns each record into a map from field name to shown value, split at the first ": ", so
    // that fields are compared by name and in the form the user sees.
    auto lines = [](const DRVDEVMODE& dm) {
        std::map<std::string, std::string> m;
        for (const std::string& line : DevmodeTextLines(DecodeDevmode(RecordBytes(&dm.dmPublic)))) {
            std::size_t colon = line.find(": ");
            m[line.substr(0, colon)] = line.substr(colon + 2);
        }
        return m;
    };
    auto a = lines(before), b = lines(after);
    // Differences come out in the order of the field names. A field the earlier record lacks is
    // shown with an empty old value.
    for (const auto& [key, value] : b)
        if (a[key] != value) std::cout << stage << ": " << key << ": " << a[key] << " -> " << value << "\n";
}

// False when the record is unusable (unknown generation, sizes past the
// bytes held); the record is then left as it was.
bool MergeStage(const char* stage, DRVDEVMODE& dm, const DEVMODEW* pdmIn, std::size_t cbIn, const PPDOBJ* ppd) {
    // The merge changes dm in place, so the earlier state is copied first for the comparison.
    DRVDEVMODE before = dm;
    if (!ValidateSetDevMode(&dm, pdmIn, cbIn, ppd)) return false;
    PrintChanges(stage, before, dm);
    return true;
}

// Builds one record in layers: driver defaults, the printer's stored devmode, the file, then the
// form check. Each later step works on the result of the earlier ones, so their order decides
// which value wins.
void AddMerge(CLI::App& group, GlobalOptions& global) {
    auto* cmd = group.add_subcommand("merge", "Defaults, the printer's devmode, then FILE, as a sheet builds it");
    auto printer = std::make_shared<std::string>();
    auto file = std::make_shared<std::string>();
    auto out = std::make_shared<std::string>();
    cmd->add_option("PRINTER", *printer, "Printer name")->required();
    cmd->add_option("FILE", *file, "Devmode file to merge")->required();
    cmd->add_option("-o,--output", *out, "Write the merged record to OUT");
    cmd->callback([=, &global] {
        Bytes in = ReadDevmodeFile(*file);
        psui::platform::spooler::SelectStore(global.spool);
        Printer p(*printer);
        LoadedPpd ppd(p);
        Bytes info = PrinterInfo2(p);
        const auto* pInfo = info.empty() ? nullptr : reinterpret_cast<const PRINTER_INFO_2*>(info.data());

        DRVDEVMODE dm;
        // Every later stage needs a complete record to merge into, so the defaults come first.
        // Without printer information the driver name is null.
        SetDefaultDevMode(&dm, pInfo ? pInfo->pDriverName : nullptr, ppd.get(), IsMetricCountry());
        if (pInfo && pInfo->pDevMode) {
            // The stored record ends with the spooler's buffer at the latest.
            const auto* pdm = reinterpret_cast<const std::uint8_t*>(pInfo->pDevMode);
            // Counts the bytes from the record to the end of the buffer: a record at offset 400 in
            // a buffer of 1500 has 1100. A pointer outside the buffer leaves 0, so no bytes are
            // claimed for it.
            std::size_t cbHeld = 0;
            if (pdm >= info.data() && pdm < info.data() + info.size()) cbHeld = info.data() + info.size() - pdm;
            // As a sheet does, an unusable stored record is passed over.
            if (!MergeStage("printer devmode", dm, pInfo->pDevMode, cbHeld, ppd.get()))
                std::cout << "printer devmode: ignored (not a usable record)\n";
        }
        // Unlike the printer's stored record, the file is what the user asked to merge, so an
        // unusable one ends the command.
        if (!MergeStage("file", dm, reinterpret_cast<const DEVMODEW*>(in.data()), in.size(), ppd.get()))
            throw CommandError(*file + ": not a devmode of a known generation");

        // The form check may rewrite fields of dm; the copy lets those changes be printed as a
        // stage of their own.
        DRVDEVMODE before = dm;
        FORMBUF form;
        int check = ValidateDevModeForm(p.handle(), &dm.dmPublic, &form);
        static const char* const kResults[] = {"database form", "custom size", "no form"};
        // The result indexes the three names, so a value outside 0 to 2 prints "?" instead of
        // reading past the table.
        std::cout << "form check: " << (check >= 0 && check <= 2 ? kResults[check] : "?") << "\n";
        PrintChanges("form check", before, dm);
        if (!out->empty()) WriteOutputFile(*out, &dm, sizeof(dm));
    });
}

// Takes one of two ways: --to 188 without --extra asks for the fixed 3.51 layout, and everything
// else, 188 with an explicit --extra included, names its target sizes in the output header.
void AddConvert(CLI::App& group) {
    auto* cmd = group.add_subcommand("convert", "Convert a devmode into another generation's layout");
    auto file = std::make_shared<std::string>();
    auto out = std::make_shared<std::string>();
    auto to = std::make_shared<int>(220);
    auto extra = std::make_shared<int>(-1);
    auto json = std::make_shared<bool>(false);
    cmd->add_option("FILE", *file, "Devmode file")->required();
    cmd->add_option("--to", *to, "Public size of the target generation")->required()->check(CLI::IsMember({188, 212, 220}));
    cmd->add_option("--extra", *extra, "Private size of the output (default: the input's; 112 for 188)")
        ->check(CLI::Range(0, 0xFFFF));
    cmd->add_option("-o,--output", *out, "Write the converted record to OUT");
    cmd->add_flag("--json", *json, "Print the decoded result as JSON");
    cmd->callback([=] {
        Bytes in = ReadDevmodeFile(*file);
        auto* pdmIn = reinterpret_cast<DEVMODEW*>(in.data());
        Bytes result;
        if (*to == 188 && *extra < 0) {
            // 188 public and 112 private bytes make the 300 of this layout.
            result.assign(300, 0);
            LONG cb = static_cast<LONG>(result.size());
            if (!DrvConvertDevMode(nullptr, pdmIn, reinterpret_cast<DEVMODEW*>(result.data()), &cb, CDM_CONVERT351))
                throw CommandError(*file + ": not a devmode of a known generation");
        } else {
            // -1 stands for "not given" and takes the input's private size. The range check on
            // --extra keeps the value within 16 bits, so the cast loses nothing.
            WORD cbExtra = static_cast<WORD>(*extra >= 0 ? *extra : pdmIn->dmDriverExtra);
            // Room for exactly the target record: 220 with 868 private bytes makes 1088. The
            // header written next must agree with this size.
            result.assign(std::size_t(*to) + cbExtra, 0);
            auto* pdmOut = reinterpret_cast<DEVMODEW*>(result.data());
            // CDM_CONVERT reads the wanted layout from the output's own header, so sizes and
            // driver version are filled in before the call.
            pdmOut->dmSize = static_cast<WORD>(*to);
            pdmOut->dmDriverExtra = cbExtra;
            pdmOut->dmDriverVersion = pdmIn->dmDriverVersion;
            LONG cb = static_cast<LONG>(result.size());
            if (!DrvConvertDevMode(nullptr, pdmIn, pdmOut, &cb, CDM_CONVERT))
                throw CommandError(*file + ": not a devmode of a known generation");
        }
        if (!out->empty()) WriteOutputFile(*out, result.data(), result.size());
        if (out->empty() || *json) Print(DecodeDevmode(result), *json);
    });
}

void FillDevmodeGroup(CLI::App* group, GlobalOptions& global) {
    // A bare "devmode" without a subcommand is a usage error.
    group->require_subcommand(1);
    AddDefault(*group, global);
    AddShow(*group, global);
    AddMerge(*group, global);
    AddConvert(*group);
    AddDevmodeSetCommand(*group, global);
}

}  // namespace

// The group is filled through a callback that keeps `global` by reference, as do the commands that
// select a store, so it must outlive the parsing.
void AddDevmodeCommands(CLI::App& app, GlobalOptions& global) {
    AddGroup(app, "devmode", "Driver device mode records",
             [&global](CLI::App& group) { FillDevmodeGroup(&group, global); });
}

}  // namespace psui::cli
