// The print-job acceptance check: whether a spooled job's devmode can print
// on the printer as configured, and if not, the reason text for the spooler.
#pragma once

#include "module/export.h"
#include "platform/wintypes.h"
#include "ppd/ppdobj.h"
#include "query/dq_printf.h"

struct DEVMODEW;
struct DRVDEVMODE;

// The spooler's question about one job.
struct DEVQUERYPRINT_INFO {
    WORD cbSize;  // size of this record
    WORD Level;   // 1
    HANDLE hPrinter;
    const DEVMODEW* pDevMode;  // the job's devmode, may be null
    WCHAR* pszErrorStr;        // receives the reason, cut to cchErrorStr
    DWORD cchErrorStr;         // size of pszErrorStr in characters
    DWORD cchNeeded;           // receives the characters the whole reason needs
};

// Reason texts, string resources of the module.
constexpr UINT IDS_DQPERR_PARAM_EXTRA = 300;
constexpr UINT IDS_DQPERR_PARAM_DUPLEX = 301;
constexpr UINT IDS_DQPERR_PARAM_COLOR = 302;
constexpr UINT IDS_DQPERR_RESOLUTION = 303;
constexpr UINT IDS_DQPERR_PARAM_COPIES = 304;
constexpr UINT IDS_DQPERR_PARAM_SCALE = 305;
constexpr UINT IDS_DQPERR_PARAM_ORIENTATION = 306;
constexpr UINT IDS_DQPERR_DEVMODE = 307;
constexpr UINT IDS_DQPERR_FORM_UNSUPPORTED = 308;
constexpr UINT IDS_DQPERR_FORM_NOT_LOADED = 309;
constexpr UINT IDS_DQPERR_COLOR_ON_MONO = 310;
constexpr UINT IDS_DQPERR_FORM_NOT_IN_TRAY = 311;
constexpr UINT IDS_DQPERR_FORM_NOT_IN_MANUAL = 312;
constexpr UINT IDS_DQPERR_FEATURE_CONFLICT = 313;
constexpr UINT IDS_DQPERR_PPD = 314;
constexpr UINT IDS_DQPERR_MEMORY = 315;
constexpr UINT IDS_DQPERR_FORM_TRAY = 316;  // a format: form name, tray name
constexpr UINT IDS_DQPERR_CUSTOM_SIZE = 317;

// TRUE when the job can print; FALSE with the reason in pszErrorStr and its
// needed length in cchNeeded.
PSUI_EXPORT BOOL DevQueryPrintEx(DEVQUERYPRINT_INFO* pInfo);

// The paper checks on the job's merged devmode; on failure the reason has
// been written and the result is FALSE.
BOOL QueryPrintForm(DEVQUERYPRINT_INFO* pInfo, const PPDOBJ* ppd, DRVDEVMODE* pdm);

// TRUE when no document feature selection of pdm is ruled out by the PPD's
// constraints, given the printer's installed options. Writes no reason.
BOOL QueryPrinterFeatures(DEVQUERYPRINT_INFO* pInfo, const PPDOBJ* ppd, DRVDEVMODE* pdm);
