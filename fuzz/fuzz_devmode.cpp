// Devmode records from outside on every path that takes one: the merge into
// a complete record, the copies between generations, the record given back to
// a caller, and the conversion entry point. Each record sits in an allocation
// of exactly the bytes the caller holds, so a read beyond them is a fault.
//
// Input: one control byte (output layout, conversion mode), then the record.
#include "fuzz/fuzz_support.h"

#include <array>
#include <vector>

#include "devmode/devmode.h"
#include "platform/spooler/spool_store.h"
#include "store/ppd_image.h"

namespace {

struct Layout {
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
};
// The generations callers prepare, and two odd ones.
constexpr std::array<Layout, 8> kLayouts{{
    {DM_SPECVERSION, DRIVER_VERSION, CB_DEVMODE_401, CB_DRVEXTRA},
    {DM_SPECVERSION_400, DRIVER_VERSION, CB_DEVMODE_400, CB_DRVEXTRA},
    {DM_SPECVERSION_320, 0x0350, CB_DEVMODE_320, 112},
    {DM_SPECVERSION, DRIVER_VERSION, CB_DEVMODE_401, 0},
    {DM_SPECVERSION_400, DRIVER_VERSION, CB_DEVMODE_400, 112},
    {DM_SPECVERSION_320, 0x0350, CB_DEVMODE_320, 0},
    {0x0401, DRIVER_VERSION, 100, 16},
    {DM_SPECVERSION, DRIVER_VERSION, CB_DEVMODE_401, 2000},
}};
constexpr std::array<DWORD, 4> kModes{CDM_CONVERT, CDM_CONVERT351, CDM_DRIVER_DEFAULT, 3};

const PPDOBJ* gImage = nullptr;

// A prepared output record in an allocation of its declared size.
std::vector<BYTE> OutputRecord(const Layout& layout) {
    std::vector<BYTE> out(static_cast<std::size_t>(layout.dmSize) + layout.dmDriverExtra, 0xA5);
    if (out.size() >= CB_DEVMODE_HEADER) {
        auto* dm = reinterpret_cast<DEVMODEW*>(out.data());
        dm->dmSpecVersion = layout.dmSpecVersion;
        dm->dmDriverVersion = layout.dmDriverVersion;
        dm->dmSize = layout.dmSize;
        dm->dmDriverExtra = layout.dmDriverExtra;
    }
    return out;
}

void Merge(const DEVMODEW* in, std::size_t cb) {
    auto* dm = static_cast<DRVDEVMODE*>(std::malloc(sizeof(DRVDEVMODE)));
    SetDefaultDevMode(dm, u"fuzz", gImage, FALSE);
    DRVDEVMODE before = *dm;
    if (!ValidateSetDevMode(dm, in, cb, gImage)) {
        if (std::memcmp(dm, &before, sizeof before) != 0) psui::fuzz::Fail("failed merge changed the record");
    } else {
        const DEVMODEW& pub = dm->dmPublic;
        if (pub.dmSize != CB_DEVMODE_401 || pub.dmDriverExtra != CB_DRVEXTRA)
            psui::fuzz::Fail("merge changed the record's own sizes");
        if ((pub.dmFields & DM_COPIES) && (pub.dmCopies < 1 || pub.dmCopies > 999))
            psui::fuzz::Fail("merged copies out of range");
        if ((pub.dmFields & DM_SCALE) && (pub.dmScale < 1 || pub.dmScale > 1000))
            psui::fuzz::Fail("merged scale out of range");
        if (pub.dmOrientation != DMORIENT_PORTRAIT && pub.dmOrientation != DMORIENT_LANDSCAPE)
            psui::fuzz::Fail("merged orientation out of range");
        DevModeFieldsToOptions(dm, pub.dmFields, gImage);
        DevModeFieldsToOptions(dm, 0xFFFFFFFF, gImage);
        UndoDevModeOptions(gImage, dm->dmPrivate.aFeatures);
    }
    std::free(dm);
}

void Convert(const DEVMODEW* in, std::size_t cb, const Layout& layout) {
    std::vector<BYTE> out = OutputRecord(layout);
    LONG copied = ConvertDevmode(in, cb, reinterpret_cast<DEVMODEW*>(out.data()), out.size());
    if (copied > static_cast<LONG>(out.size())) psui::fuzz::Fail("conversion reports more than the output holds");
    if (copied >= 0) {
        const auto* dm = reinterpret_cast<const DEVMODEW*>(out.data());
        if (dm->dmSize != layout.dmSize || dm->dmDriverExtra != layout.dmDriverExtra ||
            dm->dmDriverVersion != layout.dmDriverVersion)
            psui::fuzz::Fail("conversion changed the output's layout");
    }
}

// The record a sheet gives back to the caller who handed in `in`, into a
// buffer as large as the caller's own.
void GiveBack(const DEVMODEW* in, std::size_t cb) {
    DRVDEVMODE src;
    SetDefaultDevMode(&src, u"fuzz", gImage, TRUE);
    std::vector<BYTE> out(cb);
    ConvertDevmodeOut(&src.dmPublic, sizeof src, in, cb, reinterpret_cast<DEVMODEW*>(out.data()), out.size());
}

// The entry point takes the record's own sizes on trust (the platform's
// contract), so the record gets an allocation of exactly what it declares.
void EntryPoint(const std::uint8_t* data, std::size_t size, const Layout& layout, DWORD mode, bool shortBuffer) {
    // The header as the entry point will read it: the input, zero-padded.
    std::vector<BYTE> in(CB_DEVMODE_HEADER, 0);
    std::memcpy(in.data(), data, std::min<std::size_t>(size, CB_DEVMODE_HEADER));
    WORD sizes[2];  // dmSize, dmDriverExtra
    std::memcpy(sizes, in.data() + offsetof(DEVMODEW, dmSize), sizeof sizes);
    std::size_t declared = std::max<std::size_t>(CB_DEVMODE_HEADER, std::size_t{sizes[0]} + sizes[1]);
    in.assign(declared, 0);
    std::memcpy(in.data(), data, std::min(size, declared));
    std::vector<BYTE> out = OutputRecord(layout);
    LONG cbNeeded = static_cast<LONG>(out.size()) - (shortBuffer ? 1 : 0);
    BOOL ok = DrvConvertDevMode(nullptr, reinterpret_cast<DEVMODEW*>(in.data()),
                                reinterpret_cast<DEVMODEW*>(out.data()), &cbNeeded, mode);
    if (ok && mode != CDM_DRIVER_DEFAULT && cbNeeded > static_cast<LONG>(out.size()))
        psui::fuzz::Fail("conversion used more than the output buffer");
}

// Seeds: the default record of each PPD on stdin in each generation, with
// each control byte's first layouts.
void WriteSeeds(const char* dir) {
    int written = 0;
    for (std::string line; psui::fuzz::ReadLine(stdin, line) && written < 200;) {
        std::u16string path = psui::fuzz::Utf16Path(line);
        psui::store::PackedPpd packed = PackPpdData(PPDOBJ_Create(path.c_str()));
        PPDOBJ* image = UnpackPpdData(packed);
        if (image == nullptr) continue;
        DRVDEVMODE dm;
        SetDefaultDevMode(&dm, u"seed", image, written & 1);
        PpdDelete(image);
        for (BYTE control = 0; control < 3; ++control) {
            std::vector<BYTE> rec = OutputRecord(kLayouts[control]);
            ConvertDevmode(&dm.dmPublic, sizeof dm, reinterpret_cast<DEVMODEW*>(rec.data()), rec.size());
            rec.insert(rec.begin(), static_cast<BYTE>(control * 9));
            std::string name = std::filesystem::path(line).stem().string() + "-" + std::to_string(control);
            psui::fuzz::WriteFile(std::filesystem::path(dir) / name, rec.data(), rec.size());
            ++written;
        }
    }
    std::fprintf(stderr, "fuzz-devmode: %d seeds\n", written);
    std::exit(written > 0 ? 0 : 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* out = std::getenv("PSUI_FUZZ_SEEDS_OUT")) WriteSeeds(out);
    // The default-record request opens printers: keep it inside a scratch store.
    psui::platform::spooler::SelectStore(psui::fuzz::ScratchDir() / "spool");
    std::u16string sample = psui::fuzz::Utf16Path(std::filesystem::path(PSUI_SOURCE_DIR) / "samples/psui-demo.ppd");
    psui::store::PackedPpd packed = PackPpdData(PPDOBJ_Create(sample.c_str()));
    gImage = UnpackPpdData(packed);
    if (gImage == nullptr) psui::fuzz::Fail("the demo PPD does not load");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    BYTE control = data[0];
    ++data;
    --size;
    const Layout& layout = kLayouts[control & 7];
    // Exactly the bytes held: nothing beyond them is readable.
    std::vector<BYTE> rec(data, data + size);
    const auto* in = size > 0 ? reinterpret_cast<const DEVMODEW*>(rec.data()) : nullptr;

    CheckDevmodeVersion(in, size);
    Merge(in, size);
    Convert(in, size, layout);
    GiveBack(in, size);
    EntryPoint(data, size, layout, kModes[(control >> 3) & 3], control & 0x20);
    return 0;
}
