// The document sheet's item tree: one packing function per item or group, in
// the order the sheet shows them.
#include "ui/document/items.h"

#include "ui/document/item_families.h"

namespace {

using PackFn = BOOL (*)(ITEMPACK*, DRVDEVMODE*);

constexpr PackFn kDocumentItems[] = {
    // Top level.
    PackItemDocFormName,
    PackItemInputSlot,
    PackItemCopiesCollate,
    PackItemDocOrientation,
    PackItemDocDuplex,
    PackItemTTOptions,
    PackItemDocResolution,
    PackItemDocScale,
    // "Printer Features".
    PackItemPaper,
    PackItemOutputBin,
    PackItemAdvStaple,
    PackItemMedia,
    PackItemJog,
    PackItemTraySwitch,
    PackItemHalftone,
    PackItemVormelColorHalftone,
    PackItemVormelColorHTText,
    PackItemVormelColorHTLine,
    PackItemVormelColorHTImage,
    PackItemColorOptions,
    PackItemVormelColorCRD,
    PackItemVormelColorCRDText,
    PackItemVormelColorCRDLine,
    PackItemVormelColorCRDImage,
    PackItemCRDRGBSource,
    PackItemICCColorMatch,
    PackItemICCRGBSource,
    PackItemICCSimulation,
    PackItemMiser,
    PackItemMMAltMargins,
    PackItemMMarginsTop,
    PackItemMMarginsBottom,
    PackItemMMarginsLeft,
    PackItemMMarginsRight,
    // "Imaging Options".
    PackItemImage,
    PackItemDocBlackImage,
    PackItemDocMirrorImage,
    PackItemDocNegativeImage,
    PackItemDocPageIndep,
    PackItemDocCompressBitmaps,
    PackItemDocEdgeSmoothing,
    // The multiple-image tree, then "Print Job Options".
    PackItemMultiStuff,
    PackItemJobOptions,
    PackItemPageSizePolicy,
    PackItemHeaderPages,
    PackItemTrailerPages,
    PackItemFirstPage,
    PackItemEODType,
    PackItemEODPos,
    PackItemRestoreDefaults,
};

}  // namespace

BOOL PackDocumentPropertyItems(ITEMPACK* pPack) {
    DRVDEVMODE* pdm = &pPack->pUiData->devmode;
    for (PackFn pack : kDocumentItems)
        if (!pack(pPack, pdm)) return FALSE;
    return TRUE;
}
