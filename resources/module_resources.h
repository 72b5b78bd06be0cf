// The module's resources as the platform reaches them: registered under the
// module's instance handle at attach, and under a handle of their own for
// programs and tests that use the module's code without attaching it.
#pragma once

#include "platform/text/string_resources.h"

namespace psui::resources {

extern const RESOURCEMODULE psuiModuleResources;

// Makes the module's resources reachable through hModule (the attach calls it).
BOOL AttachModuleResources(HINSTANCE hModule);

// A handle through which the module's resources can always be loaded.
HINSTANCE PsuiModuleInstance();

}  // namespace psui::resources
