// The module's resource block, assembled from its tables.
#include "resources/module_resources.h"

#include "resources/string_table.h"

const RESOURCEMODULE psuiModuleResources = {
    RESOURCEMODULE_SIGNATURE,
    moduleStringTable,
    cModuleStringTable,
};
