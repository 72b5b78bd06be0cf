// The devmode-to-CUPS mapping. Each row reads the merged record and the
// PPD and adds what it passes, or says why it passes nothing. The form,
// source, duplex, collate and resolution rows own the PPD groups that those
// public fields express; the printer-features row passes every other
// document feature's selection as Keyword=Option.
#include "cli/cups_job_options.h"

#include "devmode/forms.h"
#include "store/ppd_queries.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <span>

namespace psui::cli {
namespace {

using Mapper = void (*)(HANDLE, const PPDOBJ*, const DRVDEVMODE&, JobOptions&);

// Looks an option up by its position in the PPD's list, which is how a devmode stores selections.
// Stored positions may come from another PPD, so callers test for null before using the result.
const UIOPTION* OptionAt(const UIGROUP* group, DWORD index) {
    return reinterpret_cast<const UIOPTION*>(
        LISTOBJ_FindIndexed(psui::ppd::AsList(UIGROUP_GetOptions(group)), index));
}

// Looks an option up by keyword, for the rows whose public field maps to a fixed word such as True
// or DuplexTumble. Null when the PPD has no such option.
const UIOPTION* OptionNamed(const UIGROUP* group, const char* keyword) {
    return reinterpret_cast<const UIOPTION*>(
        LISTOBJ_Find(psui::ppd::AsList(UIGROUP_GetOptions(group)), keyword));
}

// Both strings must be non-null, as they are copied into std::string. MapFeatures, which walks
// arbitrary groups, tests them before it comes here.
void Pass(JobOptions& out, const PPDOBJ* ppd, const UIGROUP* group, const UIOPTION* option) {
    out.options.push_back({PpdFeatureKeyword(ppd, group), option->pstrName});
}

// Tenths of a millimetre or microns as millimetres, without trailing zeros.
std::string Millimetres(long microns) {
    // 215900 gives 215.90 and then 215.9; 210000 gives 210.00, then "210." and 210. The two
    // decimals guarantee a point, where the trimming of zeros stops, so 100.00 keeps its whole
    // part.
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(microns) / 1000.0);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    // Only a whole number of millimetres still ends in the point here.
    if (s.back() == '.') s.pop_back();
    return s;
}

// Tries three ways in turn: no known form passes nothing, a custom form goes as a Custom size
// where the PPD allows it, and anything else must fit one of the PPD's own page sizes.
void MapForm(HANDLE hPrinter, const PPDOBJ* ppd, const DRVDEVMODE& dm, JobOptions& out) {
    DRVDEVMODE copy = dm;  // the form check makes the paper fields agree with the form
    FORMBUF form{};
    const int check = ValidateDevModeForm(hPrinter, &copy.dmPublic, &form);
    if (check == FORMCHECK_NONE) {
        out.dropped.push_back("form: the devmode names no known form; no PageSize passed");
        return;
    }
    // A form of 210000 by 297000 gives 210x297mm, used both for the custom size and in the
    // warning.
    const std::string size = Millimetres(form.FormInfo.Size.cx) + "x" + Millimetres(form.FormInfo.Size.cy) + "mm";
    // A custom form on a PPD without custom sizes isn't given up here: it goes on to the search
    // for a page size that holds it.
    if (check == FORMCHECK_CUSTOM && ppd->bCustomPageSize) {
        out.options.push_back({"PageSize", "Custom." + size});
        return;
    }
    PRINTERFORM printed{};
    // An empty paper name counts as no match, so that PageSize is never passed without a value.
    if (!FormSupportedOnPrinter(ppd, &form.FormInfo, &printed, FALSE) || printed.szPaperName[0] == 0) {
        out.dropped.push_back("form " + size + ": no page size of this PPD holds it; no PageSize passed");
        return;
    }
    out.options.push_back({"PageSize", printed.szPaperName});
}

void MapSource(HANDLE, const PPDOBJ* ppd, const DRVDEVMODE& dm, JobOptions& out) {
    // A public field counts only when its dmFields bit is set. Otherwise its value means nothing,
    // and the queue's own default is left to apply.
    if (!(dm.dmPublic.dmFields & DM_DEFAULTSOURCE)) return;
    const SHORT source = dm.dmPublic.dmDefaultSource;
    const UIGROUP* manual = ppd->apBuiltinGroups[UIGRP_MANUALFEED];
    const UIGROUP* slots = ppd->apBuiltinGroups[UIGRP_INPUTSLOT];
    const bool wantsManual = source == DMBIN_MANUAL || source == DMBIN_ENVMANUAL;
    // Sent for a tray as well, as ManualFeed=False, so that a default of True in the queue's PPD
    // doesn't override the chosen tray.
    if (manual != nullptr && !manual->bInstallable) {
        if (const UIOPTION* o = OptionNamed(manual, wantsManual ? "True" : "False")) Pass(out, ppd, manual, o);
    }
    // Manual feed ends here, without an InputSlot. It is reported only when the PPD has no
    // ManualFeed group at all.
    if (wantsManual) {
        if (manual == nullptr) out.notPassed.push_back("paper source manual feed: this PPD has no ManualFeed");
        return;
    }
    // Values below DMBIN_USER are the predefined bins, not positions in this PPD. This test also
    // keeps the subtraction below from going negative.
    if (source < DMBIN_USER) {
        out.notPassed.push_back("paper source " + std::to_string(source) +
                                " (automatic): no InputSlot; the printer picks the tray");
        return;
    }
    // Slots are numbered from DMBIN_USER in PPD order: DMBIN_USER + 2 is the option at index 2,
    // the third slot.
    const UIOPTION* slot = slots != nullptr ? OptionAt(slots, static_cast<DWORD>(source - DMBIN_USER)) : nullptr;
    if (slot == nullptr) {
        out.dropped.push_back("paper source " + std::to_string(source) + ": no such InputSlot in this PPD");
        return;
    }
    Pass(out, ppd, slots, slot);
}

void MapDuplex(HANDLE, const PPDOBJ* ppd, const DRVDEVMODE& dm, JobOptions& out) {
    if (!(dm.dmPublic.dmFields & DM_DUPLEX)) return;
    const UIGROUP* group = ppd->apBuiltinGroups[UIGRP_DUPLEX];
    const char* keyword = MapDevModeDuplexOption(dm.dmPublic.dmDuplex);
    // One-sided printing is what a printer without duplex does anyway, so only a request for two
    // sides is worth reporting.
    if (group == nullptr || group->bInstallable) {
        if (dm.dmPublic.dmDuplex != DMDUP_SIMPLEX)
            out.notPassed.push_back(std::string("duplex ") + keyword + ": this PPD has no Duplex feature");
        return;
    }
    if (const UIOPTION* o = OptionNamed(group, keyword)) {
        Pass(out, ppd, group, o);
        return;
    }
    // Uses the group's own name, since the built-in duplex slot may hold a feature that the PPD
    // calls something else.
    out.dropped.push_back(std::string("duplex: the PPD's ") + group->pstrName + " has no option " + keyword);
}

void MapResolution(HANDLE, const PPDOBJ* ppd, const DRVDEVMODE& dm, JobOptions& out) {
    const UIGROUP* group = ppd->apBuiltinGroups[UIGRP_RESOLUTION];
    // A PPD without a resolution choice is passed over silently; only a value that its list
    // doesn't contain is reported below.
    if (!(dm.dmPublic.dmFields & DM_PRINTQUALITY) || group == nullptr || group->bInstallable) return;
    if (const RESOPTION* o = PpdFindResolution(ppd, dm.dmPublic.dmPrintQuality)) {
        Pass(out, ppd, group, o);
        return;
    }
    out.dropped.push_back("resolution " + std::to_string(dm.dmPublic.dmPrintQuality) +
                          " dpi: not a resolution of this PPD");
}

void MapCopiesAndCollate(HANDLE, const PPDOBJ* ppd, const DRVDEVMODE& dm, JobOptions& out) {
    // Passed whatever the PPD says, because copies is an option of CUPS itself and not a PPD
    // feature.
    if (dm.dmPublic.dmFields & DM_COPIES) out.options.push_back({"copies", std::to_string(dm.dmPublic.dmCopies)});
    if (!(dm.dmPublic.dmFields & DM_COLLATE)) return;
    const bool collate = dm.dmPublic.dmCollate == DMCOLLATE_TRUE;
    // Collating is asked of CUPS first, and below also of the printer when its PPD has the feature
    // with the matching option.
    out.options.push_back({"collate", collate ? "true" : "false"});
    const UIGROUP* group = ppd->apBuiltinGroups[UIGRP_COLLATE];
    if (group == nullptr || group->bInstallable) return;
    if (const UIOPTION* o = OptionNamed(group, collate ? "True" : "False")) Pass(out, ppd, group, o);
}

// IPP orientation-requested: 3 portrait, 4 landscape, 5 reverse landscape.
void MapOrientation(HANDLE, const PPDOBJ*, const DRVDEVMODE& dm, JobOptions& out) {
    if (!(dm.dmPublic.dmFields & DM_ORIENTATION)) return;
    // Any orientation other than landscape counts as portrait.
    const char* value = "3";
    // The rotation flag matters only for landscape: set, it gives 5, and clear, it gives 4. With
    // portrait it changes nothing.
    if (dm.dmPublic.dmOrientation == DMORIENT_LANDSCAPE) value = (dm.dmPrivate.dwFlags & DXF_LSROTATE) ? "5" : "4";
    out.options.push_back({"orientation-requested", value});
}

// Values of the private field multiImageMode. Any other value means one page a sheet and passes
// nothing.
constexpr int kMultiImageBooklet = 1;
constexpr int kMultiImageNup = 2;
// The page orders of the n-up item, in its choice order: Right Down, Down
// Right, Left Down, Down Left, Right Up, Up Right, Left Up, Up Left.
constexpr const char* kPageOrderLayouts[] = {"lrtb", "tblr", "rltb", "tbrl", "lrbt", "btlr", "rlbt", "btrl"};

void MapMultipleImages(HANDLE, const PPDOBJ*, const DRVDEVMODE& dm, JobOptions& out) {
    const DRVEXTRA& x = dm.dmPrivate;
    if (x.multiImageMode == kMultiImageBooklet) {
        out.notPassed.push_back("booklet: no CUPS option");
        return;
    }
    if (x.multiImageMode != kMultiImageNup) return;
    // Widened before multiplying, so the product is formed in unsigned long. 2 rows x 3 columns
    // gives 6 and passes number-up=6; 3 x 4 gives 12, which CUPS doesn't offer.
    const unsigned long pages = static_cast<unsigned long>(x.nupRows) * x.nupCols;
    if (pages != 1 && pages != 2 && pages != 4 && pages != 6 && pages != 9 && pages != 16) {
        out.notPassed.push_back("n-up " + std::to_string(x.nupRows) + " rows x " + std::to_string(x.nupCols) +
                                " columns: CUPS offers 1, 2, 4, 6, 9 or 16 pages a sheet");
        return;
    }
    out.options.push_back({"number-up", std::to_string(pages)});
    // The index comes from the devmode, so it is checked before the table is read: 3 gives tbrl,
    // and 8 is past the end. An unknown order loses only the layout, as number-up has already been
    // added.
    if (x.nupPageOrder < std::size(kPageOrderLayouts))
        out.options.push_back({"number-up-layout", kPageOrderLayouts[x.nupPageOrder]});
    else
        out.dropped.push_back("n-up page order " + std::to_string(x.nupPageOrder) + ": not one of the eight orders");
    if (x.nupRowSpacing != 0 || x.nupColSpacing != 0) out.notPassed.push_back("n-up row and column spacing: no CUPS option");
}

void MapPageRange(HANDLE, const PPDOBJ*, const DRVDEVMODE& dm, JobOptions& out) {
    const DRVEXTRA& x = dm.dmPrivate;
    const bool toEnd = x.toEndOfDocument != 0;
    // From the first page to the end is the whole document, so no option is needed. A first page
    // of 0 counts as 1 here, but is refused below when a last page is given.
    if (x.firstPage <= 1 && toEnd) return;
    // lastPage is compared only when it is in use; with toEnd set it may hold anything.
    if (x.firstPage < 1 || (!toEnd && x.lastPage < x.firstPage)) {
        out.dropped.push_back("page range " + std::to_string(x.firstPage) + " to " + std::to_string(x.lastPage) +
                              ": not a range");
        return;
    }
    // Pages 3 to 5 give 3-5, and page 3 to the end gives the open range 3-. A range from 5 to 3
    // was dropped above.
    out.options.push_back({"page-ranges", std::to_string(x.firstPage) + "-" + (toEnd ? "" : std::to_string(x.lastPage))});
}

void MapMirror(HANDLE, const PPDOBJ*, const DRVDEVMODE& dm, JobOptions& out) {
    // Passed only when set, so a mirror default on the queue isn't switched off by a devmode
    // without the flag.
    if (dm.dmPrivate.dwFlags & DXF_MIRROR) out.options.push_back({"mirror", "true"});
}

// The groups the rows above decide from public fields.
bool OwnedByFieldRow(const PPDOBJ* ppd, const UIGROUP* group) {
    // Compares addresses with the built-in slots, not names, so a group is recognised whatever the
    // PPD calls it. Without this test MapFeatures would pass the selection in aFeatures as well,
    // which could contradict the public field.
    for (WORD slot : {UIGRP_PAGESIZE, UIGRP_INPUTSLOT, UIGRP_MANUALFEED, UIGRP_DUPLEX, UIGRP_COLLATE, UIGRP_RESOLUTION})
        if (ppd->apBuiltinGroups[slot] == group) return true;
    // The paper of PageRegion is PageSize's: passing both could print another.
    return std::strcmp(group->pstrName, "PageRegion") == 0;
}

// The sheet keeps its media type and stapling choices as option positions in
// private fields, as it keeps the output bin: those are the user's choice
// where the sheet shows the item, and become the selections passed.
void TakePrivateChoice(const PPDOBJ* ppd, WORD slot, BOOL shown, DWORD position, BYTE* selections) {
    const UIGROUP* group = ppd->apBuiltinGroups[slot];
    // wSortIndex is the group's place in the selections array, so the bound must be checked before
    // writing. An item that the sheet doesn't show keeps the selection it had.
    if (!shown || group == nullptr || group->bInstallable || group->wSortIndex >= MAX_DEVMODE_FEATURES) return;
    // A position past the last option is ignored and the earlier selection stays: with 4 options,
    // 3 is stored and 4 is not.
    if (position < UIGROUP_CountOptions(group)) selections[group->wSortIndex] = static_cast<BYTE>(position);
}

// Jog output, tray switching and toner saver are On/Off items of the sheet,
// kept in private fields: they choose the PPD's option named On or True (Off,
// False or None for off). A PPD without such an option keeps its selection,
// and the choice is named as not passed.
void TakeOnOffChoice(const PPDOBJ* ppd, WORD slot, BOOL shown, bool on, const char* item, BYTE* selections,
                     JobOptions& out) {
    const UIGROUP* group = ppd->apBuiltinGroups[slot];
    if (!shown || group == nullptr || group->bInstallable || group->wSortIndex >= MAX_DEVMODE_FEATURES) return;
    // The order is the preference: a PPD with both On and True gets On.
    static constexpr const char* kOn[] = {"On", "True"};
    static constexpr const char* kOff[] = {"Off", "False", "None"};
    WORD index = 0;
    // The two lists differ in length and so in type; wrapping both in a span gives the conditional
    // a single type.
    for (const char* keyword : on ? std::span<const char* const>(kOn) : std::span<const char* const>(kOff)) {
        // The position is stored in one byte, where NO_SELECTION already means no choice, so a
        // position that high can't be used.
        if (LISTOBJ_FindItemIndex(psui::ppd::AsList(UIGROUP_GetOptions(group)), keyword, &index) != nullptr &&
            index < NO_SELECTION) {
            selections[group->wSortIndex] = static_cast<BYTE>(index);
            return;
        }
    }
    out.notPassed.push_back(std::string(item) + (on ? " On" : " Off") + ": the PPD's " + group->pstrName +
                            " has no such option; its own selection is passed");
}

// The sheet's On/Off items store 0 for the first choice: On, but Off for the
// toner saver, whose Off comes first.
constexpr DWORD kFirstChoice = 0;

void MapFeatures(HANDLE, const PPDOBJ* ppd, const DRVDEVMODE& dm, JobOptions& out) {
    // The calls below rewrite the selections, so they work on a copy and the caller's devmode
    // stays as it was.
    DRVDEVMODE copy = dm;
    BYTE* chosen = copy.dmPrivate.aFeatures;
    DevModeFieldsToOptions(&copy, 0xFFFFFFFF, ppd);  // the output bin's copy in aFeatures
    // The private choices are written after the public fields have been applied, so they win where
    // both touch the same group. They are read from dm, not from the copy.
    TakePrivateChoice(ppd, UIGRP_MEDIATYPE, ppd->bMediaDevice, dm.dmPrivate.mediaType, chosen);
    TakePrivateChoice(ppd, UIGRP_ADVSTAPLE, ppd->bStapleDevice, dm.dmPrivate.advStaple, chosen);
    TakeOnOffChoice(ppd, UIGRP_JOG, ppd->bJogDevice, dm.dmPrivate.jogOutput == kFirstChoice, "jog output", chosen, out);
    // No PPD flag governs this item, so it counts as shown; a PPD without the group still returns
    // early.
    TakeOnOffChoice(ppd, UIGRP_TRAYSWITCH, TRUE, dm.dmPrivate.traySwitch == kFirstChoice, "tray switching", chosen, out);
    // The test is reversed for the toner saver: its first choice is Off, so any other value means
    // on.
    TakeOnOffChoice(ppd, UIGRP_MISERMODE, ppd->bMiserDevice, dm.dmPrivate.tonerSaver != kFirstChoice, "toner saver",
                    chosen, out);
    const BYTE* selections = copy.dmPrivate.aFeatures;
    const UIGROUP* group = ppd->pUiGroups;
    // Both the null pointer and the PPD's group count end the walk.
    for (WORD i = 0; group != nullptr && i < ppd->cGroups; ++i, group = group->pNext) {
        // A group without options is an *OpenUI whose options a built-in
        // group holds (HalftoneType300 for Halftone300): it selects nothing.
        if (group->pstrName == nullptr || group->pOptions == nullptr || OwnedByFieldRow(ppd, group) ||
            PpdFeatureKeyword(ppd, group) == nullptr)
            continue;
        // Such a group has no place in the array, so its selection can't be read. It is reported
        // instead of being left out unseen.
        if (group->wSortIndex >= MAX_DEVMODE_FEATURES) {
            out.notPassed.push_back(std::string(group->pstrName) + ": past the 64 selections a devmode holds");
            continue;
        }
        const BYTE selection = selections[group->wSortIndex];
        // Nothing was chosen for this group, so the queue's default applies and there is nothing
        // to report.
        if (selection == NO_SELECTION) continue;
        const UIOPTION* option = OptionAt(group, selection);
        // A devmode made for another PPD can hold position 7 for a group with 3 options. Only this
        // feature is dropped; the loop goes on with the rest.
        if (option == nullptr || option->pstrName == nullptr) {
            out.dropped.push_back(std::string(group->pstrName) + ": selection " + std::to_string(selection) +
                                  " is no option of this PPD (a devmode made for another PPD?)");
            continue;
        }
        // The tests above have ensured a keyword and an option name, which Pass needs.
        Pass(out, ppd, group, option);
    }
}

// Settings that change the job but that CUPS has no option for: named when
// they are not at their neutral value, never passed.
void MapWithoutOption(HANDLE, const PPDOBJ*, const DRVDEVMODE& dm, JobOptions& out) {
    // Adds nothing to options, so the job prints the same with or without this row. Booklet and
    // n-up spacing, which the table lists under it, are reported by MapMultipleImages, where the
    // mode is known.
    const DEVMODEW& p = dm.dmPublic;
    const DRVEXTRA& x = dm.dmPrivate;
    // The public fields need their dmFields bit as well as a value that isn't neutral: a scale of
    // 100 changes nothing and goes unmentioned.
    if ((p.dmFields & DM_SCALE) && p.dmScale != 100)
        out.notPassed.push_back("scale " + std::to_string(p.dmScale) + "%: no CUPS option for PostScript");
    if ((p.dmFields & DM_COLOR) && p.dmColor == DMCOLOR_MONOCHROME)
        out.notPassed.push_back("color monochrome: no CUPS option (a PPD colour feature is passed as a feature)");
    if (x.dwFlags & DXF_NEGATIVE) out.notPassed.push_back("negative image: no CUPS option");
    if (x.dwFlags & DXF_BLACKTEXT) out.notPassed.push_back("all text black: no CUPS option");
    if (x.pageBorder != 0) out.notPassed.push_back("page border " + std::to_string(x.pageBorder) + " centipoints: no CUPS option");
    // One message covers all the margin settings, whichever of them is set.
    if (x.marginTop != 0 || x.marginBottom != 0 || x.marginLeft != 0 || x.marginRight != 0 || x.marginExchange != 0)
        out.notPassed.push_back("margins: no CUPS option");
}

// Keeps a row's description beside the function that carries it out, so a change to a mapping
// should change its text too.
struct Row {
    JobOptionRow text;
    Mapper map;
};

// The order here is the order in which options and warnings reach the result. A feature given its
// own row must also be added to OwnedByFieldRow, or MapFeatures passes it a second time.
const Row kRows[] = {
    {{"form (dmFormName, paper size and dimensions)",
      "PageSize=KEYWORD of the PPD page size the form prints on; PageSize=Custom.WxHmm for a custom size where the "
      "PPD allows custom sizes"},
     MapForm},
    {{"paper source (dmDefaultSource)",
      "InputSlot=KEYWORD of the slot; manual feed as ManualFeed=True (a tray as ManualFeed=False) where the PPD "
      "has ManualFeed; automatic: nothing"},
     MapSource},
    {{"duplex (dmDuplex)", "the PPD's Duplex feature with its option None, DuplexNoTumble or DuplexTumble"}, MapDuplex},
    {{"resolution (dmPrintQuality)", "Resolution=KEYWORD of the PPD's resolution"}, MapResolution},
    {{"copies, collate (dmCopies, dmCollate)",
      "copies=N, collate=true or false, and the PPD's Collate=True or False where it has Collate"},
     MapCopiesAndCollate},
    {{"orientation (dmOrientation, rotated landscape)",
      "orientation-requested=3 portrait, 4 landscape, 5 rotated landscape"},
     MapOrientation},
    {{"n-up rows x columns, page order (multiImageMode 2)",
      "number-up=rows x columns (1, 2, 4, 6, 9, 16), number-up-layout=lrtb tblr rltb tbrl lrbt btlr rlbt btrl"},
     MapMultipleImages},
    {{"first and last page", "page-ranges=FIRST-LAST (FIRST- to the end)"}, MapPageRange},
    {{"mirror (DXF_MIRROR)", "mirror=true"}, MapMirror},
    {{"every other document feature (aFeatures): output bin, media type, stapling, vendor features",
      "KEYWORD=OPTION of the PPD; output bin, media type and stapling as the sheet chose them (outputBin, "
      "mediaType, advStaple), jog, tray switching and toner saver as its On/Off choice (the option named On or "
      "True, Off, False or None); a selection that is no option of the PPD is dropped with a warning"},
     MapFeatures},
    {{"scale, monochrome, negative, black text, page border, margins, booklet, n-up spacing",
      "none: named as not passed"},
     MapWithoutOption},
};

}  // namespace

