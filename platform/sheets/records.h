// Records, constants and entry point of the common property-sheet library, as
// a module that shows its settings through it fills and reads them.
//
// Layout. The library's published sizes (the cbSize values below) are those
// of the 32-bit platform, where every pointer, handle and pointer-sized
// integer takes 4 bytes. We build for 64 bits with native pointers, so our
// records are larger; the field order is ours. Each record lists, beside its
// static_asserts, how its 32-bit size is made up. The cbSize fields still
// carry the published values: the module stores them and the host checks them
// (kCbComPropSheetUi ... kCbExtChkBox), so a record filled for another
// version is refused rather than misread.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>

using HINSTANCE = HANDLE;

struct OPTITEM;
struct CPSUICBPARAM;
struct PROPSHEETUI_INFO;
// A caller-defined page; only the predefined page sets (CPSUI_PDLGPAGE_*) are
// supported, and those are small integers stored in the pointer.
struct DLGPAGE;

// --- Sizes the module writes into cbSize -------------------------------------

constexpr WORD kCbComPropSheetUi = 64;
constexpr WORD kCbOptItem = 52;
constexpr WORD kCbOptType = 32;
constexpr WORD kCbOptParam = 24;
constexpr WORD kCbExtChkBox = 36;

// --- Function types -----------------------------------------------------------

// The item callback of a sheet: one of the CPSUICB_ACTION_* answers.
using _CPSUICALLBACK = LONG (*)(CPSUICBPARAM* pCBParam);
// The library's service function, handed to the sheet entry with its handle.
using PFNCOMPROPSHEET = LONG_PTR (*)(HANDLE hComPropSheet, UINT Function, LPARAM lParam1,
                                     LPARAM lParam2);
// A sheet entry: called once per PROPSHEETUI_REASON_*; 1 or more for success,
// negative for failure.
using PFNPROPSHEETUI = LONG (*)(PROPSHEETUI_INFO* pPSUIInfo, LPARAM lParam);

// --- Choices ------------------------------------------------------------------

// One choice of an option type. For TVOT_UDARROW the first choice carries the
// suffix text (pData) and its icon, the second the range: lowest value in
// IconID, highest in lParam.
struct OPTPARAM {
    WORD cbSize;             // kCbOptParam
    BYTE Flags;              // OPTPF_*
    BYTE Style;
    DWORD dwReserved[2];
    PWSTR pData;             // string id (< 0x10000) or UTF-16 text
    ULONG_PTR IconID;
    LPARAM lParam;
};
// 32-bit: 4 (cbSize, Flags, Style) + 8 (dwReserved) + 3 x 4 (pData, IconID, lParam) = 24.
static_assert(sizeof(OPTPARAM) == 40 && offsetof(OPTPARAM, pData) == 16 &&
              offsetof(OPTPARAM, IconID) == 24 && offsetof(OPTPARAM, lParam) == 32);

constexpr BYTE OPTPF_HIDE = 0x01;
constexpr BYTE OPTPF_DISABLED = 0x02;
constexpr BYTE OPTPF_OVERLAY_WARNING_ICON = 0x08;

// --- Option types -------------------------------------------------------------

struct OPTTYPE {
    WORD cbSize;             // kCbOptType
    BYTE Type;               // TVOT_*
    BYTE Flags;
    WORD Count;              // choices in pOptParam
    WORD BegCtrlID;
    WORD Style;              // OTS_*
    WORD wReserved[3];
    DWORD dwReserved[3];
    OPTPARAM* pOptParam;
};
// 32-bit: 8 (cbSize .. BegCtrlID) + 8 (Style, wReserved) + 12 (dwReserved) + 4 (pOptParam) = 32.
static_assert(sizeof(OPTTYPE) == 40 && offsetof(OPTTYPE, Count) == 4 &&
              offsetof(OPTTYPE, Style) == 8 && offsetof(OPTTYPE, pOptParam) == 32);

constexpr BYTE TVOT_2STATES = 0;
constexpr BYTE TVOT_3STATES = 1;
constexpr BYTE TVOT_UDARROW = 2;
constexpr BYTE TVOT_LISTBOX = 5;

