// psui ppd dump (the image), compile and conflicts, and the PPD image summary
// that `psui printer show` prints.
#pragma once

#include "cli/commands.h"
#include "ppd/ppdobj.h"
#include "store/ppd_image.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <ostream>
#include <string>

namespace psui::cli {

// Registers compile and conflicts under `psui ppd`.
void AddPpdImageCommands(CLI::App& ppd, GlobalOptions& global);

// The image of the PPD at path as PpdCreate gives it (through a valid binary
// PPD file, else parsed), without writing any file. Throws CommandError.
using ImagePtr = psui::store::PpdImagePtr;
ImagePtr LoadImageOrThrow(const std::string& path);

// The binary PPD file beside the PPD at path, and why it is not used (empty
// when it is used or there is none).
struct BinaryFileVerdict {
    std::string file;
    std::string rejected;
};
BinaryFileVerdict CheckBinaryFile(const std::string& path);
// "binary PPD file FILE rejected: REASON; psui ppd compile writes a new one"
std::string BinaryRejectedText(const std::string& file, const std::string& reason);

// `psui ppd dump PPD`: the image as JSON under the record field names.
void DumpPpdImage(std::ostream& out, const std::string& path);

// The image's two arrays as JSON: {wCount, wEntrySize, entries}.
nlohmann::ordered_json OrderDepArrayJson(const PPDOBJ* image);
nlohmann::ordered_json ConstraintArrayJson(const PPDOBJ* image);

// What `psui printer show` says about the printer's PPD image: nickname,
// feature counts, constraint count; null/empty when it cannot be loaded.
nlohmann::ordered_json PrinterPpdSummaryJson(HANDLE hPrinter);
void PrintPrinterPpdSummary(std::ostream& out, HANDLE hPrinter);

}  // namespace psui::cli
