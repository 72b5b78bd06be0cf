// PpdCreate: the one way to a ready PPD image, through the binary PPD file
// when it is valid and made for this PPD, else by parsing and packing.
#include "platform/files/file_store.h"
#include "store/path_compare.h"
#include "store/ppd_image.h"

namespace {

// Only the file names count: the same PPD may be reached through another directory.
bool SameFileName(const WCHAR* a, const WCHAR* b) {
    using namespace psui::store;
    return a && b && EqualPaths(FileNamePart(a), FileNamePart(b));
}

}  // namespace

psui::store::PackedPpd PackPpdData(PPDOBJ* ppd) {
    if (ppd == nullptr) return {};
    psui::store::PrepareForPacking(ppd);
    psui::store::PackedPpd image = psui::store::SerializePpd(ppd);
    PPDOBJ_Delete(ppd);
    return image;
}

namespace psui::store {

PPDOBJ* LoadBinaryPpdFile(const WCHAR* ppdPath, std::string* why) {
    if (ppdPath == nullptr) return nullptr;
    std::string reason;
    if (PPDOBJ* image = UnpackBinaryPpdFile(ppdPath, &reason)) {
        if (SameFileName(image->pwstrPpdFile, ppdPath)) return image;
        reason = "made for another PPD (" +
                 psui::platform::files::NativePathFromWide(FileNamePart(image->pwstrPpdFile)) + ")";
        PpdDelete(image);
    }
    if (why) *why = std::move(reason);
    return nullptr;
}

namespace {

bool StillTheSameFile(const WCHAR* ppdPath, bool haveTime, const psui::platform::files::FileWriteTime& changed) {
    psui::platform::files::FileWriteTime time, now;
    return haveTime && psui::platform::files::GetFileWriteTime(ppdPath, &time, nullptr, &now) && now == changed;
}

}  // namespace

PPDOBJ* PpdLoadImage(const WCHAR* ppdPath, bool saveBinaryFile, PpdImageSource* source, std::string* binaryRejected) {
    if (source) *source = PpdImageSource::None;
    if (ppdPath == nullptr) return nullptr;
    if (PPDOBJ* image = LoadBinaryPpdFile(ppdPath, binaryRejected)) {
        if (source) *source = PpdImageSource::BinaryFile;
        return image;
    }
    // The binary PPD file carries the PPD's time from before the parse, not
    // the time of its writing: a PPD replaced while this parse reads the old
    // one is then newer than the file, and the next load parses it.
    psui::platform::files::FileWriteTime ppdTime, ppdChanged;
    const bool haveTime = psui::platform::files::GetFileWriteTime(ppdPath, &ppdTime, nullptr, &ppdChanged);
    const PackedPpd packed = PackPpdData(PPDOBJ_Create(ppdPath));
    if (packed.empty()) return nullptr;
    // A failed write only costs the next load a parse. A PPD replaced during
    // the parse (its change time moved) gets no binary file from the old text:
    // written now, it would count as newer than the replacement.
    if (saveBinaryFile && StillTheSameFile(ppdPath, haveTime, ppdChanged))
        SaveBinaryPpdData(ppdPath, packed, haveTime ? &ppdTime : nullptr);
    PPDOBJ* image = UnpackPpdData(packed);
    if (image && source) *source = PpdImageSource::Parsed;
    return image;
}

}  // namespace psui::store

PPDOBJ* PpdCreate(const WCHAR* ppdPath) {
    return psui::store::PpdLoadImage(ppdPath, true);
}
