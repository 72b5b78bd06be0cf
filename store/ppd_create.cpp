// PpdCreate: the one way to a ready PPD image, through the binary PPD file
// when it is valid and made for this PPD, else by parsing and packing.
#include "store/path_compare.h"
#include "store/ppd_image.h"

namespace {

// Only the file names count: the same PPD may be reached through another directory.
bool SameFileName(const WCHAR* a, const WCHAR* b) {
    using namespace psui_store;
    return a && b && EqualPathsNoCase(FileNamePart(a), FileNamePart(b));
}

}  // namespace

PackedPpd PackPpdData(PPDOBJ* ppd) {
    if (ppd == nullptr) return {};
    PrepareForPacking(ppd);
    PackedPpd image = SerializePpd(ppd);
    PPDOBJ_Delete(ppd);
    return image;
}

PPDOBJ* PpdCreate(const WCHAR* ppdPath) {
    if (ppdPath == nullptr) return nullptr;
    const PackedPpd stored = GetBinaryPpdData(ppdPath);
    if (!stored.empty()) {
        if (PPDOBJ* image = UnpackPpdData(stored)) {
            if (SameFileName(image->pwstrPpdFile, ppdPath)) return image;
            PpdDelete(image);
        }
    }
    const PackedPpd packed = PackPpdData(PPDOBJ_Create(ppdPath));
    if (packed.empty()) return nullptr;
    SaveBinaryPpdData(ppdPath, packed);  // a failed write only costs the next load a parse
    return UnpackPpdData(packed);
}
