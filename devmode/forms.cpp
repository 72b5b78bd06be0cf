// Forms: the forms database, the "Forms?" protocol, the devmode form check and
// the match of a form with the PPD's page sizes.
#include "devmode/forms.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/memory/global_memory.h"
#include "settings/printer_data_values.h"
#include "store/ppd_queries.h"

namespace {

// Null when the PPD has no page size feature, so callers test the result before walking its
// options.
const UIGROUP* PageSizeGroup(const PPDOBJ* ppd) {
    return ppd->apBuiltinGroups[UIGRP_PAGESIZE];
}

// The downcast is unchecked: it holds only for the page size group, whose options are MEDIAOPTION
// records. Don't pass another group here.
const MEDIAOPTION* FirstPageSize(const UIGROUP* group) {
    return static_cast<const MEDIAOPTION*>(group->pOptions);
}
const MEDIAOPTION* NextPageSize(const MEDIAOPTION* option) {
    return static_cast<const MEDIAOPTION*>(option->pNext);
}

// Copies at most cch - 1 units of a string that may not be terminated inside
// its cchSrc units, zero-filling the rest of the destination.
void CopyBoundedW(WCHAR* dst, int cch, const WCHAR* src, int cchSrc) {
    // The bound on i is tested before src[i] is read, so a source that fills all its units is
    // never read past its end. cch must be at least 1 to leave room for the terminator.
    int i = 0;
    for (; i < cch - 1 && i < cchSrc && src[i] != 0; ++i) dst[i] = src[i];
    for (; i < cch; ++i) dst[i] = 0;
}

// Case folding for names compared without regard to case: ASCII and Latin-1.
WCHAR FoldCase(WCHAR c) {
    if (c >= u'a' && c <= u'z') return WCHAR(c - 0x20);
    // In this range the capital lies 0x20 below the small letter. 0xF7 is the division sign, whose
    // counterpart 0xD7 is the multiplication sign, and 0xFF is left alone because its capital lies
    // outside Latin-1.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return WCHAR(c - 0x20);
    return c;
}

// Compares a terminated database name with a devmode field of cchField units.
bool NamesEqualIgnoringCase(const WCHAR* name, const WCHAR* field, int cchField) {
    int i = 0;
    for (; i < cchField && field[i] != 0; ++i) {
        if (name[i] == 0 || FoldCase(name[i]) != FoldCase(field[i])) return false;
    }
    // The field has ended, by a terminator or by its full width, so the name must end at the same
    // place. Otherwise "A4" in the field would match a form called "A4 Small".
    return name[i] == 0;
}

// A top-down distance as a bottom-up one, kept within LONG for any form.
LONG DistanceFromBottom(LONG height, LONG fromTop) {
    // The subtraction is done in 64 bits because a height of 0 with a top of INT32_MIN gives
    // 2147483648, one more than a LONG holds. An ordinary case: height 297000 and top 10000 give
    // 287000.
    std::int64_t d = std::int64_t(height) - fromTop;
    return LONG(std::clamp<std::int64_t>(d, INT32_MIN, INT32_MAX));
}

SHORT ToTenthsOfMm(LONG microns) {
    // Division drops the remainder, so 215900 µm gives 2159 and 215999 µm does too. The clamp
    // keeps forms longer than 3.2767 m from wrapping to a negative SHORT.
    LONG tenths = microns / 100;
    return SHORT(std::clamp<LONG>(tenths, -32768, 32767));
}

// The first database form within 1 mm of w x l (µm), width and height never swapped.
const FORM_INFO_1W* FindFormBySize(const FORM_INFO_1W* forms, DWORD count, LONG w, LONG l) {
    // Both directions must fit on the same form, and exactly 1000 µm off still counts. When
    // several forms are that close, the earliest in the database wins. The differences are taken
    // in 64 bits so that extreme sizes can't overflow.
    for (DWORD i = 0; i < count; ++i) {
        if (std::llabs(std::int64_t(w) - forms[i].Size.cx) <= 1000 &&
            std::llabs(std::int64_t(l) - forms[i].Size.cy) <= 1000) {
            return &forms[i];
        }
    }
    return nullptr;
}

const FORM_INFO_1W* FindFormByName(const FORM_INFO_1W* forms, DWORD count, const WCHAR* field) {
    for (DWORD i = 0; i < count; ++i) {
        // Forms without a name are skipped, and the first match in database order is taken.
        if (forms[i].pName != nullptr && NamesEqualIgnoringCase(forms[i].pName, field, CCHFORMNAME)) {
            return &forms[i];
        }
    }
    return nullptr;
}

void FillFormBuf(FORMBUF* buf, const FORM_INFO_1W& form) {
    buf->FormInfo = form;
    const WCHAR* name = form.pName ? form.pName : u"";
    CopyBoundedW(buf->wszName, CCHFORMNAME, name, CCHFORMNAME);
    // The structure copy brought along a pointer into the enumerated forms, which
    // ValidateDevModeForm frees before it returns. Pointing at the buffer's own copy keeps the
    // name valid; a FORMBUF copied elsewhere would still point into the old one.
    buf->FormInfo.pName = buf->wszName;
}

// A custom form has an empty name and a printable area covering the whole sheet. The empty name
// makes FormSupportedOnPrinter skip the name lookups and go by size.
void FillCustomFormBuf(FORMBUF* buf, LONG w, LONG l) {
    buf->FormInfo.Flags = FORM_USER;
    buf->FormInfo.Size = {w, l};
    buf->FormInfo.ImageableArea = {0, 0, w, l};
    std::fill(std::begin(buf->wszName), std::end(buf->wszName), WCHAR(0));
    buf->FormInfo.pName = buf->wszName;
}

// Makes the devmode name the database form at position index.
void ApplyForm(DEVMODEW* pdm, const FORM_INFO_1W& form, DWORD index) {
    pdm->dmPaperWidth = ToTenthsOfMm(form.Size.cx);
    pdm->dmPaperLength = ToTenthsOfMm(form.Size.cy);
    // Paper numbers count from 1, so the form at index 8 becomes paper 9. Only DM_FORMNAME is
    // added to dmFields: the bits that led to this form stay as the caller set them.
    pdm->dmPaperSize = SHORT(std::min<DWORD>(index + 1, 32767));
    CopyBoundedW(pdm->dmFormName, CCHFORMNAME, form.pName ? form.pName : u"", CCHFORMNAME);
    pdm->dmFields |= DM_FORMNAME;
}

// The whole sheet is registered as printable. The page size's own margins come in later, when
// FillStandardPrinterFormInfo intersects the two areas. The name is only borrowed through the
// pointer, so it must outlive the call.
void AddPageSizeForm(HANDLE hPrinter, const MEDIAOPTION* pageSize, const std::u16string& name) {
    FORM_INFO_1W form{};
    form.Flags = FORM_PRINTER;
    form.pName = const_cast<WCHAR*>(name.c_str());
    form.Size = {PSRealToMicron(pageSize->psrWidth), PSRealToMicron(pageSize->psrHeight)};
    form.ImageableArea = {0, 0, form.Size.cx, form.Size.cy};
    AddFormW(hPrinter, 1, reinterpret_cast<BYTE*>(&form));  // an existing form of that name is fine
}

bool HasUserForm(const FORM_INFO_1W* forms, DWORD count) {
    for (DWORD i = 0; i < count; ++i) {
        // FORM_USER is zero on the platform, so it can't be tested as a bit; the flags are
        // compared as a whole.
        if (forms[i].Flags == FORM_USER) return true;
    }
    return false;
}

// Deletes the user forms named like the PPD's page sizes; true when any went.
bool DeleteUserFormsNamedLikePageSizes(HANDLE hPrinter, const UIGROUP* group, const FORM_INFO_1W* forms,
                                       DWORD count) {
    // Works on the list enumerated earlier, which the deletions don't change. Names are compared
    // exactly here, case included, unlike the lookups that fold case.
    bool deleted = false;
    for (const std::u16string& name : psui::devmode::PageSizeFormNames(group)) {
        for (DWORD i = 0; i < count; ++i) {
            if (forms[i].Flags != FORM_USER || forms[i].pName == nullptr) continue;
            if (std::u16string_view(forms[i].pName) != name) continue;
            DeleteFormW(hPrinter, name.c_str());
            deleted = true;
        }
    }
    return deleted;
}

std::u16string Folded(std::u16string_view name) {
    std::u16string out(name);
    for (WCHAR& c : out) c = FoldCase(c);
    return out;
}

// A form name that PageSizeFormNames may have made without it being a
// translation or keyword: a cut one (31 units) or one with a position.
bool MayBeMadeFormName(std::u16string_view name) {
    // A cheap filter: only names that pass it make FormSupportedOnPrinter build the full list of
    // made names. It must accept every kind of name PageSizeFormNames can invent, so change the
    // two together.
    return name.size() == CCHFORMNAME - 1 || name.find(u'~') != std::u16string_view::npos;
}

// The page size whose made form name is this one, by PageSizeFormNames.
const MEDIAOPTION* FindPageSizeByMadeName(const UIGROUP* group, const WCHAR* formName, WORD* pIndex) {
    const std::u16string wanted = Folded(formName);
    const std::vector<std::u16string> names = psui::devmode::PageSizeFormNames(group);
    const MEDIAOPTION* p = FirstPageSize(group);
    // The names run parallel to the option list, so i and p have to advance together.
    for (std::size_t i = 0; p != nullptr && i < names.size(); ++i, p = NextPageSize(p)) {
        if (Folded(names[i]) == wanted) {
            *pIndex = static_cast<WORD>(std::min<std::size_t>(i, 0xFFFE));
            return p;
        }
    }
    return nullptr;
}

// The page size a form is printed on, found by its size: one within a point
// in both directions at once, else the smallest that holds it.
const MEDIAOPTION* FindPageSizeBySize(const UIGROUP* group, PSREAL w, PSREAL h, WORD* pIndex) {
    // A close match returns at once, even after a larger candidate was noted. Otherwise the least
    // excess wins: for a form of 600 x 780 points, a 612 x 792 page has 12 + 12 = 24 to spare and
    // a 612 x 1008 page 12 + 228 = 240, so the first is taken. On a tie the earlier option stays.
    // When none is large enough the result is null and the index 0xFFFF.
    const MEDIAOPTION* best = nullptr;
    WORD bestIndex = 0xFFFF;
    std::int64_t bestSum = 0;
    WORD index = 0;
    for (const MEDIAOPTION* p = FirstPageSize(group); p != nullptr; p = NextPageSize(p), ++index) {
        std::int64_t dw = std::int64_t(p->psrWidth) - w;
        std::int64_t dh = std::int64_t(p->psrHeight) - h;
        if (std::llabs(dw) <= 256 && std::llabs(dh) <= 256) {
            *pIndex = index;
            return p;
        }
        if (dw >= 0 && dh >= 0 && (best == nullptr || dw + dh < bestSum)) {
            best = p;
            bestIndex = index;
            bestSum = dw + dh;
        }
    }
    *pIndex = bestIndex;
    return best;
}

}  // namespace

