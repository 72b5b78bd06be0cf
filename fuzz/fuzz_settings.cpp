// Printer data values as the spooler may hold them: the printer-sticky
// record, the form-to-tray table and the TrueType substitution table, with
// their size values, stored for a printer of a scratch spool store and read
// back by the module's readers and table walkers; a form-to-tray table is
// then carried into the current layout as a driver upgrade does. The table checks also run on the
// bytes directly, in an allocation of exactly their size.
//
// Input: one control byte (which value; whether its size value tells the
// truth), then the value's bytes.
#include "fuzz/fuzz_support.h"

#include <vector>

#include "devmode/printer_install.h"
#include "platform/memory/global_memory.h"
#include "platform/spooler/spool_store.h"
#include "platform/spooler/spooler.h"
#include "resources/module_resources.h"
#include "settings/form_tray.h"
#include "settings/printer_data.h"
#include "settings/table_strings.h"
#include "settings/tt_subst.h"
#include "store/ppd_image.h"

namespace {

constexpr char kPrinter[] = "Fuzz Printer";
HANDLE gPrinter = nullptr;
const PPDOBJ* gImage = nullptr;

constexpr int kRows[] = {REGINFO_PRINTERDATA, REGINFO_FORMTRAY, REGINFO_TTSUBST};

void WalkFormTray(const WCHAR* entries, std::size_t maxEntries) {
    const WCHAR* pos = entries;
    for (std::size_t n = 0;; ++n) {
        if (n > maxEntries) psui::fuzz::Fail("form-to-tray walk does not end");
        const WCHAR *tray = nullptr, *form = nullptr, *printerForm = nullptr;
        DWORD flag = 0;
        const WCHAR* next = EnumFormTrayTable(pos, &tray, &form, &printerForm, &flag);
        if (next == pos) break;
        psui::fuzz::Touch(tray);
        psui::fuzz::Touch(form);
        psui::fuzz::Touch(printerForm);
        pos = next;
    }
}

void FindEveryFace(const WCHAR* table, std::size_t cb) {
    FindTrueTypeSubst(table, u"Arial");
    FindTrueTypeSubst(table, u"");
    // Each face the table names must be found.
    std::size_t units = cb / sizeof(WCHAR);
    for (std::size_t pos = 0; pos < units && table[pos] != 0;) {
        const WCHAR* face = table + pos;
        if (FindTrueTypeSubst(table, face) == nullptr) psui::fuzz::Fail("a face of the table is not found");
        pos = psui::settings::SkipBoundedString(table, units, pos);
        pos = psui::settings::SkipBoundedString(table, units, pos);
    }
}

// The table checks on the bytes themselves.
void CheckBytes(const std::vector<BYTE>& bytes) {
    DWORD cb = static_cast<DWORD>(bytes.size());
    if (psui::settings::IsFormTrayTableValid(bytes.data(), cb))
        WalkFormTray(reinterpret_cast<const WCHAR*>(bytes.data() + sizeof(WORD)), cb);
    if (psui::settings::IsTrueTypeSubstTableValid(bytes.data(), cb)) {
        const auto* table = reinterpret_cast<const WCHAR*>(bytes.data());
        if (psui::settings::TrueTypeSubstTableSize(table) > cb)
            psui::fuzz::Fail("table size beyond the checked bytes");
        FindEveryFace(table, cb);
    }
}

// A table the upgrade accepts as old and converts must read as current after.
void CheckUpgrade(int row, const std::vector<BYTE>& bytes, DWORD sizeValue) {
    if (row != REGINFO_FORMTRAY) return;
    const bool stored = sizeValue == bytes.size() && !bytes.empty();
    const bool current = bytes.size() >= 2 && std::size_t(bytes[0] | bytes[1] << 8) == bytes.size();
    if (UpgradeFormTrayTable(gPrinter) && stored && !current) {
        WCHAR* entries = CurrentFormTrayTable(gPrinter);
        if (entries == nullptr) psui::fuzz::Fail("an upgraded form-to-tray table is not current");
        FreeFormTrayTable(entries);
    }
}

// The same bytes stored as the printer's value, then every reader.
void CheckStored(int row, const std::vector<BYTE>& bytes, DWORD sizeValue) {
    // The other rows say "nothing stored", so each input stands alone.
    for (int other : kRows) {
        if (other == row) continue;
        DWORD none = 0;
        SetPrinterDataW(gPrinter, printerRegInfo[other].pwstrSizeValue, REG_DWORD, reinterpret_cast<const BYTE*>(&none),
                        sizeof none);
    }
    SetPrinterDataW(gPrinter, printerRegInfo[row].pwstrSizeValue, REG_DWORD,
                    reinterpret_cast<const BYTE*>(&sizeValue), sizeof sizeValue);
    SetPrinterDataW(gPrinter, printerRegInfo[row].pwstrDataValue, REG_BINARY, bytes.data(),
                    static_cast<DWORD>(bytes.size()));

    PRINTERDATA* pd = GetPrinterProperties(gPrinter, gImage);
    if (pd == nullptr) psui::fuzz::Fail("no printer properties");
    if (pd->wFeatureCount > MAX_PRINTER_FEATURES) psui::fuzz::Fail("printer feature count beyond the record");
    GlobalFree(pd);

    if (WCHAR* entries = CurrentFormTrayTable(gPrinter)) {
        WalkFormTray(entries, bytes.size());
        FreeFormTrayTable(entries);
    }
    if (WCHAR* table = CurrentTrueTypeSubstTable(gPrinter)) {
        FindEveryFace(table, psui::settings::TrueTypeSubstTableSize(table));
        GlobalFree(table);
    }
    CheckUpgrade(row, bytes, sizeValue);
}

void WriteSeed(const char* dir, const std::string& name, BYTE control, const void* data, std::size_t cb) {
    std::vector<BYTE> seed{control};
    seed.insert(seed.end(), static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + cb);
    psui::fuzz::WriteFile(std::filesystem::path(dir) / name, seed.data(), seed.size());
}

// Seeds: the default record and substitution table, and a form-to-tray table.
void WriteSeeds(const char* dir) {
    PRINTERDATA* pd = DefaultPrinterProperties(gPrinter, gImage);
    if (pd != nullptr) WriteSeed(dir, "printerdata", 0, pd, sizeof *pd);
    GlobalFree(pd);
    WCHAR* table = DefaultTrueTypeSubstTable(psui::resources::PsuiModuleInstance());
    if (table != nullptr) WriteSeed(dir, "ttsubst", 2, table, psui::settings::TrueTypeSubstTableSize(table));
    GlobalFree(table);
    std::u16string entries = std::u16string(u"Upper Tray\0Letter\0\0", 19) + u'\1' +
                             std::u16string(u"Lower Tray\0A4\0\0", 15) + u'\0' + u'\0';
    std::vector<BYTE> formTray(2 + entries.size() * 2);
    formTray[0] = static_cast<BYTE>(formTray.size());
    formTray[1] = static_cast<BYTE>(formTray.size() >> 8);
    std::memcpy(formTray.data() + 2, entries.data(), entries.size() * 2);
    WriteSeed(dir, "formtray", 1, formTray.data(), formTray.size());
    std::exit(pd != nullptr && table != nullptr ? 0 : 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A scratch store with one printer of the demo PPD.
    psui::platform::spooler::SelectStore(psui::fuzz::ScratchDir() / "spool");
    std::filesystem::path sample = std::filesystem::path(PSUI_SOURCE_DIR) / "samples/psui-demo.ppd";
    psui::platform::spooler::Status added = psui::platform::spooler::AddPrinter({kPrinter, "", sample, {}});
    if (!added.ok()) psui::fuzz::Fail(added.message.c_str());
    std::u16string name(kPrinter, kPrinter + sizeof kPrinter - 1);
    if (!OpenPrinterW(name.c_str(), &gPrinter, nullptr)) psui::fuzz::Fail("cannot open the scratch printer");
    std::u16string widePpd = psui::fuzz::Utf16Path(sample);
    psui::store::PackedPpd packed = PackPpdData(PPDOBJ_Create(widePpd.c_str()));
    gImage = UnpackPpdData(packed);
    if (gImage == nullptr) psui::fuzz::Fail("the demo PPD does not load");
    if (const char* out = std::getenv("PSUI_FUZZ_SEEDS_OUT")) WriteSeeds(out);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    BYTE control = data[0];
    std::vector<BYTE> bytes(data + 1, data + size);
    CheckBytes(bytes);
    // Usually the size value agrees with the stored bytes, as the module
    // writes them; sometimes it lies.
    DWORD sizeValue = static_cast<DWORD>(bytes.size());
    if (control & 0x80) sizeValue += (control & 0x40) ? 2 : -2u;
    CheckStored(kRows[(control & 3) % 3], bytes, sizeValue);
    return 0;
}