// The library sorts the choices of a list by their texts for display; the
// selection stays an index into pOptParam.
constexpr WORD OTS_LBCB_SORT = 0x0001;

// --- Extended check box of an item ----------------------------------------------

struct EXTCHKBOX {
    WORD cbSize;             // kCbExtChkBox
    WORD Flags;
    WORD wReserved[4];
    DWORD dwReserved[2];
    PWSTR pTitle;            // beside the box
    PWSTR pSeparator;        // between the selection and pCheckedName
    PWSTR pCheckedName;      // shown after the selection while checked
    ULONG_PTR IconID;
};
// 32-bit: 4 (cbSize, Flags) + 8 (wReserved) + 8 (dwReserved) + 4 x 4 (texts, IconID) = 36.
static_assert(sizeof(EXTCHKBOX) == 56 && offsetof(EXTCHKBOX, pTitle) == 24 &&
              offsetof(EXTCHKBOX, IconID) == 48);

// --- Items --------------------------------------------------------------------

struct OPTITEM {
    WORD cbSize;             // kCbOptItem
    BYTE Level;              // 1 top level; n hangs under the nearest earlier item of level n-1
    BYTE DlgPageIdx;
    DWORD Flags;             // OPTIF_*
    LONG Sel;                // choice index; the number itself for TVOT_UDARROW;
                             // the icon id for an item without option type (a heading)
    DWORD HelpIndex;
    BYTE DMPubID;            // DMPUB_*
    BYTE UserItemID;
    WORD wReserved;
    DWORD dwReserved[4];
    ULONG_PTR UserData;      // the module's own
    PWSTR pName;             // string id (< 0x10000) or UTF-16 text
    EXTCHKBOX* pExtChkBox;
    OPTTYPE* pOptType;       // null for a heading
};
// 32-bit: 4 (cbSize, Level, DlgPageIdx) + 4 (Flags) + 4 (Sel) + 4 (HelpIndex)
//   + 4 (DMPubID, UserItemID, wReserved) + 16 (dwReserved) + 4 x 4 (UserData, pName,
//   pExtChkBox, pOptType) = 52.
static_assert(sizeof(OPTITEM) == 72 && offsetof(OPTITEM, Flags) == 4 &&
              offsetof(OPTITEM, Sel) == 8 && offsetof(OPTITEM, DMPubID) == 16 &&
              offsetof(OPTITEM, UserData) == 40 && offsetof(OPTITEM, pOptType) == 64);

constexpr DWORD OPTIF_COLLAPSE = 0x0001;
constexpr DWORD OPTIF_HIDE = 0x0002;
constexpr DWORD OPTIF_CALLBACK = 0x0004;
constexpr DWORD OPTIF_CHANGED = 0x0008;
constexpr DWORD OPTIF_CHANGEONCE = 0x0010;
constexpr DWORD OPTIF_DISABLED = 0x0020;
constexpr DWORD OPTIF_ECB_CHECKED = 0x0040;
constexpr DWORD OPTIF_EXT_HIDE = 0x0080;
constexpr DWORD OPTIF_EXT_DISABLED = 0x0100;

// Items the standard document pages show in their own places (DMPubID).
constexpr BYTE DMPUB_NONE = 0;
constexpr BYTE DMPUB_ORIENTATION = 1;
constexpr BYTE DMPUB_SCALE = 2;
constexpr BYTE DMPUB_COPIES_COLLATE = 3;
constexpr BYTE DMPUB_DEFSOURCE = 4;
constexpr BYTE DMPUB_PRINTQUALITY = 5;
constexpr BYTE DMPUB_COLOR = 6;
constexpr BYTE DMPUB_DUPLEX = 7;
constexpr BYTE DMPUB_TTOPTION = 8;
constexpr BYTE DMPUB_FORMNAME = 9;

// --- The sheet ----------------------------------------------------------------

