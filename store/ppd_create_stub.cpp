// Until the parser lands: PpdCreate reads valid binary PPD files only.
#include "store/path_compare.h"
#include "store/ppd_image.h"

PackedPpd PackPpdData(PPDOBJ*) { return {}; }

PPDOBJ* PpdCreate(const WCHAR* ppdPath) {
    if (ppdPath == nullptr) return nullptr;
    const PackedPpd stored = GetBinaryPpdData(ppdPath);
    return stored.empty() ? nullptr : UnpackPpdData(stored);
}
