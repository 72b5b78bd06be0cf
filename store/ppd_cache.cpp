// The PPD cache: one image per process with a count of its holders. An image
// is the cached one or private to one caller; UnloadPpdFile tells them apart
// by address. The cached image is released only when nobody holds it (or at
// process end), so holders read it without the lock.
#include "store/ppd_cache.h"

#include "platform/spooler/spooler.h"
#include "store/path_compare.h"
#include "store/ppd_image.h"
#include "store/spooler_info.h"

#include <cassert>
#include <cstdlib>
#include <limits>
#include <algorithm>

namespace {

PPDOBJ* cachedPpdData = nullptr;
WORD cacheRefCount = 0;
// The path the cached image was loaded for: an image read from a binary PPD
// file may carry the path of a copy elsewhere, yet it serves this path. A
// plain array, so nothing is destroyed before the flush at process end.
constexpr std::size_t kMaxCachedPath = 4096;
WCHAR cachedPath[kMaxCachedPath];

bool StorePath(const WCHAR* path) {
    std::size_t n = 0;
    while (path[n]) ++n;
    if (n >= kMaxCachedPath) return false;
    std::copy(path, path + n + 1, cachedPath);
    return true;
}

// Whenever the lock is free, a holder count means an image is cached.
void CheckCache() { assert(cacheRefCount == 0 || cachedPpdData != nullptr); }

}  // namespace

void InitPpdCache() {
    psui::platform::threads::CriticalSectionLock lock(&psuiSemaphore);
    cachedPpdData = nullptr;
    cacheRefCount = 0;
    cachedPath[0] = 0;
    CheckCache();
}

void FlushPpdCache() {
    psui::platform::threads::CriticalSectionLock lock(&psuiSemaphore);
    if (cachedPpdData) {
        cacheRefCount = 0;
        PpdDelete(cachedPpdData);
        cachedPpdData = nullptr;
        cachedPath[0] = 0;
    }
    CheckCache();
}

namespace psui::store {

PPDOBJ* LoadPpdFileForPath(const WCHAR* ppdPath, BOOL bUseCache) {
    if (ppdPath == nullptr) return nullptr;
    psui::platform::threads::CriticalSectionLock lock(&psuiSemaphore);
    CheckCache();
    // A full count cannot take another holder; that caller gets a private image.
    const bool countFull = cacheRefCount == std::numeric_limits<WORD>::max();
    if (bUseCache && cachedPpdData && !countFull && EqualPaths(cachedPath, ppdPath)) {
        ++cacheRefCount;
        return cachedPpdData;
    }
    PPDOBJ* image = PpdCreate(ppdPath);
    if (image && cacheRefCount == 0 && StorePath(ppdPath)) {
        if (cachedPpdData) PpdDelete(cachedPpdData);
        cachedPpdData = image;
        cacheRefCount = 1;
    }
    CheckCache();
    return image;
}

}  // namespace psui::store

PPDOBJ* LoadPpdFile(HANDLE hPrinter, BOOL bUseCache) {
    auto* info = static_cast<DRIVER_INFO_2W*>(MyGetPrinterDriver(hPrinter, 2));
    if (info == nullptr) return nullptr;
    PPDOBJ* image = psui::store::LoadPpdFileForPath(info->pDataFile, bUseCache);
    std::free(info);
    return image;
}

void UnloadPpdFile(PPDOBJ* ppd) {
    if (ppd == nullptr) return;
    psui::platform::threads::CriticalSectionLock lock(&psuiSemaphore);
    CheckCache();
    if (ppd == cachedPpdData) {
        if (cacheRefCount > 0) --cacheRefCount;
    } else {
        PpdDelete(ppd);
    }
}

namespace psui::store {

PpdCacheState GetPpdCacheState() {
    psui::platform::threads::CriticalSectionLock lock(&psuiSemaphore);
    return {cachedPpdData, cacheRefCount};
}

}  // namespace psui::store
