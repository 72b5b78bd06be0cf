// Services the sheets share: the help file's name, texts for string ids,
// a form's place in the instance's list and its icon, running the
// property-sheet library, changed items, and the About dialog.
#include "ui/framework/services.h"

#include "devmode/forms.h"
#include "platform/module/library_registry.h"
#include "platform/spooler/spooler.h"
#include "platform/text/string_resources.h"
#include "resources/dialogs.h"
#include "resources/module_resources.h"
#include "resources/string_table.h"
#include "module/module_instance.h"
#include "store/spooler_info.h"
#include "ui/framework/items.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Answers the sheets' small questions by asking the spooler, the string resources or the
// property-sheet library. Spooler buffers are sized by a first call, held by a unique_ptr that
// frees them, and copied into the instance heap when a text must outlive the function. The lookups
// for forms fall back to a usable default, position 0 or the standard form icon, instead of
// reporting failure. Resource loads go through ModuleInstance, so they work with whichever of its
// two handles is present.
struct FreeDelete {
    void operator()(void* p) const { std::free(p); }
};

constexpr int kCchFormIconWord = 32;
constexpr int kCchPaperDisplayName = 32;

std::size_t Length(const WCHAR* pwstr) {
    std::size_t n = 0;
    while (pwstr[n] != 0) ++n;
    return n;
}

// Folds A to Z and nothing else, so accented letters must match in the same case.
WCHAR Lower(WCHAR c) { return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c - u'A' + u'a') : c; }

// The first n characters of text equal prefix, ignoring case; text may be shorter.
bool StartsWithNoCase(const WCHAR* text, const WCHAR* prefix, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        // The end of text is tested before the comparison, so the loop stops at the terminator and
        // doesn't read behind it.
        if (text[i] == 0 || Lower(text[i]) != Lower(prefix[i])) return false;
    }
    return true;
}

// Case counts here. The bound makes two entries that fill all cchMax units without a terminator
// compare as equal instead of running on.
bool Equal(const WCHAR* a, const WCHAR* b, std::size_t cchMax) {
    for (std::size_t i = 0; i < cchMax; ++i) {
        if (a[i] != b[i]) return false;
        if (a[i] == 0) return true;
    }
    return true;
}

// Position of name among the form names, or -1.
int FormPosition(const UIDATA* u, const WCHAR* pwstrName) {
    // Positions are returned as WORDs by FindFormNameIndex, hence the limit: the last one looked
    // at is 65534.
    for (DWORD i = 0; i < u->cForms && i < 0xFFFF; ++i) {
        if (Equal(u->pFormNames + std::size_t{i} * CCH_FORMNAME_ENTRY, pwstrName, CCH_FORMNAME_ENTRY))
            return static_cast<int>(i);
    }
    return -1;
}

std::unique_ptr<FORM_INFO_1W, FreeDelete> GetForm(HANDLE hPrinter, const WCHAR* pwstrName) {
    DWORD needed = 0;
    // The call without a buffer is expected to fail and report the size; success, another error or
    // a size too small for the structure means no form.
    if (GetFormW(hPrinter, pwstrName, 1, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
        needed < sizeof(FORM_INFO_1W))
        return nullptr;
    // The form's strings lie behind the structure in the same block, so the full reported size is
    // allocated, not sizeof. If the form grows before the second call, that call fails and the
    // result is null; there is no retry.
    std::unique_ptr<FORM_INFO_1W, FreeDelete> form(static_cast<FORM_INFO_1W*>(std::malloc(needed)));
    if (!form || !GetFormW(hPrinter, pwstrName, 1, reinterpret_cast<BYTE*>(form.get()), needed, &needed))
        return nullptr;
    return form;
}

// The display name of PageSize option `index`, in UTF-16 cut to 31 units.
bool PaperDisplayName(const PPDOBJ* ppd, WORD index, WCHAR (&out)[kCchPaperDisplayName]) {
    const UIGROUP* group = ppd->apBuiltinGroups[UIGRP_PAGESIZE];
    if (group == nullptr) return false;
    const UIOPTION* option = UIGROUP_GetOptions(group);
    // Follows the chain index times; if it ends earlier, option is null and the name is reported
    // as missing.
    for (WORD i = 0; option != nullptr && i < index; ++i) option = option->pNext;
    if (option == nullptr) return false;
    CopyStr2Unicode(out, psui::ui::DisplayName(option->pstrName, option->pstrXlation), kCchPaperDisplayName);
    return true;
}

}  // namespace

