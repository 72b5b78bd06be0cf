// The two entry points that take an application's devmode without any user
// interface: the job check and the capability queries, on the demo printer of
// a scratch spool store that has a form-to-tray table. The record sits in an
// allocation of exactly the size it declares (the entry points' contract),
// output buffers of exactly the size the count query gave.
//
// Input: one control byte (reason buffer size, which capabilities), then the
// devmode record.
#include "fuzz/fuzz_support.h"

#include <vector>

#include "devmode/devmode.h"
#include "platform/spooler/spool_store.h"
#include "platform/spooler/spooler.h"
#include "query/device_caps.h"
#include "query/job_check.h"
#include "settings/form_tray.h"

namespace {

constexpr char16_t kPrinter[] = u"Fuzz Printer";
HANDLE gPrinter = nullptr;

// Element size of each capability's output, 0 for those without one.
struct Capability {
    WORD code;
    std::size_t unit;
};
constexpr Capability kCapabilities[] = {
    {DC_FIELDS, 0},         {DC_PAPERS, 2},          {DC_PAPERSIZE, 8},       {DC_MINEXTENT, 0},
    {DC_MAXEXTENT, 0},      {DC_BINS, 2},            {DC_DUPLEX, 0},          {DC_SIZE, 0},
    {DC_EXTRA, 0},          {DC_VERSION, 0},         {DC_DRIVER, 0},          {DC_BINNAMES, 24 * 2},
    {DC_ENUMRESOLUTIONS, 8}, {DC_FILEDEPENDENCIES, 2}, {DC_TRUETYPE, 0},     {DC_PAPERNAMES, 64 * 2},
    {DC_ORIENTATION, 0},    {DC_COPIES, 0},
};

void AskCapability(const Capability& cap, const DEVMODEW* dm) {
    DWORD n = DrvDeviceCapabilities(gPrinter, kPrinter, cap.code, nullptr, dm);
    if (cap.unit == 0 || n == 0 || n == 0xFFFFFFFF) return;
    if (n > 4096) psui::fuzz::Fail("capability count out of all proportion");
    std::vector<BYTE> out(n * cap.unit);
    DWORD again = DrvDeviceCapabilities(gPrinter, kPrinter, cap.code, out.data(), dm);
    if (again != n) psui::fuzz::Fail("capability count changed between the two calls");
}

void CheckJob(const DEVMODEW* dm, DWORD cch) {
    std::vector<WCHAR> reason(cch + 1, u'#');
    DEVQUERYPRINT_INFO info{sizeof(DEVQUERYPRINT_INFO), 1, gPrinter, dm, cch ? reason.data() : nullptr, cch, 0};
    BOOL ok = DevQueryPrintEx(&info);
    if (reason[cch] != u'#') psui::fuzz::Fail("job check wrote past the reason buffer");
    if (!ok && cch > 0) {
        bool terminated = false;
        for (DWORD i = 0; i < cch && !terminated; ++i) terminated = reason[i] == 0;
        if (!terminated) psui::fuzz::Fail("reason not terminated inside its buffer");
    }
}

// Seeds: the printer's default record in each generation.
void WriteSeeds(const char* dir) {
    DRVDEVMODE dm{};
    LONG cb = sizeof dm;
    std::u16string name(kPrinter);
    if (!DrvConvertDevMode(name.data(), nullptr, &dm.dmPublic, &cb, CDM_DRIVER_DEFAULT)) std::exit(1);
    const WORD sizes[][2] = {{CB_DEVMODE_401, CB_DRVEXTRA}, {CB_DEVMODE_400, CB_DRVEXTRA}, {CB_DEVMODE_320, 112}};
    int n = 0;
    for (const auto& s : sizes) {
        std::vector<BYTE> rec(std::size_t{s[0]} + s[1]);
        auto* out = reinterpret_cast<DEVMODEW*>(rec.data());
        out->dmSize = s[0];
        out->dmDriverExtra = s[1];
        out->dmSpecVersion = s[0] == CB_DEVMODE_320 ? DM_SPECVERSION_320 : DM_SPECVERSION;
        ConvertDevmode(&dm.dmPublic, sizeof dm, out, rec.size());
        rec.insert(rec.begin(), static_cast<BYTE>(0x40 + n));
        psui::fuzz::WriteFile(std::filesystem::path(dir) / ("default-" + std::to_string(n++)), rec.data(),
                             rec.size());
    }
    std::exit(0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    psui::platform::spooler::SelectStore(psui::fuzz::ScratchDir() / "spool");
    std::filesystem::path sample = std::filesystem::path(PSUI_SOURCE_DIR) / "samples/psui-demo.ppd";
    psui::platform::spooler::Status added = psui::platform::spooler::AddPrinter({"Fuzz Printer", "", sample, {}});
    if (!added.ok()) psui::fuzz::Fail(added.message.c_str());
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(kPrinter, &gPrinter, &all)) psui::fuzz::Fail("cannot open the scratch printer");
    // Letter only in the second tray, so the tray check has work to do.
    std::u16string entries = std::u16string(u"Tray 2\0Letter\0\0", 15) + u'\0' + u'\0';
    std::vector<BYTE> table(2 + entries.size() * 2);
    table[0] = static_cast<BYTE>(table.size());
    std::memcpy(table.data() + 2, entries.data(), entries.size() * 2);
    if (!SaveFormTrayTable(gPrinter, table.data(), static_cast<DWORD>(table.size())))
        psui::fuzz::Fail("cannot store the form-to-tray table");
    if (const char* out = std::getenv("PSUI_FUZZ_SEEDS_OUT")) WriteSeeds(out);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    BYTE control = data[0];
    ++data;
    --size;
    // The record as the entry points read it: its declared sizes, zero-padded.
    std::vector<BYTE> rec(CB_DEVMODE_HEADER, 0);
    std::memcpy(rec.data(), data, std::min<std::size_t>(size, CB_DEVMODE_HEADER));
    WORD sizes[2];  // dmSize, dmDriverExtra
    std::memcpy(sizes, rec.data() + offsetof(DEVMODEW, dmSize), sizeof sizes);
    rec.assign(std::max<std::size_t>(CB_DEVMODE_HEADER, std::size_t{sizes[0]} + sizes[1]), 0);
    std::memcpy(rec.data(), data, std::min(size, rec.size()));
    const auto* dm = reinterpret_cast<const DEVMODEW*>(rec.data());

    CheckJob(dm, control & 0x3F);
    // A rotating few capabilities per input keep each run short.
    constexpr std::size_t kCount = sizeof kCapabilities / sizeof kCapabilities[0];
    for (std::size_t k = 0; k < 3; ++k) AskCapability(kCapabilities[(control + 7 * k) % kCount], dm);
    return 0;
}
