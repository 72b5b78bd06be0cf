// The module's dialog templates, control by control in template order, with
// positions and sizes in dialog units.
#include "resources/dialogs.h"

#include "resources/icons.h"

namespace psui::resources {

namespace {

constexpr int kIdCancel = 2;  // the standard cancel command
constexpr int kIdOk = 1;

// SS_LEFT wraps at word ends, so the height decides how many lines show: 8 units hold one line, 19
// hold two.
constexpr DWORD kText = WS_CHILD | WS_VISIBLE | SS_LEFT;
constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kDefaultButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr DWORD kGroupBox = WS_CHILD | WS_VISIBLE | BS_GROUPBOX;
// With SS_BITMAP the control's text is a bitmap name, not words to show; it must match a name in
// moduleBitmaps.
constexpr DWORD kPicture = WS_CHILD | WS_VISIBLE | SS_BITMAP;

// The four empty texts inside the group box form two rows, y 42 and 54, with names at x 15 and
// selections at x 122. They have ids of their own so that each can be addressed, which the labels
// sharing IDC_STATIC cannot. Template order is also the tab order: Resolve, Cancel, Ignore.
const DIALOGCONTROL kConflictsControls[] = {
    {DLGCLASS_STATIC, IDC_STATIC,
     u"Your current selections have caused the following items to conflict with each other.", 8, 4, 222, 19,
     kText},
    {DLGCLASS_STATIC, IDC_STATIC, u"Item", 15, 23, 15, 8, kText},
    {DLGCLASS_STATIC, IDC_STATIC, u"Current selection", 122, 24, 56, 8, kText},
    {DLGCLASS_BUTTON, IDC_STATIC, u"", 8, 30, 220, 39, kGroupBox},
    {DLGCLASS_STATIC, IDC_CONFLICT_ITEM, u"", 15, 42, 100, 8, kText},
    {DLGCLASS_STATIC, IDC_CONFLICT_FEATURE, u"", 15, 54, 100, 8, kText},
    {DLGCLASS_STATIC, IDC_CONFLICT_ITEM_SEL, u"", 122, 42, 100, 8, kText},
    {DLGCLASS_STATIC, IDC_CONFLICT_OPTION, u"", 122, 54, 100, 8, kText},
    {DLGCLASS_STATIC, IDC_RESOLVE_HINT, u"Click RESOLVE to let system automatically resolve the conflict.", 7, 73,
     207, 8, kText},
    {DLGCLASS_STATIC, IDC_CANCEL_HINT, u"Click CANCEL to return to the previous selection.", 7, 85, 162, 8, kText},
    {DLGCLASS_STATIC, IDC_IGNORE_HINT,
     u"Click IGNORE to stay with the conflicting selection and don't show this message anymore.", 7, 97, 219, 19,
     kText},
    {DLGCLASS_BUTTON, IDC_RESOLVE, u"&Resolve", 96, 116, 40, 14, kButton},
    {DLGCLASS_BUTTON, kIdCancel, u"&Cancel", 141, 116, 40, 14, kButton},
    {DLGCLASS_BUTTON, IDC_IGNORE, u"&Ignore", 186, 116, 40, 14, kButton},
};

// The OK button ends at 214 + 50 = 264 and 157 + 14 = 171, which leaves 7 units to the right and
// below in the 271 by 178 box.
const DIALOGCONTROL kAboutControls[] = {
    {DLGCLASS_STATIC, IDC_ABOUT_LOGO, ABOUT_BITMAP_NAME, 46, 25, 130, 32, kPicture},
    {DLGCLASS_STATIC, IDC_ABOUT_TITLE, u"PostScript Level 2 Printer Driver", 83, 70, 105, 9, kText},
    {DLGCLASS_STATIC, IDC_ABOUT_VERSION, u"Version 4.0 (psui)", 70, 84, 156, 10, kText},
    {DLGCLASS_STATIC, IDC_ABOUT_NOTICE, u"User interface of a PostScript printer driver for Linux.", 78, 105,
     116, 16, kText},
    {DLGCLASS_BUTTON, kIdOk, u"OK", 214, 157, 50, 14, kDefaultButton},
};

// Takes the array by reference so that N is deduced from its type; a plain pointer does not
// compile instead of giving a wrong count.
template <typename T, DWORD N>
constexpr DWORD Count(const T (&)[N]) {
    return N;
}

}  // namespace

// The platform's standard dialog font (no face name) at 8 points.
const DIALOGRESOURCE moduleDialogs[] = {
    {IDD_CONFLICTS, u"Conflicts", DS_SETFONT | DS_MODALFRAME | WS_CAPTION | WS_SYSMENU, nullptr, 8, 35, 26, 234,
     136, kConflictsControls, Count(kConflictsControls)},
    {IDD_ABOUT, u"About PostScript Driver", DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
     nullptr, 8, 0, 0, 271, 178, kAboutControls, Count(kAboutControls)},
};

// Must stay beside the array's definition, since the header declares moduleDialogs without a
// bound. Being a constant expression, it is set before psuiModuleResources copies it.
const DWORD cModuleDialogs = Count(moduleDialogs);

}  // namespace psui::resources