namespace psui::ui {

HINSTANCE ModuleInstance() {
    return ghInstance != nullptr ? ghInstance : psui::resources::PsuiModuleInstance();
}

}  // namespace psui::ui

PWSTR GetHelpFileName(HANDLE hPrinter, HANDLE hHeap) {
    if (void* info = MyGetPrinterDriver(hPrinter, 3)) {
        // helpFile points into this buffer, which is freed when the block ends.
        // GetStringFromUnicode makes its copy before that; an empty or missing name falls through
        // to the default path.
        std::unique_ptr<void, FreeDelete> hold(info);
        const WCHAR* helpFile = static_cast<const DRIVER_INFO_3*>(info)->pHelpFile;
        if (helpFile != nullptr && helpFile[0] != 0) return GetStringFromUnicode(helpFile, hHeap);
    }
    DWORD needed = 0;
    if (GetPrinterDriverDirectoryW(nullptr, nullptr, 1, nullptr, 0, &needed) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed < sizeof(WCHAR))
        return nullptr;
    const std::size_t cchDir = needed / sizeof(WCHAR);
    // Even a directory that fills its buffer without a terminator fits. With 5 directory units and
    // the 10-character default name, 5 + 12 = 17 units are allocated; 5 for the directory, 1
    // separator, 10 for the name and 1 terminator use exactly those.
    const std::size_t cchFile = 1 + Length(DEFAULT_HELP_FILE) + 1;  // separator, name, terminator
    auto* path = psui::ui::UiHeapAllocArray<WCHAR>(hHeap, cchDir + cchFile);
    if (path == nullptr ||
        !GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(path), needed, &needed))
        return nullptr;
    path[cchDir] = 0;  // a directory name the spooler didn't terminate ends at its buffer
    std::size_t n = Length(path);
    path[n++] = u'/';
    std::memcpy(path + n, DEFAULT_HELP_FILE, (Length(DEFAULT_HELP_FILE) + 1) * sizeof(WCHAR));
    return path;
}

PCWSTR GetMsgStr(PWSTR pBuffer, ULONG_PTR Id, const MSGSTRLIB* pLib) {
    if (Id >= STRINGID_LIMIT) return reinterpret_cast<PCWSTR>(Id);
    // Emptied first, so a string that fails to load, or a library id without a usable pLib, comes
    // back as empty text and not as old buffer contents.
    pBuffer[0] = 0;
    if (Id < IDS_CPSUI_STRID_FIRST) {
        LoadStringW(psui::ui::ModuleInstance(), static_cast<UINT>(Id), pBuffer, CCH_MSGSTR);
    } else if (pLib != nullptr && pLib->pfnComPropSheet != nullptr) {
        // The id goes in the high word and the buffer size in the low one: id 64700 (0xFCBC) with
        // 64 units gives 0xFCBC0040.
        const LPARAM sizeAndId = static_cast<LPARAM>((Id << 16) | CCH_MSGSTR);
        pLib->pfnComPropSheet(pLib->hComPropSheet, CPSFUNC_LOAD_CPSUI_STRINGW, reinterpret_cast<LPARAM>(pBuffer),
                              sizeAndId);
        pBuffer[CCH_MSGSTR - 1] = 0;
    }
    return pBuffer;
}

