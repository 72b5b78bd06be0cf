// The command-line side of writing OUT: names and error words.
#include "cli/output_file.h"

#include "cli/commands.h"
#include "cli/spool_cli.h"
#include "platform/files/output_file.h"
#include "platform/text/unicode.h"

namespace psui::cli {

// Turns failed file operations into messages a user can read. WriteOutputFile converts the name to
// UTF-16, passes the bytes to the platform function of the same name and, when that returns false,
// throws a CommandError worded by FileErrorText from GetLastError. Codes without a wording of
// their own here go on to SpoolErrorText.
std::string FileErrorText(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return "no such file or folder";
        case ERROR_ACCESS_DENIED: return "permission denied";
        case ERROR_DISK_FULL: return "no space left on the disk";
        case ERROR_FILE_TOO_LARGE: return "larger than the file size limit";
        case ERROR_DIRECTORY: return "is a folder";
        case ERROR_CANT_RESOLVE_FILENAME: return "too many levels of symbolic links";
        case ERROR_INVALID_NAME: return "the name is too long or empty";
        case ERROR_WRITE_FAULT: return "write error";
        default: return SpoolErrorText(code);
    }
}

void WriteOutputFile(const std::string& path, const void* data, std::size_t size) {
    std::optional<std::u16string> wide = psui::platform::text::Utf8ToUtf16(path);
    if (!wide) throw CommandError(path + ": the name is not UTF-8");
    // The full qualification is needed: inside this namespace the bare name finds this function,
    // not the platform's.
    if (!psui::platform::files::WriteOutputFile(wide->c_str(), data, size))
        throw CommandError(path + ": can't be written: " + FileErrorText(GetLastError()));
}

}  // namespace psui::cli
