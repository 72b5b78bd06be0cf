// The view model shared by every front end: a sheet's item tree and an open
// dialog or message box, with every text resolved, built by the host from the
// module's records (a front end never reads those). The JSON forms feed the
// transcript, `--list --json` and the browser page.
#pragma once

#include "platform/sheets/records.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace psui::platform::sheets {

struct ChoiceView {
    std::string name;
    ULONG_PTR icon = 0;
    BYTE flags = 0;          // OPTPF_*
    LPARAM lParam = 0;       // the module's value; a ruled-out choice's says what rules it out
    bool nameIsText = false; // given as text, not as a string id (the module's data, not its resources)
    bool operator==(const ChoiceView&) const = default;
};

struct ExtCheckView {
    std::string name;        // the box's title
    std::string checkedName; // shown after the selection while checked
    ULONG_PTR icon = 0;
    bool checked = false;    // OPTIF_ECB_CHECKED of the item
    DWORD flags = 0;         // OPTIF_EXT_HIDE, OPTIF_EXT_DISABLED of the item
    bool operator==(const ExtCheckView&) const = default;
};

struct ItemView {
    int index = 0;
    int level = 1;
    int parent = -1;         // nearest earlier item one level up; -1 at the top
    std::string name;
    bool nameIsText = false; // as ChoiceView's
    bool heading = false;    // no option type: a group heading, icon in Sel
    BYTE type = 0;           // TVOT_*
    LONG sel = 0;
    DWORD flags = 0;         // OPTIF_*
    BYTE dmPubID = 0;
    DWORD helpIndex = 0;
    ULONG_PTR icon = 0;      // heading: Sel; number: the suffix's; else the current choice's
    std::vector<ChoiceView> choices;  // by index; empty for a number
    bool sorted = false;     // OTS_LBCB_SORT: shown in `order`
    std::vector<int> order;  // choice indices in display order (sorted lists)
    bool hasRange = false;   // TVOT_UDARROW
    LONG low = 0, high = 0;
    std::string suffix;
    std::optional<ExtCheckView> ext;
    bool shown = true;       // neither it nor an item above it is hidden
    bool standardPage = false;  // document page set: a DMPubID item on the standard page
    bool operator==(const ItemView&) const = default;
};

struct SheetView {
    HINSTANCE module = nullptr;  // hInstCaller: its icons, for IconSvg
    ULONG_PTR pageSet = 0;   // CPSUI_PDLGPAGE_*
    std::string caption;
    bool permission = false; // CPSUIF_UPDATE_PERMISSION
    bool about = false;      // CPSUIF_ABOUT_CALLBACK
    std::vector<ItemView> items;
    bool operator==(const SheetView&) const = default;
};

struct ControlView {
    int id = -1;
    std::string kind;        // "button", "defbutton", "groupbox", "text", "picture"
    std::string text;        // as filled; for a picture its bitmap's name
    SHORT x = 0, y = 0, cx = 0, cy = 0;
    bool visible = true;
    bool enabled = true;
};

struct DialogView {
    HINSTANCE module = nullptr;  // the template's: its bitmaps, for FindBitmapSvg
    bool messageBox = false;
    UINT id = 0;             // template resource number; 0 for a message box
    std::string caption;
    std::string text;        // message box text
    UINT style = 0;          // dialog style, or the message box's MB_* style
    SHORT x = 0, y = 0, cx = 0, cy = 0;
    std::string fontName;    // DS_SETFONT: the template's face; empty for the standard dialog font
    WORD pointSize = 0;      // DS_SETFONT: its size; 0 without one
    std::vector<ControlView> controls;  // a message box: its buttons (IDOK ...)
};

// The text of a name field: a string id below 0x10000 (the caller's through
// hInstCaller, from 64700 on the host's own), else UTF-16 text. Unknown ids
// give "" ; a null pointer gives "".
std::string ResolveText(HINSTANCE hInstCaller, const WCHAR* idOrText);

// The view of item `index` alone (parent, shown and standardPage need the
// whole tree: LinkItemTree).
ItemView BuildItemView(const COMPROPSHEETUI& sheet, int index);
void LinkItemTree(std::vector<ItemView>& items, ULONG_PTR pageSet);
SheetView BuildSheetView(const COMPROPSHEETUI& sheet, std::string caption);

// `text` in double quotes for a one-line message or transcript: quotes,
// backslashes and control characters escaped (\", \\, \n, \t, \xNN).
std::string QuotedText(std::string_view text);

const char* PageSetName(ULONG_PTR pageSet);  // "document", "advanced", "printer", "unknown"
const char* TypeName(BYTE type);             // "TVOT_LISTBOX", ...
const char* ReasonName(WORD reason);         // "CPSUICB_REASON_SEL_CHANGED", ...
const char* ActionName(LONG action);         // "CPSUICB_ACTION_NONE", ...
std::vector<std::string> ItemFlagNames(DWORD flags);
std::vector<std::string> ChoiceFlagNames(BYTE flags);

// {"pageSet", "caption", "permission", "items": [...]} as the front ends read it.
nlohmann::json SheetViewJson(const SheetView& view);
nlohmann::json ItemViewJson(const ItemView& item);
// {"id", "caption", "position": [x, y, cx, cy], "font": {"name", "pointSize"},
// "controls": [{"id", "kind", "text", "position", "visible", "enabled"}]}
// (positions in dialog units of that font); a message box:
// {"messageBox": true, "caption", "text", "style", "buttons": [{"id", "text"}]}.
nlohmann::json DialogViewJson(const DialogView& dialog);

}  // namespace psui::platform::sheets
