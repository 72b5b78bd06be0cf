// Paper forms: the spooler's forms database against the PPD's page sizes.
// The PPD's page sizes are added to the database once per printer ("Forms?"),
// a devmode's paper is checked against the database, and a form is matched to
// the page size it will print on, with the printable area that results.
#pragma once

#include <string>
#include <vector>

#include "devmode/devmode.h"
#include "platform/spooler/spooler.h"
#include "platform/wintypes.h"
#include "ppd/ppdobj.h"

// "Forms?": 2 once the page sizes are added as printer forms, 0 while re-adding.
inline constexpr const WCHAR* FORMS_VALUE = u"Forms?";
constexpr DWORD FORMS_ADDED = 2;
constexpr DWORD FORMS_READDING = 0;

constexpr int CCHPAPERNAME = 32;

// The result of the devmode form check: the form and its own name storage.
struct FORMBUF {
    FORM_INFO_1W FormInfo;  // FormInfo.pName points at wszName
    WCHAR wszName[CCHFORMNAME];
};

// ValidateDevModeForm results.
constexpr int FORMCHECK_DATABASE = 0;  // a database form; the devmode now names it
constexpr int FORMCHECK_CUSTOM = 1;    // a custom size no database form matches
constexpr int FORMCHECK_NONE = 2;      // no form

// A form as the printer prints it.
struct PRINTERFORM {
    WCHAR wszFormName[CCHFORMNAME];
    char szPaperName[CCHPAPERNAME];  // keyword of the matching page size
    PSREAL psrImgLeft;
    PSREAL psrImgBottom;
    PSREAL psrImgRight;
    PSREAL psrImgTop;
    PSREAL psrWidth;
    PSREAL psrHeight;
    DWORD dwReserved;
    WORD wPpdIndex;  // position of the page size in the PageSize options
};
static_assert(offsetof(PRINTERFORM, szPaperName) == 64);
static_assert(offsetof(PRINTERFORM, psrImgLeft) == 96);
static_assert(offsetof(PRINTERFORM, dwReserved) == 120);
static_assert(offsetof(PRINTERFORM, wPpdIndex) == 124);

// The forms database list (level 1) as one GlobalAlloc block (GlobalFree) and
// its count, or null.
FORM_INFO_1W* GetDatabaseForms(HANDLE hPrinter, DWORD* pcForms);

// The most page sizes one printer adds to the forms database, which all
// printers share and which holds 65,535 forms: one PPD must not fill it.
// Real PPDs have up to a few hundred page sizes.
constexpr DWORD MAX_FORMS_ONE_PRINTER_ADDS = 1000;

// Adds the PPD's page sizes (the first MAX_FORMS_ONE_PRINTER_ADDS with a size)
// as printer forms unless "Forms?" says that was done; always TRUE.
BOOL AddPrinterForms(HANDLE hPrinter, const PPDOBJ* ppd);

// How many of the PPD's page sizes with a size get no form from
// AddPrinterForms because of MAX_FORMS_ONE_PRINTER_ADDS.
DWORD PageSizesLeftWithoutForms(const PPDOBJ* ppd);

// On upgrade: replaces user forms that carry the names of the PPD's page
// sizes by printer forms.
void RemovePrinterForms(HANDLE hPrinter, const PPDOBJ* ppd);

// Finds the form the devmode names and makes its paper fields agree with it.
// The devmode's public part is untrusted (dmFormName need not be terminated).
int ValidateDevModeForm(HANDLE hPrinter, DEVMODEW* pdm, FORMBUF* pFormBuf);

// TRUE when the PPD can print the form; fills pPrinterForm when not null.
// bStrict: a printer form is matched by name only, never by size.
BOOL FormSupportedOnPrinter(const PPDOBJ* ppd, const FORM_INFO_1W* pForm, PRINTERFORM* pPrinterForm,
                            BOOL bStrict);

void FillStandardPrinterFormInfo(PRINTERFORM* pPrinterForm, const FORM_INFO_1W* pForm,
                                 const MEDIAOPTION* pPageSize);
void FillPrinterFormInfoCommon(PRINTERFORM* pPrinterForm, const FORM_INFO_1W* pForm);

namespace psui::devmode {

// A page size's translation, or its keyword when that is missing or empty,
// cut to 31 units: the form name it gets when no other page size has it.
void PageSizeFormName(const MEDIAOPTION* pPageSize, WCHAR wszName[CCHFORMNAME]);

// The form name of every page size of the group, in the group's order, each
// its own (compared without regard to case, as the forms database does):
// PageSizeFormName for the first page size with it; for a later one its
// keyword when that fits and names no other page size, else the name cut to
// make room for "~" and its position (1-based).
std::vector<std::u16string> PageSizeFormNames(const UIGROUP* group);

}  // namespace psui::devmode
