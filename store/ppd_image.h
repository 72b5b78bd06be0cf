// The PPD image: a parsed PPD packed into one block of offsets, stored beside
// the PPD as the binary PPD file so later loads skip the parse, and unpacked
// into the native PPDOBJ that every other subsystem reads.
//
// The stored layout is byte-exact and little-endian (360-byte header, body
// pieces 4-aligned and zero-padded). The native image is one allocation with
// 64-bit pointers into itself; it keeps the header and record field names,
// with UIGROUP.dwDefault holding the numeric default and pOrderDepArray /
// pConstraintArray addressing the two arrays. Its constraint index is built
// by the first constraint question, in an allocation of its own that the
// image owns (store/constraint_index.h). A binary PPD file is untrusted:
// UnpackPpdData checks every offset, record, string, list and count, and
// gives no image unless all pass (WhyImageRejected, store/bpd_checks.h,
// says which check an image fails).
#pragma once

#include "platform/files/file_store.h"
#include "ppd/ppdobj.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

constexpr WORD BPD_FORMAT_VERSION = 3;
constexpr DWORD BPD_MIN_FILE_SIZE = 377;  // a valid file is larger than 376 bytes
constexpr DWORD BPD_MAX_FILE_SIZE = 64u << 20;  // far above any real PPD's image
constexpr int PSUI_MAX_PATH = 260;              // characters, terminator included

namespace psui::store {

// A packed image: the exact bytes of a binary PPD file.
using PackedPpd = std::vector<BYTE>;

}  // namespace psui::store

// Writes the binary PPD file's path for ppdPath (everything after the last
// "." replaced by "BPD", or ".BPD" appended) into a buffer of PSUI_MAX_PATH
// characters. FALSE, with bpdPath empty, when the result would not fit or
// would be the PPD's own path (a PPD with the extension "BPD").
BOOL GenerateBpdFilename(WCHAR* bpdPath, const WCHAR* ppdPath);

// The bytes of the binary PPD file for ppdPath when it exists, is not older
// than the PPD, and its size is plausible and equals its recorded cbImage;
// empty otherwise, with *why saying why a file that is there is not used (left
// alone when there is none). The content is not verified here (UnpackPpdData does).
psui::store::PackedPpd GetBinaryPpdData(const WCHAR* ppdPath, std::string* why = nullptr);

// Writes the binary PPD file for ppdPath through a temporary file in the same
// directory renamed over the old one; a failure leaves the old file as it was.
// With writeTime, the file appears with that last-write time already set.
BOOL SaveBinaryPpdData(const WCHAR* ppdPath, const psui::store::PackedPpd& image,
                       const psui::platform::files::FileWriteTime* writeTime = nullptr);

// Sorts the groups, applies the packing fixes and packs the parsed object.
// Always deletes ppd (PPDOBJ_Delete). Empty on failure.
psui::store::PackedPpd PackPpdData(PPDOBJ* ppd);

// Sorts the groups of a parsed object into their packing order.
void PpdSortUiGroups(PPDOBJ* ppd);

// Verifies a packed image and builds its native image (one allocation, to be
// released with PpdDelete). Null when any check fails; *error then says which.
PPDOBJ* UnpackPpdData(std::span<const BYTE> image, std::string* error = nullptr);

// The ready image for the PPD at ppdPath: from its binary PPD file when that
// is valid and made for a PPD of the same file name, else by parsing (and
// rewriting the binary PPD file). Null on failure. Release with PpdDelete.
// Parsing must run under psuiSemaphore (module/module_lock.h).
PPDOBJ* PpdCreate(const WCHAR* ppdPath);

// Releases a native image as a whole; never a parsed object (PPDOBJ_Delete).
void PpdDelete(PPDOBJ* image);

namespace psui::store {

// The packing steps on their own, for objects not owned by an arena (tests):
// PrepareForPacking sorts and normalises in place; SerializePpd lays out the
// bytes of a prepared object.
void PrepareForPacking(PPDOBJ* ppd);
PackedPpd SerializePpd(const PPDOBJ* ppd);

// PpdCreate's steps with a choice: whether a freshly packed image is written
// as the binary PPD file (tools that only look leave the file alone), and
// where the image came from.
// *binaryRejected says why a binary PPD file beside the PPD was not used
// (left alone when there is none, or it was used).
enum class PpdImageSource { None, BinaryFile, Parsed };
PPDOBJ* PpdLoadImage(const WCHAR* ppdPath, bool saveBinaryFile, PpdImageSource* source = nullptr,
                     std::string* binaryRejected = nullptr);

// The image from the binary PPD file beside ppdPath when it may be used
// instead of a parse; null otherwise, with *why as for PpdLoadImage. Release
// with PpdDelete.
PPDOBJ* LoadBinaryPpdFile(const WCHAR* ppdPath, std::string* why = nullptr);

// GetBinaryPpdData with the bytes read into memory from allocate(size)
// (null fails the read): the number of bytes read when the file may be used,
// else 0. The caller owns what allocate gave in either case.
std::size_t ReadBinaryPpdFile(const WCHAR* ppdPath, const std::function<BYTE*(std::size_t)>& allocate,
                              std::string* why = nullptr);

// LoadBinaryPpdFile's read and unpack, without the test that the image was
// made for a PPD of this name: the file is read straight into the block that
// becomes the image, which saves a copy of it. Null, with *why, as for
// GetBinaryPpdData and UnpackPpdData.
PPDOBJ* UnpackBinaryPpdFile(const WCHAR* ppdPath, std::string* why = nullptr);

// Owns a PPD image.
struct PpdImageDeleter {
    void operator()(PPDOBJ* image) const { PpdDelete(image); }
};
using PpdImagePtr = std::unique_ptr<PPDOBJ, PpdImageDeleter>;

}  // namespace psui::store