namespace psui::devmode {

void PageSizeFormName(const MEDIAOPTION* pPageSize, WCHAR wszName[CCHFORMNAME]) {
    const char* text = pPageSize->pstrXlation;
    // The translation is preferred; the keyword stands in when it is null or empty. With neither,
    // the name comes from an empty string.
    if (text == nullptr || text[0] == 0) text = pPageSize->pstrName ? pPageSize->pstrName : "";
    CopyStr2Unicode(wszName, text, CCHFORMNAME);
}

// Gives one name per page size, in option order. The names depend on the PPD alone, so adding,
// deleting and looking up forms can each rebuild the same list instead of storing it.
std::vector<std::u16string> PageSizeFormNames(const UIGROUP* group) {
    std::vector<std::u16string> plain;
    for (const MEDIAOPTION* p = FirstPageSize(group); p != nullptr; p = NextPageSize(p)) {
        WCHAR name[CCHFORMNAME];
        PageSizeFormName(p, name);
        plain.emplace_back(name);
    }
    // Every plain name is collected before any is replaced, so a keyword used as a substitute
    // can't take a name that belongs to a later page size.
    std::unordered_set<std::u16string> anyPlain;
    for (const std::u16string& name : plain) anyPlain.insert(Folded(name));
    std::unordered_set<std::u16string> taken;
    std::vector<std::u16string> names;
    names.reserve(plain.size());
    const MEDIAOPTION* p = FirstPageSize(group);
    for (std::size_t i = 0; i < plain.size(); ++i, p = NextPageSize(p)) {
        // The first page size with a given name keeps it; later ones with the same folded name go
        // on to the substitutes.
        if (taken.insert(Folded(plain[i])).second) {
            names.push_back(plain[i]);
            continue;
        }
        const char* keyword = p->pstrName ? p->pstrName : "";
        WCHAR wide[CCHFORMNAME];
        CopyStr2Unicode(wide, keyword, CCHFORMNAME);
        const std::u16string byKeyword(wide);
        // The keyword serves only if it fits uncut and is no page size's plain name. Say the first
        // and third page sizes are both "A4" and the third has the keyword "A4Small": it becomes
        // "A4Small", or "A4~3" if that keyword is already in use.
        if (!byKeyword.empty() && std::strlen(keyword) < CCHFORMNAME && !anyPlain.count(Folded(byKeyword)) &&
            taken.insert(Folded(byKeyword)).second) {
            names.push_back(byKeyword);
            continue;
        }
        std::u16string suffix = u"~";
        for (char c : std::to_string(i + 1)) suffix += static_cast<WCHAR>(c);
        // The plain name is shortened to make room for the suffix: with "~3" it keeps at most 29
        // units, 31 in all, which leaves one for the terminator.
        std::u16string made = plain[i].substr(0, CCHFORMNAME - 1 - suffix.size()) + suffix;
        taken.insert(Folded(made));
        names.push_back(std::move(made));
    }
    return names;
}

}  // namespace psui::devmode

