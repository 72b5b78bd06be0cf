// The dialog manager: each open dialog is a copy of its template that the
// module's procedure edits; the front end sees that copy and picks commands.
// Window handles are the addresses of open dialogs and their controls, only
// ever found by comparison among the dialogs open on this thread.
#include "platform/dialogs/dialogs.h"

#include "platform/sheets/front_end.h"
#include "platform/sheets/view_model.h"
#include "platform/text/string_resources.h"

#include <unicode/unistr.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using psui::platform::sheets::ControlView;
using psui::platform::sheets::DialogView;

// Texts set into controls are cut here; a dialog line is short.
constexpr std::size_t kMaxControlText = 4096;

// The current text is kept apart from the template copy, whose pText still points at the
// registered text after SetDlgItemTextW has replaced this one.
struct Control {
    DIALOGCONTROL item;
    std::u16string text;
    bool visible = true;
};

// Its address and those of its controls serve as window handles, so neither the dialog nor the
// vector's elements may move while it is open.
struct Dialog {
    const DIALOGRESOURCE* resource = nullptr;
    std::vector<Control> controls;
    bool ended = false;
    INT_PTR result = 0;
    Dialog* outer = nullptr;
};

// Innermost open dialog of this thread; the outer links lead to the dialogs beneath it.
thread_local Dialog* t_open = nullptr;

// Null and integer resource ids give an empty string. The length is tested before the next unit is
// read, so at most 4096 units are touched even without a terminator.
std::u16string Copy(PCWSTR text) {
    std::u16string s;
    if (text == nullptr || IS_INTRESOURCE(text)) return s;
    while (s.size() < kMaxControlText && text[s.size()] != 0) s.push_back(text[s.size()]);
    return s;
}

// ICU writes U+FFFD for an unpaired surrogate, which a cut in Copy can leave at the end.
std::string Utf8(const std::u16string& text) {
    std::string out;
    icu::UnicodeString(text.data(), static_cast<int32_t>(text.size())).toUTF8String(out);
    return out;
}

// The handle is compared, never dereferenced, so one whose dialog has closed is not followed.
Dialog* FindDialog(HWND hDlg) {
    for (Dialog* d = t_open; d != nullptr; d = d->outer)
        if (reinterpret_cast<HWND>(d) == hDlg) return d;
    return nullptr;
}

// IDC_STATIC never matches, since several controls may share it. With duplicate ids the first in
// template order wins.
Control* FindControl(HWND hDlg, int id) {
    Dialog* d = FindDialog(hDlg);
    if (d == nullptr) return nullptr;
    for (Control& c : d->controls)
        if (c.item.id == id && id != IDC_STATIC) return &c;
    return nullptr;
}

Control* ControlOf(HWND hWnd) {
    for (Dialog* d = t_open; d != nullptr; d = d->outer)
        for (Control& c : d->controls)
            if (reinterpret_cast<HWND>(&c) == hWnd) return &c;
    return nullptr;
}

const char* Kind(const DIALOGCONTROL& item) {
    if (item.wClass == DLGCLASS_BUTTON) {
        switch (item.style & BS_TYPEMASK) {
            case BS_DEFPUSHBUTTON: return "defbutton";
            case BS_GROUPBOX: return "groupbox";
            default: return "button";
        }
    }
    DWORD type = item.style & SS_TYPEMASK;
    return type == SS_BITMAP || type == SS_ICON ? "picture" : "text";
}

// Group boxes share the button class but cannot be pressed, so they are no commands.
bool IsButton(const DIALOGCONTROL& item) {
    return item.wClass == DLGCLASS_BUTTON && (item.style & BS_TYPEMASK) != BS_GROUPBOX;
}

