// PPD parser on arbitrary bytes: PPDOBJ_Create on a file holding the input.
// Beyond the sanitizers, checks that a successful parse leaves every string
// readable and that the heap used while parsing stays within a small multiple
// of the file's size.
#include "fuzz/fuzz_support.h"

namespace {

// Fixed costs of one parse (parser, value buffer, first arena blocks) plus a
// generous multiple of the file: a PPD's records and strings are copies of
// parts of the file, so anything beyond this is a blow-up.
constexpr std::size_t kHeapBase = 1u << 20;
constexpr std::size_t kHeapPerInputByte = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path path = psui_fuzz::ScratchDir() / "input.ppd";
    static const std::u16string widePath = psui_fuzz::Utf16Path(path);
    psui_fuzz::WriteFile(path, data, size);

    psui_fuzz::HeapMeter::Start();
    PPDOBJ* ppd = PPDOBJ_Create(widePath.c_str());
    std::size_t peak = psui_fuzz::HeapMeter::Stop();
    if (peak > kHeapBase + kHeapPerInputByte * size) psui_fuzz::Fail("parse heap exceeds 16x the file");

    if (ppd != nullptr) {
        psui_fuzz::TouchParsedPpd(ppd);
        PPDOBJ_Delete(ppd);
    }
    return 0;
}