// The caller releases the returned block with GlobalFree. The names the forms point to lie in the
// same block, so they go with it. On null, *pcForms is not written.
FORM_INFO_1W* GetDatabaseForms(HANDLE hPrinter, DWORD* pcForms) {
    DWORD needed = 0;
    DWORD count = 0;
    // The call without a buffer is expected to fail and report the size needed. If it succeeds
    // there is nothing to list, and any other error is final.
    if (EnumFormsW(hPrinter, 1, nullptr, 0, &needed, &count) || GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        return nullptr;
    }
    auto* forms = static_cast<FORM_INFO_1W*>(GlobalAlloc(GMEM_FIXED, needed));
    if (forms == nullptr) return nullptr;
    // The forms may have changed between the two calls, so this one can fail too. The count is
    // also checked against the bytes held, in 64 bits, before anyone indexes the array by it.
    if (!EnumFormsW(hPrinter, 1, reinterpret_cast<BYTE*>(forms), needed, &needed, &count) ||
        std::uint64_t(count) * sizeof(FORM_INFO_1W) > needed) {
        GlobalFree(forms);
        return nullptr;
    }
    *pcForms = count;
    return forms;
}

BOOL AddPrinterForms(HANDLE hPrinter, const PPDOBJ* ppd) {
    DWORD flag = 0;
    // A stored value above zero means the forms have been added, so repeated calls do no work.
    if (psui::settings::ReadPrinterDword(hPrinter, FORMS_VALUE, &flag) && flag > 0) return TRUE;
    const UIGROUP* group = PageSizeGroup(ppd);
    if (group == nullptr) return TRUE;
    const std::vector<std::u16string> names = psui::devmode::PageSizeFormNames(group);
    DWORD added = 0;
    const MEDIAOPTION* p = FirstPageSize(group);
    for (std::size_t i = 0; p != nullptr && i < names.size() && added < MAX_FORMS_ONE_PRINTER_ADDS;
         ++i, p = NextPageSize(p)) {
        // A page size without dimensions gets no form and doesn't use up the limit, but i still
        // moves on so that names[i] belongs to p.
        if (p->psrWidth == 0 || p->psrHeight == 0) continue;
        AddPageSizeForm(hPrinter, p, names[i]);
        ++added;
    }
    psui::settings::WritePrinterDword(hPrinter, FORMS_VALUE, FORMS_ADDED);
    return TRUE;
}

