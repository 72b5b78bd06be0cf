// The module's resources as the platform reaches them: the instance handle the
// module passes to LoadStringW and, later, to the dialog functions.
#pragma once

#include "platform/strings.h"

extern const RESOURCEMODULE psuiModuleResources;

// The module's own instance handle when no attach has supplied one (tests, tools).
inline HINSTANCE PsuiModuleInstance() {
    return const_cast<RESOURCEMODULE*>(&psuiModuleResources);
}
