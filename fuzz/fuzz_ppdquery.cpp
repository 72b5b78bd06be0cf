// Everything the system queries answer from a PPD, on PPDs made of arbitrary
// bytes: the parsed PPD is packed and loaded, then every enumerator writes
// into a buffer of exactly the size its count asked for, the forms are
// matched against its page sizes, and the default devmode and selections are
// built. PPD text is 8-bit in any code page; scripts/fuzz.sh runs this target
// with a multi-byte ANSI code page so the conversions see lead bytes without
// trail bytes and names cut inside a character.
#include "fuzz/fuzz_support.h"

#include <vector>

#include "devmode/devmode.h"
#include "devmode/forms.h"
#include "query/bin_enum.h"
#include "query/device_caps.h"
#include "query/feature_enum.h"
#include "query/paper_enum.h"
#include "store/ppd_image.h"
#include "store/ppd_queries.h"

namespace {

// A small forms database: built-in forms in paper-number order, a user form.
std::vector<FORM_INFO_1> Forms() {
    static std::u16string names[] = {u"Letter", u"Legal", u"A4", u"A5", u"Envelope #10", u"Custom 1"};
    const SIZEL sizes[] = {{215900, 279400}, {215900, 355600}, {210000, 297000},
                           {148000, 210000}, {104775, 241300}, {100000, 100000}};
    std::vector<FORM_INFO_1> forms;
    for (std::size_t i = 0; i < std::size(names); ++i)
        forms.push_back({i + 1 < std::size(names) ? FORM_BUILTIN : FORM_USER, names[i].data(), sizes[i],
                         {0, 0, sizes[i].cx, sizes[i].cy}});
    return forms;
}

// Counts, then fills a buffer of exactly that many entries.
template <typename Entry, typename Enum>
void Enumerate(Enum enumerate, const PPDOBJ* image, std::size_t unitsPerEntry) {
    DWORD n = enumerate(nullptr, image);
    if (n > 0x10000) psui::fuzz::Fail("enumerator count out of all proportion");
    std::vector<Entry> out(n * unitsPerEntry + (n == 0 ? 1 : 0));
    if (enumerate(n == 0 ? nullptr : out.data(), image) != n) psui::fuzz::Fail("enumerator count changed");
}

void Query(const PPDOBJ* image) {
    psui::fuzz::TouchImage(image);
    Enumerate<WCHAR>(PsEnumBinNames, image, 24);
    Enumerate<WORD>(PsEnumBins, image, 1);
    Enumerate<WCHAR>(PsEnumCoverBinNames, image, 24);
    Enumerate<RESOLUTIONENTRY>(PsEnumResolutions, image, 1);
    for (auto names : {PsEnumOutputBinNames, PsEnumMonitorNames, PsEnumHalftoneNames, PsEnumAdvStapleNames,
                       PsEnumJogNames, PsEnumMediaNames, PsEnumTraySwitchNames, PsEnumMiserNames,
                       PsEnumColorRenderDictNames, PsEnumCRDRGBSourceNames, PsEnumICCRGBSourceNames,
                       PsEnumColorSimulationNames})
        Enumerate<WCHAR>(names, image, 24);

    std::vector<FORM_INFO_1> forms = Forms();
    const auto cForms = static_cast<DWORD>(forms.size());
    DWORD n = PsEnumPaperSizes(image, forms.data(), cForms, nullptr, nullptr, nullptr, nullptr);
    if (n > cForms) psui::fuzz::Fail("more supported forms than forms");
    std::vector<WCHAR> names(n * 64 + 1);
    std::vector<WORD> papers(n + 1), indices(n + 1);
    std::vector<PAPERSIZEENTRY> sizes(n + 1);
    PsEnumPaperSizes(image, forms.data(), cForms, names.data(), papers.data(), sizes.data(), indices.data());
    DWORD extent = 0;
    PsCalcMinMaxExtent(&extent, image, forms.data(), cForms, DC_MINEXTENT);
    PsCalcMinMaxExtent(&extent, image, forms.data(), cForms, DC_MAXEXTENT);
    for (const FORM_INFO_1& form : forms) {
        PRINTERFORM printerForm{};
        FormSupportedOnPrinter(image, &form, &printerForm, FALSE);
        FormSupportedOnPrinter(image, &form, &printerForm, TRUE);
    }
    if (const UIGROUP* pageSizes = image->apBuiltinGroups[UIGRP_PAGESIZE]) {
        for (const UIOPTION* o = pageSizes->pOptions; o != nullptr; o = o->pNext) {
            WCHAR name[CCHFORMNAME];
            psui::devmode::PageSizeFormName(static_cast<const MEDIAOPTION*>(o), name);
        }
    }

    auto* dm = static_cast<DRVDEVMODE*>(std::malloc(sizeof(DRVDEVMODE)));
    SetDefaultDevMode(dm, u"fuzz", image, image->wChecksum & 1);
    DevModeFieldsToOptions(dm, dm->dmPublic.dmFields, image);
    std::vector<BYTE> document(image->cGroups + 1u), printer(image->cInstallableGroups + 1u);
    PpdDefaultDocumentStickyFeatures(image, document.data());
    PpdDefaultPrinterStickyFeatures(image, printer.data());
    for (WORD f = 0; f < image->cGroups && f < 64; ++f)
        PpdFeatureConstrained(image, printer.data(), document.data(), f, document[f]);
    std::free(dm);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path path = psui::fuzz::ScratchDir() / "query.ppd";
    static const std::u16string widePath = psui::fuzz::Utf16Path(path);
    psui::fuzz::WriteFile(path, data, size);
    psui::store::PackedPpd packed = PackPpdData(PPDOBJ_Create(widePath.c_str()));
    if (packed.empty()) return 0;
    PPDOBJ* image = UnpackPpdData(packed);
    if (image == nullptr) psui::fuzz::Fail("the packed image of a parsed PPD is rejected");
    Query(image);
    PpdDelete(image);
    return 0;
}