// Counts by the same rule as AddPrinterForms, which skips page sizes with a zero side; change both
// together. With five more sized pages than the limit the result is 5; without a page size group
// it is 0.
DWORD PageSizesLeftWithoutForms(const PPDOBJ* ppd) {
    const UIGROUP* group = PageSizeGroup(ppd);
    DWORD sized = 0;
    for (const MEDIAOPTION* p = group ? FirstPageSize(group) : nullptr; p != nullptr; p = NextPageSize(p))
        sized += p->psrWidth != 0 && p->psrHeight != 0;
    return sized > MAX_FORMS_ONE_PRINTER_ADDS ? sized - MAX_FORMS_ONE_PRINTER_ADDS : 0;
}

// Replaces user forms that carry page size names with printer forms: it deletes them, then lets
// AddPrinterForms register the page sizes anew. If the stored value is missing or zero, or no such
// form exists, nothing is changed.
void RemovePrinterForms(HANDLE hPrinter, const PPDOBJ* ppd) {
    DWORD flag = 0;
    if (!psui::settings::ReadPrinterDword(hPrinter, FORMS_VALUE, &flag)) flag = 0;
    const UIGROUP* group = PageSizeGroup(ppd);
    if (group == nullptr) return;
    DWORD count = 0;
    FORM_INFO_1W* forms = GetDatabaseForms(hPrinter, &count);
    if (forms == nullptr) return;
    if (flag > 0 && HasUserForm(forms, count) &&
        DeleteUserFormsNamedLikePageSizes(hPrinter, group, forms, count)) {
        // AddPrinterForms reads this value back and does nothing while it is above zero, so the
        // write has to come before the call.
        psui::settings::WritePrinterDword(hPrinter, FORMS_VALUE, FORMS_READDING);
        AddPrinterForms(hPrinter, ppd);
    }
    GlobalFree(forms);
}

