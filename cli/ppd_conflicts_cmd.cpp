// psui ppd conflicts: which document choices the PPD's constraints rule out,
// given some document selections and installed options (the rest at their
// defaults, installed options repaired as the printer sheet's defaults are).
#include "cli/ppd_image_cmd.h"
#include "cli/ppd_load.h"
#include "cli/text_output.h"
#include "store/ppd_queries.h"

#include <algorithm>
#include <iostream>
#include <vector>

namespace psui::cli {

namespace {

using Json = nlohmann::ordered_json;

struct Options {
    std::string ppd;
    std::vector<std::string> selections, installed;
    bool json = false;
};

const UIGROUP* GroupAt(const PPDOBJ* image, WORD feature) {
    const UIGROUP* g = image->pUiGroups;
    for (; g && feature > 0; --feature) g = g->pNext;
    return g;
}

const char* OptionName(const UIGROUP* g, WORD option) {
    const UIOPTION* o = g ? g->pOptions : nullptr;
    for (; o && option > 0; --option) o = o->pNext;
    return o ? o->pstrName : nullptr;
}

// "Feature=Option" (a leading * is allowed) to a feature number and option position.
std::pair<WORD, BYTE> ParseSelection(const PPDOBJ* image, const std::string& text, bool installable) {
    const auto eq = text.find('=');
    if (eq == std::string::npos) throw CommandError("'" + text + "': expected Feature=Option");
    const std::string feature = text.substr(text[0] == '*' ? 1 : 0, eq - (text[0] == '*' ? 1 : 0));
    const std::string option = text.substr(eq + 1);
    WORD f = 0;
    for (const UIGROUP* g = image->pUiGroups; g; g = g->pNext, ++f) {
        if (feature != g->pstrName) continue;
        if ((g->bInstallable != 0) != installable)
            throw CommandError(feature + (installable ? " is not an installable option; give it without --installed"
                                                      : " is an installable option; give it with --installed"));
        // The records keep a selection for the first MAX_SELECTIONS features
        // of each kind, and a selection is a byte with 0xFF for none.
        if (g->wSortIndex >= MAX_SELECTIONS)
            throw CommandError(feature + ": only the first " + std::to_string(MAX_SELECTIONS) +
                               " features of its kind keep a selection; its choice takes no part in the constraints");
        DWORD k = 0;
        std::string known;
        for (const UIOPTION* o = g->pOptions; o; o = o->pNext, ++k) {
            if (option != o->pstrName) {
                if (k < 16) known += std::string(known.empty() ? "" : ", ") + o->pstrName;
                continue;
            }
            if (k >= NO_SELECTION)
                throw CommandError(feature + "=" + option + ": option " + std::to_string(k) +
                                   " can't be selected; a selection holds options 0 to " +
                                   std::to_string(NO_SELECTION - 1));
            return {f, static_cast<BYTE>(k)};
        }
        if (k > 16) known += ", ...";
        throw CommandError(feature + " has no option " + option + " (options: " + known + ")");
    }
    throw CommandError("the PPD has no feature " + feature);
}

// The resolution is kept as a number (the devmode's dmPrintQuality), so the
// defaults leave its selection empty; at its default it is the option of the
// default resolution, as a sheet mirrors it before asking.
void DefaultResolutionSelection(const PPDOBJ* image, BYTE* doc) {
    const UIGROUP* res = image->apBuiltinGroups[UIGRP_RESOLUTION];
    if (res == nullptr || res->bInstallable) return;
    const UIOPTION* chosen = PpdFindResolution(image, static_cast<LONG>(PpdDefaultResolution(image)));
    BYTE k = 0;
    for (const UIOPTION* o = res->pOptions; o && k < NO_SELECTION; o = o->pNext, ++k)
        if (o == chosen) doc[res->wSortIndex] = k;
}

struct Conflict {
    WORD feature;
    WORD option;
    DWORD result;
    bool selected;
};

// The ruling feature of an answer. Its number has 8 bits there, and the
// kind bits above them are only sound while every number fits. A ruler is
// one of the first MAX_SELECTIONS features of its kind (only those have a
// selection), so past 255 features the low bits leave one number in each
// kind's window; the one that really has such a constraint is the ruler.
// Null when that still leaves no single feature.
const UIGROUP* Ruler(const PPDOBJ* image, const Conflict& c, WORD* number) {
    const DWORD r = c.result;
    const WORD bits = static_cast<WORD>((r & CONSTRAINT_FEATURE_MASK) >> CONSTRAINT_FEATURE_SHIFT);
    const WORD option = static_cast<WORD>(r & CONSTRAINT_OPTION_MASK);
    const WORD G = image->cGroups;
    const WORD cDoc = std::min(G, MAX_SELECTIONS), cInst = std::min(image->cInstallableGroups, MAX_SELECTIONS);
    if (G + cInst <= 256) {
        *number = bits;
        return GroupAt(image, bits);
    }
    std::vector<WORD> found;
    if (bits < cDoc && SearchUiConstraints(image, bits, option, c.feature, c.option)) found.push_back(bits);
    const WORD inst = static_cast<WORD>(G + ((bits - G) & 0xFF));
    if (inst - G < cInst && SearchUiConstraints(image, inst, option, c.feature, c.option)) found.push_back(inst);
    if (found.size() != 1) return nullptr;
    *number = found[0];
    return GroupAt(image, found[0]);
}

constexpr const char* kRulerUnknown =
    "a feature the answer can't name (its feature number has 8 bits; this PPD has more than 256 features)";

void PrintText(const PPDOBJ* image, const std::vector<Conflict>& conflicts) {
    if (conflicts.empty()) {
        std::cout << "No document choice is ruled out.\n";
        return;
    }
    std::cout << conflicts.size() << (conflicts.size() == 1 ? " choice is" : " choices are") << " ruled out:\n";
    std::vector<std::string> left;
    std::size_t width = 0;
    for (const Conflict& c : conflicts) {
        const UIGROUP* g = GroupAt(image, c.feature);
        left.push_back(Printable(std::string(g->pstrName) + "=" + OptionName(g, c.option)) +
                       (c.selected ? " (selected)" : ""));
        width = std::max(width, left.back().size());
    }
    for (std::size_t k = 0; k < conflicts.size(); ++k) {
        const DWORD r = conflicts[k].result;
        WORD number = 0;
        const UIGROUP* ruler = Ruler(image, conflicts[k], &number);
        std::cout << "  " << left[k] << std::string(width - left[k].size(), ' ') << "  ruled out by ";
        if (ruler == nullptr) {
            std::cout << kRulerUnknown << "\n";
            continue;
        }
        const char* rulerOption = OptionName(ruler, static_cast<WORD>(r & CONSTRAINT_OPTION_MASK));
        std::cout << (number >= image->cGroups ? "installed option " : "") << Printable(ruler->pstrName) << "="
                  << (rulerOption ? Printable(rulerOption) : "(none)") << "\n";
    }
}

Json ToJson(const PPDOBJ* image, const std::vector<Conflict>& conflicts) {
    Json all = Json::array();
    for (const Conflict& c : conflicts) {
        const UIGROUP* g = GroupAt(image, c.feature);
        WORD number = 0;
        const UIGROUP* ruler = Ruler(image, c, &number);
        Json by;
        if (ruler == nullptr) {
            by = {{"feature", nullptr}, {"option", nullptr}, {"unknown", kRulerUnknown}};
        } else {
            const char* rulerOption = OptionName(ruler, static_cast<WORD>(c.result & CONSTRAINT_OPTION_MASK));
            by = {{"feature", PpdText(ruler->pstrName, image->wLangEncoding)},
                  {"option", rulerOption ? Json(PpdText(rulerOption, image->wLangEncoding)) : Json(nullptr)},
                  {"installable", number >= image->cGroups}};
        }
        all.push_back({{"feature", PpdText(g->pstrName, image->wLangEncoding)},
                       {"option", PpdText(OptionName(g, c.option), image->wLangEncoding)},
                       {"ruledOutBy", std::move(by)}});
    }
    return all;
}

void Run(const Options& opts) {
    ImagePtr image = LoadImageOrThrow(opts.ppd);
    const PPDOBJ* ppd = image.get();
    std::vector<BYTE> doc(ppd->cGroups + 1u, NO_SELECTION), inst(ppd->cInstallableGroups + 1u, NO_SELECTION);
    PpdDefaultDocumentStickyFeatures(ppd, doc.data());
    DefaultResolutionSelection(ppd, doc.data());
    PpdDefaultPrinterStickyFeatures(ppd, inst.data());
    for (const std::string& s : opts.installed) {
        const auto [f, o] = ParseSelection(ppd, s, true);
        inst[f - ppd->cGroups] = o;
    }
    for (const std::string& s : opts.selections) {
        const auto [f, o] = ParseSelection(ppd, s, false);
        doc[f] = o;
    }
    std::vector<Conflict> conflicts;
    WORD f = 0;
    for (const UIGROUP* g = ppd->pUiGroups; g && f < ppd->cGroups; g = g->pNext, ++f) {
        WORD o = 0;
        for (const UIOPTION* opt = g->pOptions; opt && o < ANY_OPTION; opt = opt->pNext, ++o)
            if (const DWORD r = PpdFeatureConstrained(ppd, inst.data(), doc.data(), f, o))
                conflicts.push_back({f, o, r, doc[f] == o});
    }
    if (opts.json) {
        std::cout << ToJson(ppd, conflicts).dump(2) << "\n";
    } else {
        PrintText(ppd, conflicts);
    }
}

}  // namespace

void AddConflictsCommand(CLI::App& ppd) {
    auto opts = std::make_shared<Options>();
    CLI::App* cmd = ppd.add_subcommand(
        "conflicts", "List the document choices the PPD's constraints rule out, and by which feature and option");
    cmd->add_option("PPD", opts->ppd, "PPD file")->required();
    cmd->add_option("SELECTION", opts->selections, "Document selections as Feature=Option (others at their defaults)");
    cmd->add_option("--installed", opts->installed, "Installed options as Feature=Option (others at their defaults)")
        ->take_first();
    cmd->add_flag("--json", opts->json, "Machine-readable output");
    cmd->callback([opts] { Run(*opts); });
}

}  // namespace psui::cli
