// Form-to-tray items. Tray t is option t of the PPD's InputSlot feature (the
// last tray may be manual feed): entry t + 1 of the instance's bin list,
// whose first entry is the automatic selection.
#include "ui/printer/form_tray_items.h"

#include "platform/sheets/records.h"
#include "resources/string_table.h"
#include "settings/form_tray.h"
#include "settings/metric_country.h"
#include "settings/table_strings.h"
#include "store/ppd_queries.h"
#include "ui/framework/items.h"
#include "ui/framework/services.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr DWORD kHeaderHelp = 1027;
constexpr DWORD kTrayHelp = 1028;
constexpr BYTE kTrayLevel = 2;
constexpr WORD kMaxTrays = 255;
constexpr WORD kNoPaperIndex = 255;
// The two flags are set and cleared together, so ChoiceConstrained needs to test only the overlay
// icon.
constexpr BYTE kHiddenAndMarked = OPTPF_HIDE | OPTPF_OVERLAY_WARNING_ICON;

// The automatic entry isn't a tray, so a bin list of 4 entries gives 3 trays. Above kMaxTrays the
// answer is 0, which makes PackItemFormTrayTable leave out the whole group rather than show part
// of it.
WORD TrayCount(const UIDATA* u) {
    const DWORD trays = u->cInputSlots > 0 ? u->cInputSlots - 1 : 0;
    return trays > kMaxTrays ? 0 : static_cast<WORD>(trays);
}

// Skips the automatic entry: tray 0 is list entry 1, which starts at unit 24. The pointer leads
// into the instance's list, not to a copy.
PWSTR TrayName(const UIDATA* u, WORD tray) {
    return u->pInputSlotNames + std::size_t{tray + 1u} * CCH_NAME_ENTRY;
}

bool Checked(const OPTITEM* item) { return (item->Flags & OPTIF_ECB_CHECKED) != 0; }

// Out-of-range choices count as constrained, so callers can pass a lookup result without checking
// its range first.
bool ChoiceConstrained(const OPTITEM* item, LONG sel) {
    const OPTTYPE* type = item->pOptType;
    return type == nullptr || sel < 0 || sel >= type->Count ||
           (type->pOptParam[sel].Flags & OPTPF_OVERLAY_WARNING_ICON) != 0;
}

// The text of the item's selected form; null for "No Assignment".
const WCHAR* SelectedForm(const OPTITEM* item) {
    if (item->Sel <= 0 || item->pOptType == nullptr || item->Sel >= item->pOptType->Count) return nullptr;
    return item->pOptType->pOptParam[item->Sel].pData;
}

// Appends a string and its terminator at units[pos] (when units is not
// null); the position after it.
std::size_t Append(WCHAR* units, std::size_t pos, const WCHAR* text) {
    const std::size_t n = psui::settings::StringLength(text) + 1;
    if (units != nullptr) std::memcpy(units + pos, text, n * sizeof(WCHAR));
    return pos + n;
}

std::size_t AppendUnit(WCHAR* units, std::size_t pos, WCHAR unit) {
    if (units != nullptr) units[pos] = unit;
    return pos + 1;
}

// Assigns the country's usual form to every tray that is enabled and may hold it; other trays keep
// their selection. With permission to update, the result is stored at once.
void SelectDefaultForm(UIDATA* u) {
    const WCHAR* name = IsMetricCountry() ? u"A4" : u"Letter";
    // Option 0 is "No Assignment", so the form at list index 0 is choice 1.
    const LONG choice = FindFormNameIndex(u, name) + 1;
    for (WORD t = 0; t < u->cFormTrayItems; ++t) {
        OPTITEM* item = &u->pFormTrayItems[t];
        if ((item->Flags & OPTIF_DISABLED) || ChoiceConstrained(item, choice)) continue;
        item->Sel = choice;
    }
    if (u->bUpdatePermission) UnpackItemFormTrayTable(u);
}

OPTITEM* FindTray(UIDATA* u, const WCHAR* name) {
    for (WORD t = 0; t < u->cFormTrayItems; ++t)
        if (psui::settings::StringsEqual(u->pFormTrayItems[t].pName, name)) return &u->pFormTrayItems[t];
    return nullptr;
}

