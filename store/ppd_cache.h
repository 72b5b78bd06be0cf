// The PPD cache: the last PPD image loaded in the process, kept with a count of
// its holders so repeated calls for one printer share it. It is guarded by the
// module's one lock, psuiSemaphore (module/module_lock.h).
#pragma once

#include "module/module_lock.h"
#include "ppd/ppdobj.h"

// Empties the cache without releasing anything (process attach).
void InitPpdCache();
// Releases the cached image whatever its count (process detach).
void FlushPpdCache();

// The image of the printer's PPD, or null. Hand every non-null result back to
// UnloadPpdFile; never release it yourself. bUseCache FALSE asks for a fresh
// image even when the cached one would do.
PPDOBJ* LoadPpdFile(HANDLE hPrinter, BOOL bUseCache);
void UnloadPpdFile(PPDOBJ* ppd);

namespace psui::store {

// LoadPpdFile's work once the PPD's path is known (from DRIVER_INFO_2's
// pDataFile); also for callers that hold the path already.
PPDOBJ* LoadPpdFileForPath(const WCHAR* ppdPath, BOOL bUseCache);

// What the cache holds, for diagnostics and tests: the cached image (or null)
// and its holder count, read under the lock.
struct PpdCacheState {
    const PPDOBJ* cachedPpdData;
    WORD cacheRefCount;
};
PpdCacheState GetPpdCacheState();

}  // namespace psui::store