struct COMPROPSHEETUI {
    WORD cbSize;             // kCbComPropSheetUi
    WORD Flags;              // CPSUIF_*
    WORD CallerVersion;
    WORD OptItemVersion;
    HINSTANCE hInstCaller;   // resolves the module's string ids
    PWSTR pCallerName;       // string id or text
    PWSTR pOptItemName;      // string id or text
    ULONG_PTR IconID;
    PWSTR pHelpFile;
    _CPSUICALLBACK pfnCallBack;
    ULONG_PTR UserData;      // handed back in every CPSUICBPARAM
    OPTITEM* pOptItem;
    DLGPAGE* pDlgPage;       // CPSUI_PDLGPAGE_*
    WORD cOptItem;
    WORD cDlgPage;
    DWORD dwReserved[4];
};
// 32-bit: 8 (cbSize .. OptItemVersion) + 9 x 4 (hInstCaller .. pDlgPage)
//   + 4 (cOptItem, cDlgPage) + 16 (dwReserved) = 64.
static_assert(sizeof(COMPROPSHEETUI) == 104 && offsetof(COMPROPSHEETUI, hInstCaller) == 8 &&
              offsetof(COMPROPSHEETUI, pfnCallBack) == 48 &&
              offsetof(COMPROPSHEETUI, pDlgPage) == 72 && offsetof(COMPROPSHEETUI, cOptItem) == 80);

constexpr WORD CPSUIF_UPDATE_PERMISSION = 0x0001;
constexpr WORD CPSUIF_ABOUT_CALLBACK = 0x0004;

// Predefined page sets, stored as the value of pDlgPage.
constexpr ULONG_PTR CPSUI_PDLGPAGE_DOCPROP = 1;
constexpr ULONG_PTR CPSUI_PDLGPAGE_ADVDOCPROP = 2;
constexpr ULONG_PTR CPSUI_PDLGPAGE_PRINTERPROP = 3;

// --- Item callback ------------------------------------------------------------

struct CPSUICBPARAM {
    WORD cbSize;             // sizeof(CPSUICBPARAM)
    WORD Reason;             // CPSUICB_REASON_*
    WORD cOptItem;
    WORD Flags;
    LONG OldSel;             // SEL_CHANGED: the selection before the change
    HWND hDlg;               // the sheet's window: owner of the module's dialogs
    OPTITEM* pOptItem;       // all items
    OPTITEM* pCurItem;       // the item concerned; null for APPLYNOW, ITEMS_REVERTED, ABOUT
    ULONG_PTR UserData;      // COMPROPSHEETUI.UserData
    ULONG_PTR Result;        // set by the callback on APPLYNOW (CPSUI_OK)
};
// 32-bit: 8 (cbSize .. Flags) + 4 (OldSel) + 5 x 4 (hDlg .. Result) = 32.
static_assert(sizeof(CPSUICBPARAM) == 56 && offsetof(CPSUICBPARAM, OldSel) == 8 &&
              offsetof(CPSUICBPARAM, hDlg) == 16 && offsetof(CPSUICBPARAM, Result) == 48);

constexpr WORD CPSUICB_REASON_SEL_CHANGED = 0;
constexpr WORD CPSUICB_REASON_ECB_CHANGED = 2;
constexpr WORD CPSUICB_REASON_EXTPUSH = 5;
constexpr WORD CPSUICB_REASON_APPLYNOW = 6;
constexpr WORD CPSUICB_REASON_ITEMS_REVERTED = 8;
constexpr WORD CPSUICB_REASON_ABOUT = 9;

constexpr LONG CPSUICB_ACTION_NONE = 0;
constexpr LONG CPSUICB_ACTION_OPTIF_CHANGED = 1;  // redraw the items flagged OPTIF_CHANGED
constexpr LONG CPSUICB_ACTION_REINIT_ITEMS = 2;   // redraw every item
constexpr LONG CPSUICB_ACTION_NO_APPLY_EXIT = 3;  // APPLYNOW: refuse, the sheet stays open
constexpr LONG CPSUICB_ACTION_ITEMS_APPLIED = 4;  // APPLYNOW: applied, the sheet closes

// --- Sheet entry --------------------------------------------------------------

struct PROPSHEETUI_INFO {
    WORD cbSize;             // sizeof(PROPSHEETUI_INFO)
    WORD Version;
    WORD Flags;
    WORD Reason;             // PROPSHEETUI_REASON_*
    HANDLE hComPropSheet;
    PFNCOMPROPSHEET pfnComPropSheet;
    LPARAM lParamInit;       // the lParam of CommonPropertySheetUIW
    ULONG_PTR UserData;      // the entry's own, kept from call to call
    ULONG_PTR Result;        // the entry's result; goes to *pResult at the end
};
// 32-bit: 8 (cbSize .. Reason) + 5 x 4 = 28.
static_assert(sizeof(PROPSHEETUI_INFO) == 48 && offsetof(PROPSHEETUI_INFO, hComPropSheet) == 8 &&
              offsetof(PROPSHEETUI_INFO, Result) == 40);

