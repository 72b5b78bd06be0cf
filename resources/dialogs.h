// The module's two dialog templates, "Conflicts" and the About box, and the
// control ids their dialog procedures address.
#pragma once

#include "platform/dialogs/dialog_template.h"

// The conflicts dialog. The Cancel button is the standard IDCANCEL (2).
constexpr UINT IDD_CONFLICTS = 100;
constexpr int IDC_IGNORE = 101;             // push button "&Ignore"
constexpr int IDC_CONFLICT_ITEM = 102;      // first item's name
constexpr int IDC_CONFLICT_ITEM_SEL = 103;  // first item's selection
constexpr int IDC_CONFLICT_FEATURE = 104;   // conflicting feature's name
constexpr int IDC_CONFLICT_OPTION = 105;    // conflicting feature's selection
constexpr int IDC_CANCEL_HINT = 106;
constexpr int IDC_IGNORE_HINT = 107;
constexpr int IDC_RESOLVE = 108;  // push button "&Resolve"
constexpr int IDC_RESOLVE_HINT = 109;

// The About box. Its OK button is the standard IDOK (1).
constexpr UINT IDD_ABOUT = 300;
constexpr int IDC_ABOUT_LOGO = 301;
constexpr int IDC_ABOUT_TITLE = 302;
constexpr int IDC_ABOUT_VERSION = 303;
constexpr int IDC_ABOUT_NOTICE = 304;

namespace psui::resources {

extern const DIALOGRESOURCE moduleDialogs[];
extern const DWORD cModuleDialogs;

}  // namespace psui::resources
