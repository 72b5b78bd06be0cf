// psui ppd dump / compile / conflicts: the PPD image as the module uses it.
#include "cli/ppd_image_cmd.h"

#include "cli/ppd_json.h"
#include "cli/output_file.h"
#include "cli/ppd_load.h"
#include "cli/text_output.h"
#include "platform/files/file_store.h"
#include "store/ppd_cache.h"
#include "store/ppd_image.h"
#include "store/ppd_queries.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

namespace psui::cli {

using Json = nlohmann::ordered_json;

// Moves PPD images between files, printers and output. LoadImageOrThrow is the way in for
// DumpPpdImage and the conflicts command, while CheckBinaryFile just tries the binary file and
// reports why it was rejected. The compile command goes the other way: it parses the PPD, packs it
// and writes the binary file. The printer summary loads through a printer handle instead and must
// unload what it got. BinaryFileName returns an empty string when no name can be formed.
std::string BinaryFileName(const std::string& path) {
    const std::u16string wide = std::filesystem::path(path).u16string();
    WCHAR bpd[PSUI_MAX_PATH];
    return GenerateBpdFilename(bpd, wide.c_str()) ? std::filesystem::path(std::u16string(bpd)).string() : std::string();
}

BinaryFileVerdict CheckBinaryFile(const std::string& path) {
    const std::u16string wide = std::filesystem::path(path).u16string();
    BinaryFileVerdict verdict;
    // Loaded for the sake of the reason alone; the image is released on return. The file name is
    // filled in just when there is a reason, so callers test rejected.
    const ImagePtr image(psui::store::LoadBinaryPpdFile(wide.c_str(), &verdict.rejected));
    if (!verdict.rejected.empty()) verdict.file = BinaryFileName(path);
    return verdict;
}

std::string BinaryRejectedText(const std::string& file, const std::string& reason) {
    return "binary PPD file " + Printable(file) + " rejected: " + Printable(reason) + "; psui ppd compile writes a new one";
}

ImagePtr LoadImageOrThrow(const std::string& path) {
    if (!std::filesystem::exists(path)) throw CommandError(path + ": no such file");
    const std::u16string wide = std::filesystem::path(path).u16string();
    {
        // psuiSemaphore is held while the image is loaded. The inner block ends the lock before
        // the PPD is parsed again below for its error.
        psui::platform::threads::CriticalSectionLock lock(&psuiSemaphore);
        std::string rejected;
        ImagePtr image(psui::store::PpdLoadImage(wide.c_str(), false, nullptr, &rejected));
        // The answer is then the parse's: say so, so that a stale or damaged
        // file beside the PPD doesn't go unnoticed.
        if (!rejected.empty())
            std::cerr << "psui: " << BinaryRejectedText(BinaryFileName(path), rejected) << "; parsed " << Printable(path)
                      << " instead\n";
        if (image) return image;
    }
    LoadPpdOrThrow(path);  // throws with the parser's reason
    // Reached when the PPD parses but no image came of it; the parsed object is dropped. The
    // function thus returns an image or throws, and callers needn't test for null.
    throw CommandError(path + ": cannot build the PPD image");
}

Json OrderDepArrayJson(const PPDOBJ* image) {
    const ORDERDEPARRAY* a = image->pOrderDepArray;
    Json entries = Json::array();
    // A PPD without this array has a null pointer here, which gives counts of 0 and an empty list
    // rather than a missing key.
    for (WORD k = 0; a && k < a->wCount; ++k)
        entries.push_back({{"wFeature", (*a)[k].wFeature},
                           {"wOption", (*a)[k].wOption},
                           {"psrOrder", (*a)[k].psrOrder},
                           {"wSection", (*a)[k].wSection}});
    return {{"wCount", a ? a->wCount : 0}, {"wEntrySize", a ? a->wEntrySize : 0}, {"entries", std::move(entries)}};
}

Json ConstraintArrayJson(const PPDOBJ* image) {
    const UICONSTRAINTARRAY* a = image->pConstraintArray;
    Json entries = Json::array();
    for (WORD k = 0; a && k < a->wCount; ++k)
        entries.push_back({{"wFeature1", (*a)[k].wFeature1},
                           {"wOption1", (*a)[k].wOption1},
                           {"wFeature2", (*a)[k].wFeature2},
                           {"wOption2", (*a)[k].wOption2}});
    return {{"wCount", a ? a->wCount : 0}, {"wEntrySize", a ? a->wEntrySize : 0}, {"entries", std::move(entries)}};
}

void DumpPpdImage(std::ostream& out, const std::string& path) {
    ImagePtr image = LoadImageOrThrow(path);
    out << PpdToJson(image.get(), true).dump(2) << "\n";
}

namespace {

// Whether path holds something other than a binary PPD file: anything but a
// regular file, or one whose first field (its recorded size) is not its size.
bool ExistsAndIsNotBinaryPpdFile(const std::filesystem::path& path) {
    std::error_code ec;
    // Looks at the link itself, not its target, so a symbolic link of that name, even a dangling
    // one, counts as something else and is not replaced.
    const auto status = std::filesystem::symlink_status(path, ec);
    if (ec || status.type() == std::filesystem::file_type::not_found) return false;
    if (status.type() != std::filesystem::file_type::regular) return true;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return true;
    if (size == 0) return false;  // holds nothing to lose
    std::ifstream in(path, std::ios::binary);
    unsigned char field[4] = {};
    // A file of one to three bytes can't hold the size field, so it is someone else's.
    if (!in.read(reinterpret_cast<char*>(field), sizeof field)) return true;
    // The size is stored low byte first: 10 27 00 00 in hexadecimal is 0x2710, so the file must be
    // 10000 bytes long. The top byte is widened before its shift because 0x80 or more shifted by
    // 24 doesn't fit a signed int.
    const std::uint64_t recorded = field[0] | (field[1] << 8) | (field[2] << 16) | (std::uint64_t{field[3]} << 24);
    return size < BPD_MIN_FILE_SIZE || recorded != size;
}

void AddCompileCommand(CLI::App& ppd) {
    struct Options {
        std::string ppd, output;
    };
    auto opts = std::make_shared<Options>();
    CLI::App* cmd = ppd.add_subcommand("compile", "Write the binary PPD file (beside the PPD unless -o says where)");
    cmd->add_option("PPD", opts->ppd, "PPD file")->required();
    cmd->add_option("-o,--output", opts->output, "Where to write it instead");
    cmd->callback([opts] {
        PpdPtr parsed = LoadPpdOrThrow(opts->ppd);
        // release() leaves parsed empty, so the object can't be reached through it after this
        // line.
        const psui::store::PackedPpd packed = PackPpdData(parsed.release());
        if (packed.empty()) throw CommandError(opts->ppd + ": cannot pack the PPD image");
        const std::u16string ppdPath = std::filesystem::path(opts->ppd).u16string();
        std::u16string target;
        if (opts->output.empty()) {
            WCHAR bpd[PSUI_MAX_PATH];
            if (!GenerateBpdFilename(bpd, ppdPath.c_str()))
                throw CommandError(opts->ppd + ": no binary PPD file name for it (path too long, or its extension is "
                                               "BPD); give -o");
            target = bpd;
        } else {
            target = std::filesystem::path(opts->output).u16string();
        }
        const std::string shown = std::filesystem::path(target).string();
        // Any name of the PPD's own file, a link included: writing there
        // would replace the PPD with its image.
        std::error_code ec;
        // The target may not exist yet. With an error_code the comparison then yields false
        // instead of throwing, and the write goes ahead.
        if (std::filesystem::equivalent(opts->ppd, std::filesystem::path(target), ec))
            throw CommandError(shown + ": is the PPD itself; give -o another file");
        if (!opts->output.empty()) {
            // A name given with -o is the user's own choice, so it may replace any other file; the
            // test for a binary PPD file below guards the derived name.
            WriteOutputFile(opts->output, packed.data(), packed.size());
        } else {
            // The name beside the PPD may be taken by another file (x.bpd
            // and x.BPD are two names here): only a binary PPD file is
            // replaced there.
            if (ExistsAndIsNotBinaryPpdFile(std::filesystem::path(target)))
                throw CommandError(shown + ": exists and is not a binary PPD file; move it away or give -o");
            if (!psui::platform::files::ReplaceFileContents(target.c_str(), packed.data(), packed.size()))
                throw CommandError(shown + ": can't be written: " + FileErrorText(GetLastError()));
        }
        std::cout << "wrote " << shown << " (" << packed.size() << " bytes)\n";
    });
}

}  // namespace

// Defined in cli/ppd_conflicts_cmd.cpp; the two signatures must stay the same, or the program
// won't link.
void AddConflictsCommand(CLI::App& ppd);

void AddPpdImageCommands(CLI::App& ppd, GlobalOptions&) {
    AddCompileCommand(ppd);
    AddConflictsCommand(ppd);
}

}  // namespace psui::cli

