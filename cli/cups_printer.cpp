// Printers bound to CUPS queues: adding one from the queue's PPD, keeping
// its PPD in step with the queue's, and setting its installed options on
// the queue as an administrator would with lpadmin -o (the queue's PPD,
// with the chosen *Default lines, handed back to the server).
#include "cli/cups_printer.h"

#include "cli/cups_client.h"
#include "cli/cups_job_options.h"
#include "cli/ppd_load.h"
#include "cli/spool_cli.h"
#include "cli/text_output.h"
#include "devmode/printer_install.h"
#include "platform/memory/global_memory.h"
#include "platform/text/unicode.h"
#include "platform/spooler/spool_store.h"
#include "settings/printer_data.h"
#include "store/ppd_cache.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

namespace psui::cli {
namespace {

namespace spooler = psui::platform::spooler;

std::string PpdProblem(const std::filesystem::path& stored) {
    PpdLoadResult result = LoadPpd(stored.string());
    if (result.ppd) return {};
    return (result.errorLine != 0 ? "line " + std::to_string(result.errorLine) + ": " : "") + result.error;
}

// A PPD as text, bounded as the store bounds the files it takes: the
// server's answer is outside input.
std::string ReadWhole(const std::filesystem::path& path) {
    constexpr std::uintmax_t kMaxPpdBytes = 64u << 20;
    std::error_code ec;
    // The size is taken before anything is read, so an oversized file is refused without being
    // held in memory. Exactly 64 MiB still passes.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) throw CommandError("cannot read " + path.string() + ": " + ec.message());
    if (size > kMaxPpdBytes) throw CommandError(path.filename().string() + " is larger than a PPD psui takes (64 MiB)");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CommandError("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the whole file; a failed open also ends in the error below, because the stream stays
// failed through the write.
void WriteWhole(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // The flush brings a write error out here, before the file is handed to the server; left to
    // the destructor, it would go unnoticed.
    if (!out.flush()) throw CommandError("cannot write " + path.string());
}

struct PpdRelease {
    void operator()(PPDOBJ* ppd) const { UnloadPpdFile(ppd); }
};
using LoadedPpd = std::unique_ptr<PPDOBJ, PpdRelease>;

// The result is never null: a failed load throws, so callers use the PPD without a test of their
// own.
LoadedPpd PrinterPpd(HANDLE hPrinter, const std::string& printer) {
    LoadedPpd ppd(LoadPpdFile(hPrinter, TRUE));
    if (!ppd) throw CommandError("printer " + printer + ": its PPD can't be loaded");
    return ppd;
}

// The fetched PPD's path inside the scratch directory: named after the queue,
// so the store's copy is too.
std::filesystem::path FetchQueuePpd(CupsServer& server, const std::string& queue, const ScratchDir& scratch) {
    std::filesystem::path path = scratch.path() / (queue + ".ppd");
    server.FetchPpd(queue, path);
    return path;
}

// The value of "*DefaultKEYWORD: value" lines of a PPD's text. Lines are
// found by their start, so a keyword inside an invocation's text is not one.
struct DefaultLine {
    // Offsets into the searched text, the end exclusive. npos in valueAt means no such line; two
    // equal offsets mean a line with an empty value. Any edit of the text makes them stale.
    std::size_t valueAt = std::string::npos;
    std::size_t valueEnd = std::string::npos;
};

// The first matching line wins. For EnvFeeder, the text "*DefaultEnvFeeder: False" at offset 0 has
// an 18-character head, so the value runs from 19 to 24. The colon in the head keeps a keyword
// from matching a longer one that starts the same way.
DefaultLine FindDefault(const std::string& text, const std::string& keyword) {
    const std::string head = "*Default" + keyword + ":";
    for (std::size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
        if (at != 0 && text[at - 1] != '\n' && text[at - 1] != '\r') continue;
        std::size_t value = text.find_first_not_of(" \t", at + head.size());
        // Only blanks follow the head up to the end of the text: the value is empty and sits at
        // the end.
        if (value == std::string::npos) value = text.size();
        std::size_t end = text.find_first_of(" \t\r\n", value);
        return {value, end == std::string::npos ? text.size() : end};
    }
    return {};
}

// Sets the default of `keyword`; a feature without a *Default line gets one
// after its *OpenUI line. False when the feature isn't found at all.
bool SetDefault(std::string& text, const std::string& keyword, const std::string& option) {
    DefaultLine line = FindDefault(text, keyword);
    if (line.valueAt != std::string::npos) {
        text.replace(line.valueAt, line.valueEnd - line.valueAt, option);
        return true;
    }
    // No default line exists, so the feature's opening line is looked for, again only at the start
    // of a line.
    const std::string open = "*OpenUI *" + keyword;
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
        if (at != 0 && text[at - 1] != '\n' && text[at - 1] != '\r') continue;
        // The next character must end the keyword, or EnvFeeder would also match a feature named
        // EnvFeeder2. At the end of the text '\n' is used, which the test below turns down.
        const char next = at + open.size() < text.size() ? text[at + open.size()] : '\n';
        if (next != ':' && next != '/' && next != ' ' && next != '\t') continue;
        std::size_t eol = text.find('\n', at);
        // An opening line that ends the text without a newline gets one first, so that the default
        // starts on a line of its own: a text of 10 characters grows to 11, eol is 10 and the
        // insert goes to 11.
        if (eol == std::string::npos) {
            text += "\n";
            eol = text.size() - 1;
        }
        text.insert(eol + 1, "*Default" + keyword + ": " + option + "\n");
        return true;
    }
    return false;
}

// The queue name as REG_SZ data: UTF-16, low byte first, with a two-byte terminator. "Q1" becomes
// 51 00 31 00 00 00, six bytes. BoundQueue reads this layout back.
std::vector<std::uint8_t> QueueValueBytes(const std::string& queue) {
    std::u16string wide = WideName(queue, "queue name");
    std::vector<std::uint8_t> bytes;
    for (char16_t c : wide) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

}  // namespace

// No value, an unreadable store, a value of another type, broken UTF-16 and a name CUPS would not
// take all give nullopt, so callers see each of them as "not bound".
std::optional<std::string> BoundQueue(const std::string& printer) {
    std::vector<spooler::DataValue> values;
    if (!spooler::ListPrinterData(printer, values).ok()) return std::nullopt;
    // Value names compare case-insensitively, as the store compares them.
    auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    for (const spooler::DataValue& v : values) {
        if (lower(v.name) != "cupsqueue") continue;
        if (v.type != REG_SZ) return std::nullopt;
        std::u16string text;
        // Joins byte pairs up to the first zero character or the end of the data, so a value
        // without a terminator is read too and an odd last byte is ignored.
        for (std::size_t i = 0; i + 1 < v.bytes.size(); i += 2) {
            char16_t c = static_cast<char16_t>(v.bytes[i] | (v.bytes[i + 1] << 8));
            if (c == 0) break;
            text.push_back(c);
        }
        auto utf8 = platform::text::Utf16ToUtf8(text);
        if (!utf8 || !CupsQueueNameProblem(*utf8).empty()) return std::nullopt;
        return utf8;
    }
    return std::nullopt;
}

// Fetches the PPD, adds the printer, then writes the binding. The scratch directory has to live
// until AddPrinter returns, since the new printer's PPD is taken from there.
void AddCupsPrinter(const std::string& name, const std::string& queue, const std::string& driverName) {
    // Checked first because the name goes on to form the file name in the scratch directory.
    if (std::string problem = CupsQueueNameProblem(queue); !problem.empty())
        throw CommandError("\"" + queue + "\" is not a CUPS queue name: " + problem);
    ScratchDir scratch;
    std::filesystem::path ppd;
    {
        // The block ends the server object before the store is touched; only the fetched file is
        // needed from here on.
        CupsServer server;
        ppd = FetchQueuePpd(server, queue, scratch);
    }
    spooler::NewPrinter printer{name, driverName, ppd, {}, PpdProblem};
    if (spooler::Status added = spooler::AddPrinter(printer); !added.ok()) {
        // The store names the fetched copy; the user knows the queue.
        std::string message = added.message;
        const std::string path = ppd.string();
        if (std::size_t at = message.find(path); at != std::string::npos)
            message.replace(at, path.size(), "of CUPS queue \"" + queue + "\"");
        throw CommandError(message);
    }
    // The printer already exists at this point, so a failure to bind it takes it out again. The
    // handle h is destroyed before the handler runs, so the removal comes after it is gone.
    try {
        OpenedPrinter h(name, PRINTER_ALL_ACCESS);
        std::vector<std::uint8_t> value = QueueValueBytes(queue);
        // The size counts bytes, terminator included: 6 for "Q1".
        DWORD rc = SetPrinterDataW(h.get(), kCupsQueueValue, REG_SZ, value.data(), static_cast<DWORD>(value.size()));
        if (rc != ERROR_SUCCESS)
            throw CommandError("printer \"" + name + "\": cannot remember its queue: " + SpoolErrorText(rc));
    } catch (...) {
        spooler::RemovePrinter(name);
        throw;
    }
    std::u16string wide = WideName(name, "printer name");
    // Sent only after the binding is written, so the event meets a printer that already has its
    // queue value.
    DrvPrinterEvent(wide.data(), PRINTER_EVENT_INITIALIZE, 0, 0);
}

// The printer is looked up before the server is asked, so an unknown name fails without a fetch.
// The two PPDs are compared byte for byte: a changed comment or line ending counts as a change.
void RefreshQueuePpd(const std::string& printer, const std::string& queue) {
    spooler::PrinterSummary stored;
    if (spooler::Status found = spooler::FindPrinter(printer, stored); !found.ok()) throw CommandError(found.message);
    ScratchDir scratch;
    CupsServer server;
    std::filesystem::path fetched = FetchQueuePpd(server, queue, scratch);
    std::error_code ec;
    // A stored file that is gone counts as different and is stored anew; without the exists test
    // ReadWhole would throw instead.
    const bool same = std::filesystem::exists(stored.dataFile, ec) && ReadWhole(fetched) == ReadWhole(stored.dataFile);
    if (same) {
        std::cout << "printer " << Printable(printer) << ": the PPD of CUPS queue " << queue << " is unchanged\n";
        return;
    }
    if (spooler::Status replaced = spooler::ReplacePrinterPpd(printer, fetched, PpdProblem); !replaced.ok())
        throw CommandError("printer " + printer + ": the new PPD of CUPS queue " + queue +
                           " is not stored: " + replaced.message);
    std::cout << "printer " << Printable(printer) << ": the PPD of CUPS queue " << queue
              << " changed on the server; stored again\n";
}

// Copies the selections out and frees the block, so the caller owns nothing. aFeatures must hold
// at least the 64 bytes copied here.
InstalledSelections ReadInstalledSelections(HANDLE hPrinter, const std::string& printer) {
    LoadedPpd ppd = PrinterPpd(hPrinter, printer);
    PRINTERDATA* data = GetPrinterProperties(hPrinter, ppd.get());
    if (data == nullptr) throw CommandError("printer " + printer + ": out of memory");
    InstalledSelections selections{};
    std::copy_n(data->aFeatures, selections.size(), selections.begin());
    GlobalFree(data);
    return selections;
}

// Edits a fetched copy of the queue's PPD in memory and sends it back once, with all changes
// together. If EnvFeeder was 0 in `before`, is 1 now and option 1 is True, its default line
// becomes True and "EnvFeeder=True" is reported.
std::string PushInstalledOptions(HANDLE hPrinter, const std::string& printer, const std::string& queue,
                                 const InstalledSelections* before) {
    LoadedPpd ppd = PrinterPpd(hPrinter, printer);
    const InstalledSelections now = ReadInstalledSelections(hPrinter, printer);

    ScratchDir scratch;
    CupsServer server;
    std::filesystem::path path = FetchQueuePpd(server, queue, scratch);
    std::string text = ReadWhole(path);

    std::vector<std::string> set;
    const UIGROUP* group = ppd->pUiGroups;
    for (WORD i = 0; group != nullptr; ++i, group = group->pNext) {
        // The first cGroups groups of the list are passed over; i counts every group, skipped ones
        // too. The bound on wSortIndex protects the lookups in both `now` and `before`, which have
        // the same 64 entries.
        if (i < ppd->cGroups || group->pstrName == nullptr || group->wSortIndex >= now.size()) continue;
        const BYTE selection = now[group->wSortIndex];
        if (before != nullptr && (*before)[group->wSortIndex] == selection) continue;
        const auto* option = reinterpret_cast<const UIOPTION*>(
            LISTOBJ_FindIndexed(psui::ppd::AsList(UIGROUP_GetOptions(group)), selection));
        const char* keyword = PpdFeatureKeyword(ppd.get(), group);
        // A selection with no option behind it, an option without a name or a group without a PPD
        // keyword can't be written as a default line.
        if (option == nullptr || option->pstrName == nullptr || keyword == nullptr) continue;
        // Searched afresh for each feature, because an earlier SetDefault may have moved the text.
        DefaultLine line = FindDefault(text, keyword);
        if (line.valueAt != std::string::npos &&
            text.compare(line.valueAt, line.valueEnd - line.valueAt, option->pstrName) == 0)
            continue;
        // A feature the queue's PPD doesn't have is left out of the report, since nothing was
        // written for it.
        if (SetDefault(text, keyword, option->pstrName)) set.push_back(std::string(keyword) + "=" + option->pstrName);
    }
    // With no change the server gets nothing back; the fetch was its only request.
    if (set.empty()) return "CUPS queue " + queue + ": its installed options already agree";
    WriteWhole(path, text);
    if (std::string refused = server.ReplacePpd(queue, path); !refused.empty())
        throw CommandError("CUPS queue " + queue + " refused the installed options: " + refused);
    std::string line = "CUPS queue " + queue + ": set";
    for (const std::string& s : set) line += " " + s;
    return line;
}

void AddPrinterPushCommand(CLI::App& printerGroup, GlobalOptions& global) {
    // Shared, because the callback runs during parsing, after this function has returned. `global`
    // is held by reference and must outlive the parser's run.
    auto name = std::make_shared<std::string>();
    CLI::App* push = printerGroup.add_subcommand(
        "push", "Set the printer's installed options on its CUPS queue (as lpadmin -p QUEUE -o Option=Value)");
    push->add_option("NAME", *name, "Printer name")->required();
    push->callback([name, &global] {
        SelectSpoolStore(global);
        std::optional<std::string> queue = BoundQueue(*name);
        // Opened before the binding is judged, so that a printer that can't be opened is reported
        // as such and not as unbound.
        OpenedPrinter h(*name, PRINTER_ACCESS_USE);
        if (!queue) throw CommandError("printer " + *name + " is not bound to a CUPS queue (printer add NAME --cups QUEUE)");
        std::cout << PushInstalledOptions(h.get(), *name, *queue, nullptr) << "\n";
    });
}

}  // namespace psui::cli
