// psui ppd show: the printer as its PPD describes it, section by section.
#include "cli/ppd_show.h"

#include <cstdio>
#include <string>

#include "cli/ppd_load.h"
#include "cli/text_output.h"

namespace psui::cli {

namespace {

// Writes a PPD object to a stream as plain text sections, in a fixed order from the header to the
// order dependencies. ShowPpd builds one Printer, which pairs the stream with the PPD's language
// encoding, and hands it to each section function, so that PPD strings are decoded with PpdText
// and passed through Printable before they are written. A null string becomes empty text. The
// sections follow the object's linked lists through pNext until null and only read them, so the
// object must stay loaded for the whole call.
struct Printer {
    std::ostream& out;
    WORD enc;

    std::string Text(const char* p) const { return p == nullptr ? std::string() : Printable(PpdText(p, enc)); }
    // A name with its translation in quotes, when it has one.
    std::string Named(const char* name, const char* xlation) const {
        std::string s = Text(name);
        if (xlation != nullptr && *xlation != '\0') s += " \"" + Text(xlation) + "\"";
        return s;
    }
};

// PSREAL values count in 1/256 units, so 156672 is 156672 / 256 = 612.00 and prints as "612". Two
// decimals are kept, which rounds a raw value of 1 down to "0". Screen frequencies, angles and
// order numbers use the same scale and come through here too.
std::string Points(PSREAL psr) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", psr / 256.0);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    // The format always writes a decimal point, so the loop that strips zeros stops there at the
    // latest: "600.00" becomes "600." and then "600", and the zeros of the whole number survive.
    if (s.back() == '.') s.pop_back();
    return s;
}

// Bits are tested one by one, so several names can be joined, in table order. Bits outside the
// table add nothing, and a word with no known bit reads "none".
std::string ProtocolList(WORD w) {
    std::string s;
    const std::pair<WORD, const char*> names[] = {
        {PROTOCOL_PJL, "PJL"}, {PROTOCOL_BCP, "BCP"}, {PROTOCOL_TBCP, "TBCP"}, {PROTOCOL_SIC, "SIC"}};
    for (auto [bit, name] : names) {
        if (w & bit) s += (s.empty() ? "" : ", ") + std::string(name);
    }
    return s.empty() ? "none" : s;
}

std::string SectionName(WORD w) {
    const std::pair<WORD, const char*> names[] = {
        {ODS_EXITSERVER, "ExitServer"}, {ODS_PROLOG, "Prolog"},     {ODS_DOCSETUP, "DocumentSetup"},
        {ODS_PAGESETUP, "PageSetup"},   {ODS_JCLSETUP, "JCLSetup"}, {ODS_ANYSETUP, "AnySetup"}};
    // A section is compared as a whole value, not bit by bit as in ProtocolList, so a word with
    // two bits set matches no row and is printed by number.
    for (auto [bit, name] : names) {
        if (w == bit) return name;
    }
    return "section " + std::to_string(w);
}

const char* UiTypeName(WORD t) {
    switch (t) {
        case UITYPE_BOOLEAN:
            return "Boolean";
        case UITYPE_PICKMANY:
            return "PickMany";
        // Any value other than the two above is shown as PickOne.
        default:
            return "PickOne";
    }
}

void ShowHeader(const Printer& p, const PPDOBJ* ppd) {
    p.out << "File:            " << Printable(WideToUtf8(ppd->pwstrPpdFile)) << "\n"
          << "Nickname:        " << p.Text(ppd->pstrNickName) << "\n"
          << "Language level:  " << ppd->dwLangLevel << "\n"
          << "Colour:          " << (ppd->bColorDevice ? "yes" : "no") << "\n"
          << "Protocols:       " << ProtocolList(ppd->wProtocols) << "\n"
          << "Free VM:         " << ppd->dwFreeVM << " bytes\n"
          << "Checksum:        " << ppd->wChecksum << "\n";
}

void ShowPageSizes(const Printer& p, const PPDOBJ* ppd) {
    // The imageable area as the object stores it: left and bottom one point in.
    p.out << "Page sizes (points: width x height, imageable area left bottom right top as stored):\n";
    for (const UIOPTION* o = UIGROUP_GetOptions(ppd->apBuiltinGroups[UIGRP_PAGESIZE]); o; o = o->pNext) {
        // Valid only because the options of this group are the larger MEDIAOPTION records; the
        // slot and resolution lists below need their own record types in the same way.
        auto* m = static_cast<const MEDIAOPTION*>(o);
        p.out << "  " << p.Named(o->pstrName, o->pstrXlation) << ": " << Points(m->psrWidth) << " x "
              << Points(m->psrHeight) << ", imageable " << Points(m->psrImgLeft) << " "
              << Points(m->psrImgBottom) << " " << Points(m->psrImgRight) << " " << Points(m->psrImgTop)
              << "\n";
    }
    if (ppd->bCustomPageSize) {
        p.out << "  custom page sizes up to " << Points(ppd->psrMaxMediaWidth) << " x "
              << Points(ppd->psrMaxMediaHeight) << "\n";
    }
}

void ShowSlotsAndResolutions(const Printer& p, const PPDOBJ* ppd) {
    p.out << "Input slots:\n";
    for (const UIOPTION* o = UIGROUP_GetOptions(ppd->apBuiltinGroups[UIGRP_INPUTSLOT]); o; o = o->pNext) {
        bool region = static_cast<const SLOTOPTION*>(o)->bReqPageRgn != 0;
        p.out << "  " << p.Named(o->pstrName, o->pstrXlation) << (region ? " (requires PageRegion)" : "")
              << "\n";
    }
    p.out << "Resolutions:\n";
    for (const UIOPTION* o = UIGROUP_GetOptions(ppd->apBuiltinGroups[UIGRP_RESOLUTION]); o; o = o->pNext) {
        auto* r = static_cast<const RESOPTION*>(o);
        p.out << "  " << p.Named(o->pstrName, o->pstrXlation);
        // A frequency of zero leaves out the whole screen note, the angle included.
        if (r->psrScreenFreq != 0)
            p.out << " (screen " << Points(r->psrScreenFreq) << " lpi at " << Points(r->psrScreenAngle)
                  << ")";
        p.out << "\n";
    }
}

void ShowFeatures(const Printer& p, const PPDOBJ* ppd, bool installable) {
    p.out << (installable ? "Installable options:\n" : "Features:\n");
    for (const UIGROUP* g = ppd->pUiGroups; g; g = g->pNext) {
        // Comparing the flag with zero first lets any non-zero bInstallable count as true; the
        // groups not asked for are skipped.
        if ((g->bInstallable != 0) != installable) continue;
        p.out << "  " << p.Named(g->pstrName, g->pstrXlation) << " [" << UiTypeName(g->wUiType)
              << (g->wFlags & UIGRPF_JCL ? ", JCL" : "") << "], default "
              << (g->pstrDefault ? p.Text(g->pstrDefault) : std::string("(none)")) << "\n";
        for (const UIOPTION* o = g->pOptions; o; o = o->pNext)
            p.out << "    " << p.Named(o->pstrName, o->pstrXlation) << "\n";
    }
}

void ShowLists(const Printer& p, const PPDOBJ* ppd) {
    p.out << "Constraints:\n";
    for (const UICONSTRAINT* c = ppd->pConstraints; c; c = c->pNext) {
        // A null option means that the constraint names the feature as a whole, so only the
        // keyword is printed on that side.
        p.out << "  *" << p.Text(c->pstrFeature1) << (c->pstrOption1 ? std::string(" ").append(p.Text(c->pstrOption1)) : "")
              << " excludes *" << p.Text(c->pstrFeature2)
              << (c->pstrOption2 ? std::string(" ").append(p.Text(c->pstrOption2)) : "") << "\n";
    }
    p.out << "Fonts:\n";
    for (const DEVFONT* f = ppd->pDevFonts; f; f = f->pNext) {
        p.out << "  " << p.Named(f->pstrName, f->pstrXlation) << " (standard font " << f->wFontIndex << ")\n";
    }
    p.out << "Order dependencies:\n";
    for (const ORDERDEP* d = ppd->pOrderDeps; d; d = d->pNext) {
        // The order number is scaled like a length: a raw 2560 prints as "10".
        p.out << "  " << Points(d->psrOrder) << " " << SectionName(d->wSection) << ": *"
              << p.Text(d->pstrFeature) << (d->pstrOption ? std::string(" ").append(p.Text(d->pstrOption)) : "") << "\n";
    }
}

}  // namespace

void ShowPpd(std::ostream& out, const PPDOBJ* ppd) {
    Printer p{out, ppd->wLangEncoding};
    ShowHeader(p, ppd);
    ShowPageSizes(p, ppd);
    ShowSlotsAndResolutions(p, ppd);
    // Two passes over the same group list, so that ordinary features come first and installable
    // options get a heading of their own.
    ShowFeatures(p, ppd, false);
    ShowFeatures(p, ppd, true);
    ShowLists(p, ppd);
}

}  // namespace psui::cli
