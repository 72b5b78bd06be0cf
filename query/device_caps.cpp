// DrvDeviceCapabilities: one answer per capability code. Every call loads the
// PPD through the cache, builds its own devmode and, for the paper codes,
// reads the forms database; all of it is released on every path.
#include "query/device_caps.h"

#include <cstring>
#include <memory>
#include <new>

#include "devmode/devmode.h"
#include "devmode/forms.h"
#include "platform/memory/global_memory.h"
#include "query/query_support.h"
#include "store/ppd_queries.h"

namespace {

// Answers device capability queries for one printer. Answer holds the PPD, builds a default
// devmode, applies the caller's devmode to it, and then sends the code either to the paper branch,
// which needs the forms list, or to the branch that reads the devmode and the PPD. GDI_ERROR
// stands for a failure in any of these steps as well as for an unknown code.
constexpr DWORD kMaxCopies = 999;

// Lets unique_ptr give the forms list back through GlobalFree, whichever return is taken.
struct FormsListFree {
    void operator()(FORM_INFO_1* pForms) const { GlobalFree(pForms); }
};

// Must stay in step with AnswerPaperCode: a code listed here without a case of its own there is
// treated as an extent query.
bool IsPaperCode(WORD wCapability) {
    switch (wCapability) {
        case DC_PAPERS:
        case DC_PAPERSIZE:
        case DC_MINEXTENT:
        case DC_MAXEXTENT:
        case DC_PAPERNAMES:
            return true;
        default:
            return false;
    }
}

DWORD AnswerPaperCode(HANDLE hPrinter, const PPDOBJ* ppd, WORD wCapability, PVOID pOutput) {
    DWORD cForms = 0;
    std::unique_ptr<FORM_INFO_1, FormsListFree> forms(GetDatabaseForms(hPrinter, &cForms));
    // An empty forms list counts as a failure, not as an answer of zero papers.
    if (!forms || cForms == 0) return GDI_ERROR;
    switch (wCapability) {
        case DC_PAPERS:
            // The same enumeration serves three codes; the position in which pOutput is passed
            // decides whether numbers, sizes or names are written.
            return PsEnumPaperSizes(ppd, forms.get(), cForms, nullptr, static_cast<WORD*>(pOutput), nullptr,
                                    nullptr);
        case DC_PAPERSIZE:
            return PsEnumPaperSizes(ppd, forms.get(), cForms, nullptr, nullptr,
                                    static_cast<PAPERSIZEENTRY*>(pOutput), nullptr);
        case DC_PAPERNAMES:
            return PsEnumPaperSizes(ppd, forms.get(), cForms, static_cast<WCHAR*>(pOutput), nullptr, nullptr,
                                    nullptr);
        // Of the codes IsPaperCode lets through, DC_MINEXTENT and DC_MAXEXTENT arrive here, and
        // wCapability tells the callee which one is wanted.
        default:
            return PsCalcMinMaxExtent(pOutput, ppd, forms.get(), cForms, wCapability);
    }
}

DWORD AnswerFromDevmode(const DRVDEVMODE& dm, const PPDOBJ* ppd, WORD wCapability, PVOID pOutput) {
    const DEVMODEW& pub = dm.dmPublic;
    switch (wCapability) {
        case DC_FIELDS:
            // Taken after the caller's devmode was applied, so this and the other devmode answers
            // can depend on what the caller passed.
            return pub.dmFields;
        case DC_BINS:
            return PsEnumBins(static_cast<WORD*>(pOutput), ppd);
        case DC_DUPLEX:
            return PpdSupportDuplex(ppd) ? 1 : 0;
        case DC_SIZE:
            return pub.dmSize;
        case DC_EXTRA:
            return pub.dmDriverExtra;
        case DC_VERSION:
            return pub.dmSpecVersion;
        case DC_DRIVER:
            return pub.dmDriverVersion;
        case DC_BINNAMES:
            return PsEnumBinNames(static_cast<WCHAR*>(pOutput), ppd);
        case DC_ENUMRESOLUTIONS:
            return PsEnumResolutions(static_cast<RESOLUTIONENTRY*>(pOutput), ppd);
        case DC_FILEDEPENDENCIES:
            // The list is a series of strings closed by an empty one, so a single zero character
            // is a complete empty list.
            if (pOutput != nullptr) std::memset(pOutput, 0, sizeof(WCHAR));  // an empty list
            return 0;
        case DC_TRUETYPE:
            return (pub.dmFields & DM_TTOPTION) ? DCTT_DOWNLOAD | DCTT_SUBDEV : 0;
        case DC_ORIENTATION:
            // The angle in degrees by which portrait is turned counterclockwise to give landscape.
            return (dm.dmPrivate.dwFlags & DXF_LSROTATE) ? 270 : 90;
        case DC_COPIES:
            return kMaxCopies;
        default:
            // Differs from 0, which is a real answer for some codes, such as DC_DUPLEX without
            // duplex support.
            return GDI_ERROR;
    }
}

DWORD Answer(HANDLE hPrinter, PCWSTR pDeviceName, WORD wCapability, PVOID pOutput, const DEVMODEW* pDevMode) {
    // ppd is borrowed from hold, which therefore has to stay in scope until the answer has been
    // computed.
    psui::query::PpdHold hold(hPrinter);
    PPDOBJ* ppd = hold.get();
    if (ppd == nullptr) return GDI_ERROR;

    std::unique_ptr<DRVDEVMODE> pdm(new (std::nothrow) DRVDEVMODE);
    if (!pdm) return GDI_ERROR;
    // The order matters: the defaults fill the whole structure first, and the caller's devmode is
    // then validated into it. If the defaults fail, the second call is not made.
    if (!SetDefaultDevMode(pdm.get(), pDeviceName, ppd, IsMetricCountry()) ||
        !ValidateSetDevMode(pdm.get(), pDevMode, psui::query::CallerDevModeSize(pDevMode), ppd))
        return GDI_ERROR;

    // Paper codes do not use the devmode, but they get here only after it was built, so a devmode
    // failure makes them fail too.
    if (IsPaperCode(wCapability)) return AnswerPaperCode(hPrinter, ppd, wCapability, pOutput);
    return AnswerFromDevmode(*pdm, ppd, wCapability, pOutput);
}

}  // namespace

PSUI_EXPORT DWORD DrvDeviceCapabilities(HANDLE hPrinter, PCWSTR pDeviceName, WORD wCapability, PVOID pOutput,
                                        const DEVMODEW* pDevMode) {
    // No exception may cross into a C caller; the only ones below are
    // allocation failures.
    try {
        return Answer(hPrinter, pDeviceName, wCapability, pOutput, pDevMode);
    } catch (...) {
        return GDI_ERROR;
    }
}