namespace psui::cli {

Json PrinterPpdSummaryJson(HANDLE hPrinter) {
    PPDOBJ* image = LoadPpdFile(hPrinter, TRUE);
    // Becomes a JSON null, which PrintPrinterPpdSummary tests for before it reads any key.
    if (image == nullptr) return nullptr;
    Json j{{"pstrNickName", image->pstrNickName ? PpdText(image->pstrNickName, image->wLangEncoding) : ""},
           {"pwstrPpdFile", WideToUtf8(image->pwstrPpdFile)},
           {"cbImage", image->cbImage},
           {"cGroups", image->cGroups},
           {"cInstallableGroups", image->cInstallableGroups},
           {"constraints", image->pConstraintArray->wCount}};
    // The JSON holds its own copies of the strings and numbers, so it outlives the image; nothing
    // may read the image after this call.
    UnloadPpdFile(image);
    return j;
}

void PrintPrinterPpdSummary(std::ostream& out, HANDLE hPrinter) {
    const Json j = PrinterPpdSummaryJson(hPrinter);
    if (j.is_null()) {
        out << "  PPD image: (cannot be loaded)\n";
        return;
    }
    // get<std::string>() gives the name without the quotes that streaming a JSON string would add.
    // The counts are streamed as JSON, which for integers is plain digits.
    out << "  PPD image: " << Printable(j["pstrNickName"].get<std::string>()) << ", " << j["cGroups"]
        << " document features, "
        << j["cInstallableGroups"] << " installable options, " << j["constraints"] << " constraints ("
        << j["cbImage"] << " bytes)\n";
}

}  // namespace psui::cli
