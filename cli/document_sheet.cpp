// The document sheet as an application opens it, for the sheet commands.
#include "cli/document_sheet.h"

#include "cli/output_file.h"
#include "store/ppd_cache.h"
#include "ui/document/document_properties.h"

#include <cstring>


namespace psui::cli {

namespace {

// The sheet's OUT takes the input's own sizes: a record of no known public
// size would come back cut to it, its copies and paper lost.
void RefuseUnknownGeneration(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    DEVMODEW header;
    std::memcpy(&header, bytes.data(), CB_DEVMODE_HEADER);  // ReadDevModeFile saw a whole header
    const WORD size = header.dmSize;
    if (size == CB_DEVMODE_320 || size == CB_DEVMODE_400 || size == CB_DEVMODE_401) return;
    throw CommandError("devmode " + path + ": dmSize " + std::to_string(size) +
                       " is no known generation's (188 for 0x0320, 212 for 0x0400, 220 for 0x0401); "
                       "psui devmode convert writes one");
}

}  // namespace

DocumentSheetCall::DocumentSheetCall(const GlobalOptions& global, const std::string& printer,
                                     const std::string& devmodePath)
    : printer_(printer), opened_(global, printer) {
    name_ = *psui::platform::text::Utf8ToUtf16(printer);  // StorePrinter refused a name that isn't UTF-8
    if (!devmodePath.empty()) {
        in_ = ReadDevModeFile(devmodePath);
        RefuseUnknownGeneration(devmodePath, in_);
    }
    ppd_ = LoadPpdFile(opened_.get(), TRUE);
}

DocumentSheetCall::~DocumentSheetCall() {
    if (ppd_ != nullptr) UnloadPpdFile(ppd_);
}

LONG DocumentSheetCall::Launch(DWORD extraModes) {
    // Cleared on each launch, so that a record left from an earlier one can't pass for the result
    // of this one.
    out_ = {};
    auto* pdmIn = in_.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(in_.data());
    return DrvDocumentProperties(nullptr, opened_.get(), name_.data(), &out_.dmPublic, pdmIn,
                                 DM_PROMPT | DM_COPY | extraModes);
}

void DocumentSheetCall::WriteOutput(const std::string& path) const {
    // The record states its own length: dmSize 220 with dmDriverExtra 100 writes 340 bytes. A
    // dmSize of zero means nothing was filled in, and the upper bound keeps the read inside out_.
    const std::size_t cb = std::size_t{out_.dmPublic.dmSize} + out_.dmPublic.dmDriverExtra;
    if (out_.dmPublic.dmSize == 0 || cb > sizeof(out_))
        throw CommandError("printer " + printer_ + ": the sheet gave no devmode to write");
    WriteFileAtomically(path, &out_, cb);
}

void WriteFileAtomically(const std::string& path, const void* data, std::size_t size) {
    WriteOutputFile(path, data, size);
}

}  // namespace psui::cli