WORD FindFormNameIndex(const UIDATA* pUiData, const WCHAR* pwstrFormName) {
    if (pwstrFormName == nullptr) return 0;
    if (const int i = FormPosition(pUiData, pwstrFormName); i >= 0) return static_cast<WORD>(i);

    // The name isn't in the list, but the spooler may know the form. It is then matched to a
    // PageSize option of the PPD, and the list is searched again under that option's display name.
    auto form = GetForm(pUiData->hPrinter, pwstrFormName);
    if (!form) return 0;
    PRINTERFORM printerForm{};
    WCHAR displayName[kCchPaperDisplayName];
    // A wPpdIndex of 255 is not followed as an option index; it ends in position 0 like a form the
    // printer doesn't support.
    if (!FormSupportedOnPrinter(pUiData->pPpd, form.get(), &printerForm, FALSE) ||
        printerForm.wPpdIndex == 255 || !PaperDisplayName(pUiData->pPpd, printerForm.wPpdIndex, displayName))
        return 0;
    const int i = FormPosition(pUiData, displayName);
    // Position 0 is also the first form, so callers can't tell "not found" from a match there.
    return i >= 0 ? static_cast<WORD>(i) : 0;
}

LONG CallCompstui(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam, DWORD* pResult) {
    HMODULE library = LoadLibraryW(u"compstui.dll");
    if (library == nullptr) return -1;
    using Entry = LONG (*)(HWND, PFNPROPSHEETUI, LPARAM, DWORD*);
    auto entry = reinterpret_cast<Entry>(GetProcAddress(library, "CommonPropertySheetUIW"));
    LONG result = -1;
    if (entry != nullptr) result = entry(hWndOwner, pfnPropSheetUI, lParam, pResult);
    // The library is released after its entry has returned, since the code being run lies in it;
    // this also covers the case where the entry wasn't found.
    FreeLibrary(library);
    return result;
}

BOOL OptItemSelectionsChanged(const OPTITEM* pItems, WORD cItems) {
    for (WORD i = 0; i < cItems; ++i) {
        // Reads the flag and doesn't compare selections, so an item carrying it counts as changed
        // whatever its present Sel.
        if (pItems[i].Flags & OPTIF_CHANGEONCE) return TRUE;
    }
    return FALSE;
}

ULONG_PTR GetFormIconID(const WCHAR* pwstrFormName) {
    WCHAR env[kCchFormIconWord], envelope[kCchFormIconWord];
    const HINSTANCE module = psui::ui::ModuleInstance();
    const int cchEnv = LoadStringW(module, IDS_ENV_PREFIX, env, kCchFormIconWord);
    const int cchEnvelope = LoadStringW(module, IDS_ENVELOPE, envelope, kCchFormIconWord);
    // Both words must be loaded: with a length of 0, StartsWithNoCase would accept any text and
    // every named form would become an envelope.
    if (cchEnv == 0 || cchEnvelope == 0 || pwstrFormName == nullptr) return IDI_CPSUI_STD_FORM;

    const WCHAR* p = pwstrFormName;
    while (*p != 0) {
        while (*p == u' ') ++p;
        if (*p == 0) break;
        // A matched prefix guarantees that p[cchEnv] is at worst the terminator. The u'x' stands
        // for "no match" because it is neither space nor end. If the loaded prefix were "Env",
        // "Env 10" would pass and "Envoy" would not.
        const WCHAR after = StartsWithNoCase(p, env, cchEnv) ? p[cchEnv] : u'x';
        // The short prefix must be a whole word, while the longer word may carry an ending, such
        // as a plural.
        if (after == u' ' || after == 0 || StartsWithNoCase(p, envelope, cchEnvelope)) return IDI_CPSUI_ENVELOPE;
        while (*p != 0 && *p != u' ') ++p;
    }
    return IDI_CPSUI_STD_FORM;
}

INT_PTR AboutDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM) {
    // The low word of wParam is the control's id; the notification code in the high word is masked
    // off.
    if (uMsg == WM_COMMAND && (wParam & 0xFFFF) == IDOK) {
        EndDialog(hDlg, IDOK);
        return TRUE;
    }
    return FALSE;
}

namespace psui::ui {

void ShowAboutDialog(HWND hWnd) {
    DialogBoxParamW(ModuleInstance(), MAKEINTRESOURCEW(IDD_ABOUT), hWnd, AboutDlgProc, 0);
}

}  // namespace psui::ui
