// The thread's last error, as platform calls leave it for their callers.
#include "platform/wintypes.h"

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

void SetLastError(DWORD dwErrCode) { t_lastError = dwErrCode; }
DWORD GetLastError() { return t_lastError; }
