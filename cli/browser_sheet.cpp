// The browser front end wired into the sheet commands.
#include "cli/browser_sheet.h"

#include "cli/browser_redirect.h"

#include "browser/browser_front_end.h"
#include "browser/sheet_server.h"
#include "cli/spool_cli.h"
#include "platform/text/unicode.h"
#include "settings/metric_country.h"
#include "ui/framework/items.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>
#include <iostream>
#include <stdexcept>

extern char** environ;

namespace psui::cli {
namespace {

using psui::browser::PrinterTexts;

// How long a finished sheet waits for the page to learn that it closed,
// before OUT is written.
constexpr std::chrono::milliseconds kFinalRead{500};

volatile sig_atomic_t interrupted = 0;

void OnInterrupt(int) { interrupted = 1; }

// Ctrl-C (or a TERM) cancels the sheet as a gone page does, so that the
// redirect file goes; a second one ends the program at once.
struct InterruptCancels {
    struct sigaction oldInt {}, oldTerm {}, oldPipe {};
    InterruptCancels() {
        interrupted = 0;
        struct sigaction sa {};
        sa.sa_handler = OnInterrupt;
        sa.sa_flags = SA_RESETHAND;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, &oldInt);
        sigaction(SIGTERM, &sa, &oldTerm);
        // A reader of our output that went away (a closed pipe) must not end
        // the sheet before OUT is written and the redirect file removed.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &oldPipe);
    }
    ~InterruptCancels() {
        sigaction(SIGINT, &oldInt, nullptr);
        sigaction(SIGTERM, &oldTerm, nullptr);
        sigaction(SIGPIPE, &oldPipe, nullptr);
    }
};

// Starts xdg-open on the redirect file without waiting for it; its output
// would only mix into ours. Returns its process id, or -1.
pid_t OpenInBrowser(const std::string& file) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = "xdg-open";
    std::string arg = file;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// "210 x 297 mm" or "8.5 x 11 in" (by the same rule as the default form) for
// each form of the forms database; none when it can't be read.
std::map<std::string, std::string> FormSizes() {
    std::map<std::string, std::string> sizes;
    try {
        OpenedPrinter server("", PRINTER_ACCESS_USE);
        DWORD needed = 0, count = 0;
        if (EnumFormsW(server.get(), 1, nullptr, 0, &needed, &count) || GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            return sizes;
        std::vector<BYTE> buf(needed);
        if (!EnumFormsW(server.get(), 1, buf.data(), needed, &needed, &count)) return sizes;
        const bool metric = IsMetricCountry();
        const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(buf.data());
        auto side = [&](LONG um) {
            char text[32];
            if (metric) std::snprintf(text, sizeof text, "%.0f", um / 1000.0);
            else std::snprintf(text, sizeof text, "%.2f", um / 25400.0);
            std::string t = text;
            // 8.50 -> 8.5, 11.00 -> 11
            if (!metric) {
                while (t.back() == '0') t.pop_back();
                if (t.back() == '.') t.pop_back();
            }
            return t;
        };
        for (DWORD i = 0; i < count; ++i) {
            const auto name = forms[i].pName ? psui::platform::text::Utf16ToUtf8(
                                                   reinterpret_cast<const char16_t*>(forms[i].pName))
                                             : std::nullopt;
            if (!name) continue;
            sizes[*name] = side(forms[i].Size.cx) + " \u00d7 " + side(forms[i].Size.cy) + (metric ? " mm" : " in");
        }
    } catch (const std::exception&) {
        sizes.clear();
    }
    return sizes;
}

// A JIS83-RKSJ PPD's texts are Japanese; every other encoding the reader
// knows is of a Latin-script language, left to the sheet's own English.
PrinterTexts PpdPrinterTexts(const PPDOBJ* ppd) {
    constexpr WORD kLangEncodingJis83Rksj = 2;  // ppd->wLangEncoding
    PrinterTexts texts;
    if (ppd == nullptr || ppd->wLangEncoding != kLangEncodingJis83Rksj) return texts;
    texts.lang = "ja";
    // As the module turns them into the sheet's texts: from the ANSI code page.
    auto add = [&](const char* name, const char* xlation) {
        const char* text = psui::ui::DisplayName(name, xlation);
        std::vector<WCHAR> wide(std::strlen(text) + 1);
        CopyStr2Unicode(wide.data(), text, static_cast<int>(wide.size()));
        if (auto utf8 = psui::platform::text::Utf16ToUtf8(reinterpret_cast<const char16_t*>(wide.data())))
            texts.names.insert(std::move(*utf8));
    };
    const UIGROUP* group = ppd->pUiGroups;
    // The installable features follow the others.
    const DWORD groups = DWORD{ppd->cGroups} + ppd->cInstallableGroups;
    for (DWORD g = 0; group != nullptr && g < groups; ++g, group = group->pNext) {
        add(group->pstrName, group->pstrXlation);
        const UIOPTION* option = group->pOptions;
        for (DWORD k = 0; option != nullptr && k < MAX_LIST_ITEMS; ++k, option = option->pNext)
            add(option->pstrName, option->pstrXlation);
    }
    const DEVFONT* font = ppd->pDevFonts;
    for (DWORD f = 0; font != nullptr && f < MAX_LIST_ITEMS; ++f, font = font->pNext) add(font->pstrName, font->pstrXlation);
    return texts;
}

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && *x != '\0') || (wayland != nullptr && *wayland != '\0');
}

}  // namespace

