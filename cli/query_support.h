// What the system-query commands share: a printer of the selected spool
// store opened by name for the length of a command, and a devmode file read
// as a caller of the entry points would hand it over.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "devmode/devmode.h"
#include "platform/text/unicode.h"
#include "platform/spooler/spool_store.h"
#include "platform/spooler/spooler.h"

namespace psui::cli {

// The named printer of the store the global options select, opened for one
// command (CommandError when the store or the printer cannot be opened) and
// closed when the command ends.
class StorePrinter {
public:
    StorePrinter(const GlobalOptions& global, const std::string& name) {
        psui::platform::spooler::SelectStore(global.spool);
        if (auto status = psui::platform::spooler::CheckStore(); !status.ok()) throw CommandError(status.message);
        std::optional<std::u16string> wname = psui::platform::text::Utf8ToUtf16(name);
        if (!wname) throw CommandError("printer " + name + ": the name is not UTF-8");
        if (OpenPrinterW(reinterpret_cast<PCWSTR>(wname->c_str()), &handle_, nullptr)) return;
        DWORD error = GetLastError();
        if (error == ERROR_INVALID_PRINTER_NAME) throw CommandError("printer " + name + ": no such printer");
        throw CommandError("printer " + name + ": cannot open it (error " + std::to_string(error) + ")");
    }
    ~StorePrinter() { ClosePrinter(handle_); }
    StorePrinter(const StorePrinter&) = delete;
    StorePrinter& operator=(const StorePrinter&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_ = nullptr;
};

// Why the job check (DevQueryPrintEx) refuses a job with this devmode on the
// printer; nothing when it accepts the job.
std::optional<std::string> JobRefusal(HANDLE printer, const DEVMODEW* devmode);

// The bytes of a devmode file. The entry points take a devmode to hold the
// bytes its own sizes say, so a file shorter than that is refused here.
inline std::vector<std::uint8_t> ReadDevModeFile(const std::string& path) {
    constexpr std::uintmax_t kMaxDevModeFile = 1 << 20;  // far above any record's 64 KiB + 64 KiB
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) throw CommandError("devmode " + path + ": " + ec.message());
    if (size > kMaxDevModeFile) throw CommandError("devmode " + path + ": too large for a devmode");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        throw CommandError("devmode " + path + ": cannot read it");
    if (bytes.size() < CB_DEVMODE_HEADER)
        throw CommandError("devmode " + path + ": " + std::to_string(bytes.size()) +
                           " bytes, shorter than a header");
    DEVMODEW header;
    std::memcpy(&header, bytes.data(), CB_DEVMODE_HEADER);
    std::size_t claimed = std::size_t{header.dmSize} + header.dmDriverExtra;
    if (claimed > bytes.size())
        throw CommandError("devmode " + path + ": its sizes say " + std::to_string(claimed) +
                           " bytes, the file has " + std::to_string(bytes.size()));
    return bytes;
}

// UTF-8 of the UTF-16 text in at most cchMax units, up to the first NUL.
inline std::string Utf16ToUtf8(const WCHAR* units, std::size_t cchMax) {
    std::u16string_view text(units, cchMax);
    text = text.substr(0, text.find(u'\0'));
    return psui::platform::text::Utf16ToUtf8(text).value_or("(not well-formed UTF-16)");
}

}  // namespace psui::cli
