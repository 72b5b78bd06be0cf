// Builds the view model from a sheet's records and writes its JSON forms.
#include "platform/sheets/view_model.h"

#include "platform/sheets/host_resources.h"
#include "platform/text/collation.h"
#include "platform/text/string_resources.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace psui::platform::sheets {

namespace {

// Texts the module hands over end at their terminator; the cap only bounds
// the damage of a missing one.
constexpr int kMaxTextUnits = 4096;

// The caller gives the length, so the text needs no terminator. ICU turns an unpaired surrogate
// into U+FFFD, which keeps the result valid UTF-8.
std::string Utf8(const WCHAR* text, int length) {
    std::string out;
    icu::UnicodeString(text, length).toUTF8String(out);
    return out;
}

// What the item is for a front end, in place of its option type.
const char* KindName(const ItemView& item) {
    // BuildItemView sets no type for a heading, so this test has to come before the switch.
    if (item.heading) return "heading";
    switch (item.type) {
        case TVOT_UDARROW: return "number";
        case TVOT_2STATES:
        case TVOT_3STATES: return "radios";
        // Type values without a case here also count as lists, although TypeName calls an
        // undefined one "unknown".
        default: return "list";
    }
}

// Splits ids from addresses: 64701 (0xFCBD) is an id, 0x10000 already an address. Null counts as
// an id too, so callers test for null themselves.
bool IsId(const void* p) { return reinterpret_cast<ULONG_PTR>(p) < 0x10000; }

std::string ItemName(const COMPROPSHEETUI& sheet, const OPTITEM& item) {
    return ResolveText(sheet.hInstCaller, item.pName);
}

// Choices of a list sorted by their texts for display, as the user's
// locale-neutral collation orders them, digits by their numeric value ("20"
// before "199", "Label 2" before "Label 10"); ties keep index order.
std::vector<int> DisplayOrder(const std::vector<ChoiceView>& choices) {
    // order[k] is the index of the choice shown at place k; the choices themselves stay put, since
    // Sel indexes them. The names "20", "199", "100" give {0, 2, 1}.
    std::vector<int> order(choices.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (std::optional<int> compared = text::CompareByRootCollation(choices[a].name, choices[b].name))
            return *compared < 0;
        // Reached only when the collation gives no answer. Plain byte order then decides, which
        // puts "199" before "20".
        return choices[a].name < choices[b].name;
    });
    return order;
}

}  // namespace

std::string ResolveText(HINSTANCE hInstCaller, const WCHAR* idOrText) {
    // Must precede the id test, which would take null for id 0.
    if (idOrText == nullptr) return {};
    if (IsId(idOrText)) {
        auto id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(idOrText));
        const WCHAR* text = nullptr;
        // Ids from 64700 on are the host's own, so 64701 is looked up there; lower ones belong to
        // the module named by hInstCaller.
        if (id >= IDS_CPSUI_STRID_FIRST) {
            text = HostString(id);
        } else {
            // A read-only pointer to the resource itself, however long.
            if (LoadStringW(hInstCaller, id, reinterpret_cast<WCHAR*>(&text), 0) == 0) text = nullptr;
        }
        // An id that neither source knows yields an empty string, the same as a null pointer does.
        if (text == nullptr) return {};
        idOrText = text;
    }
    // Counts UTF-16 units, not characters. The limit is tested before the unit is read, so a text
    // without terminator is read up to index 4095 and cut there.
    int n = 0;
    while (n < kMaxTextUnits && idOrText[n] != 0) ++n;
    return Utf8(idOrText, n);
}

