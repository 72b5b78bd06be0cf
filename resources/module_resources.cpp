// The module's resource block, assembled from its tables.
#include "resources/module_resources.h"

#include "resources/dialogs.h"
#include "resources/icons.h"
#include "resources/string_table.h"

namespace psui::resources {

const RESOURCEMODULE psuiModuleResources = {
    moduleStringTable, cModuleStringTable, moduleDialogs, cModuleDialogs,
    moduleIcons,       cModuleIcons,       moduleBitmaps, cModuleBitmaps,
};

BOOL AttachModuleResources(HINSTANCE hModule) {
    return psui::platform::resources::RegisterModuleResources(hModule, &psuiModuleResources);
}

HINSTANCE PsuiModuleInstance() {
    // The block's own address serves as its handle; registering is idempotent.
    static const HINSTANCE handle = [] {
        auto h = const_cast<RESOURCEMODULE*>(&psuiModuleResources);
        psui::platform::resources::RegisterModuleResources(h, &psuiModuleResources);
        return static_cast<HINSTANCE>(h);
    }();
    return handle;
}

}  // namespace psui::resources
