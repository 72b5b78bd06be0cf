// Name entries are assembled in a local entry and copied whole, so the
// caller's buffer receives exactly one entry's bytes, whatever its alignment.
#include "query/name_entry.h"

#include <cstring>

namespace psui::query {

namespace {

template <DWORD N>
void CopyCut(WCHAR (&entry)[N], const WCHAR* pwstrName) {
    for (DWORD i = 0; pwstrName != nullptr && i + 1 < N && pwstrName[i] != 0; ++i) entry[i] = pwstrName[i];
}

}  // namespace

const char* OptionDisplayName(const UIOPTION* pOption) {
    if (pOption->pstrXlation != nullptr && pOption->pstrXlation[0] != 0) return pOption->pstrXlation;
    return pOption->pstrName != nullptr ? pOption->pstrName : "";
}

void WriteBinNameEntry(WCHAR* pEntry, const char* pstrName) {
    WCHAR entry[CCH_BINNAME_ENTRY] = {};
    CopyStr2Unicode(entry, pstrName != nullptr ? pstrName : "", static_cast<int>(CCH_BINNAME_ENTRY));
    entry[CCH_BINNAME_ENTRY - 1] = 0;
    std::memcpy(pEntry, entry, sizeof entry);
}

void WriteBinNameEntryW(WCHAR* pEntry, const WCHAR* pwstrName) {
    WCHAR entry[CCH_BINNAME_ENTRY] = {};
    CopyCut(entry, pwstrName);
    std::memcpy(pEntry, entry, sizeof entry);
}

void WritePaperNameEntry(WCHAR* pEntry, const WCHAR* pwstrName) {
    WCHAR entry[CCH_PAPERNAME_ENTRY] = {};
    CopyCut(entry, pwstrName);
    std::memcpy(pEntry, entry, sizeof entry);
}

}  // namespace psui::query
