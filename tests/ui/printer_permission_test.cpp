// The printer sheet for a user who can't write the spool store: the
// "Permission" probe of PrinterProperties fails, the sheet opens read-only,
// OK stores nothing; for a user who can, the probe is stored and the sheet
// may change the printer.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/spooler/spool_store.h"
#include "tests/ui/printer_sheet_fixture.h"

namespace psui::test::printersheet {
namespace {

constexpr int kCannotSwitchUser = 77;

TEST(PrinterPermission, TheProbeDecidesWhetherTheSheetMayChangeThePrinter) {
    ScratchPrinter printer(PrinterSheetPpd());
    HostRun writer = RunScript(printer.handle(), "press cancel\n", 0, true);
    EXPECT_EQ(writer.error, "");
    EXPECT_EQ(writer.returned, FALSE) << "Cancel";
    ASSERT_FALSE(writer.views.empty());
    EXPECT_TRUE(writer.views.front().permission);
    EXPECT_EQ(StoredValue(printer.handle(), PERMISSION_VALUE), (std::vector<BYTE>{1, 0, 0, 0}));

    // A reader: another user, who can open the store but not write it.
    const std::string name = printer.name();
    const auto storeParent = printer.dir().path();
    psui::platform::spooler::ReleaseStores();
    const bool root = geteuid() == 0;
    if (root) chmod(storeParent.c_str(), 0755);
    else chmod((storeParent / "spool").c_str(), 0555);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (root) {
            constexpr uid_t kNobody = 65534;
            if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(kCannotSwitchUser);
        }
        unsetenv("FONTCONFIG_FILE");  // the system's fonts: the test's are not this user's to read
        std::string problems;
        HANDLE h = nullptr;
        std::u16string wide(name.begin(), name.end());
        if (!OpenPrinterW(wide.c_str(), &h, nullptr)) {
            problems = "printer not opened";
        } else {
            HostRun reader = RunScript(h, "press ok\n", 0, true);
            if (!reader.error.empty()) problems += "script: " + reader.error + "; ";
            if (reader.views.empty() || reader.views.front().permission) problems += "the sheet was not read-only; ";
            ClosePrinter(h);
        }
        const bool written = write(fds[1], problems.data(), problems.size()) == static_cast<ssize_t>(problems.size());
        _exit(written ? 0 : 1);
    }
    close(fds[1]);
    std::string problems;
    char chunk[256];
    for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) problems.append(chunk, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    chmod((storeParent / "spool").c_str(), 0755);
    chmod(storeParent.c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kCannotSwitchUser) GTEST_SKIP() << "cannot switch to an unprivileged user";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(problems, "");
    EXPECT_TRUE(StoredValue(printer.handle(), u"PrinterData").empty()) << "OK on a read-only sheet stores nothing";
}

}  // namespace
}  // namespace psui::test::printersheet
