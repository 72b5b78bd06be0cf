// Helpers the printer and forms commands share: opening a printer through
// the spooler calls and turning the platform's error codes into words.
#pragma once

#include "cli/commands.h"
#include "platform/spooler/spooler.h"

#include <string>

namespace psui::cli {

// A short description of a platform error code, e.g. "access denied".
std::string SpoolErrorText(DWORD code);

// A printer handle that closes itself. `name` empty opens the local server
// (forms only). Throws CommandError naming the printer when it can't open.
class OpenedPrinter {
public:
    OpenedPrinter(const std::string& name, ACCESS_MASK access);
    ~OpenedPrinter();
    OpenedPrinter(const OpenedPrinter&) = delete;
    OpenedPrinter& operator=(const OpenedPrinter&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_ = nullptr;
};

std::u16string WideName(const std::string& utf8, const char* what);

}  // namespace psui::cli
