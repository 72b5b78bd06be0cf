// Bin names and numbers are built by one walk so the two lists can never
// disagree in order or count.
#include "query/bin_enum.h"

#include <cstring>

#include "devmode/devmode.h"
#include "module/module_instance.h"
#include "platform/text/string_resources.h"
#include "query/name_entry.h"
#include "store/ppd_queries.h"

namespace {

// Lists the paper sources of a PPD as names or as numbers, or just counts them when the buffer is
// null. EnumBins passes one BinSink through automatic selection, the input slots and manual feed;
// each step writes at the current count and then advances it. The buffer must have room for as
// many entries as a call with a null buffer returns.
constexpr UINT IDS_AUTOMATIC_SELECT = 100;
constexpr const WCHAR* kManualFeedName = u"Manual Feed";

// Receives each bin in order; either output may be null.
struct BinSink {
    WCHAR* pNames;
    WORD* pNumbers;
    // Both the index of the next entry and the final result, so it may advance only after the name
    // and the number of a bin are written.
    DWORD count = 0;

    void AddNumber(DWORD bin) {
        WORD wBin = static_cast<WORD>(bin);
        if (pNumbers != nullptr) std::memcpy(pNumbers + count, &wBin, sizeof wBin);
    }
    // Entries have a fixed stride: with 24-unit names, the bin at count 2 starts at unit 48.
    WCHAR* NameEntry() const { return pNames != nullptr ? pNames + count * CCH_BINNAME_ENTRY : nullptr; }
};

void AddAutomatic(BinSink& sink) {
    if (WCHAR* pEntry = sink.NameEntry()) {
        // Zeroed first, so the name is empty if the string resource cannot be loaded.
        WCHAR name[CCH_BINNAME_ENTRY] = {};
        LoadStringW(ghInstance, IDS_AUTOMATIC_SELECT, name, static_cast<int>(CCH_BINNAME_ENTRY));
        psui::query::WriteBinNameEntryW(pEntry, name);
    }
    sink.AddNumber(DMBIN_FORMSOURCE);
    ++sink.count;
}

void AddSlots(BinSink& sink, const PPDOBJ* ppd, bool bNumbered) {
    const UIGROUP* pSlots = ppd->apBuiltinGroups[UIGRP_INPUTSLOT];
    // Without an input slot group the full list still has its automatic entry.
    if (pSlots == nullptr) return;
    DWORD slot = 0;
    for (const UIOPTION* pOption = UIGROUP_GetOptions(pSlots); pOption != nullptr; pOption = pOption->pNext) {
        if (WCHAR* pEntry = sink.NameEntry())
            psui::query::WriteBinNameEntry(pEntry, psui::query::OptionDisplayName(pOption));
        // The number follows the option's position in the group: the third slot gets DMBIN_USER +
        // 2.
        if (bNumbered) sink.AddNumber(DMBIN_USER + slot);
        ++slot;
        ++sink.count;
    }
}

void AddManualFeed(BinSink& sink, const PPDOBJ* ppd) {
    if (PpdFindManualFeedCode(ppd, TRUE) == nullptr) return;
    if (WCHAR* pEntry = sink.NameEntry()) psui::query::WriteBinNameEntryW(pEntry, kManualFeedName);
    sink.AddNumber(DMBIN_MANUAL);
    ++sink.count;
}

DWORD EnumBins(WCHAR* pNames, WORD* pNumbers, const PPDOBJ* ppd) {
    BinSink sink{pNames, pNumbers};
    AddAutomatic(sink);
    AddSlots(sink, ppd, true);
    AddManualFeed(sink, ppd);
    return sink.count;
}

}  // namespace

DWORD PsEnumBinNames(WCHAR* pBinNames, const PPDOBJ* ppd) {
    return EnumBins(pBinNames, nullptr, ppd);
}

DWORD PsEnumBins(WORD* pBins, const PPDOBJ* ppd) {
    return EnumBins(nullptr, pBins, ppd);
}

// With no automatic entry in front, each slot sits one index lower here than in PsEnumBinNames.
DWORD PsEnumCoverBinNames(WCHAR* pBinNames, const PPDOBJ* ppd) {
    BinSink sink{pBinNames, nullptr};
    AddSlots(sink, ppd, false);
    return sink.count;
}
