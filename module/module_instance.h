// The module's own instance handle, stored when the module is attached;
// resources are loaded through it. Defined with the module entry (entry/).
#pragma once

#include "platform/wintypes.h"

extern HANDLE ghInstance;