// Takes a snapshot, so the front end sees the edits made so far but cannot change the dialog
// through it.
DialogView ViewOf(const Dialog& d, HINSTANCE module) {
    DialogView v;
    v.module = module;
    v.id = d.resource->uId;
    v.caption = Utf8(Copy(d.resource->pCaption));
    v.style = d.resource->style;
    v.x = d.resource->x;
    v.y = d.resource->y;
    v.cx = d.resource->cx;
    v.cy = d.resource->cy;
    if (d.resource->style & DS_SETFONT) {
        if (d.resource->pFontName != nullptr) v.fontName = Utf8(Copy(d.resource->pFontName));
        v.pointSize = d.resource->wPointSize;
    }
    for (const Control& c : d.controls) {
        ControlView cv;
        cv.id = c.item.id;
        cv.kind = Kind(c.item);
        cv.text = Utf8(c.text);
        cv.x = c.item.x;
        cv.y = c.item.y;
        cv.cx = c.item.cx;
        cv.cy = c.item.cy;
        cv.visible = c.visible;
        cv.enabled = (c.item.style & WS_DISABLED) == 0;
        v.controls.push_back(std::move(cv));
    }
    return v;
}

// A command the user can give: a visible, enabled button of the dialog, or
// the cancel command (Escape, the close box).
Control* CommandControl(Dialog& d, int id, bool* valid) {
    *valid = id == IDCANCEL;
    // IDCANCEL is already valid here, so it is accepted even if the dialog has no such button or
    // has it disabled; the result is then null. Other ids need a usable button.
    for (Control& c : d.controls) {
        if (c.item.id != id || id == IDC_STATIC || !IsButton(c.item)) continue;
        if (c.visible && (c.item.style & WS_DISABLED) == 0) {
            *valid = true;
            return &c;
        }
    }
    return nullptr;
}

// Links the dialog in for its scope and unlinks it on every way out, the cancelled one included.
// Scopes must nest, because the destructor restores the dialog that was innermost before.
class OpenDialog {
public:
    explicit OpenDialog(Dialog& d) : d_(d) {
        d_.outer = t_open;
        t_open = &d_;
    }
    ~OpenDialog() { t_open = d_.outer; }
    OpenDialog(const OpenDialog&) = delete;
    OpenDialog& operator=(const OpenDialog&) = delete;

private:
    Dialog& d_;
};

}  // namespace

// Runs the dialog to its end on the caller's stack: the procedure gets WM_INITDIALOG, then one
// WM_COMMAND per answer until it calls EndDialog. Failures return -1 with the last error set, and
// a procedure may also pass -1 to EndDialog.
INT_PTR DialogBoxParamW(HINSTANCE hInstance, PCWSTR lpTemplateName, HWND hWndParent,
                        DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    (void)hWndParent;
    if (lpDialogFunc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // Templates are found by number only; a string name ends as "not found".
    const DIALOGRESOURCE* resource =
        IS_INTRESOURCE(lpTemplateName)
            ? psui::platform::resources::FindDialog(hInstance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpTemplateName)))
            : nullptr;
    if (resource == nullptr || (resource->cControls > 0 && resource->pControls == nullptr)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    psui::platform::sheets::FrontEnd* frontEnd = psui::platform::sheets::ActiveFrontEnd();
    if (frontEnd == nullptr) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return -1;
    }

    Dialog d;
    d.resource = resource;
    // The list is complete before the procedure can ask for a handle, since later growth could
    // move the controls and void their handles.
    d.controls.reserve(resource->cControls);
    for (DWORD i = 0; i < resource->cControls; ++i) {
        const DIALOGCONTROL& item = resource->pControls[i];
        d.controls.push_back({item, Copy(item.pText), true});
    }
    // Must come before WM_INITDIALOG, or the procedure's calls on hDlg would not find the dialog.
    OpenDialog open(d);
    auto hDlg = reinterpret_cast<HWND>(&d);
    // The procedure may end the dialog here already; the loop then asks nothing.
    lpDialogFunc(hDlg, WM_INITDIALOG, 0, dwInitParam);
    while (!d.ended) {
        // The view is built anew each round, so texts and visibility changed by the last command
        // show up.
        std::optional<int> answer = frontEnd->AnswerDialog(ViewOf(d, hInstance));
        bool valid = false;
        Control* control = answer ? CommandControl(d, *answer, &valid) : nullptr;
        // A missing answer or an unusable command closes the dialog without telling the procedure,
        // and ends the running sheet too.
        if (!valid) {
            psui::platform::sheets::EndRunningSheet();
            SetLastError(ERROR_CANCELLED);
            return -1;
        }
        // The high word of wParam stays 0, the notification code of a button click. lParam is null
        // for a cancel without a usable button.
        lpDialogFunc(hDlg, WM_COMMAND, static_cast<WPARAM>(static_cast<WORD>(*answer)),
                     reinterpret_cast<LPARAM>(control));
    }
    return d.result;
}

BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
    Dialog* d = FindDialog(hDlg);
    if (d == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Only marks the dialog; it stays open, with its handles valid, until the procedure returns to
    // the loop. A second call replaces the result.
    d->ended = true;
    d->result = nResult;
    return TRUE;
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
    Control* c = FindControl(hDlg, nIDDlgItem);
    if (c == nullptr) SetLastError(ERROR_INVALID_HANDLE);
    return reinterpret_cast<HWND>(c);
}

BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, PCWSTR lpString) {
    Control* c = FindControl(hDlg, nIDDlgItem);
    if (c == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A null or integer-id text clears the control.
    c->text = Copy(lpString);
    return TRUE;
}

UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, PWSTR lpString, int cchMax) {
    Control* c = FindControl(hDlg, nIDDlgItem);
    if (c == nullptr || lpString == nullptr || cchMax <= 0) {
        SetLastError(c == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Leaves room for the terminator, which copy does not write: "Letter" with cchMax 4 gives
    // "Let" and returns 3.
    std::size_t n = std::min<std::size_t>(c->text.size(), static_cast<std::size_t>(cchMax) - 1);
    c->text.copy(lpString, n);
    lpString[n] = 0;
    return static_cast<UINT>(n);
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    if (FindDialog(hWnd) != nullptr) return TRUE;  // an open dialog is shown
    Control* c = ControlOf(hWnd);
    if (c == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Returns the former visibility, so FALSE can also mean the control was hidden. Hiding a
    // button also takes it from the commands a user can give.
    BOOL was = c->visible ? TRUE : FALSE;
    c->visible = nCmdShow != SW_HIDE;
    return was;
}

int MessageBoxW(HWND hWnd, PCWSTR lpText, PCWSTR lpCaption, UINT uType) {
    (void)hWnd;
    psui::platform::sheets::FrontEnd* frontEnd = psui::platform::sheets::ActiveFrontEnd();
    if (frontEnd == nullptr) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    struct Button {
        int id;
        const char* text;
    };
    // Indexed by the MB_ type value, so the order is fixed: MB_YESNO is 4 and picks Yes and No.
    static const std::vector<Button> kButtons[] = {
        {{IDOK, "OK"}},
        {{IDOK, "OK"}, {IDCANCEL, "Cancel"}},
        {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}},
        {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}},
        {{IDYES, "Yes"}, {IDNO, "No"}},
        {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}},
    };
    UINT type = uType & MB_TYPEMASK;
    // Types past the table, such as 6, get the single OK button.
    const std::vector<Button>& buttons = kButtons[type < std::size(kButtons) ? type : MB_OK];

    DialogView v;
    v.messageBox = true;
    v.caption = lpCaption != nullptr ? Utf8(Copy(lpCaption)) : "Error";
    v.text = Utf8(Copy(lpText));
    v.style = uType;
    for (const Button& b : buttons) {
        ControlView c;
        c.id = b.id;
        c.kind = "button";
        c.text = b.text;
        v.controls.push_back(std::move(c));
    }
    std::optional<int> answer = frontEnd->AnswerDialog(v);
    // Only an id of a shown button counts. Unlike in a dialog, cancel is refused when the box has
    // no Cancel button, and that ends the running sheet and returns 0.
    if (answer) {
        for (const Button& b : buttons)
            if (b.id == *answer) return b.id;
    }
    psui::platform::sheets::EndRunningSheet();
    SetLastError(ERROR_CANCELLED);
    return 0;
}
