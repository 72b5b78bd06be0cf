// psui forms ...: the spool store's forms database, in paper-number order.
#include "cli/commands.h"
#include "cli/spool_cli.h"
#include "cli/text_output.h"
#include "platform/text/unicode.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>

namespace psui::cli {

namespace {

using json = nlohmann::ordered_json;

// A null pointer gives an empty string, and so does a name that fails to convert.
std::string Narrow(PCWSTR wide) {
    std::u16string_view view(wide ? wide : u"");
    std::string out;
    // Names came in as UTF-8 and convert back without loss.
    auto utf8 = psui::platform::text::Utf16ToUtf8(view);
    return utf8 ? *utf8 : out;
}

// Largest form side we accept: 10 metres, well inside a LONG of micrometres.
constexpr double kMaxSideUm = 10e6;

// "210x297mm", "8.5x11in", "215900x279400um"; without a unit, millimetres.
std::optional<SIZEL> ParseSize(const std::string& text) {
    double factor = 1000.0;
    std::string body = text;
    // No suffix ends in another, so their order doesn't matter. Something must stand before the
    // unit, and matching is case-sensitive.
    for (auto [suffix, f] : {std::pair{"mm", 1000.0}, {"in", 25400.0}, {"um", 1.0}}) {
        std::string s = suffix;
        if (body.size() > s.size() && body.compare(body.size() - s.size(), s.size(), s) == 0) {
            factor = f;
            body.resize(body.size() - s.size());
            break;
        }
    }
    auto x = body.find('x');
    if (x == std::string::npos) return std::nullopt;
    double w = 0, h = 0;
    const char* b = body.data();
    auto [pw, ew] = std::from_chars(b, b + x, w);
    auto [ph, eh] = std::from_chars(b + x + 1, b + body.size(), h);
    // Both numbers must use up their whole side, so "210 x297", "x297" and "210x297cm" are all
    // refused.
    if (ew != std::errc() || eh != std::errc() || pw != b + x || ph != b + body.size()) return std::nullopt;
    w *= factor;
    h *= factor;
    // Written as a negated "in range" test so that NaN, which from_chars accepts as text, fails
    // too. The limits apply after scaling, in micrometres, and keep the cast to LONG in range.
    if (!(w >= 1 && h >= 1 && w <= kMaxSideUm && h <= kMaxSideUm)) return std::nullopt;
    // Rounds to whole micrometres: 8.5x11in becomes 215900 by 279400.
    return SIZEL{static_cast<LONG>(std::lround(w)), static_cast<LONG>(std::lround(h))};
}

void List(bool asJson) {
    OpenedPrinter server("", PRINTER_ACCESS_USE);
    DWORD needed = 0, count = 0;
    std::vector<BYTE> buf;
    // An empty forms database needs no bytes at all: the size query then
    // asks for none, or succeeds with no forms.
    if (EnumFormsW(server.get(), 1, nullptr, 0, &needed, &count) ||
        (GetLastError() == ERROR_INSUFFICIENT_BUFFER && needed == 0)) {
        count = 0;
    } else if (GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        // The buffer holds the records and also the names their pName points to, so it must
        // outlive the loop below.
        buf.resize(needed);
        if (!EnumFormsW(server.get(), 1, buf.data(), needed, &needed, &count))
            throw CommandError("cannot list forms: " + SpoolErrorText(GetLastError()));
    } else {
        throw CommandError("cannot list forms: " + SpoolErrorText(GetLastError()));
    }
    // Goes to stderr, so standard output stays empty; with JSON the empty array already says it.
    if (count == 0 && !asJson) std::cerr << "psui: the forms database is empty\n";
    auto* forms = reinterpret_cast<const FORM_INFO_1*>(buf.data());
    json all = json::array();
    for (DWORD i = 0; i < count; ++i) {
        const FORM_INFO_1& f = forms[i];
        const RECTL& a = f.ImageableArea;
        if (asJson) {
            // The paper number is the form's place in the enumeration, counted from 1; it is not
            // stored in the record. Deleting a form can therefore shift the numbers after it.
            all.push_back({{"paperNumber", i + 1},
                           {"Flags", f.Flags},
                           {"pName", Narrow(f.pName)},
                           {"Size", {{"cx", f.Size.cx}, {"cy", f.Size.cy}}},
                           {"ImageableArea", {{"left", a.left}, {"top", a.top}, {"right", a.right}, {"bottom", a.bottom}}}});
        } else {
            // Compares the whole Flags value, and anything that is neither built-in nor printer
            // shows as "user".
            const char* kind = f.Flags == FORM_BUILTIN ? "builtin" : f.Flags == FORM_PRINTER ? "printer" : "user";
            std::printf("%3u  %-7s  %-24s  %7d x %-7d um  area %d,%d-%d,%d\n", i + 1, kind,
                        Printable(Narrow(f.pName)).c_str(), f.Size.cx, f.Size.cy, a.left, a.top, a.right, a.bottom);
        }
    }
    if (asJson) std::cout << all.dump(2) << "\n";
}

void FillFormsGroup(CLI::App* forms, GlobalOptions& global) {
    forms->require_subcommand(1);
    struct Options {
        std::string name, size;
        bool json = false;
    };
    // The callbacks run during parsing, after this function has returned, so they share ownership
    // of the options by copying the pointer. `global` is held by reference and must outlive the
    // parse.
    auto opt = std::make_shared<Options>();

    CLI::App* list = forms->add_subcommand("list", "Paper number, name, flags, size and imageable area of every form");
    list->add_flag("--json", opt->json, "Machine-readable output");
    list->callback([opt, &global] {
        // Each command selects the store before it opens the printer handle; keep that order in
        // new ones.
        SelectSpoolStore(global);
        List(opt->json);
    });

    CLI::App* add = forms->add_subcommand("add", "Add a user form at the end of the list");
    add->add_option("NAME", opt->name, "Form name")->required();
    add->add_option("--size", opt->size, "WxH with unit mm (default), in or um, e.g. 100x150mm")->required();
    add->callback([opt, &global] {
        // Parsed before the store is selected, so a malformed size fails without touching it.
        auto size = ParseSize(opt->size);
        if (!size) throw CommandError("invalid form size \"" + opt->size + "\" (expected WxH[mm|in|um])");
        SelectSpoolStore(global);
        OpenedPrinter server("", PRINTER_ACCESS_USE);
        // Needs a variable of its own, because the form record points into this string until
        // AddFormW returns.
        std::u16string name = WideName(opt->name, "form name");
        // The imageable area is the full sheet: 100x150mm gives a size of 100000 by 150000 and an
        // area of 0,0 to 100000,150000.
        FORM_INFO_1 form{FORM_USER, name.data(), *size, {0, 0, size->cx, size->cy}};
        if (!AddFormW(server.get(), 1, reinterpret_cast<BYTE*>(&form)))
            throw CommandError("form \"" + opt->name + "\": " + SpoolErrorText(GetLastError()));
    });

    CLI::App* del = forms->add_subcommand("delete", "Delete a user or printer form");
    del->add_option("NAME", opt->name, "Form name")->required();
    del->callback([opt, &global] {
        SelectSpoolStore(global);
        OpenedPrinter server("", PRINTER_ACCESS_USE);
        std::u16string name = WideName(opt->name, "form name");
        if (!DeleteFormW(server.get(), name.c_str())) {
            // Saved at once, since building the message could change the last error.
            DWORD code = GetLastError();
            // Invalid parameter is taken to mean a built-in form; other codes get the general
            // spool text.
            throw CommandError("form \"" + opt->name + "\": " +
                               (code == ERROR_INVALID_PARAMETER ? "built-in forms can't be deleted" : SpoolErrorText(code)));
        }
    });
}

}  // namespace

void AddFormsCommands(CLI::App& app, GlobalOptions& global) {
    AddGroup(app, "forms", "The spool store's forms database",
             [&global](CLI::App& group) { FillFormsGroup(&group, global); });
}

}  // namespace psui::cli