// The fields are tried in a fixed order: width and length, then paper number, then form name. Only
// the first kind present is used, so a paper number out of range doesn't fall back to the name.
// The devmode is changed only when a database form is found; a custom size fills pFormBuf alone.
int ValidateDevModeForm(HANDLE hPrinter, DEVMODEW* pdm, FORMBUF* pFormBuf) {
    DWORD count = 0;
    FORM_INFO_1W* forms = GetDatabaseForms(hPrinter, &count);
    if (forms == nullptr || count == 0) {
        GlobalFree(forms);
        return FORMCHECK_NONE;
    }
    pFormBuf->FormInfo.pName = pFormBuf->wszName;
    const FORM_INFO_1W* found = nullptr;
    int result = FORMCHECK_NONE;
    if ((pdm->dmFields & DM_PAPERLENGTH) && (pdm->dmFields & DM_PAPERWIDTH) && pdm->dmPaperWidth > 0 &&
        pdm->dmPaperLength > 0) {
        // Tenths of a millimetre become microns: 2159 gives 215900. Even 32767 gives only 3276700,
        // well within a LONG.
        LONG w = LONG(pdm->dmPaperWidth) * 100;
        LONG l = LONG(pdm->dmPaperLength) * 100;
        found = FindFormBySize(forms, count, w, l);
        if (found == nullptr) {
            FillCustomFormBuf(pFormBuf, w, l);
            result = FORMCHECK_CUSTOM;
        }
    } else if (pdm->dmFields & DM_PAPERSIZE) {
        // The lower bound is tested first because a negative number cast to DWORD would become
        // huge. Paper 1 is forms[0].
        if (pdm->dmPaperSize >= 1 && DWORD(pdm->dmPaperSize) <= count) found = &forms[pdm->dmPaperSize - 1];
    } else if (pdm->dmFields & DM_FORMNAME) {
        found = FindFormByName(forms, count, pdm->dmFormName);
    }
    if (found != nullptr) {
        FillFormBuf(pFormBuf, *found);
        // found points into the enumerated block, so both copies and the index taken from the
        // pointer difference must come before GlobalFree.
        ApplyForm(pdm, *found, DWORD(found - forms));
        result = FORMCHECK_DATABASE;
    }
    GlobalFree(forms);
    return result;
}