// Returns -1 when the form isn't offered. The search skips option 0, whose pData may be a string
// id and not text.
LONG FindFormChoice(const OPTITEM* item, const WCHAR* name) {
    for (WORD k = 1; k < item->pOptType->Count; ++k)
        if (psui::settings::StringsEqual(item->pOptType->pOptParam[k].pData, name)) return k;
    return -1;
}

// Applies the stored records one by one, matching trays and forms by their text. Records naming an
// unknown tray or form, or a combination that is now constrained, are skipped and leave the item
// as it was. If a tray appears twice, the later usable record wins.
void SelectStoredForms(UIDATA* u, const WCHAR* table) {
    const WCHAR *tray = nullptr, *form = nullptr, *printerForm = nullptr;
    DWORD flag = 0;
    for (const WCHAR* pos = table;;) {
        const WCHAR* next = EnumFormTrayTable(pos, &tray, &form, &printerForm, &flag);
        // An unchanged position is how the enumeration reports the end of the table.
        if (next == pos) break;
        pos = next;
        OPTITEM* item = FindTray(u, tray);
        if (item == nullptr) continue;
        const LONG choice = FindFormChoice(item, form);
        if (choice < 0 || (item->Flags & OPTIF_DISABLED) || ChoiceConstrained(item, choice)) continue;
        item->Sel = choice;
        item->Flags = flag != 0 ? (item->Flags | OPTIF_ECB_CHECKED) : (item->Flags & ~OPTIF_ECB_CHECKED);
    }
}

// Whether another tray than `tray` holds the same form.
bool FormHeldElsewhere(const UIDATA* u, WORD tray) {
    const LONG sel = u->pFormTrayItems[tray].Sel;
    for (WORD t = 0; t < u->cFormTrayItems; ++t)
        if (t != tray && u->pFormTrayItems[t].Sel == sel) return true;
    return false;
}

// Looks only at lower-numbered trays, which lets the lowest checked tray keep the check when
// several share a form.
bool EarlierCheckedTray(const UIDATA* u, WORD tray) {
    const LONG sel = u->pFormTrayItems[tray].Sel;
    for (WORD t = 0; t < tray; ++t)
        if (u->pFormTrayItems[t].Sel == sel && Checked(&u->pFormTrayItems[t])) return true;
    return false;
}

}  // namespace

OPTTYPE* FillFormNameOptType(UIDATA* u) {
    // The list needs one option more than there are forms, and that count must fit in a WORD.
    if (u->cForms >= 0xFFFF) return nullptr;
    auto* type = psui::ui::UiHeapAllocArray<OPTTYPE>(u->hHeap, 1);
    if (type == nullptr) return nullptr;
    OPTPARAM* params = FillOutOptType(type, TVOT_LISTBOX, static_cast<WORD>(u->cForms + 1), u->hHeap);
    if (params == nullptr) return nullptr;
    type->Style = OTS_LBCB_SORT;
    params[0].cbSize = kCbOptParam;
    params[0].pData = psui::ui::StringIdOrText(IDS_NO_ASSIGNMENT);
    params[0].IconID = IDI_CPSUI_EMPTY;
    for (DWORD k = 0; k < u->cForms; ++k) {
        OPTPARAM& p = params[k + 1];
        p.cbSize = kCbOptParam;
        // The text stays in the instance's form list, which lives on the same heap as the options.
        // Form k is always option k + 1; AdjustFormNameOptType depends on this when it maps a
        // choice back to its form.
        p.pData = u->pFormNames + std::size_t{k} * CCH_FORMNAME_ENTRY;
        p.IconID = GetFormIconID(p.pData);
    }
    return type;
}