// The name under which CUPS must be given a group's option, which for some built-in groups isn't
// the group's own name. Null means that the group has no keyword to pass, and MapFeatures then
// skips it.
const char* PpdFeatureKeyword(const PPDOBJ* ppd, const UIGROUP* group) {
    struct Renamed {
        WORD slot;
        const char* keyword;
    };
    // The halftone groups go by the keyword of the matching *OpenUI, so the selection in
    // Halftone300 is passed as HalftoneType300.
    static constexpr Renamed kRenamed[] = {{UIGRP_VMOPTION, nullptr},
                                           {UIGRP_HALFTONE300, "HalftoneType300"},
                                           {UIGRP_HALFTONE600, "HalftoneType600"},
                                           {UIGRP_HALFTONE1200, "HalftoneType1200"},
                                           {UIGRP_CMMATCH, "CMMatch"}};
    // Compared by address. An empty slot is null and so can't match a real group.
    for (const Renamed& r : kRenamed)
        if (ppd->apBuiltinGroups[r.slot] == group) return r.keyword;
    return group->pstrName;
}

// Gives only the descriptions, for showing the mapping; no printer or PPD is needed.
std::vector<JobOptionRow> JobOptionTable() {
    std::vector<JobOptionRow> rows;
    for (const Row& r : kRows) rows.push_back(r.text);
    return rows;
}

// Each row only appends, so one that finds nothing to pass doesn't stop the others. Problems don't
// fail the call: notPassed takes settings that have no way through, and dropped takes values that
// fit nothing in this PPD or are no valid choice. ppd must not be null, as the rows read it
// without a test.
JobOptions MapJobOptions(HANDLE hPrinter, const PPDOBJ* ppd, const DRVDEVMODE& dm) {
    JobOptions out;
    for (const Row& r : kRows) r.map(hPrinter, ppd, dm, out);
    return out;
}

nlohmann::ordered_json JobOptionsJson(const JobOptions& options) {
    // The options are an array of name and value pairs, not an object keyed by name, so their
    // order and any repeated name survive. All three keys are present even when their lists are
    // empty.
    nlohmann::ordered_json j{{"options", nlohmann::ordered_json::array()},
                             {"notPassed", options.notPassed},
                             {"dropped", options.dropped}};
    for (const CupsOption& o : options.options) j["options"].push_back({{"name", o.name}, {"value", o.value}});
    return j;
}

}  // namespace psui::cli
