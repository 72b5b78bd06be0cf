// The installed front end and the one of the sheet running on this thread.
#include "platform/sheets/front_end.h"

#include "platform/sheets/sheet_session.h"

#include <atomic>

namespace psui::platform::sheets {

namespace {
std::atomic<FrontEnd*> g_installed{nullptr};
}  // namespace

void SetFrontEnd(FrontEnd* frontEnd) { g_installed.store(frontEnd); }

FrontEnd* InstalledFrontEnd() { return g_installed.load(); }

FrontEnd* ActiveFrontEnd() {
    if (SheetSession* session = SheetSession::Running()) return session->frontEnd();
    return InstalledFrontEnd();
}

void EndRunningSheet() {
    if (SheetSession* session = SheetSession::Running()) session->EndByFrontEnd();
}

}  // namespace psui::platform::sheets
