// A psui printer bound to a CUPS queue: the binding (the printer data value
// "CupsQueue"), adding one from the queue's PPD, re-reading that PPD when it
// changed on the server, and setting the printer's installed options on the
// queue. The `printer` and `sheet printer` commands call these.
#pragma once

#include "cli/commands.h"
#include "platform/wintypes.h"

#include <array>
#include <optional>
#include <string>

namespace psui::cli {

// The printer data value that names the queue (REG_SZ).
inline constexpr const char16_t* kCupsQueueValue = u"CupsQueue";

// The queue the printer is bound to, if any (the selected store).
std::optional<std::string> BoundQueue(const std::string& printer);

// `printer add NAME --cups QUEUE`: the queue's PPD stored as any added PPD,
// then the binding. On any failure the store is as it was.
void AddCupsPrinter(const std::string& name, const std::string& queue, const std::string& driverName);

// Before the cache refresh of a bound printer: fetches the queue's PPD and,
// when it differs from the stored one, stores it instead. Prints what it did.
void RefreshQueuePpd(const std::string& printer, const std::string& queue);

// The printer-sticky installable selections (one byte per installable
// feature, by wSortIndex), read as the module reads them.
using InstalledSelections = std::array<BYTE, 64>;
InstalledSelections ReadInstalledSelections(HANDLE hPrinter, const std::string& printer);

// Sets the installed options on the queue: those whose selection differs from
// `before` (every one when `before` is null) and from the queue PPD's default.
// What was set, as one line ("queue Q: set EnvFeeder=True"); CommandError with
// the server's reason when it refuses.
std::string PushInstalledOptions(HANDLE hPrinter, const std::string& printer, const std::string& queue,
                                 const InstalledSelections* before);

// `printer push NAME`, on the printer group.
void AddPrinterPushCommand(CLI::App& printerGroup, GlobalOptions& global);
// `print PRINTER FILE...`.
void AddPrintCommand(CLI::App& app, GlobalOptions& global);

}  // namespace psui::cli
