// Opening printers for the psui command, and error texts.
#include "cli/spool_cli.h"

#include "platform/text/unicode.h"
#include "platform/spooler/spool_store.h"

namespace psui::cli {

void SelectSpoolStore(const GlobalOptions& global) { psui::platform::spooler::SelectStore(global.spool); }

// Gives the words that callers put after a printer name or other context, so the texts carry no
// capital or full stop. A code without a case keeps its number, for example "error 1223".
std::string SpoolErrorText(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND: return "not found";
        case ERROR_PATH_NOT_FOUND: return "path not found";
        case ERROR_ACCESS_DENIED: return "access denied (the spool store is not writable by this user)";
        case ERROR_INVALID_HANDLE: return "invalid handle";
        case ERROR_NOT_ENOUGH_MEMORY: return "out of memory";
        case ERROR_INVALID_DATA: return "invalid data in the store";
        case ERROR_FILE_EXISTS: return "already exists";
        case ERROR_INVALID_PARAMETER: return "invalid parameter";
        case ERROR_DISK_FULL: return "disk full";
        case ERROR_BUSY: return "the spool store is busy";
        case ERROR_FILE_CORRUPT: return "the spool store's database is corrupt";
        // What the store reports when SQLite fails in a way it has no code for,
        // such as tables missing from a damaged database.
        case ERROR_GEN_FAILURE: return "the spool store failed (its database may be damaged)";
        case ERROR_INVALID_PRINTER_NAME: return "unknown printer";
        case ERROR_PRINTER_ALREADY_EXISTS: return "printer already exists";
        case ERROR_INVALID_FORM_NAME: return "unknown or invalid form name";
        case ERROR_INVALID_FORM_SIZE: return "invalid form size";
        case ERROR_NOT_ENOUGH_QUOTA: return "the forms database is full (65535 forms)";
        default: return "error " + std::to_string(code);
    }
}

// Converts to the UTF-16 the spooler calls take; bad input throws CommandError, with the second
// argument saying what kind of name it was.
std::u16string WideName(const std::string& utf8, const char* what) {
    auto wide = psui::platform::text::Utf8ToUtf16(utf8);
    if (!wide) throw CommandError(std::string(what) + " \"" + utf8 + "\" is not valid UTF-8");
    return *wide;
}

OpenedPrinter::OpenedPrinter(const std::string& name, ACCESS_MASK access) {
    // A store that can't be used gets its own message, naming the store.
    auto status = psui::platform::spooler::CheckStore();
    if (!status.ok()) throw CommandError(status.message);
    std::u16string wide = WideName(name, "printer name");
    // Asks for the given access alone, with no data type and no default devmode.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    // The wide string must stay alive through this call, which gets a pointer into it; an empty
    // name is passed as null, not as an empty string.
    if (!OpenPrinterW(name.empty() ? nullptr : wide.c_str(), &handle_, &defaults)) {
        // Fetched before the message is built, because later calls may overwrite the thread's last
        // error.
        DWORD code = GetLastError();
        if (name.empty()) throw CommandError("cannot open the spool store: " + SpoolErrorText(code));
        // Throwing from the constructor means the destructor doesn't run, which is right here as
        // no printer was opened.
        throw CommandError("printer \"" + name + "\": " + SpoolErrorText(code));
    }
}

OpenedPrinter::~OpenedPrinter() {
    // Closes the handle once; copying is deleted in the class, so no second object can close it
    // again.
    if (handle_ != nullptr) ClosePrinter(handle_);
}

}  // namespace psui::cli
