// Paper enumeration over the forms database. The forms list comes from the
// spooler, so a form without a name is listed with an empty one rather than
// trusted to have one.
#include "query/paper_enum.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "devmode/forms.h"
#include "query/device_caps.h"
#include "query/name_entry.h"

namespace {

constexpr LONG kMaxExtent = 0x7FFF;

template <typename T>
void WriteEntry(T* pOut, DWORD index, const T& value) {
    if (pOut != nullptr) std::memcpy(reinterpret_cast<BYTE*>(pOut) + index * sizeof(T), &value, sizeof(T));
}

LONG TenthsOfMillimetre(LONG microns) {
    return microns / 100;
}

}  // namespace

DWORD PsEnumPaperSizes(const PPDOBJ* ppd, const FORM_INFO_1* pForms, DWORD cForms, WCHAR* pPaperNames,
                       WORD* pPapers, PAPERSIZEENTRY* pPaperSizes, WORD* pPaperIndices) {
    DWORD count = 0;
    for (DWORD i = 0; i < cForms; ++i) {
        const FORM_INFO_1& form = pForms[i];
        PRINTERFORM printerForm{};
        if (!FormSupportedOnPrinter(ppd, &form, pPaperIndices != nullptr ? &printerForm : nullptr, TRUE))
            continue;
        WriteEntry(pPaperSizes, count,
                   PAPERSIZEENTRY{TenthsOfMillimetre(form.Size.cx), TenthsOfMillimetre(form.Size.cy)});
        if (pPaperNames != nullptr)
            psui::query::WritePaperNameEntry(pPaperNames + count * CCH_PAPERNAME_ENTRY, form.pName);
        WriteEntry(pPapers, count, static_cast<WORD>(i + 1));
        WriteEntry(pPaperIndices, count, printerForm.wPpdIndex);
        ++count;
    }
    return count;
}

DWORD PsCalcMinMaxExtent(PVOID /*pOutput*/, const PPDOBJ* ppd, const FORM_INFO_1* pForms, DWORD cForms,
                         WORD wCapability) {
    LONG minWidth = std::numeric_limits<LONG>::max(), minHeight = std::numeric_limits<LONG>::max();
    LONG maxWidth = 0, maxHeight = 0;
    for (DWORD i = 0; i < cForms; ++i) {
        if (!FormSupportedOnPrinter(ppd, &pForms[i], nullptr, FALSE)) continue;
        LONG width = TenthsOfMillimetre(pForms[i].Size.cx), height = TenthsOfMillimetre(pForms[i].Size.cy);
        minWidth = std::min(minWidth, width);
        minHeight = std::min(minHeight, height);
        maxWidth = std::max(maxWidth, width);
        maxHeight = std::max(maxHeight, height);
    }
    bool smallest = wCapability == DC_MINEXTENT;
    // A negative size from a damaged forms database must not spill into the
    // other half of the packed value.
    auto clamp = [](LONG v) { return static_cast<DWORD>(std::clamp<LONG>(v, 0, kMaxExtent)); };
    DWORD width = clamp(smallest ? minWidth : maxWidth), height = clamp(smallest ? minHeight : maxHeight);
    return width | height << 16;
}
