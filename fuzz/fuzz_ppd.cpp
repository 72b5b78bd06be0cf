// PPD parser on arbitrary bytes: PPDOBJ_Create on a file holding the input.
// Beyond the sanitizers, checks that a successful parse leaves every string
// readable, that the heap used while parsing stays within a small multiple of
// the file's size, and that what was parsed packs into an image the binary
// PPD loader accepts.
#include "fuzz/fuzz_support.h"

#include "store/ppd_image.h"

namespace {

// Fixed costs of one parse (parser, value buffer, first arena blocks) plus a
// generous multiple of the file: a PPD's records and strings are copies of
// parts of the file, so anything beyond this is a blow-up.
constexpr std::size_t kHeapBase = 1u << 20;
constexpr std::size_t kHeapPerInputByte = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path path = psui::fuzz::ScratchDir() / "input.ppd";
    static const std::u16string widePath = psui::fuzz::Utf16Path(path);
    psui::fuzz::WriteFile(path, data, size);

    psui::fuzz::HeapMeter::Start();
    PPDOBJ* ppd = PPDOBJ_Create(widePath.c_str());
    std::size_t peak = psui::fuzz::HeapMeter::Stop();
    if (peak > kHeapBase + kHeapPerInputByte * size) psui::fuzz::Fail("parse heap exceeds 16x the file");

    if (ppd == nullptr) return 0;
    psui::fuzz::TouchParsedPpd(ppd);
    // Whatever the parser accepts must pack into an image the loader takes.
    psui::store::PackedPpd packed = PackPpdData(ppd);
    if (packed.empty()) psui::fuzz::Fail("a parsed PPD does not pack");
    std::string error;
    PPDOBJ* image = UnpackPpdData(packed, &error);
    if (image == nullptr) {
        std::fprintf(stderr, "unpack: %s\n", error.c_str());
        psui::fuzz::Fail("the packed image of a parsed PPD is rejected");
    }
    psui::fuzz::TouchImage(image);
    PpdDelete(image);
    return 0;
}
