// Binary PPD loader and unpacker on arbitrary bytes and on mutated valid
// images. An image the loader accepts is then used the way the module uses
// every PPD: default devmode, default selections, resolution lookups and
// constraint questions, so that a check the loader misses shows up in the
// code that trusts it.
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <vector>

#include "devmode/devmode.h"
#include "store/bpd_checks.h"
#include "store/ppd_image.h"
#include "store/ppd_queries.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

// Asks the questions every entry point asks of a loaded PPD.
void UseImage(const PPDOBJ* image) {
    psui::fuzz::TouchImage(image);

    auto* dm = static_cast<DRVDEVMODE*>(std::calloc(1, sizeof(DRVDEVMODE)));
    SetDefaultDevMode(dm, u"fuzz", image, image->wChecksum & 1);
    DevModeFieldsToOptions(dm, dm->dmPublic.dmFields, image);
    DevModeFieldsToOptions(dm, 0xFFFFFFFF, image);

    std::vector<BYTE> printerSelections(image->cInstallableGroups + 1u, NO_SELECTION);
    PpdDefaultPrinterStickyFeatures(image, printerSelections.data());
    PpdFindResolution(image, 300);
    PpdFindResolution(image, static_cast<LONG>(PpdDefaultResolution(image)));
    PpdFindDuplexCode(image, duplexNoTumbleStr);
    PpdFindManualFeedCode(image, TRUE);

    // Every document feature against its first options. The question takes
    // one selection per feature (the devmode's, then none beyond its 64).
    std::vector<BYTE> documentSelections(image->cGroups + 1u, NO_SELECTION);
    std::memcpy(documentSelections.data(), dm->dmPrivate.aFeatures,
                std::min<std::size_t>(image->cGroups, MAX_DEVMODE_FEATURES));
    for (WORD feature = 0; feature < image->cGroups && feature < MAX_DEVMODE_FEATURES; ++feature) {
        for (WORD option = 0; option < 4; ++option)
            PpdFeatureConstrained(image, printerSelections.data(), documentSelections.data(), feature, option);
        PpdFeatureConstrained(image, printerSelections.data(), documentSelections.data(), feature, ANY_OPTION);
    }
    for (WORD feature = 0; feature < image->cInstallableGroups && feature < 64; ++feature)
        PpdFeatureConstrained(image, printerSelections.data(), nullptr, feature, 0);
    std::free(dm);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exact-size copy, so a read past the end of the file is a read past
    // the end of an allocation.
    std::vector<BYTE> bytes(data, data + size);
    std::string error;
    PPDOBJ* image = UnpackPpdData(std::span<const BYTE>(bytes.data(), bytes.size()), &error);
    // The unpack's checks and the explaining ones accept the same images.
    const bool explained = !psui::store::WhyImageRejected(bytes).empty();
    if (image == nullptr) {
        if (error.empty()) psui::fuzz::Fail("image rejected without a reason");
        if (!explained) psui::fuzz::Fail("image rejected, yet the explaining checks pass it");
        return 0;
    }
    if (explained) psui::fuzz::Fail("image accepted, yet the explaining checks reject it");
    UseImage(image);
    PpdDelete(image);
    return 0;
}

// Most mutations change the length, which the size check rejects before
// anything else is looked at; keep the recorded size in step with the input
// most of the time so that mutations reach the checks behind it.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (size >= 4 && seed % 4 != 0) {
        auto cb = static_cast<std::uint32_t>(size);
        for (int i = 0; i < 4; ++i) data[i] = static_cast<std::uint8_t>(cb >> (8 * i));
    }
    return size;
}

// Seeds: the packed image of every PPD named on stdin.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* out = std::getenv("PSUI_FUZZ_SEEDS_OUT");
    if (out == nullptr) return 0;
    int written = 0;
    for (std::string line; psui::fuzz::ReadLine(stdin, line);) {
        std::u16string path = psui::fuzz::Utf16Path(line);
        psui::store::PackedPpd packed = PackPpdData(PPDOBJ_Create(path.c_str()));
        if (packed.empty()) continue;
        std::string name = std::filesystem::path(line).filename().string() + ".bpd";
        psui::fuzz::WriteFile(std::filesystem::path(out) / name, packed.data(), packed.size());
        ++written;
    }
    std::fprintf(stderr, "fuzz-bpd: %d seeds\n", written);
    std::exit(written > 0 ? 0 : 1);
}
