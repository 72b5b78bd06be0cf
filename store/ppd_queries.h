// Questions the rest of the module asks a loaded PPD image: resolutions,
// duplex, collate and manual feed, options by form name, default selections,
// and whether a choice is ruled out by the PPD's constraints. Read-only on the
// image, no lock needed.
#pragma once

#include "ppd/ppdobj.h"

// Constraint result: 0 when a choice is allowed, else the ruling feature's
// selected option (bits 0-7), its feature number (bits 8-15) and its kind.
constexpr DWORD CONSTRAINT_OPTION_MASK = 0x000000FF;
constexpr DWORD CONSTRAINT_FEATURE_MASK = 0x0000FF00;
constexpr int CONSTRAINT_FEATURE_SHIFT = 8;
constexpr DWORD CONSTRAINT_INSTALLABLE = 0x00010000;
constexpr DWORD CONSTRAINT_DOCUMENT = 0x00020000;
constexpr BYTE NO_SELECTION = 0xFF;  // a selection array's "nothing chosen"
// The records keep at most this many selections of each kind (the devmode's
// aFeatures, PRINTERDATA.aFeatures): features past them have no selection
// and take no part in the constraint questions.
constexpr WORD MAX_SELECTIONS = 64;

constexpr DWORD DEFAULT_RESOLUTION = 300;

// The Duplex option keywords.
extern const char duplexTumbleStr[];    // "DuplexTumble"
extern const char duplexNoTumbleStr[];  // "DuplexNoTumble"
extern const char duplexNoneStr[];      // "None"

// Resolution
DWORD PpdDefaultResolution(const PPDOBJ* ppd);
RESOPTION* PpdFindResolution(const PPDOBJ* ppd, LONG dpi);
BOOL CompareResolution(LISTOBJ* option, void* pDpi);  // pDpi: const LONG*; 0 on a match

// Options by form name (translation first, then keyword; exact).
UIOPTION* PpdFindUiOptionWithXlation(UIOPTION* options, const char* name, WORD* pIndex);

// Boolean features and duplex
const char* FindBooleanOptionCode(const UIGROUP* group, BOOL bTrue);
const char* PpdFindManualFeedCode(const PPDOBJ* ppd, BOOL bTrue);
const char* PpdFindCollateCode(const PPDOBJ* ppd, BOOL bTrue);
BOOL PpdSupportDuplex(const PPDOBJ* ppd);
const char* PpdFindDuplexCode(const PPDOBJ* ppd, const char* keyword);

// Default selections; both return the number of bytes written.
WORD PpdDefaultDocumentStickyFeatures(const PPDOBJ* ppd, BYTE* selections);  // cGroups bytes
WORD PpdDefaultPrinterStickyFeatures(const PPDOBJ* ppd, BYTE* selections);   // cInstallableGroups bytes

// Constraints. Feature numbers are positions in the sorted group list.
BOOL PpdFindFeatureSelection(const PPDOBJ* ppd, WORD feature, WORD option, UIGROUP** ppGroup,
                             UIOPTION** ppOption);
BOOL FeatureSelectionNone(const PPDOBJ* ppd, WORD feature, WORD option);
BOOL SearchUiConstraints(const PPDOBJ* ppd, WORD feature1, WORD option1, WORD feature2, WORD option2);

namespace psui::store {

// The plain walk over the whole constraint array; SearchUiConstraints gives the
// same answers through the image's index when it has one.
BOOL SearchUiConstraintsLinear(const PPDOBJ* ppd, WORD feature1, WORD option1, WORD feature2,
                               WORD option2);

}  // namespace psui::store

// With documentSelections, feature is a document feature's number; without
// (null), the position of an installable feature among the installable ones.
DWORD PpdFeatureConstrained(const PPDOBJ* ppd, const BYTE* printerSelections,
                            const BYTE* documentSelections, WORD feature, WORD option);
