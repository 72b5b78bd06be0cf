// The print spooler's calls and records as the module sees them: printers,
// driver information, printer data values and the forms database. Behind them
// sits the embedded spool store (spool_store.h). Records are laid out as the
// platform lays them out, so that one caller allocation holds a record and the
// strings it points to, as the size-first protocol expects.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>

// The graphics engine's device mode record; defined with the devmode records.
struct DEVMODEW;

// Printer data value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

// Access masks for OpenPrinterW.
constexpr ACCESS_MASK STANDARD_RIGHTS_REQUIRED = 0x000F0000;
constexpr ACCESS_MASK STANDARD_RIGHTS_READ = 0x00020000;
constexpr ACCESS_MASK STANDARD_RIGHTS_WRITE = 0x00020000;
constexpr ACCESS_MASK STANDARD_RIGHTS_EXECUTE = 0x00020000;
constexpr ACCESS_MASK SERVER_ACCESS_ADMINISTER = 0x00000001;
constexpr ACCESS_MASK SERVER_ACCESS_ENUMERATE = 0x00000002;
constexpr ACCESS_MASK PRINTER_ACCESS_ADMINISTER = 0x00000004;
constexpr ACCESS_MASK PRINTER_ACCESS_USE = 0x00000008;
constexpr ACCESS_MASK SERVER_ALL_ACCESS =
    STANDARD_RIGHTS_REQUIRED | SERVER_ACCESS_ADMINISTER | SERVER_ACCESS_ENUMERATE;
constexpr ACCESS_MASK PRINTER_ALL_ACCESS =
    STANDARD_RIGHTS_REQUIRED | PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE;
constexpr ACCESS_MASK PRINTER_READ = STANDARD_RIGHTS_READ | PRINTER_ACCESS_USE;
constexpr ACCESS_MASK PRINTER_WRITE = STANDARD_RIGHTS_WRITE | PRINTER_ACCESS_USE;
constexpr ACCESS_MASK PRINTER_EXECUTE = STANDARD_RIGHTS_EXECUTE | PRINTER_ACCESS_USE;
static_assert(PRINTER_ALL_ACCESS == 0xF000C);

// Form flags.
constexpr DWORD FORM_USER = 0;
constexpr DWORD FORM_BUILTIN = 1;
constexpr DWORD FORM_PRINTER = 2;

// Driver version the store reports in DRIVER_INFO_n.cVersion.
constexpr DWORD PSUI_DRIVER_VERSION = 2;
// The one environment the store knows; a null or empty environment means it.
inline constexpr const WCHAR* PSUI_ENVIRONMENT = u"Linux x86_64";
// DRIVER_INFO_n.pConfigFile: the user-interface module's file name.
inline constexpr const WCHAR* PSUI_CONFIG_FILE = u"libpsui.so";

constexpr DWORD PRINTER_ATTRIBUTE_LOCAL = 0x00000040;

struct PRINTER_DEFAULTSW {
    PWSTR pDatatype;
    DEVMODEW* pDevMode;
    ACCESS_MASK DesiredAccess;
};

struct PRINTER_INFO_2W {
    PWSTR pServerName;
    PWSTR pPrinterName;
    PWSTR pShareName;
    PWSTR pPortName;
    PWSTR pDriverName;
    PWSTR pComment;
    PWSTR pLocation;
    DEVMODEW* pDevMode;  // null when the printer has no default devmode
    PWSTR pSepFile;
    PWSTR pPrintProcessor;
    PWSTR pDatatype;
    PWSTR pParameters;
    PVOID pSecurityDescriptor;
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
};
using PRINTER_INFO_2 = PRINTER_INFO_2W;

struct DRIVER_INFO_2W {
    DWORD cVersion;
    PWSTR pName;
    PWSTR pEnvironment;
    PWSTR pDriverPath;
    PWSTR pDataFile;  // full path of the printer's PPD (the store's copy)
    PWSTR pConfigFile;
};
using DRIVER_INFO_2 = DRIVER_INFO_2W;

struct DRIVER_INFO_3W {
    DWORD cVersion;
    PWSTR pName;
    PWSTR pEnvironment;
    PWSTR pDriverPath;
    PWSTR pDataFile;
    PWSTR pConfigFile;
    PWSTR pHelpFile;        // null when the driver has none
    PWSTR pDependentFiles;  // double-NUL-terminated list
    PWSTR pMonitorName;
    PWSTR pDefaultDataType;
};
using DRIVER_INFO_3 = DRIVER_INFO_3W;

struct FORM_INFO_1W {
    DWORD Flags;  // FORM_USER, FORM_BUILTIN or FORM_PRINTER
    PWSTR pName;
    SIZEL Size;            // thousandths of a millimetre
    RECTL ImageableArea;   // thousandths of a millimetre, from the top left corner
};
using FORM_INFO_1 = FORM_INFO_1W;