// Gives a tray its own view of the form list, with the forms that the PPD's constraints rule out
// for it hidden and marked. Tray 0 uses pBase itself; every other tray gets a copy, because the
// marks differ from tray to tray.
OPTTYPE* AdjustFormNameOptType(UIDATA* u, OPTTYPE* pBase, WORD tray) {
    OPTTYPE* type = pBase;
    if (tray != 0) {
        type = psui::ui::UiHeapAllocArray<OPTTYPE>(u->hHeap, 1);
        if (type == nullptr) return nullptr;
        *type = *pBase;
        // Copying the OPTTYPE alone would leave both trays sharing one option array, and marking a
        // form for one would mark it for the other.
        type->pOptParam = psui::ui::UiHeapAllocArray<OPTPARAM>(u->hHeap, pBase->Count);
        if (type->pOptParam == nullptr) return nullptr;
        std::memcpy(type->pOptParam, pBase->pOptParam, sizeof(OPTPARAM) * pBase->Count);
    }
    const UIGROUP* inputSlot = u->pPpd->apBuiltinGroups[UIGRP_INPUTSLOT];
    const UIGROUP* pageSize = u->pPpd->apBuiltinGroups[UIGRP_PAGESIZE];
    // Without both features there is no constraint to look up, so all forms stay available.
    if (inputSlot == nullptr || pageSize == nullptr) return type;
    for (WORD choice = 1; choice < type->Count; ++choice) {
        const WORD paper = u->pFormPpdIndex[choice - 1];
        // A form with no PPD paper index can't appear in a constraint, so it is never marked.
        if (paper == kNoPaperIndex) continue;
        OPTPARAM& p = type->pOptParam[choice];
        // The marks must be cleared as well as set: tray 0 has already marked pBase by the time
        // later trays copy it, so a copy may carry marks that hold only for tray 0.
        if (SearchUiConstraints(u->pPpd, inputSlot->wSortIndex, tray, pageSize->wSortIndex, paper))
            p.Flags |= kHiddenAndMarked;
        else
            p.Flags &= static_cast<BYTE>(~kHiddenAndMarked);
    }
    return type;
}

BOOL PackItemFormTrayTable(ITEMPACK* pPack) {
    UIDATA* u = pPack->pUiData;
    const WORD trays = TrayCount(u);
    if (trays == 0) return TRUE;
    if (pPack->pItem == nullptr) {
        // One header plus one item per tray, so 3 trays add 4 items; the filling code below must
        // advance the cursor by the same number.
        pPack->cItems = static_cast<WORD>(pPack->cItems + 1 + trays);
        return TRUE;
    }
    PackOptItemGroupHeader(pPack, IDS_CPSUI_FORM_TRAY_ASSIGN, IDI_CPSUI_FORMTRAYASSIGN, kHeaderHelp);
    OPTTYPE* base = FillFormNameOptType(u);
    // One check box record serves all trays, since the checked state is kept in each item's Flags.
    auto* checkBox = psui::ui::UiHeapAllocArray<EXTCHKBOX>(u->hHeap, 1);
    if (base == nullptr || checkBox == nullptr) return FALSE;
    checkBox->cbSize = kCbExtChkBox;
    checkBox->pTitle = psui::ui::StringIdOrText(IDS_DRAW_ONLY_FROM_SELECTED);
    checkBox->pCheckedName = psui::ui::StringIdOrText(IDS_DEFAULT_TRAY);

    // Recorded before the loop moves the cursor; the other functions here reach the trays through
    // this pointer and count.
    u->pFormTrayItems = pPack->pItem;
    u->cFormTrayItems = trays;
    for (WORD t = 0; t < trays; ++t) {
        OPTITEM* item = pPack->pItem;
        item->cbSize = kCbOptItem;
        item->pName = TrayName(u, t);
        item->Level = kTrayLevel;
        // The identifier carries the tray number as its offset from ITEMID_FORMTRAY_FIRST.
        item->UserData = ITEMID_FORMTRAY_FIRST + t;
        item->HelpIndex = kTrayHelp;
        item->Flags |= OPTIF_CALLBACK;
        item->Sel = 0;
        item->pExtChkBox = checkBox;
        item->pOptType = AdjustFormNameOptType(u, base, t);
        if (item->pOptType == nullptr) return FALSE;
        ++pPack->pItem;
        ++pPack->cItems;
    }
    return TRUE;
}

// Takes over pTable and frees it after use. A null table means nothing is stored, and the default
// form is selected instead. The tray items must already be packed, because their names and options
// are what the records are matched against.
void SetupFormTrayAssignments(UIDATA* u, OPTITEM* pFirstItem, WCHAR* pTable) {
    // The instance knows its tray items; pFirstItem is where they start.
    if (pFirstItem != nullptr) u->pFormTrayItems = pFirstItem;
    if (pTable == nullptr) SelectDefaultForm(u);
    else SelectStoredForms(u, pTable);
    FreeFormTrayTable(pTable);
}

