// The PPD file as the tokenizer reads it: a read-only view of the whole file
// and its checksum. The checksum is taken over the whole view when the file is
// opened: one pass over the buffer costs a fraction of checksumming each
// entry's bytes as it is read (parse of the largest corpus PPDs: -10 %, ParseAll: -8 %; see the
// Checksum benchmark), and a parse that succeeds reads every byte anyway.
#include <new>

#include "platform/files/filemap.h"
#include "ppd/parser.h"

BOOL MAPFILE(const WCHAR* pwstrPath, const BYTE** ppView, const BYTE** ppCur, DWORD* pcbSize) {
    const BYTE* view = nullptr;
    std::size_t size = 0;
    if (!psui::platform::files::MapFileReadOnly(pwstrPath, &view, &size)) return FALSE;
    *ppView = view;
    *ppCur = view;
    if (pcbSize != nullptr) *pcbSize = static_cast<DWORD>(size);
    return TRUE;
}

namespace psui::ppd {

void UNMAPFILE(const BYTE* pView, DWORD cbSize) {
    psui::platform::files::UnmapFileView(pView, cbSize);
}

}  // namespace psui::ppd

FILEOBJ* FILEOBJ_Create(const WCHAR* pwstrPath, WORD* pwChecksum) {
    auto* file = new (std::nothrow) FILEOBJ{};
    if (file == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    DWORD size = 0;
    if (!MAPFILE(pwstrPath, &file->pView, &file->pCur, &size)) {
        delete file;
        return nullptr;
    }
    file->cbLeft = size;
    file->cbView = size;
    file->pwChecksum = pwChecksum;
    *pwChecksum = psui::ppd::Crc16Update(*pwChecksum, file->pView, size);
    return file;
}

void FILEOBJ_Delete(FILEOBJ* pFile) {
    if (pFile == nullptr) return;
    psui::ppd::UNMAPFILE(pFile->pView, static_cast<DWORD>(pFile->cbView));
    delete pFile;
}

DWORD FILEOBJ_GetChar(FILEOBJ* pFile, BYTE* pch) {
    if (pFile->cbLeft == 0) return PPDERR_EOF;
    *pch = *pFile->pCur++;
    --pFile->cbLeft;
    return PPDERR_NONE;
}