// The caller guarantees that pOptItem isn't null and that index is below cOptItem. The parent,
// shown and standardPage fields depend on other items or the page set and are left to
// LinkItemTree.
ItemView BuildItemView(const COMPROPSHEETUI& sheet, int index) {
    const OPTITEM& item = sheet.pOptItem[index];
    ItemView v;
    v.index = index;
    v.level = item.Level;
    v.name = ItemName(sheet, item);
    // Remembers whether the module passed a text of its own or an id, which can't be told from the
    // resolved name any more.
    v.nameIsText = item.pName != nullptr && !IsId(item.pName);
    v.sel = item.Sel;
    v.flags = item.Flags;
    v.dmPubID = item.DMPubID;
    v.helpIndex = item.HelpIndex;
    const OPTTYPE* type = item.pOptType;
    if (type == nullptr) {
        v.heading = true;
        // A heading keeps its icon id in Sel. Going through DWORD avoids sign extension: -1
        // becomes 0xFFFFFFFF, not a 64-bit value with all bits set.
        v.icon = static_cast<ULONG_PTR>(static_cast<DWORD>(item.Sel));
    } else {
        v.type = type->Type;
        // A zero Count and a null pOptParam both end as count 0, so no code below reads a choice
        // that isn't there.
        const OPTPARAM* params = type->Count > 0 ? type->pOptParam : nullptr;
        WORD count = params ? type->Count : 0;
        if (type->Type == TVOT_UDARROW) {
            // Set for every up-down item, even when the module gave fewer than two parameters; low
            // and high then keep their defaults.
            v.hasRange = true;
            if (count >= 1) {
                v.suffix = ResolveText(sheet.hInstCaller, params[0].pData);
                v.icon = params[0].IconID;
            }
            if (count >= 2) {
                // The bounds travel in pointer-sized fields and are cut to 32 bits, which brings
                // back negative ones: a lowest value of -10 stored in IconID reads as -10 again.
                v.low = static_cast<LONG>(params[1].IconID);
                v.high = static_cast<LONG>(params[1].lParam);
            }
        } else {
            // Hidden and disabled choices are kept as well, so that a position in v.choices equals
            // the index that Sel uses.
            for (WORD i = 0; i < count; ++i) {
                v.choices.push_back({ResolveText(sheet.hInstCaller, params[i].pData), params[i].IconID,
                                     params[i].Flags, params[i].lParam,
                                     params[i].pData != nullptr && !IsId(params[i].pData)});
            }
            // Sel comes from the module and may lie outside the choices. With a count of 3 only 0
            // to 2 pick an icon; otherwise the icon keeps its default.
            if (item.Sel >= 0 && item.Sel < count) v.icon = params[item.Sel].IconID;
            if (type->Type == TVOT_LISTBOX && (type->Style & OTS_LBCB_SORT) != 0) {
                v.sorted = true;
                v.order = DisplayOrder(v.choices);
            }
        }
    }
    if (const EXTCHKBOX* box = item.pExtChkBox) {
        ExtCheckView e;
        e.name = ResolveText(sheet.hInstCaller, box->pTitle);
        e.checkedName = ResolveText(sheet.hInstCaller, box->pCheckedName);
        e.icon = box->IconID;
        // The checked state and the hide and disable bits of the box live in the item's Flags, not
        // in the EXTCHKBOX record.
        e.checked = (item.Flags & OPTIF_ECB_CHECKED) != 0;
        e.flags = item.Flags & (OPTIF_EXT_HIDE | OPTIF_EXT_DISABLED);
        v.ext = e;
    }
    return v;
}

// Links items in one pass, in record order; each item's index must equal its position, because
// parent is used to index the vector. Levels 1, 2, 3, 2, 1, 3 give the parents -1, 0, 1, 0, -1,
// -1: the last item finds no level 2 item since the second top-level item began.
void LinkItemTree(std::vector<ItemView>& items, ULONG_PTR pageSet) {
    // lastAtLevel[n]: the latest item of level n so far.
    int lastAtLevel[257];
    std::fill(std::begin(lastAtLevel), std::end(lastAtLevel), -1);
    int deepest = 1;
    for (ItemView& item : items) {
        // Level 0 is treated as top level here, while item.level keeps the module's value.
        int level = std::max(item.level, 1);
        item.parent = level > 1 ? lastAtLevel[level - 1] : -1;
        bool hidden = (item.flags & OPTIF_HIDE) != 0;
        // A parent comes earlier, so its shown is already final, and one hidden ancestor hides its
        // whole subtree. OPTIF_COLLAPSE has no influence here.
        item.shown = !hidden && (item.parent < 0 || items[item.parent].shown);
        lastAtLevel[level] = item.index;
        // A new item at this level ends the subtrees of deeper levels.
        for (int l = level + 1; l <= deepest; ++l) lastAtLevel[l] = -1;
        deepest = std::max(deepest, level);
        // Only the document page set has standard places; in the other sets an item with a DMPubID
        // is treated like the rest.
        item.standardPage = pageSet == CPSUI_PDLGPAGE_DOCPROP && item.dmPubID != DMPUB_NONE;
    }
}

SheetView BuildSheetView(const COMPROPSHEETUI& sheet, std::string caption) {
    SheetView view;
    view.module = sheet.hInstCaller;
    view.pageSet = reinterpret_cast<ULONG_PTR>(sheet.pDlgPage);
    view.caption = std::move(caption);
    view.permission = (sheet.Flags & CPSUIF_UPDATE_PERMISSION) != 0;
    view.about = (sheet.Flags & CPSUIF_ABOUT_CALLBACK) != 0;
    // A null item array gives a view without items, whatever cOptItem says.
    if (sheet.pOptItem != nullptr) {
        for (int i = 0; i < sheet.cOptItem; ++i) view.items.push_back(BuildItemView(sheet, i));
    }
    // Has to follow the loop, since it works on the complete list.
    LinkItemTree(view.items, view.pageSet);
    return view;
}

