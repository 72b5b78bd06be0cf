// Temporary bodies so that code written against the store's headers links;
// replaced piece by piece by the real implementations.
#include "store/ppd_cache.h"
#include "store/ppd_image.h"
#include "store/ppd_queries.h"
#include "store/spooler_info.h"

#include <cstdlib>

// Gives fixed answers so that callers link and take their nothing-found paths: loads and option
// lookups return null, saves fail, and the constraint questions rule nothing out. A few bodies do
// use their arguments. MapDevModeDuplexOption chooses between the three duplex keywords, the two
// default-selection functions report the image's group counts, and UnloadPpdFile hands the image
// on to PpdDelete.
BOOL GenerateBpdFilename(WCHAR* bpdPath, const WCHAR*) { bpdPath[0] = 0; return FALSE; }
PackedPpd GetBinaryPpdData(const WCHAR*) { return {}; }
BOOL SaveBinaryPpdData(const WCHAR*, const PackedPpd&) { return FALSE; }
PPDOBJ* PpdCreate(const WCHAR*) { return nullptr; }

constinit CRITICAL_SECTION psuiSemaphore;
HANDLE ghInstance = nullptr;
void InitPpdCache() {}
void FlushPpdCache() {}
PPDOBJ* LoadPpdFile(HANDLE, BOOL) { return nullptr; }
PPDOBJ* LoadPpdFileForPath(const WCHAR*, BOOL) { return nullptr; }
void UnloadPpdFile(PPDOBJ* ppd) { PpdDelete(ppd); }
PpdCacheState GetPpdCacheState() { return {nullptr, 0}; }
void* MyGetPrinter(HANDLE, DWORD) { return nullptr; }
void* MyGetPrinterDriver(HANDLE, DWORD) { return nullptr; }

const char duplexTumbleStr[] = "DuplexTumble";
const char duplexNoTumbleStr[] = "DuplexNoTumble";
const char duplexNoneStr[] = "None";
DWORD PpdDefaultResolution(const PPDOBJ*) { return DEFAULT_RESOLUTION; }
RESOPTION* PpdFindResolution(const PPDOBJ*, LONG) { return nullptr; }
// Nonzero means no match here, which agrees with PpdFindResolution above finding nothing.
BOOL CompareResolution(LISTOBJ*, void*) { return 1; }
// A miss is reported twice, by the null result and by index 0xFFFF, so a caller may test either.
UIOPTION* PpdFindUiOptionWithXlation(UIOPTION*, const char*, WORD* pIndex) {
    *pIndex = 0xFFFF;
    return nullptr;
}
const char* FindBooleanOptionCode(const UIGROUP*, BOOL) { return nullptr; }
const char* PpdFindManualFeedCode(const PPDOBJ*, BOOL) { return nullptr; }
const char* PpdFindCollateCode(const PPDOBJ*, BOOL) { return nullptr; }
BOOL PpdSupportDuplex(const PPDOBJ*) { return FALSE; }
// Horizontal binding flips on the short edge, which a PPD calls tumble; vertical binding is the
// long-edge flip without tumble. Simplex and unknown values fall through to "None".
const char* MapDevModeDuplexOption(SHORT dmDuplex) {
    return dmDuplex == DMDUP_HORIZONTAL ? duplexTumbleStr
           : dmDuplex == DMDUP_VERTICAL ? duplexNoTumbleStr
                                        : duplexNoneStr;
}
const char* PpdFindDuplexCode(const PPDOBJ*, const char*) { return nullptr; }
WORD PpdDefaultDocumentStickyFeatures(const PPDOBJ* ppd, BYTE*) { return ppd->cGroups; }
WORD PpdDefaultPrinterStickyFeatures(const PPDOBJ* ppd, BYTE*) { return ppd->cInstallableGroups; }
// Both outputs are cleared before the FALSE, so a caller that looks at them anyway finds null and
// not an old pointer.
BOOL PpdFindFeatureSelection(const PPDOBJ*, WORD, WORD, UIGROUP** g, UIOPTION** o) {
    *g = nullptr;
    *o = nullptr;
    return FALSE;
}
BOOL FeatureSelectionNone(const PPDOBJ*, WORD, WORD) { return FALSE; }
BOOL SearchUiConstraints(const PPDOBJ*, WORD, WORD, WORD, WORD) { return FALSE; }
BOOL SearchUiConstraintsLinear(const PPDOBJ*, WORD, WORD, WORD, WORD) { return FALSE; }
DWORD PpdFeatureConstrained(const PPDOBJ*, const BYTE*, const BYTE*, WORD, WORD) { return 0; }
#include "store/module_entry.h"
PSUI_EXPORT BOOL DllInitialize(HANDLE, DWORD, void*) { return TRUE; }
