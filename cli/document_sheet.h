// The document sheet of one printer as an application opens it: the printer
// opened by name, the application's devmode (if any), the output record the
// sheet writes on OK, and DrvDocumentProperties with DM_PROMPT as the launch.
// Shared by `psui sheet document` and `psui devmode set`.
#pragma once

#include "cli/commands.h"
#include "cli/query_support.h"
#include "devmode/devmode.h"
#include "ppd/ppdobj.h"

#include <cstdint>
#include <string>
#include <vector>

namespace psui::cli {

class DocumentSheetCall {
public:
    // Opens the printer and reads the devmode file (empty: none); throws
    // CommandError naming either when it can't be used.
    DocumentSheetCall(const GlobalOptions& global, const std::string& printer, const std::string& devmodePath);
    ~DocumentSheetCall();
    DocumentSheetCall(const DocumentSheetCall&) = delete;
    DocumentSheetCall& operator=(const DocumentSheetCall&) = delete;

    // DrvDocumentProperties with DM_PROMPT | DM_COPY and the extra mode bits
    // (DM_ADVANCED, DM_NOPERMISSION); its result.
    LONG Launch(DWORD extraModes);

    // The printer's PPD, for naming what rules a choice out; null when it
    // can't be loaded (the sheet then fails to open on its own).
    const PPDOBJ* Ppd() const { return ppd_; }
    const std::string& printerName() const { return printer_; }

    // Writes the record the caller received (its own sizes: the generation of
    // the input devmode when that was an older one) to `path` through a
    // temporary file and a rename, so that no reader sees half a record.
    void WriteOutput(const std::string& path) const;
    // The record the caller received on OK, in the input's generation.
    const DRVDEVMODE& Output() const { return out_; }

private:
    std::string printer_;
    StorePrinter opened_;
    std::u16string name_;
    std::vector<std::uint8_t> in_;
    DRVDEVMODE out_{};
    PPDOBJ* ppd_ = nullptr;
};

// Writes `size` bytes to `path` as every -o OUT is written (cli/output_file.h).
void WriteFileAtomically(const std::string& path, const void* data, std::size_t size);

}  // namespace psui::cli
