// psui caps PRINTER CAPABILITY: asks DrvDeviceCapabilities as an application's
// print dialog would (count first, then the entries) and prints the answer
// with its entries decoded.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/query_support.h"
#include "cli/text_output.h"
#include "query/device_caps.h"

namespace psui::cli {
namespace {

using json = nlohmann::ordered_json;

// How an answer is laid out, not what the capability means. None and Extent have no buffer:
// EntrySize gives 0 for both, so RunCaps makes one call only, and Extent's two numbers come packed
// in the return value itself.
enum class EntryKind { None, Number, Names64, Names24, SizePair, ResolutionPair, Extent, FileList };

struct CapabilityInfo {
    const char* name;
    WORD code;
    EntryKind kind;
};

// Searched by name first, then by number. The names must stay in upper case, because the lookup
// folds only what the user typed.
constexpr CapabilityInfo kCapabilities[] = {
    {"DC_FIELDS", DC_FIELDS, EntryKind::None},
    {"DC_PAPERS", DC_PAPERS, EntryKind::Number},
    {"DC_PAPERSIZE", DC_PAPERSIZE, EntryKind::SizePair},
    {"DC_MINEXTENT", DC_MINEXTENT, EntryKind::Extent},
    {"DC_MAXEXTENT", DC_MAXEXTENT, EntryKind::Extent},
    {"DC_BINS", DC_BINS, EntryKind::Number},
    {"DC_DUPLEX", DC_DUPLEX, EntryKind::None},
    {"DC_SIZE", DC_SIZE, EntryKind::None},
    {"DC_EXTRA", DC_EXTRA, EntryKind::None},
    {"DC_VERSION", DC_VERSION, EntryKind::None},
    {"DC_DRIVER", DC_DRIVER, EntryKind::None},
    {"DC_BINNAMES", DC_BINNAMES, EntryKind::Names24},
    {"DC_ENUMRESOLUTIONS", DC_ENUMRESOLUTIONS, EntryKind::ResolutionPair},
    {"DC_FILEDEPENDENCIES", DC_FILEDEPENDENCIES, EntryKind::FileList},
    {"DC_TRUETYPE", DC_TRUETYPE, EntryKind::None},
    {"DC_PAPERNAMES", DC_PAPERNAMES, EntryKind::Names64},
    {"DC_ORIENTATION", DC_ORIENTATION, EntryKind::None},
    {"DC_COPIES", DC_COPIES, EntryKind::None},
};

// A DC_ name (any letter case) or a number from 0 to 65535; unknown numbers
// are passed on, so the entry point's own answer shows.
CapabilityInfo ParseCapability(const std::string& text) {
    // Both ends of both strings are given, so the lengths must match too: dc_bins finds DC_BINS,
    // but DC_BIN finds nothing. The cast to unsigned char is needed because toupper is undefined
    // for negative values.
    auto sameName = [&text](const char* name) {
        return std::equal(text.begin(), text.end(), name, name + std::strlen(name),
                          [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
    };
    for (const auto& info : kCapabilities) {
        if (sameName(info.name)) return info;
    }
    std::size_t used = 0;
    unsigned long value = 0;
    try {
        // Decimal, a leading zero included (016 is DC_PAPERNAMES); 0x for hexadecimal.
        bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
        // stoul stops at the first character that is no digit and reports the count in used: for
        // 16x it reads 16 with used 2, which the check against the text's length of 3 turns down.
        value = std::stoul(text, &used, hex ? 16 : 10);
    } catch (const std::exception&) {
        used = 0;
    }
    // used is 0 when stoul threw, for text without digits or a number too large for unsigned long.
    // The range check must come before the narrowing to WORD below, where 65536 would turn into 0;
    // -1 wraps to a huge value and fails here too.
    if (used == 0 || used != text.size() || value > 0xFFFF)
        throw CommandError("capability " + text + ": not a DC_ name or a number from 0 to 65535");
    // A known number gets its table row, so 16 is decoded and labelled just as its name would be.
    for (const auto& info : kCapabilities) {
        if (info.code == value) return info;
    }
    // The null name makes RunCaps label the answer with the number. Kind None keeps it from asking
    // for entries whose size it doesn't know.
    return {nullptr, static_cast<WORD>(value), EntryKind::None};
}

// Bytes one entry takes in the output buffer. 0 tells RunCaps that the return value is the whole
// answer.
std::size_t EntrySize(EntryKind kind) {
    switch (kind) {
        case EntryKind::Number:
            return sizeof(WORD);
        case EntryKind::Names64:
            return CCH_PAPERNAME_ENTRY * sizeof(WCHAR);
        case EntryKind::Names24:
            return CCH_BINNAME_ENTRY * sizeof(WCHAR);
        case EntryKind::SizePair:
        case EntryKind::ResolutionPair:
            return 2 * sizeof(LONG);
        case EntryKind::FileList:
            // Room for a single character: RunCaps counts a file list as one entry and doesn't
            // decode it.
            return sizeof(WCHAR);
        default:
            return 0;
    }
}

// The entries as JSON values: names as strings, numbers as integers, sizes
// and resolutions as [a, b] pairs.
json DecodeEntries(EntryKind kind, const std::vector<BYTE>& buffer, DWORD count) {
    // Made an array explicitly, so that a count of 0 prints as [] and not as null.
    json entries = json::array();
    for (DWORD i = 0; i < count; ++i) {
        // Entries lie end to end without padding: with a 4-byte LONG, the size pair at i = 2
        // starts at byte 16. They are copied out with memcpy because the buffer is plain bytes.
        const BYTE* entry = buffer.data() + i * EntrySize(kind);
        switch (kind) {
            case EntryKind::Number: {
                WORD n;
                std::memcpy(&n, entry, sizeof n);
                entries.push_back(n);
                break;
            }
            case EntryKind::Names64:
            case EntryKind::Names24: {
                std::vector<WCHAR> units(EntrySize(kind) / sizeof(WCHAR));
                std::memcpy(units.data(), entry, EntrySize(kind));
                // The full width of the field is handed over, since a name that fills its field
                // has no terminating zero.
                entries.push_back(Utf16ToUtf8(units.data(), units.size()));
                break;
            }
            case EntryKind::SizePair:
            case EntryKind::ResolutionPair: {
                LONG pair[2];
                std::memcpy(pair, entry, sizeof pair);
                entries.push_back({pair[0], pair[1]});
                break;
            }
            default:
                break;
        }
    }
    return entries;
}

// Reached only for an answer other than GDI_ERROR. The name is the table's spelling, so the
// DC_FIELDS test holds however the user typed it; its bit mask is shown in hexadecimal as well.
void PrintText(const std::string& name, DWORD result, EntryKind kind, const json& entries) {
    if (name == "DC_FIELDS") {
        std::printf("%s: %u (0x%08X)\n", name.c_str(), result, result);
    } else {
        std::printf("%s: %u\n", name.c_str(), result);
    }
    // Width is the low word and height the high word: 0x0B9A0834 gives 0x0834 = 2100 and 0x0B9A =
    // 2970, that is 210 x 297 mm.
    if (kind == EntryKind::Extent) {
        std::printf("  width %u, height %u (tenths of a millimetre)\n", result & 0xFFFF, result >> 16);
        return;
    }
    // The JSON type picks the format. Only the two kinds of pair look alike there, so kind has to
    // tell paper sizes from resolutions.
    for (const auto& e : entries) {
        if (e.is_string()) {
            std::printf("  %s\n", Printable(e.get<std::string>()).c_str());
        } else if (e.is_array() && kind == EntryKind::SizePair) {
            std::printf("  %d x %d (tenths of a millimetre)\n", e[0].get<int>(), e[1].get<int>());
        } else if (e.is_array()) {
            std::printf("  %d x %d dpi\n", e[0].get<int>(), e[1].get<int>());
        } else {
            std::printf("  %d\n", e.get<int>());
        }
    }
}

struct CapsOptions {
    std::string printer;
    std::string capability;
    std::string devmode;
    bool json = false;
};

int RunCaps(const GlobalOptions& global, const CapsOptions& opts) {
    // Parsed before the devmode file is read and the printer opened, so a mistyped capability is
    // reported first.
    CapabilityInfo info = ParseCapability(opts.capability);
    std::string name = info.name ? info.name : std::to_string(info.code);
    std::vector<std::uint8_t> devmode;
    if (!opts.devmode.empty()) devmode = ReadDevModeFile(opts.devmode);
    // Points into the vector above, which must stay alive and unchanged through both calls. Null
    // means no devmode was given.
    const DEVMODEW* pdm = devmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devmode.data());
    StorePrinter printer(global, opts.printer);

    // Count first, then the entries into a buffer of exactly that size.
    DWORD result = DrvDeviceCapabilities(printer.get(), nullptr, info.code, nullptr, pdm);
    std::size_t cbEntry = EntrySize(info.kind);
    // GDI_ERROR must be ruled out before the result is used as a count.
    bool hasEntries = cbEntry != 0 && result != GDI_ERROR;
    json entries = json::array();
    if (hasEntries) {
        DWORD count = info.kind == EntryKind::FileList ? 1 : result;
        // At least one byte, because an empty vector's data() may be null, and a null output
        // pointer asks for the count instead of the entries. Three size pairs of 8 bytes make 24.
        std::vector<BYTE> buffer(std::max<std::size_t>(count * cbEntry, 1));
        DWORD again = DrvDeviceCapabilities(printer.get(), nullptr, info.code, buffer.data(), pdm);
        // The buffer was sized by the first answer, so entries are decoded only when the second
        // call confirms that count.
        if (again != result)
            throw CommandError("printer " + opts.printer + ": the answer changed between calls");
        if (info.kind != EntryKind::FileList) entries = DecodeEntries(info.kind, buffer, count);
    }

    if (opts.json) {
        // The error is written as -1, not as the unsigned 4294967295.
        json out = {{"result", result == GDI_ERROR ? json(-1) : json(result)}};
        // The key is left out for capabilities without entries, so [] means an empty list.
        if (hasEntries) out["entries"] = entries;
        if (info.kind == EntryKind::Extent && result != GDI_ERROR)
            out["extent"] = {result & 0xFFFF, result >> 16};
        std::printf("%s\n", out.dump(2).c_str());
    } else if (result == GDI_ERROR) {
        std::printf("%s: GDI_ERROR\n", name.c_str());
    } else {
        PrintText(name, result, info.kind, entries);
    }
    return result == GDI_ERROR ? 1 : 0;
}

void FillCapsCommand(CLI::App* caps, GlobalOptions& global) {
    // Shared with the callback, which runs after this function has returned; the option bindings
    // point into the same object.
    auto opts = std::make_shared<CapsOptions>();
    caps->add_option("PRINTER", opts->printer, "Printer name")->required();
    caps->add_option("CAPABILITY", opts->capability, "DC_ name (DC_PAPERNAMES) or its number")->required();
    caps->add_option("--devmode", opts->devmode, "Devmode file merged into the defaults first");
    caps->add_flag("--json", opts->json, "Print {\"result\": N, \"entries\": [...]}");
    caps->callback([opts, &global] { global.exitCode = RunCaps(global, *opts); });
}

}  // namespace

// The lambda runs during parsing, after this function has returned, so global must outlive the
// parse.
void AddCapsCommands(CLI::App& app, GlobalOptions& global) {
    AddGroup(app, "caps", "Ask the printer's device capabilities (DrvDeviceCapabilities)",
             [&global](CLI::App& caps) { FillCapsCommand(&caps, global); });
}

}  // namespace psui::cli
