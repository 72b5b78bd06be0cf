// The binary PPD file beside the PPD: its name, the test whether it may be
// used instead of parsing, and its replacement as a whole.
#include "platform/files/file_store.h"
#include "store/ppd_image.h"

#include "store/bpd_layout.h"
#include "store/path_compare.h"

namespace {

constexpr WCHAR kExtension[] = u"BPD";

bool IsSeparator(WCHAR c) { return c == u'/' || c == u'\\'; }

}  // namespace

BOOL GenerateBpdFilename(WCHAR* bpdPath, const WCHAR* ppdPath) {
    bpdPath[0] = 0;
    std::size_t len = 0, dot = 0;
    bool haveDot = false;
    for (; ppdPath[len]; ++len) {
        // Only a dot in the file name counts: one in a directory name would
        // put the file outside the PPD's directory.
        if (IsSeparator(ppdPath[len])) haveDot = false;
        if (ppdPath[len] == u'.') {
            dot = len;
            haveDot = true;
        }
    }
    const std::size_t stem = haveDot ? dot : len;
    if (stem + 1 + 3 + 1 > PSUI_MAX_PATH) return FALSE;
    // A PPD whose own extension is "BPD" would be its binary file: writing
    // that would replace the PPD with its image. Such a PPD gets none. File
    // names here differ by letter case, so "bpd" is another name.
    if (haveDot && len - dot == 4 && psui::store::EqualPaths(ppdPath + dot + 1, kExtension)) return FALSE;
    for (std::size_t i = 0; i < stem; ++i) bpdPath[i] = ppdPath[i];
    bpdPath[stem] = u'.';
    for (std::size_t i = 0; i < 4; ++i) bpdPath[stem + 1 + i] = kExtension[i];
    return TRUE;
}

namespace psui::store {

std::size_t ReadBinaryPpdFile(const WCHAR* ppdPath, const std::function<BYTE*(std::size_t)>& allocate,
                              std::string* why) {
    auto reject = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return std::size_t{0};
    };
    WCHAR bpdPath[PSUI_MAX_PATH];
    if (!GenerateBpdFilename(bpdPath, ppdPath)) return 0;
    psui::platform::files::FileWriteTime ppdTime, bpdTime, ppdChanged, bpdChanged;
    psui::platform::files::FileWriter ppdWriter, bpdWriter;
    if (!psui::platform::files::GetFileWriteTime(ppdPath, &ppdTime, &ppdWriter, &ppdChanged)) return 0;
    BYTE* bytes = nullptr;
    std::size_t size = 0;
    auto into = [&](std::size_t n) { return bytes = allocate(n); };
    if (!psui::platform::files::ReadWholeFileInto(bpdPath, BPD_MAX_FILE_SIZE, into, &size, &bpdTime, &bpdWriter,
                                                  &bpdChanged)) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return 0;
        return reject("cannot be read (not a regular file, larger than 64 MiB, or error " + std::to_string(code) + ")");
    }
    // A file someone else could have written may carry any time and any name
    // inside: it is not used, and the PPD is parsed.
    if (!psui::platform::files::MayTrustCacheFile(bpdWriter, ppdWriter))
        return reject("not owned by the PPD's owner or by this user, or writable by others");
    if (bpdTime < ppdTime) return reject("older than the PPD");  // equal times count as current
    // A PPD replaced by a copy that keeps its modification time (cp -p, a
    // restore, a package) still has a newer status-change time than the
    // binary file written from the PPD before it.
    if (bpdChanged < ppdChanged) return reject("written before the PPD was last replaced or changed");
    if (size < BPD_MIN_FILE_SIZE) return reject("too small for an image");
    if (psui::store::bpd::LoadLE<DWORD>(bytes) != size) return reject("cbImage does not match the file size");
    return size;
}

}  // namespace psui::store

psui::store::PackedPpd GetBinaryPpdData(const WCHAR* ppdPath, std::string* why) {
    psui::store::PackedPpd bytes;
    const std::size_t size = psui::store::ReadBinaryPpdFile(
        ppdPath,
        [&bytes](std::size_t n) {
            bytes.resize(n);
            return bytes.data();
        },
        why);
    if (size == 0) return {};
    bytes.resize(size);
    return bytes;
}

BOOL SaveBinaryPpdData(const WCHAR* ppdPath, const psui::store::PackedPpd& image,
                       const psui::platform::files::FileWriteTime* writeTime) {
    WCHAR bpdPath[PSUI_MAX_PATH];
    if (image.empty() || !GenerateBpdFilename(bpdPath, ppdPath)) return FALSE;
    return psui::platform::files::ReplaceFileContents(bpdPath, image.data(), image.size(), writeTime);
}