constexpr WORD PROPSHEETUI_INFO_VERSION = 0x0100;

constexpr WORD PROPSHEETUI_REASON_INIT = 0;
constexpr WORD PROPSHEETUI_REASON_GET_INFO_HEADER = 1;
constexpr WORD PROPSHEETUI_REASON_DESTROY = 2;
constexpr WORD PROPSHEETUI_REASON_SET_RESULT = 3;

// The lParam of PROPSHEETUI_REASON_GET_INFO_HEADER: the sheet window's title and icon.
struct PROPSHEETUI_INFO_HEADER {
    WORD cbSize;             // sizeof(PROPSHEETUI_INFO_HEADER)
    WORD Flags;              // PSUIHDRF_*
    PWSTR pTitle;            // string id of hInst, or text
    HWND hWndParent;
    HINSTANCE hInst;
    ULONG_PTR IconID;
};
// 32-bit: 4 (cbSize, Flags) + 4 x 4 = 20.
static_assert(sizeof(PROPSHEETUI_INFO_HEADER) == 40 &&
              offsetof(PROPSHEETUI_INFO_HEADER, pTitle) == 8 &&
              offsetof(PROPSHEETUI_INFO_HEADER, IconID) == 32);

constexpr WORD PSUIHDRF_NOAPPLYNOW = 0x0002;
constexpr WORD PSUIHDRF_PROPTITLE = 0x0004;  // the title gets " Properties" appended

// The lParam of PROPSHEETUI_REASON_SET_RESULT.
struct SETRESULT_INFO {
    WORD cbSize;             // sizeof(SETRESULT_INFO)
    WORD wReserved;
    HANDLE hSetResult;       // the page set the result is for
    LRESULT Result;          // CPSUI_OK or CPSUI_CANCEL
};
// 32-bit: 4 + 4 + 4 = 12.
static_assert(sizeof(SETRESULT_INFO) == 24 && offsetof(SETRESULT_INFO, Result) == 16);

constexpr LRESULT CPSUI_CANCEL = 0;
constexpr LRESULT CPSUI_OK = 1;

// --- Service functions (PFNCOMPROPSHEET) ------------------------------------------

// lParam1: the COMPROPSHEETUI; lParam2: address of a DWORD that receives the
// number of pages added, or 0. Answers a page handle, 0 on failure.
constexpr UINT CPSFUNC_ADD_PCOMPROPSHEETUIW = 3;
// lParam1: a WCHAR buffer; lParam2: its size in characters in the low 16 bits,
// the IDS_CPSUI_* id in the high 16. Answers the characters copied without the
// terminator, 0 for an unknown id (the buffer is then empty).
constexpr UINT CPSFUNC_LOAD_CPSUI_STRINGW = 12;

// --- The library's own strings and icons --------------------------------------
// Ids below these ranges are the caller's (through hInstCaller).

