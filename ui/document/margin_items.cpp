// The margin items of the document sheet (four extra margins, which may be
// exchanged between opposite sides) and the "Restore Defaults" item.
#include "ui/document/item_families.h"

#include "resources/string_table.h"
#include "ui/framework/items.h"

using namespace psui::ui;

namespace {

// Shared upper end of the four margins. The lower end is the final 0 in MarginInfo.
constexpr LONG kMaxMargin = 32767;

// The four margins differ only in name, identifier, help index and icon. They sit at level 3, one
// below the exchange item at level 2. The narrowing of ItemId loses nothing, since the identifiers
// stay below IdLimit.
constexpr ITEMINFO MarginInfo(WORD NameId, ULONG_PTR ItemId, WORD HelpIndex, WORD IconId) {
    return ITEMINFO{NameId,
                    3,
                    0,
                    static_cast<WORD>(ItemId),
                    HelpIndex,
                    2,
                    TVOT_UDARROW,
                    {{IDS_CENTI_POINTS, IconId}, {0, 0}}};
}

BOOL PackMargin(ITEMPACK* pPack, const ITEMINFO& info, DWORD field) {
    return PackUpDown(pPack, info, static_cast<LONG>(field), kMaxMargin);
}

}  // namespace

// The stored number is the position of the choice: 0 for no exchange, 1 for top and bottom, 2 for
// left and right. Reordering the choices would change what saved devmodes mean.
BOOL PackItemMMAltMargins(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    static constexpr ITEMINFO ItemInfo{
        IDS_MARGIN_CONTROL,
        2,
        0,
        docitem::MarginExchange,
        1078,
        3,
        TVOT_3STATES,
        {{IDS_MARGIN_NO_EXCHANGE, 661}, {IDS_MARGIN_EXCHANGE_TB, 662}, {IDS_MARGIN_EXCHANGE_LR, 663}}};
    return PackTemplate(pPack, ItemInfo, static_cast<LONG>(pdm->dmPrivate.marginExchange), true, nullptr);
}

BOOL PackItemMMarginsTop(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    static constexpr ITEMINFO ItemInfo = MarginInfo(IDS_MARGIN_TOP, docitem::MarginTop, 1052, 616);
    return PackMargin(pPack, ItemInfo, pdm->dmPrivate.marginTop);
}

BOOL PackItemMMarginsBottom(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    static constexpr ITEMINFO ItemInfo = MarginInfo(IDS_MARGIN_BOTTOM, docitem::MarginBottom, 1066, 619);
    return PackMargin(pPack, ItemInfo, pdm->dmPrivate.marginBottom);
}

BOOL PackItemMMarginsLeft(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    static constexpr ITEMINFO ItemInfo = MarginInfo(IDS_MARGIN_LEFT, docitem::MarginLeft, 1067, 617);
    return PackMargin(pPack, ItemInfo, pdm->dmPrivate.marginLeft);
}

BOOL PackItemMMarginsRight(ITEMPACK* pPack, DRVDEVMODE* pdm) {
    static constexpr ITEMINFO ItemInfo = MarginInfo(IDS_MARGIN_RIGHT, docitem::MarginRight, 1068, 618);
    return PackMargin(pPack, ItemInfo, pdm->dmPrivate.marginRight);
}

// Always opens on "Do Not Restore Defaults": choosing the other only asks for
// the defaults, which the sheet applies when it closes with OK.
BOOL PackItemRestoreDefaults(ITEMPACK* pPack, DRVDEVMODE*) {
    // Restoring is choice 0 and not restoring is choice 1, which is why the item is packed with
    // selection 1 and the devmode parameter goes unused.
    static constexpr ITEMINFO ItemInfo{IDS_RESTORE_DEFAULTS_ITEM,
                                       1,
                                       0,
                                       docitem::RestoreDefaults,
                                       1079,
                                       2,
                                       TVOT_2STATES,
                                       {{IDS_RESTORE_DEFAULTS, 668}, {IDS_DONT_RESTORE_DEFAULTS, 667}}};
    return PackTemplate(pPack, ItemInfo, 1, false, nullptr);
}

// Only selection 0 is stored as 0, the request for the defaults; any other value becomes 1. The
// writer's result stays untouched, so this item raises no constraint question.
void WriteItemRestoreDefaults(ItemWriter& w, const OPTITEM& item) {
    w.pdm->dmPrivate.restoreChoice = item.Sel == 0 ? 0 : 1;
}
