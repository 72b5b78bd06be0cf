// The document sheet's entry points: the classic call with a mode word, the
// advanced page set, the sheet entry the property-sheet library runs, the
// quick path that produces a devmode without showing anything, and the
// callback through which the library reports every change in the sheet.
#pragma once

#include "devmode/devmode.h"
#include "platform/sheets/property_headers.h"
#include "platform/sheets/records.h"
#include "module/export.h"

// The answer to every size query: the driver's whole devmode.
constexpr LONG CB_DOCUMENT_DEVMODE = CB_DRVDEVMODE;

// Mode DrvAdvancedDocumentProperties runs the worker with.
constexpr DWORD DM_ADVANCED_PROMPT = DM_PROMPT | DM_COPY | DM_ADVANCED;

// CB_DOCUMENT_DEVMODE when fMode is 0 or pdmOut is null; else IDOK (1) or
// IDCANCEL (2) as the worker's result is positive or 0, its negative result
// unchanged. pdmOut, when written, must hold CB_DOCUMENT_DEVMODE bytes.
PSUI_EXPORT LONG DrvDocumentProperties(HWND hWnd, HANDLE hPrinter, PWSTR pDeviceName, DEVMODEW* pdmOut,
                                       DEVMODEW* pdmIn, DWORD fMode);

// CB_DOCUMENT_DEVMODE when pdmOut is null; else the sheet with the advanced
// page set: 1 when the worker's result is positive, else 0.
PSUI_EXPORT LONG DrvAdvancedDocumentProperties(HWND hWnd, HANDLE hPrinter, PWSTR pDeviceName, DEVMODEW* pdmOut,
                                               DEVMODEW* pdmIn);

// The sheet entry (PFNPROPSHEETUI). pPSUIInfo null: the quick path for the
// DOCUMENTPROPERTYHEADER in lParam. 1 for success, -1 for failure.
PSUI_EXPORT LONG DrvDocumentPropertySheets(PROPSHEETUI_INFO* pPSUIInfo, LPARAM lParam);

// The worker: with DM_PROMPT the sheet through the library (the result the
// library stores, -1 when it can't be run), else SimpleDocumentProperties.
LONG PsDocumentProperties(HWND hWnd, HANDLE hPrinter, PWSTR pDeviceName, DEVMODEW* pdmOut, DEVMODEW* pdmIn,
                          DWORD fMode);

// Sets cbOut; CB_DOCUMENT_DEVMODE for a size query, -1 when no instance can
// be opened, else 1 with the merged devmode written when the mode asks.
LONG SimpleDocumentProperties(DOCUMENTPROPERTYHEADER* pDPHdr);

// The document sheet's pfnCallBack: one of the CPSUICB_ACTION_* answers.
LONG DocumentPropertyCallback(CPSUICBPARAM* pCBParam);
