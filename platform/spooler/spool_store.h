// The embedded spool store: which store directory this process uses, and the
// administrative operations the spooler calls don't offer (adding and removing
// printers, listing what is stored). The psui command and the tests use it;
// module code goes through spooler.h only.
#pragma once

#include "platform/spooler/spooler.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace psui::platform::spooler {

// Outcome of a store operation: a platform error code and a one-line message
// that names the printer, form or file concerned.
struct Status {
    DWORD code = ERROR_SUCCESS;
    std::string message;
    bool ok() const { return code == ERROR_SUCCESS; }
    static Status Ok() { return {}; }
};

// The store directory: `explicitDir` when not empty, else $PSUI_SPOOL, else
// $XDG_DATA_HOME/psui, else $HOME/.local/share/psui.
std::filesystem::path ResolveStoreDir(const std::filesystem::path& explicitDir = {});

// Points the process at a store directory (resolved as above when empty). The
// store is created on first use. Handles opened before keep their store.
void SelectStore(const std::filesystem::path& dir = {});
std::filesystem::path SelectedStoreDir();
// Drops the process's open stores: each connection closes once no printer
// handle uses it any more; the next call opens the store afresh.
void ReleaseStores();
// Opens (creating when needed) the selected store now, to report a store that
// can't be used before doing anything else.
Status CheckStore();

// The store's driver directory, where `AddPrinter` copies PPD files.
std::filesystem::path DriverDirectory();

struct NewPrinter {
    std::string name;        // UTF-8; unique case-insensitively
    std::string driverName;  // empty: derived from the PPD's file name
    std::filesystem::path ppd;
    std::filesystem::path helpFile;  // optional
    // Called with the store's copy of the PPD before the printer is stored;
    // a non-empty answer says why the PPD can't be loaded and refuses the add.
    // The PPD reader sits above this layer, so its caller supplies the check.
    std::function<std::string(const std::filesystem::path&)> checkPpd = nullptr;
};
Status AddPrinter(const NewPrinter& newPrinter);
Status RemovePrinter(const std::string& name);
// Gives the printer another PPD (copied into the driver directory as on
// `AddPrinter`, checked by `checkPpd` first); the old copy goes once no
// printer uses it. On failure the printer keeps its PPD.
Status ReplacePrinterPpd(const std::string& name, const std::filesystem::path& ppd,
                         const std::function<std::string(const std::filesystem::path&)>& checkPpd);

struct PrinterSummary {
    std::string name;
    std::string driverName;
    std::filesystem::path dataFile;  // the store's copy of the PPD
    std::filesystem::path helpFile;  // empty when none
    bool hasDevMode = false;
    // ListPrinters only: why a stored file name could not be used (it names
    // no file of the driver directory); that path is then empty.
    std::string damage;
};
// Every printer, a damaged row included (with its damage said) so that one
// row can't hide the others.
Status ListPrinters(std::vector<PrinterSummary>& out);
Status FindPrinter(const std::string& name, PrinterSummary& out);

// The largest printer data value the store keeps, so that no caller can make
// it hold unbounded data.
constexpr DWORD kMaxValueBytes = 16u << 20;

struct DataValue {
    std::string name;
    DWORD type = REG_NONE;
    std::vector<std::uint8_t> bytes;
};
// Every printer data value of the printer, ordered by name.
Status ListPrinterData(const std::string& printer, std::vector<DataValue>& out);

// The printer's default devmode (PRINTER_INFO_2.pDevMode); empty bytes remove it.
Status SetPrinterDevMode(const std::string& printer, const std::vector<std::uint8_t>& devmode);

}  // namespace psui::platform::spooler