constexpr UINT IDS_CPSUI_STRID_FIRST = 64700;
constexpr UINT IDS_CPSUI_PROPERTIES = 64700;
constexpr UINT IDS_CPSUI_OK = 64701;
constexpr UINT IDS_CPSUI_CANCEL = 64702;
constexpr UINT IDS_CPSUI_UNDO = 64703;
constexpr UINT IDS_CPSUI_ABOUT = 64704;
constexpr UINT IDS_CPSUI_STANDARD = 64705;
constexpr UINT IDS_CPSUI_ADVANCED = 64706;
constexpr UINT IDS_CPSUI_PERCENT = 64711;
constexpr UINT IDS_CPSUI_NO = 64728;
constexpr UINT IDS_CPSUI_YES = 64729;
constexpr UINT IDS_CPSUI_NONE = 64734;
constexpr UINT IDS_CPSUI_ORIENTATION = 64738;
constexpr UINT IDS_CPSUI_SCALING = 64739;
constexpr UINT IDS_CPSUI_RESOLUTION = 64743;
constexpr UINT IDS_CPSUI_DUPLEX = 64745;
constexpr UINT IDS_CPSUI_TTOPTION = 64746;
constexpr UINT IDS_CPSUI_FORMNAME = 64747;
constexpr UINT IDS_CPSUI_PORTRAIT = 64753;
constexpr UINT IDS_CPSUI_LANDSCAPE = 64754;
constexpr UINT IDS_CPSUI_ROT_LAND = 64755;
constexpr UINT IDS_CPSUI_COLLATE = 64756;
constexpr UINT IDS_CPSUI_COLLATED = 64757;
constexpr UINT IDS_CPSUI_FORMSOURCE = 64758;
constexpr UINT IDS_CPSUI_LONG_SIDE = 64770;
constexpr UINT IDS_CPSUI_SHORT_SIDE = 64771;
constexpr UINT IDS_CPSUI_TT_DOWNLOADSOFT = 64773;
constexpr UINT IDS_CPSUI_TT_SUBDEV = 64775;
constexpr UINT IDS_CPSUI_FORM_TRAY_ASSIGN = 64798;
constexpr UINT IDS_CPSUI_SOURCE = 64812;
constexpr UINT IDS_CPSUI_COPIES = 64831;

constexpr UINT IDI_CPSUI_ICONID_FIRST = 64000;
constexpr UINT IDI_CPSUI_EMPTY = 64000;
constexpr UINT IDI_CPSUI_NO = 64007;
constexpr UINT IDI_CPSUI_YES = 64008;
constexpr UINT IDI_CPSUI_ENVELOPE = 64010;
constexpr UINT IDI_CPSUI_MEM = 64011;
constexpr UINT IDI_CPSUI_TT_DOWNLOADSOFT = 64019;
constexpr UINT IDI_CPSUI_TT_SUBDEV = 64021;
constexpr UINT IDI_CPSUI_PORTRAIT = 64022;
constexpr UINT IDI_CPSUI_LANDSCAPE = 64023;
constexpr UINT IDI_CPSUI_ROT_LAND = 64024;
constexpr UINT IDI_CPSUI_PAPER_TRAY = 64026;
constexpr UINT IDI_CPSUI_COLLATE = 64030;
constexpr UINT IDI_CPSUI_DUPLEX_NONE = 64031;
constexpr UINT IDI_CPSUI_DUPLEX_HORZ = 64032;
constexpr UINT IDI_CPSUI_DUPLEX_VERT = 64033;
constexpr UINT IDI_CPSUI_RES_DRAFT = 64035;
constexpr UINT IDI_CPSUI_RES_LOW = 64036;
constexpr UINT IDI_CPSUI_RES_MEDIUM = 64037;
constexpr UINT IDI_CPSUI_RES_HIGH = 64038;
constexpr UINT IDI_CPSUI_SCALING = 64045;
constexpr UINT IDI_CPSUI_COPY = 64046;
constexpr UINT IDI_CPSUI_STD_FORM = 64054;
constexpr UINT IDI_CPSUI_FORMTRAYASSIGN = 64076;
constexpr UINT IDI_CPSUI_FORMSOURCE = 64077;
constexpr UINT IDI_CPSUI_INSTALLABLE_OPTION = 64078;
constexpr UINT IDI_CPSUI_FONTSUB = 64081;
constexpr UINT IDI_CPSUI_POSTSCRIPT = 64082;

// --- Entry point ----------------------------------------------------------------

// Runs a property sheet: calls pfnPropSheetUI with PROPSHEETUI_REASON_INIT
// (lParamInit = lParam), GET_INFO_HEADER, lets the installed front end work
// on the page the entry added, then SET_RESULT and DESTROY. Stores the
// entry's final PROPSHEETUI_INFO.Result in *pResult (when not null) and
// returns it (0 or more). Returns -1 with nothing stored when no front end is
// installed or it cannot run, when the entry fails INIT or adds no page, or
// when the front end ends the run with an error (then last error
// ERROR_CANCELLED; the front end says why).
// Reached through the library registry as "compstui.dll".
LONG CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam,
                            DWORD* pResult);