void AddBrowserRunOptions(CLI::App* cmd, BrowserRunOptions& options) {
    cmd->add_flag("--no-open", options.noOpen, "In the browser: print the URL, don't open it");
}

SheetOutcome RunSheetInBrowser(const BrowserRunOptions& options, const std::string& what, const SheetLaunch& launch,
                               const PPDOBJ* ppd, std::ostream& out) {
    psui::browser::BrowserFrontEnd frontEnd(PpdRulingText(ppd));
    frontEnd.SetPrinterTexts(PpdPrinterTexts(ppd));
    InterruptCancels interrupts;
    frontEnd.SetInterruptCheck([] { return interrupted != 0; });
    frontEnd.SetChoiceDetails(FormSizes());
    frontEnd.SetSavedTo(options.savedTo);
    std::optional<psui::browser::SheetServer> server;
    try {
        server.emplace(frontEnd);
    } catch (const std::runtime_error& e) {
        throw CommandError(what + ": the sheet's server can't start: " + e.what());
    }
    out << "The sheet is open at " << server->Url() << "\n"
        << "Press OK or Cancel there; closing the page cancels it.\n";
    out.flush();
    pid_t opener = -1;
    std::optional<BrowserRedirect> redirect;
    if (!options.noOpen && HasDisplay()) {
        try {
            redirect.emplace(server->Url());
            opener = OpenInBrowser(redirect->Path());
        } catch (const CommandError& e) {
            // The URL is printed: the sheet still runs, opened by hand.
            std::cerr << "psui: " << e.what() << "; open the URL by hand\n";
        }
    }
    // However the run ends, the page's waiting requests return before the
    // server stops.
    struct EndPage {
        psui::browser::BrowserFrontEnd& frontEnd;
        ~EndPage() { frontEnd.EndPage(); }
    } endPage{frontEnd};
    const SheetOutcome outcome = RunSheetWith(frontEnd, what, launch, [&] { return frontEnd.PageWentAway(); });
    if (const std::string reason = frontEnd.EndReason(); !reason.empty()) std::cerr << "The sheet ended: " << reason << "\n";
    frontEnd.AwaitFinalRead(kFinalRead);
    server->Stop();
    if (opener > 0) waitpid(opener, nullptr, WNOHANG);
    return outcome;
}

}  // namespace psui::cli