// Looks for a page size by translation or keyword, then by made name, then by size. pPrinterForm
// may be null when the caller only wants the answer.
BOOL FormSupportedOnPrinter(const PPDOBJ* ppd, const FORM_INFO_1W* pForm, PRINTERFORM* pPrinterForm,
                            BOOL bStrict) {
    const UIGROUP* group = PageSizeGroup(ppd);
    if (group == nullptr) return FALSE;
    PSREAL w = MicronToPSReal(pForm->Size.cx);
    PSREAL h = MicronToPSReal(pForm->Size.cy);
    char name[CCHFORMNAME];
    CopyUnicode2Str(name, pForm->pName ? pForm->pName : u"", sizeof(name));
    WORD index = 0xFFFF;
    auto* options = const_cast<UIOPTION*>(group->pOptions);
    // A nameless form (a custom size) names no page size, not even one whose
    // translation is empty.
    const MEDIAOPTION* pageSize = nullptr;
    if (name[0] != 0)
        pageSize = static_cast<const MEDIAOPTION*>(PpdFindUiOptionWithXlation(options, name, &index));
    // A form name made for a page size whose translation was too long or
    // taken is neither its translation nor its keyword.
    if (pageSize == nullptr && pForm->pName != nullptr && MayBeMadeFormName(pForm->pName))
        pageSize = FindPageSizeByMadeName(group, pForm->pName, &index);
    // A strict caller gets no size match for a printer form, which has to be found by name. For
    // other forms bStrict makes no difference.
    if (pageSize == nullptr && !(bStrict && (pForm->Flags & FORM_PRINTER))) {
        pageSize = FindPageSizeBySize(group, w, h, &index);
    }
    if (pageSize == nullptr) return FALSE;
    if (pPrinterForm != nullptr) {
        FillStandardPrinterFormInfo(pPrinterForm, pForm, pageSize);
        pPrinterForm->wPpdIndex = index;
    }
    return TRUE;
}

void FillPrinterFormInfoCommon(PRINTERFORM* pf, const FORM_INFO_1W* form) {
    CopyBoundedW(pf->wszFormName, CCHFORMNAME, form->pName ? form->pName : u"", CCHFORMNAME);
    const LONG height = form->Size.cy;
    pf->psrWidth = MicronToPSReal(form->Size.cx);
    pf->psrHeight = MicronToPSReal(height);
    pf->psrImgLeft = MicronToPSReal(form->ImageableArea.left);
    pf->psrImgRight = MicronToPSReal(form->ImageableArea.right);
    // Forms measure down from the top edge, the printer form up from the bottom. On a 297000 µm
    // sheet a top of 10000 becomes 287000, and a bottom of 287000 becomes 10000.
    pf->psrImgTop = MicronToPSReal(DistanceFromBottom(height, form->ImageableArea.top));
    pf->psrImgBottom = MicronToPSReal(DistanceFromBottom(height, form->ImageableArea.bottom));
    pf->dwReserved = 0;
}

void FillStandardPrinterFormInfo(PRINTERFORM* pf, const FORM_INFO_1W* form, const MEDIAOPTION* pageSize) {
    std::memset(pf->szPaperName, 0, sizeof(pf->szPaperName));
    // strncpy adds no terminator when the keyword is too long, so the last byte is left as the
    // zero written above.
    if (pageSize->pstrName != nullptr) std::strncpy(pf->szPaperName, pageSize->pstrName, CCHPAPERNAME - 1);
    FillPrinterFormInfoCommon(pf, form);
    // The printable area is what both the form and the page size allow.
    auto u = [](PSREAL v) { return DWORD(v); };
    // Needs the form's own area, which the call above has just stored. For a form printable from 0
    // to 612 points and a page size from 18 to 594, the larger left and the smaller right give 18
    // to 594.
    pf->psrImgLeft = PSREAL(std::max(u(pf->psrImgLeft), u(pageSize->psrImgLeft)));
    pf->psrImgBottom = PSREAL(std::max(u(pf->psrImgBottom), u(pageSize->psrImgBottom)));
    pf->psrImgRight = PSREAL(std::min(u(pf->psrImgRight), u(pageSize->psrImgRight)));
    pf->psrImgTop = PSREAL(std::min(u(pf->psrImgTop), u(pageSize->psrImgTop)));
}