std::string QuotedText(std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : text) {
        // Where char is signed, bytes from 0x80 on would be negative and pass for control
        // characters. Unsigned, they reach the last branch and UTF-8 sequences stay intact.
        auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7F) {
            // Always two lowercase digits: a carriage return (0x0D) becomes \x0d.
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

const char* PageSetName(ULONG_PTR pageSet) {
    switch (pageSet) {
        case CPSUI_PDLGPAGE_DOCPROP: return "document";
        case CPSUI_PDLGPAGE_ADVDOCPROP: return "advanced";
        case CPSUI_PDLGPAGE_PRINTERPROP: return "printer";
        default: return "unknown";
    }
}

const char* TypeName(BYTE type) {
    switch (type) {
        case TVOT_2STATES: return "TVOT_2STATES";
        case TVOT_3STATES: return "TVOT_3STATES";
        case TVOT_UDARROW: return "TVOT_UDARROW";
        case TVOT_LISTBOX: return "TVOT_LISTBOX";
        default: return "unknown";
    }
}

const char* ReasonName(WORD reason) {
    // The reason numbers have gaps (1, 3, 4 and 7 have no constant), which end in the default.
    switch (reason) {
        case CPSUICB_REASON_SEL_CHANGED: return "CPSUICB_REASON_SEL_CHANGED";
        case CPSUICB_REASON_ECB_CHANGED: return "CPSUICB_REASON_ECB_CHANGED";
        case CPSUICB_REASON_EXTPUSH: return "CPSUICB_REASON_EXTPUSH";
        case CPSUICB_REASON_APPLYNOW: return "CPSUICB_REASON_APPLYNOW";
        case CPSUICB_REASON_ITEMS_REVERTED: return "CPSUICB_REASON_ITEMS_REVERTED";
        case CPSUICB_REASON_ABOUT: return "CPSUICB_REASON_ABOUT";
        default: return "unknown";
    }
}

const char* ActionName(LONG action) {
    switch (action) {
        case CPSUICB_ACTION_NONE: return "CPSUICB_ACTION_NONE";
        case CPSUICB_ACTION_OPTIF_CHANGED: return "CPSUICB_ACTION_OPTIF_CHANGED";
        case CPSUICB_ACTION_REINIT_ITEMS: return "CPSUICB_ACTION_REINIT_ITEMS";
        case CPSUICB_ACTION_NO_APPLY_EXIT: return "CPSUICB_ACTION_NO_APPLY_EXIT";
        case CPSUICB_ACTION_ITEMS_APPLIED: return "CPSUICB_ACTION_ITEMS_APPLIED";
        // The value comes from the module's callback, so it can be a number outside 0 to 4.
        default: return "unknown";
    }
}

std::vector<std::string> ItemFlagNames(DWORD flags) {
    static constexpr std::pair<DWORD, const char*> kNames[] = {
        {OPTIF_COLLAPSE, "OPTIF_COLLAPSE"},       {OPTIF_HIDE, "OPTIF_HIDE"},
        {OPTIF_CALLBACK, "OPTIF_CALLBACK"},       {OPTIF_CHANGED, "OPTIF_CHANGED"},
        {OPTIF_CHANGEONCE, "OPTIF_CHANGEONCE"},   {OPTIF_DISABLED, "OPTIF_DISABLED"},
        {OPTIF_ECB_CHECKED, "OPTIF_ECB_CHECKED"}, {OPTIF_EXT_HIDE, "OPTIF_EXT_HIDE"},
        {OPTIF_EXT_DISABLED, "OPTIF_EXT_DISABLED"},
    };
    std::vector<std::string> names;
    // Names follow the table's order, and bits missing from the table are dropped silently: 0x0042
    // gives OPTIF_HIDE and OPTIF_ECB_CHECKED. A new flag needs an entry here to show up in the
    // JSON.
    for (auto [bit, name] : kNames)
        if (flags & bit) names.emplace_back(name);
    return names;
}

std::vector<std::string> ChoiceFlagNames(BYTE flags) {
    std::vector<std::string> names;
    if (flags & OPTPF_HIDE) names.emplace_back("OPTPF_HIDE");
    if (flags & OPTPF_DISABLED) names.emplace_back("OPTPF_DISABLED");
    if (flags & OPTPF_OVERLAY_WARNING_ICON) names.emplace_back("OPTPF_OVERLAY_WARNING_ICON");
    return names;
}

nlohmann::json ItemViewJson(const ItemView& item) {
    nlohmann::json j;
    j["index"] = item.index;
    j["level"] = item.level;
    // Keys that don't apply are left out rather than written as null; a missing parent means a
    // root item.
    if (item.parent >= 0) j["parent"] = item.parent;
    j["name"] = item.name;
    if (!item.heading) j["type"] = TypeName(item.type);
    j["sel"] = item.sel;
    j["flags"] = ItemFlagNames(item.flags);
    // The flags' meanings, so that a front end reads no flag names.
    j["kind"] = KindName(item);
    j["collapsed"] = (item.flags & OPTIF_COLLAPSE) != 0;
    j["hidden"] = (item.flags & OPTIF_HIDE) != 0;
    j["disabled"] = (item.flags & OPTIF_DISABLED) != 0;
    if (item.dmPubID != DMPUB_NONE) j["dmPubID"] = item.dmPubID;
    j["helpIndex"] = item.helpIndex;
    j["icon"] = item.icon;
    // Differs from "hidden", which covers only the item's own flag: under a hidden parent an item
    // has hidden false and shown false.
    j["shown"] = item.shown;
    if (item.standardPage) j["page"] = "standard";
    if (!item.heading && !item.hasRange) {
        nlohmann::json choices = nlohmann::json::array();
        // Written in index order even for a sorted list, so "sel" and the entries of "order" both
        // index this array.
        for (const ChoiceView& c : item.choices) {
            nlohmann::json choice = {{"name", c.name}, {"icon", c.icon}, {"flags", ChoiceFlagNames(c.flags)}};
            // A list may hold hundreds of choices: their meanings only where they hold.
            if (c.flags & OPTPF_HIDE) choice["hidden"] = true;
            if (c.flags & OPTPF_DISABLED) choice["disabled"] = true;
            if (c.flags & OPTPF_OVERLAY_WARNING_ICON) choice["ruledOut"] = true;
            if (c.lParam != 0) choice["lParam"] = c.lParam;
            choices.push_back(std::move(choice));
        }
        j["choices"] = std::move(choices);
        if (item.sorted) j["order"] = item.order;
    }
    if (item.hasRange) {
        // Two numbers in braces become a JSON array, whereas pairs starting with a string, as in
        // "ext" below, become an object.
        j["range"] = {item.low, item.high};
        j["suffix"] = item.suffix;
    }
    if (item.ext) {
        j["ext"] = {{"name", item.ext->name},
                    {"checkedName", item.ext->checkedName},
                    {"icon", item.ext->icon},
                    {"checked", item.ext->checked},
                    {"flags", ItemFlagNames(item.ext->flags)},
                    {"hidden", (item.ext->flags & OPTIF_EXT_HIDE) != 0},
                    {"disabled", (item.ext->flags & OPTIF_EXT_DISABLED) != 0}};
    }
    return j;
}

nlohmann::json SheetViewJson(const SheetView& view) {
    // Created as an array explicitly, so that a sheet without items yields [] instead of null.
    nlohmann::json items = nlohmann::json::array();
    for (const ItemView& item : view.items) items.push_back(ItemViewJson(item));
    return {{"pageSet", PageSetName(view.pageSet)},
            {"caption", view.caption},
            {"permission", view.permission},
            {"items", std::move(items)}};
}

nlohmann::json DialogViewJson(const DialogView& dialog) {
    // Message boxes get a shape of their own. The "messageBox" key is written only here, so a
    // reader can tell the two forms apart by it.
    if (dialog.messageBox) {
        nlohmann::json buttons = nlohmann::json::array();
        for (const ControlView& c : dialog.controls) buttons.push_back({{"id", c.id}, {"text", c.text}});
        return {{"messageBox", true},
                {"caption", dialog.caption},
                {"text", dialog.text},
                {"style", dialog.style},
                {"buttons", std::move(buttons)}};
    }
    nlohmann::json controls = nlohmann::json::array();
    // Invisible and disabled controls are listed too, with their state beside them.
    for (const ControlView& c : dialog.controls) {
        controls.push_back({{"id", c.id},
                            {"kind", c.kind},
                            {"text", c.text},
                            {"position", {c.x, c.y, c.cx, c.cy}},
                            {"visible", c.visible},
                            {"enabled", c.enabled}});
    }
    return {{"id", dialog.id},
            {"caption", dialog.caption},
            {"position", {dialog.x, dialog.y, dialog.cx, dialog.cy}},
            {"font", {{"name", dialog.fontName}, {"pointSize", dialog.pointSize}}},
            {"controls", std::move(controls)}};
}

}  // namespace psui::platform::sheets
