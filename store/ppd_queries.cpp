// The PPD queries: resolutions, options by name, boolean features and duplex,
// default selections. The constraint questions are in ppd_constraints.cpp.
#include "store/ppd_queries.h"

#include "ppd/parser.h"
#include "store/keyword_number.h"

#include <cstring>

// Answers questions about a loaded image by taking a group from apBuiltinGroups and walking its
// options along pNext. The manual feed, collate and duplex lookups all end in FindOptionByName and
// return the option's invocation string. A group the PPD lacks is an ordinary case and gives null,
// FALSE or the default resolution. Nothing is copied, so returned pointers are good only as long
// as the image.
const char duplexTumbleStr[] = "DuplexTumble";
const char duplexNoTumbleStr[] = "DuplexNoTumble";
const char duplexNoneStr[] = "None";

namespace {

// The hash weeds out most options cheaply; the string compare must still follow, since different
// names can share a hash. A null group or name finds nothing, so callers pass apBuiltinGroups
// entries unchecked.
UIOPTION* FindOptionByName(const UIGROUP* group, const char* name) {
    if (group == nullptr || name == nullptr) return nullptr;
    const DWORD hash = HashKeyword(name);
    for (UIOPTION* o = group->pOptions; o; o = o->pNext)
        if (o->dwHash == hash && o->pstrName && std::strcmp(o->pstrName, name) == 0) return o;
    return nullptr;
}

}  // namespace

DWORD PpdDefaultResolution(const PPDOBJ* ppd) {
    const UIGROUP* group = ppd->apBuiltinGroups[UIGRP_RESOLUTION];
    return group ? group->dwDefault : DEFAULT_RESOLUTION;
}

BOOL CompareResolution(LISTOBJ* option, void* pDpi) {
    // An unnamed option counts as different, which keeps a null out of KeywordLeadingNumber.
    if (option->pstrName == nullptr) return 1;
    return psui::store::KeywordLeadingNumber(option->pstrName) == *static_cast<const LONG*>(pDpi) ? 0 : 1;
}

RESOPTION* PpdFindResolution(const PPDOBJ* ppd, LONG dpi) {
    const UIGROUP* group = ppd->apBuiltinGroups[UIGRP_RESOLUTION];
    if (group == nullptr) return nullptr;
    for (UIOPTION* o = group->pOptions; o; o = o->pNext)
        if (CompareResolution(reinterpret_cast<LISTOBJ*>(o), &dpi) == 0) return static_cast<RESOPTION*>(o);
    return nullptr;
}

UIOPTION* PpdFindUiOptionWithXlation(UIOPTION* options, const char* name, WORD* pIndex) {
    *pIndex = 0xFFFF;
    if (name == nullptr) return nullptr;
    const DWORD hash = HashKeyword(name);
    WORD index = 0;
    // Both tests run on an option before the walk moves on, so the earliest option matching either
    // way wins. The hash covers the keyword only, so the translation is compared directly. A match
    // on the third option sets *pIndex to 2.
    for (UIOPTION* o = options; o; o = o->pNext, ++index) {
        const bool byXlation = o->pstrXlation && std::strcmp(o->pstrXlation, name) == 0;
        const bool byName = o->dwHash == hash && o->pstrName && std::strcmp(o->pstrName, name) == 0;
        if (byXlation || byName) {
            *pIndex = index;
            return o;
        }
    }
    return nullptr;
}

const char* FindBooleanOptionCode(const UIGROUP* group, BOOL bTrue) {
    const UIOPTION* option = FindOptionByName(group, bTrue ? "True" : "False");
    return option ? option->pstrInvocation : nullptr;
}

const char* PpdFindManualFeedCode(const PPDOBJ* ppd, BOOL bTrue) {
    return FindBooleanOptionCode(ppd->apBuiltinGroups[UIGRP_MANUALFEED], bTrue);
}

const char* PpdFindCollateCode(const PPDOBJ* ppd, BOOL bTrue) {
    return FindBooleanOptionCode(ppd->apBuiltinGroups[UIGRP_COLLATE], bTrue);
}

BOOL PpdSupportDuplex(const PPDOBJ* ppd) {
    const UIGROUP* group = ppd->apBuiltinGroups[UIGRP_DUPLEX];
    // A Duplex group without options does not count as support.
    return group && group->pOptions ? TRUE : FALSE;
}

const char* PpdFindDuplexCode(const PPDOBJ* ppd, const char* keyword) {
    const UIOPTION* option = FindOptionByName(ppd->apBuiltinGroups[UIGRP_DUPLEX], keyword);
    return option ? option->pstrInvocation : nullptr;
}

WORD PpdDefaultDocumentStickyFeatures(const PPDOBJ* ppd, BYTE* selections) {
    const UIGROUP* g = ppd->pUiGroups;
    // Entry i belongs to the i-th group of the list. Resolution gets NO_SELECTION because its
    // dwDefault is a dpi value and not an option index: 600 cut to a byte would read as option 88.
    for (WORD i = 0; i < ppd->cGroups && g; ++i, g = g->pNext)
        selections[i] = g->wIndex == UIGRP_RESOLUTION ? NO_SELECTION : static_cast<BYTE>(g->dwDefault);
    return ppd->cGroups;
}
