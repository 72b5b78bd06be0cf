// Dialog templates as a module registers them with its resources: the
// dialog's frame and its controls, positions and sizes in dialog units, in
// template order. The dialog manager builds each open dialog from a copy.
#pragma once

#include "platform/wintypes.h"

// Control classes.
constexpr WORD DLGCLASS_BUTTON = 0x0080;  // push button, default push button, group box
constexpr WORD DLGCLASS_STATIC = 0x0082;  // text, or a picture (SS_BITMAP, SS_ICON)

// Window styles (dialog and controls).
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
// Dialog styles.
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
// Button styles (low bits of a button's style).
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_GROUPBOX = 0x0007;
constexpr DWORD BS_TYPEMASK = 0x000F;
// Static styles (low bits of a static control's style).
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_ICON = 0x0003;
constexpr DWORD SS_BITMAP = 0x000E;
constexpr DWORD SS_TYPEMASK = 0x001F;

// Id of a control that the dialog procedure never addresses.
constexpr int IDC_STATIC = -1;

struct DIALOGCONTROL {
    WORD wClass;             // DLGCLASS_*
    int id;                  // IDC_STATIC for none
    PCWSTR pText;            // the text; for a picture the resource name of its bitmap
    SHORT x, y, cx, cy;      // dialog units
    DWORD style;             // WS_*, BS_* or SS_*; every control starts visible
};

struct DIALOGRESOURCE {
    UINT uId;                // the dialog's resource number
    PCWSTR pCaption;
    DWORD style;             // WS_*, DS_*
    PCWSTR pFontName;        // with DS_SETFONT; null for the standard dialog font
    WORD wPointSize;
    SHORT x, y, cx, cy;      // dialog units
    const DIALOGCONTROL* pControls;
    DWORD cControls;
};
