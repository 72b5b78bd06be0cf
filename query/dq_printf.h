// The job check's own text formatter: builds a reason text into a caller's
// UTF-16 buffer, cutting it to the buffer and reporting the length the whole
// text needs, so the spooler can ask again with a larger buffer.
#pragma once

#include "platform/wintypes.h"

// Directives: %! string resource number of hInstance, %X %x %u %d a 32-bit
// number, %s a UTF-16 string (null prints one blank), %c one UTF-16 unit,
// % followed by anything else prints that character. Writes at most
// cchBuffer units, terminator included; pBuffer null (or cchBuffer 0) only
// measures. *pcchNeeded, when given, receives the whole length plus one.
// Returns the number of characters written, terminator not counted.
DWORD DQPsprintf(HANDLE hInstance, WCHAR* pBuffer, DWORD cchBuffer, DWORD* pcchNeeded, const WCHAR* pFormat,
                 ...);
