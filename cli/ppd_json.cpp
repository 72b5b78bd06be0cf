// JSON of a PPD object: integers as numbers, PSREAL values as their raw
// integers, strings as strings (UTF-8) or null, lists as arrays.
#include "cli/ppd_json.h"

#include "cli/ppd_image_cmd.h"
#include "cli/ppd_load.h"

namespace psui::cli {

namespace {

using Json = nlohmann::ordered_json;

// Carries the PPD's language encoding to each helper so that strings are decoded alike. A null
// pointer becomes JSON null, which keeps an absent string distinct from an empty one.
struct Writer {
    WORD enc;
    Json Str(const char* p) const { return p == nullptr ? Json(nullptr) : Json(PpdText(p, enc)); }
};

// Appends the fields that only some option records have. The group's cbOption tells which record
// type its options really are, and the static_casts below depend on it, since they check nothing
// at run time. A new option record type needs its own case here; until then it falls to the
// default, and only the common fields appear.
void AddOptionTail(Json& j, const UIGROUP* g, const UIOPTION* o, const Writer& w) {
    switch (g->cbOption) {
        case CB_MEDIAOPTION: {
            auto* m = static_cast<const MEDIAOPTION*>(o);
            j["pstrPageRegion"] = w.Str(m->pstrPageRegion);
            j["psrWidth"] = m->psrWidth;
            j["psrHeight"] = m->psrHeight;
            j["psrImgLeft"] = m->psrImgLeft;
            j["psrImgBottom"] = m->psrImgBottom;
            j["psrImgRight"] = m->psrImgRight;
            j["psrImgTop"] = m->psrImgTop;
            break;
        }
        case CB_RESOPTION: {
            auto* r = static_cast<const RESOPTION*>(o);
            j["pstrResReserved"] = w.Str(r->pstrResReserved);
            j["pstrSetResolution"] = w.Str(r->pstrSetResolution);
            j["psrScreenAngle"] = r->psrScreenAngle;
            j["psrScreenFreq"] = r->psrScreenFreq;
            break;
        }
        case CB_OPTION24: {
            DWORD tail = static_cast<const OPTION24*>(o)->dwReserved;
            // The same stored number goes out under a name that depends on the group: a
            // UIGRP_INPUTSLOT group gives bReqPageRgn, a UIGRP_VMOPTION group gives dwFreeVM, and
            // other groups with this record size give dwReserved.
            const char* name = g->wIndex == UIGRP_INPUTSLOT  ? "bReqPageRgn"
                               : g->wIndex == UIGRP_VMOPTION ? "dwFreeVM"
                                                             : "dwReserved";
            j[name] = tail;
            break;
        }
        default:
            break;
    }
}

// Writes one group with its options nested inside. The caller's bDefaultIsIndex must match the
// kind of object the group belongs to, because it decides how the default is read.
Json GroupJson(const UIGROUP* g, const Writer& w, bool bDefaultIsIndex) {
    Json j;
    j["pstrName"] = w.Str(g->pstrName);
    j["dwHash"] = g->dwHash;
    j["pstrXlation"] = w.Str(g->pstrXlation);
    // In an image the default is a number, and reading it as a string would treat that number as
    // an address. The JSON key stays pstrDefault in both forms, so its value is a number for an
    // image and a string or null for a parsed PPD.
    if (bDefaultIsIndex) {
        j["pstrDefault"] = g->dwDefault;
    } else {
        j["pstrDefault"] = w.Str(g->pstrDefault);
    }
    j["cbOption"] = g->cbOption;
    j["wIndex"] = g->wIndex;
    j["wFlags"] = g->wFlags;
    j["wUiType"] = g->wUiType;
    j["wSortIndex"] = g->wSortIndex;
    j["bInstallable"] = g->bInstallable;
    Json options = Json::array();
    // The array follows the order of the linked list. A group without options gives an empty
    // array, not null.
    for (const UIOPTION* o = g->pOptions; o != nullptr; o = o->pNext) {
        Json oj;
        oj["pstrName"] = w.Str(o->pstrName);
        oj["dwHash"] = o->dwHash;
        oj["pstrXlation"] = w.Str(o->pstrXlation);
        oj["pstrInvocation"] = w.Str(o->pstrInvocation);
        // Takes the group as well as the option, because the option record alone doesn't say which
        // type it is.
        AddOptionTail(oj, g, o, w);
        options.push_back(std::move(oj));
    }
    j["pOptions"] = std::move(options);
    return j;
}

// Walks the font list in link order. Starting from Json::array() makes a PPD without fonts give []
// instead of null.
Json FontsJson(const PPDOBJ* ppd, const Writer& w) {
    Json a = Json::array();
    for (const DEVFONT* f = ppd->pDevFonts; f != nullptr; f = f->pNext) {
        a.push_back({{"pstrName", w.Str(f->pstrName)},
                     {"dwHash", f->dwHash},
                     {"pstrXlation", w.Str(f->pstrXlation)},
                     {"wEncoding", f->wEncoding},
                     {"wCharSet", f->wCharSet},
                     {"wFontIndex", f->wFontIndex}});
    }
    return a;
}

// The form for a parsed PPD, where entries still hold names; OrderDepArrayJson handles the
// numbered form of an image. An entry that names no option shows pstrOption as null.
Json OrderDepsJson(const PPDOBJ* ppd, const Writer& w) {
    Json a = Json::array();
    for (const ORDERDEP* d = ppd->pOrderDeps; d != nullptr; d = d->pNext) {
        a.push_back({{"pstrFeature", w.Str(d->pstrFeature)},
                     {"dwHash", d->dwHash},
                     {"pstrOption", w.Str(d->pstrOption)},
                     {"psrOrder", d->psrOrder},
                     {"wSection", d->wSection}});
    }
    return a;
}

// The counterpart of ConstraintArrayJson for a parsed PPD. Either option may be null, when the
// constraint names only the feature on that side.
Json ConstraintsJson(const PPDOBJ* ppd, const Writer& w) {
    Json a = Json::array();
    for (const UICONSTRAINT* c = ppd->pConstraints; c != nullptr; c = c->pNext) {
        a.push_back({{"pstrFeature1", w.Str(c->pstrFeature1)},
                     {"dwHash", c->dwHash},
                     {"pstrOption1", w.Str(c->pstrOption1)},
                     {"pstrFeature2", w.Str(c->pstrFeature2)},
                     {"pstrOption2", w.Str(c->pstrOption2)}});
    }
    return a;
}

// ordered_json keeps keys in the order they are inserted, so moving a line here, or the call to
// this function, changes the layout of the dump.
void AddFlags(Json& j, const PPDOBJ* p) {
    j["bColorDevice"] = p->bColorDevice;
    j["bColorMatchDevice"] = p->bColorMatchDevice;
    j["bHalftoneDevice"] = p->bHalftoneDevice;
    j["bBooklet"] = p->bBooklet;
    j["bNup"] = p->bNup;
    j["bVormelDocDevice"] = p->bVormelDocDevice;
    j["bStapleDevice"] = p->bStapleDevice;
    j["bPSPolicyDevice"] = p->bPSPolicyDevice;
    j["bOutputBinDevice"] = p->bOutputBinDevice;
    j["bJogDevice"] = p->bJogDevice;
    j["bMediaDevice"] = p->bMediaDevice;
    j["bTraySwitchDevice"] = p->bTraySwitchDevice;
    j["bMiserDevice"] = p->bMiserDevice;
    j["bPrintPSError"] = p->bPrintPSError;
    j["bCustomPageSize"] = p->bCustomPageSize;
    j["bHWMargins"] = p->bHWMargins;
}

void AddPaperFields(Json& j, const PPDOBJ* p, const Writer& w) {
    j["hwMargins"] = Json::array({p->hwMargins[0], p->hwMargins[1], p->hwMargins[2], p->hwMargins[3]});
    j["pstrCustomPageSize"] = w.Str(p->pstrCustomPageSize);
    Json params = Json::array();
    // Each element is written without testing whether the PPD set it, so the JSON array is as long
    // as customParams itself.
    for (const CUSTOMPARAM& c : p->customParams) {
        params.push_back(
            {{"dwOrder", c.dwOrder}, {"wType", c.wType}, {"psrMin", c.psrMin}, {"psrMax", c.psrMax}});
    }
    j["customParams"] = std::move(params);
    j["psrMaxMediaWidth"] = p->psrMaxMediaWidth;
    j["psrMaxMediaHeight"] = p->psrMaxMediaHeight;
}

}  // namespace

// Builds the whole object in a fixed key order. bDefaultIsIndex must say truthfully whether p is
// an image: it selects how group defaults are read and whether order dependencies and constraints
// come from the numbered arrays or the linked lists of names.
Json PpdToJson(const PPDOBJ* p, bool bDefaultIsIndex) {
    Writer w{p->wLangEncoding};
    Json j;
    j["cbImage"] = p->cbImage;
    // This string is wide, so it bypasses the Writer. The null test is made here because
    // WideToUtf8 turns null into an empty string, which would hide that the name is absent.
    j["pwstrPpdFile"] = p->pwstrPpdFile == nullptr ? Json(nullptr) : Json(WideToUtf8(p->pwstrPpdFile));
    j["pstrNickName"] = w.Str(p->pstrNickName);
    j["wFormatVersion"] = p->wFormatVersion;
    j["wChecksum"] = p->wChecksum;
    j["wProtocols"] = p->wProtocols;
    j["wLsOrientation"] = p->wLsOrientation;
    j["wTTRasterizer"] = p->wTTRasterizer;
    j["wLangEncoding"] = p->wLangEncoding;
    j["dwFreeVM"] = p->dwFreeVM;
    j["dwLangLevel"] = p->dwLangLevel;
    j["pstrPassword"] = w.Str(p->pstrPassword);
    j["pstrExitServer"] = w.Str(p->pstrExitServer);
    j["dwJobTimeout"] = p->dwJobTimeout;
    j["dwWaitTimeout"] = p->dwWaitTimeout;
    AddFlags(j, p);
    AddPaperFields(j, p, w);
    j["wExtensions"] = p->wExtensions;
    j["wResMethod"] = p->wResMethod;
    j["psrScreenAngle"] = p->psrScreenAngle;
    j["psrScreenFreq"] = p->psrScreenFreq;
    j["pstrReserved1"] = w.Str(p->pstrReserved1);
    j["pstrReserved2"] = w.Str(p->pstrReserved2);
    j["pstrReserved3"] = w.Str(p->pstrReserved3);
    j["cGroups"] = p->cGroups;
    j["cInstallableGroups"] = p->cInstallableGroups;
    Json groups = Json::array();
    for (const UIGROUP* g = p->pUiGroups; g != nullptr; g = g->pNext)
        groups.push_back(GroupJson(g, w, bDefaultIsIndex));
    j["pUiGroups"] = std::move(groups);
    Json builtins = Json::array();
    // Only the group's name is written. Empty slots are kept as null so that positions still match
    // the slot numbers: a null slot 0 followed by a group named PageSize gives [null, "PageSize"].
    for (const UIGROUP* g : p->apBuiltinGroups)
        builtins.push_back(g == nullptr ? Json(nullptr) : w.Str(g->pstrName));
    j["apBuiltinGroups"] = std::move(builtins);
    j["pDevFonts"] = FontsJson(p, w);
    // In the image the two lists are arrays of feature and option numbers.
    j["pOrderDeps"] = bDefaultIsIndex ? OrderDepArrayJson(p) : OrderDepsJson(p, w);
    j["pConstraints"] = bDefaultIsIndex ? ConstraintArrayJson(p) : ConstraintsJson(p, w);
    return j;
}

}  // namespace psui::cli