// Restores the check box rules after a change in the given tray: a tray without a form is
// unchecked, a form's only tray is checked, and of several trays with one form at most one is
// checked. The box can be operated only in the shared case.
void UpdateDefaultTrayFlags(UIDATA* u, int tray) {
    OPTITEM* items = u->pFormTrayItems;
    // The changed tray takes the check from its rivals first. If trays 0 and 2 share a form and 2
    // has just been checked, tray 0 is cleared here; otherwise the loop below would favour tray 0.
    // A tray number out of range skips this step.
    if (tray >= 0 && tray < u->cFormTrayItems && Checked(&items[tray])) {
        for (WORD t = 0; t < u->cFormTrayItems; ++t) {
            if (t == tray || items[t].Sel != items[tray].Sel || !Checked(&items[t])) continue;
            items[t].Flags = (items[t].Flags & ~OPTIF_ECB_CHECKED) | OPTIF_CHANGED;
        }
    }
    for (WORD t = 0; t < u->cFormTrayItems; ++t) {
        OPTITEM* item = &items[t];
        DWORD flags = item->Flags;
        if (item->Sel == 0) {
            flags = (flags & ~OPTIF_ECB_CHECKED) | OPTIF_EXT_DISABLED;
        } else if (!FormHeldElsewhere(u, t)) {
            flags |= OPTIF_ECB_CHECKED | OPTIF_EXT_DISABLED;
        } else {
            flags &= ~OPTIF_EXT_DISABLED;
            // Earlier trays have their final flags by now, because each is written back before the
            // next is examined.
            if (EarlierCheckedTray(u, t)) flags &= ~OPTIF_ECB_CHECKED;
        }
        // Comes last so that it overrides the enabling above when the user may not change
        // settings.
        if (!u->bUpdatePermission) flags |= OPTIF_EXT_DISABLED;
        // Only items whose flags really differ are marked as changed.
        if (flags != item->Flags) item->Flags = flags | OPTIF_CHANGED;
    }
}

// Measures or writes the table: a unit for the size, then tray name, form name, an empty string
// and the check flag for each assigned tray, then a closing zero. "Tray 1" with "A4" takes 1 + 7 +
// 3 + 1 + 1 + 1 = 14 units, 28 bytes. The size unit is skipped here and filled in by
// UnpackItemFormTrayTable.
DWORD CollectFormTrayAssignments(UIDATA* u, WCHAR* pBuffer) {
    std::size_t pos = 1;  // the size word
    for (WORD t = 0; t < u->cFormTrayItems; ++t) {
        const OPTITEM* item = &u->pFormTrayItems[t];
        const WCHAR* form = SelectedForm(item);
        // Unassigned and disabled trays get no record, so they come back without a stored form.
        if (form == nullptr || (item->Flags & OPTIF_DISABLED)) continue;
        pos = Append(pBuffer, pos, item->pName);
        pos = Append(pBuffer, pos, form);
        pos = AppendUnit(pBuffer, pos, 0);  // no printer form name
        pos = AppendUnit(pBuffer, pos, Checked(item) ? 1 : 0);
    }
    pos = AppendUnit(pBuffer, pos, 0);
    return static_cast<DWORD>(pos * sizeof(WCHAR));
}

BOOL UnpackItemFormTrayTable(UIDATA* u) {
    const DWORD cb = CollectFormTrayAssignments(u, nullptr);
    if (cb > 0xFFFF) return FALSE;  // the size word can't say it
    std::unique_ptr<WCHAR[]> table(new (std::nothrow) WCHAR[cb / sizeof(WCHAR)]);
    if (!table) return FALSE;
    // Both passes must agree on the size, since the buffer and the size word are based on the
    // first.
    if (CollectFormTrayAssignments(u, table.get()) != cb) return FALSE;
    table[0] = static_cast<WCHAR>(cb);
    return SaveFormTrayTable(u->hPrinter, table.get(), cb);
}
