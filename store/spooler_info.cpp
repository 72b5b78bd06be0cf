// Printer and driver information, asked size-first as the spooler expects.
#include "store/spooler_info.h"

#include "platform/spooler/spooler.h"

#include <cstdlib>

namespace {

// Runs a spooler query first without a buffer to learn the size, then again into a block of that
// size, which the caller owns.
template <typename Query>
void* AskTwice(Query query) {
    DWORD needed = 0;
    // The first call has to fail with ERROR_INSUFFICIENT_BUFFER; any other outcome leaves no
    // usable size.
    if (query(nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return nullptr;
    void* buffer = std::malloc(needed);
    if (buffer == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // There is no retry: if the data outgrew the block between the calls, the result is null.
    if (!query(static_cast<BYTE*>(buffer), needed, &needed)) {
        std::free(buffer);
        return nullptr;
    }
    return buffer;
}

}  // namespace

void* MyGetPrinter(HANDLE hPrinter, DWORD level) {
    return AskTwice([&](BYTE* buf, DWORD cb, DWORD* needed) { return GetPrinterW(hPrinter, level, buf, cb, needed); });
}

void* MyGetPrinterDriver(HANDLE hPrinter, DWORD level) {
    return AskTwice([&](BYTE* buf, DWORD cb, DWORD* needed) {
        return GetPrinterDriverW(hPrinter, nullptr, level, buf, cb, needed);
    });
}