// What the spooler hands the driver's upgrade entry point (level 1).
struct DRIVER_UPGRADE_INFO_1W {
    PWSTR pPrinterName;
    PWSTR pOldDriverDirectory;
};
using DRIVER_UPGRADE_INFO_1 = DRIVER_UPGRADE_INFO_1W;

// Events the spooler reports to the driver's printer-event entry point.
constexpr INT PRINTER_EVENT_INITIALIZE = 3;     // the printer was just installed
constexpr INT PRINTER_EVENT_CACHE_REFRESH = 5;  // the spooler refreshes its copy of the printer

static_assert(sizeof(void*) == 8, "the record layouts below are the 64-bit ones");
static_assert(sizeof(PRINTER_DEFAULTSW) == 24);
static_assert(sizeof(DRIVER_UPGRADE_INFO_1W) == 16);
static_assert(offsetof(PRINTER_INFO_2W, pDevMode) == 56);
static_assert(offsetof(PRINTER_INFO_2W, Attributes) == 104);
static_assert(sizeof(PRINTER_INFO_2W) == 136);
static_assert(offsetof(DRIVER_INFO_2W, pDataFile) == 32 && sizeof(DRIVER_INFO_2W) == 48);
static_assert(offsetof(DRIVER_INFO_3W, pHelpFile) == 48 && sizeof(DRIVER_INFO_3W) == 80);
static_assert(offsetof(FORM_INFO_1W, pName) == 8 && offsetof(FORM_INFO_1W, Size) == 16);
static_assert(offsetof(FORM_INFO_1W, ImageableArea) == 24 && sizeof(FORM_INFO_1W) == 40);

// Printers. A null pDefault opens for PRINTER_ACCESS_USE. An unknown printer
// fails with ERROR_INVALID_PRINTER_NAME, whatever the access asked for;
// asking for administration without the right to write the store fails with
// ERROR_ACCESS_DENIED.
BOOL OpenPrinterW(PCWSTR pPrinterName, HANDLE* phPrinter, PRINTER_DEFAULTSW* pDefault);
BOOL ClosePrinter(HANDLE hPrinter);

// Size-first queries: with a buffer too small (or none) these fail with
// ERROR_INSUFFICIENT_BUFFER and set *pcbNeeded; the record and its strings then
// fit in one buffer of that size. pEnvironment null is the default environment.
BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, BYTE* pPrinter, DWORD cbBuf, DWORD* pcbNeeded);
BOOL GetPrinterDriverW(HANDLE hPrinter, PCWSTR pEnvironment, DWORD Level, BYTE* pDriverInfo,
                       DWORD cbBuf, DWORD* pcbNeeded);
// Level 1: the store's driver directory as a NUL-terminated UTF-16 path.
// pName null (or empty) is the local machine.
BOOL GetPrinterDriverDirectoryW(PCWSTR pName, PCWSTR pEnvironment, DWORD Level,
                                BYTE* pDriverDirectory, DWORD cbBuf, DWORD* pcbNeeded);

// Printer data values. These return an error code (ERROR_SUCCESS on success)
// and leave the last error alone. A value larger than nSize gives
// ERROR_MORE_DATA with *pcbNeeded set; an absent value ERROR_FILE_NOT_FOUND.
DWORD GetPrinterDataW(HANDLE hPrinter, PCWSTR pValueName, DWORD* pType, BYTE* pData, DWORD nSize,
                      DWORD* pcbNeeded);
DWORD SetPrinterDataW(HANDLE hPrinter, PCWSTR pValueName, DWORD Type, const BYTE* pData,
                      DWORD cbData);

// The forms database. Paper number n is the n-th record of EnumFormsW.
BOOL EnumFormsW(HANDLE hPrinter, DWORD Level, BYTE* pForm, DWORD cbBuf, DWORD* pcbNeeded,
                DWORD* pcReturned);
BOOL GetFormW(HANDLE hPrinter, PCWSTR pFormName, DWORD Level, BYTE* pForm, DWORD cbBuf,
              DWORD* pcbNeeded);
// Adds at the end; a name already present (case-insensitively) fails with
// ERROR_FILE_EXISTS. Built-in forms can't be added or deleted.
BOOL AddFormW(HANDLE hPrinter, DWORD Level, const BYTE* pForm);
BOOL DeleteFormW(HANDLE hPrinter, PCWSTR pFormName);

// The spooler library's identity switch ("spoolss.dll", looked up by name
// through library_registry.h). RevertToPrinterSelf returns a token for the client's
// identity (never 0 on success); ImpersonatePrinterClient takes it back.
HANDLE RevertToPrinterSelf();
BOOL ImpersonatePrinterClient(HANDLE hToken);
