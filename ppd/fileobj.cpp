// The PPD file as the tokenizer reads it: a read-only view of the whole file
// and its checksum. The checksum is taken over the whole view when the file is
// opened: one pass over the buffer costs a fraction of checksumming each
// entry's bytes as it is read (see the Checksum benchmark), and a parse that
// succeeds reads every byte anyway.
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

BOOL FILEOBJ_Open(FILEOBJ* pFile, const WCHAR* pwstrPath, WORD* pwChecksum) {
    *pFile = FILEOBJ{};
    DWORD size = 0;
    if (!MAPFILE(pwstrPath, &pFile->pView, &pFile->pCur, &size)) return FALSE;
    pFile->cbLeft = size;
    pFile->cbView = size;
    pFile->pwChecksum = pwChecksum;
    *pwChecksum = psui::ppd::Crc16Update(*pwChecksum, pFile->pView, size);
    return TRUE;
}

void FILEOBJ_Close(FILEOBJ* pFile) {
    if (pFile->pView != nullptr) psui::ppd::UNMAPFILE(pFile->pView, static_cast<DWORD>(pFile->cbView));
    pFile->pView = nullptr;
}

FILEOBJ* FILEOBJ_Create(const WCHAR* pwstrPath, WORD* pwChecksum) {
    auto* file = new (std::nothrow) FILEOBJ{};
    if (file == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (!FILEOBJ_Open(file, pwstrPath, pwChecksum)) {
        delete file;
        return nullptr;
    }
    return file;
}

void FILEOBJ_Delete(FILEOBJ* pFile) {
    if (pFile == nullptr) return;
    FILEOBJ_Close(pFile);
    delete pFile;
}

DWORD FILEOBJ_GetChar(FILEOBJ* pFile, BYTE* pch) {
    if (pFile->cbLeft == 0) return PPDERR_EOF;
    *pch = *pFile->pCur++;
    --pFile->cbLeft;
    return PPDERR_NONE;
}
