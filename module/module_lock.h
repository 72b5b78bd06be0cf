// The module's one lock. Recursive; it guards the PPD cache and the creation of
// every PPD image, and so serialises every parse (the parser's keyword table is
// process-wide). Hold it around PpdCreate / PPDOBJ_Create when calling them
// outside LoadPpdFile. Defined with the module entry (entry/).
#pragma once

#include "platform/threads/lock.h"

extern CRITICAL_SECTION psuiSemaphore;
