// The store shared by real processes: concurrent writers, a writer killed in
// the middle of its work, and a user who may read the store but not write it.
#include "tests/platform/spool_fixture.h"

#include <grp.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>

namespace {

using psui::test::SpoolTest;

// Child 2 and value 7 give "v2-7", so no two children write the same name.
std::u16string ValueName(int child, int k) { return psui::test::ToWide(std::string("v").append(std::to_string(child)).append("-").append(std::to_string(k))); }

// Runs `body` in a child process; its exit status is the result.
pid_t Spawn(const std::function<int()>& body) {
    // The child gets a copy of the fixture. Leaving through _exit skips destructors and exit
    // handlers, so it neither runs temp_'s cleanup nor carries on with the remaining tests. Failed
    // gtest checks in the child would not reach the parent, so `body` has to report through its
    // return value.
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    return pid;
}

// Returns the exit status, or 128 plus the signal number for a killed child: SIGKILL is 9, which
// gives 137.
int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Byte i is k * 31 + i modulo 256: for k = 9 the first byte is 279 - 256 = 23. Neighbouring values
// of k differ in every byte, so a mix of two values can't pass for either.
std::vector<BYTE> Pattern(int k, std::size_t size) {
    std::vector<BYTE> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<BYTE>(k * 31 + i);
    return bytes;
}

TEST_F(SpoolTest, ConcurrentWriterProcessesLoseNothing) {
    AddPrinter("Shared");
    // Gives 4 * 40 = 160 values and 4 * 10 = 40 forms, all under different names.
    constexpr int kChildren = 4, kValues = 40, kForms = 10;
    std::vector<pid_t> children;
    for (int c = 0; c < kChildren; ++c) {
        children.push_back(Spawn([c] {
            HANDLE h = nullptr;
            PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
            // Each child opens its own handle after the fork. The codes 10, 11 and 12 tell the
            // parent which step failed.
            if (!OpenPrinterW(u"Shared", &h, &all)) return 10;
            for (int k = 0; k < kValues; ++k) {
                // The number encodes its writer: child 2 stores 2007 as value 7, so a value saved
                // under the wrong name is noticed.
                DWORD v = static_cast<DWORD>(c * 1000 + k);
                if (SetPrinterDataW(h, ValueName(c, k).c_str(), REG_DWORD, reinterpret_cast<BYTE*>(&v), 4) != 0)
                    return 11;
                if (k < kForms) {
                    auto name = psui::test::ToWide(std::string("F").append(std::to_string(c)).append("-").append(std::to_string(k)));
                    FORM_INFO_1 form{FORM_USER, name.data(), {1000 + k, 2000}, {0, 0, 1000 + k, 2000}};
                    if (!AddFormW(h, 1, reinterpret_cast<BYTE*>(&form))) return 12;
                }
            }
            return 0;
        }));
    }
    // All writers must have ended before the parent starts to count.
    for (pid_t pid : children) EXPECT_EQ(Wait(pid), 0);

    HANDLE h = Open(u"Shared");
    for (int c = 0; c < kChildren; ++c)
        for (int k = 0; k < kValues; ++k) {
            DWORD v = 0, type = 0, needed = 0;
            ASSERT_EQ(GetPrinterDataW(h, ValueName(c, k).c_str(), &type, reinterpret_cast<BYTE*>(&v), 4, &needed), 0u);
            EXPECT_EQ(v, static_cast<DWORD>(c * 1000 + k));
        }
    DWORD needed = 0, count = 0;
    EnumFormsW(h, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buf(needed);
    ASSERT_TRUE(EnumFormsW(h, 1, buf.data(), needed, &needed, &count));
    // 41 standard forms plus 40 added ones make 81.
    EXPECT_EQ(count, 41u + kChildren * kForms);
    ClosePrinter(h);
}

TEST_F(SpoolTest, WriterKilledMidWriteLeavesEveryCommittedValueWhole) {
    AddPrinter("Victim");
    constexpr std::size_t kSize = 256 << 10;  // large values keep the writer inside a write most of the time
    // The pipe carries the number of each value whose write has returned success, so the parent
    // knows what must survive the kill.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = Spawn([&] {
        close(fds[0]);
        HANDLE h = nullptr;
        if (!OpenPrinterW(u"Victim", &h, nullptr)) return 10;
        for (int k = 0;; ++k) {
            auto bytes = Pattern(k, kSize);
            if (SetPrinterDataW(h, ValueName(0, k).c_str(), REG_BINARY, bytes.data(), kSize) != 0) return 11;
            if (write(fds[1], &k, sizeof k) != sizeof k) return 12;  // reported only once committed
        }
    });
    // The parent has to close its own write end, or the second read loop would never see the end
    // of the pipe.
    close(fds[1]);
    int committed = -1, k = 0;
    while (committed < 15 && read(fds[0], &k, sizeof k) == sizeof k) committed = k;
    // A short pause lets the writer get into a further write before it is killed.
    usleep(3000);
    kill(pid, SIGKILL);
    // Any other status means the writer stopped by itself with an error. After the wait its write
    // end is closed too, so the loop below drains the numbers still in the pipe and then ends.
    EXPECT_EQ(Wait(pid), 128 + SIGKILL);
    while (read(fds[0], &k, sizeof k) == sizeof k) committed = k;
    close(fds[0]);
    ASSERT_GE(committed, 15);

    HANDLE h = Open(u"Victim");
    std::vector<BYTE> got(kSize);
    // Looks one value past the last one reported. With committed = 20, values 0 to 20 must be
    // there; 21 may be missing, or may have been committed just before the kill came ahead of its
    // report, and then it must be whole as well.
    for (int i = 0; i <= committed + 1; ++i) {
        DWORD type = 0, needed = 0;
        DWORD rc = GetPrinterDataW(h, ValueName(0, i).c_str(), &type, got.data(), kSize, &needed);
        if (i == committed + 1 && rc == ERROR_FILE_NOT_FOUND) break;  // the write that was cut short
        ASSERT_EQ(rc, 0u) << i;
        EXPECT_EQ(needed, kSize);
        EXPECT_TRUE(got == Pattern(i, kSize)) << i;
    }
    ClosePrinter(h);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((store_ / "spool.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    // SQLite answers this check with a single row "ok" when it finds no damage.
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "ok");
    // The statement must be finalized first, since sqlite3_close refuses to close a connection
    // that still has one.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// What a reader who can't write the store sees, as a list of complaints.
std::string ReaderChecks(const std::filesystem::path& store) {
    // Runs in the child, where gtest failures would be lost, so the complaints are collected as
    // text and sent to the parent. An empty string means that every check held.
    std::string problems;
    auto check = [&](bool ok, const char* what) {
        if (!ok) problems += std::string(what) + " (error " + std::to_string(GetLastError()) + "); ";
    };
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    check(!OpenPrinterW(u"Guarded", &h, &all) && GetLastError() == ERROR_ACCESS_DENIED, "full access refused");
    // Even a request for full access names the unknown printer as the problem, not the missing
    // rights.
    check(!OpenPrinterW(u"Nobody Here", &h, &all) && GetLastError() == ERROR_INVALID_PRINTER_NAME,
          "unknown printer named as such");
    check(OpenPrinterW(u"Guarded", &h, nullptr), "opened for use");
    DWORD v = 0, type = 0, needed = 0;
    check(GetPrinterDataW(h, u"FreeMem", &type, reinterpret_cast<BYTE*>(&v), 4, &needed) == 0 && v == 4096,
          "value read");
    // No buffer is passed, so ERROR_INSUFFICIENT_BUFFER is the good outcome: the information was
    // found and sized.
    check(GetPrinterDriverW(h, nullptr, 2, nullptr, 0, &needed) == FALSE && GetLastError() == ERROR_INSUFFICIENT_BUFFER,
          "driver info sized");
    DWORD count = 0;
    check(!EnumFormsW(h, 1, nullptr, 0, &needed, &count) && needed > 0, "forms sized");
    v = 1;
    check(SetPrinterDataW(h, u"Permission", REG_DWORD, reinterpret_cast<BYTE*>(&v), 4) == ERROR_ACCESS_DENIED,
          "write refused");
    FORM_INFO_1 form{FORM_USER, const_cast<PWSTR>(u"Mine"), {1000, 1000}, {0, 0, 1000, 1000}};
    check(!AddFormW(h, 1, reinterpret_cast<BYTE*>(&form)) && GetLastError() == ERROR_ACCESS_DENIED, "add form refused");
    check(!DeleteFormW(h, u"Theirs") && GetLastError() == ERROR_ACCESS_DENIED, "delete form refused");
    check(psui::platform::spooler::AddPrinter({"Another", "", psui::test::SamplePpd(), {}}).code == ERROR_ACCESS_DENIED,
          "add printer refused");
    ClosePrinter(h);
    // Nor can this user create a store where it may not write.
    psui::platform::spooler::SelectStore(store / "fresh");
    auto fresh = psui::platform::spooler::CheckStore();
    // The message must contain the store's name, so the user can tell which place was refused.
    check(fresh.code == ERROR_ACCESS_DENIED && fresh.message.find("fresh") != std::string::npos, "new store refused");
    check(!std::filesystem::exists(store / "fresh"), "nothing created");
    // Changes the selection of the child alone; the parent keeps its own.
    psui::platform::spooler::SelectStore(store);
    return problems;
}

TEST_F(SpoolTest, UsersWhoCannotWriteTheStoreOnlyRead) {
    AddPrinter("Guarded");
    // The data the reader will look for is written first, while the store is still writable.
    HANDLE h = Open(u"Guarded", PRINTER_ALL_ACCESS);
    DWORD mem = 4096;
    ASSERT_EQ(SetPrinterDataW(h, u"FreeMem", REG_DWORD, reinterpret_cast<BYTE*>(&mem), 4), 0u);
    FORM_INFO_1 form{FORM_USER, const_cast<PWSTR>(u"Theirs"), {1000, 1000}, {0, 0, 1000, 1000}};
    ASSERT_TRUE(AddFormW(h, 1, reinterpret_cast<BYTE*>(&form)));
    ClosePrinter(h);
    // As when the administrator's last process has ended.
    psui::platform::spooler::ReleaseStores();

    // Root ignores file modes, so the reader runs as an unprivileged user;
    // anyone else is kept out by the modes alone.
    bool root = geteuid() == 0;
    // Root opens the temporary directory so that the unprivileged user can reach the store inside
    // it. Otherwise the test runs under one user, who loses write access to both the directory and
    // the database.
    if (root) {
        chmod(temp_.path().c_str(), 0755);
    } else {
        chmod(store_.c_str(), 0555);
        chmod((store_ / "spool.db").c_str(), 0444);
    }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = Spawn([&] {
        close(fds[0]);
        if (root) {
            constexpr uid_t kNobody = 65534;
            // The order matters: once the user id is given up, the process may no longer change
            // its groups. The status 77 tells the parent to skip the test.
            if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) return 77;
        }
        std::string problems = ReaderChecks(store_);
        // The status only says whether the text was sent in full; the complaints themselves are
        // judged by the parent.
        return write(fds[1], problems.data(), problems.size()) == static_cast<ssize_t>(problems.size()) ? 0 : 1;
    });
    close(fds[1]);
    std::string problems;
    char chunk[256];
    // Read to the end before waiting, so the child can't block on a full pipe while the parent
    // waits for it.
    for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) problems.append(chunk, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = Wait(pid);
    // Restored before the skip and the checks below, as both can leave the test and temp_ must
    // then be able to delete the store's files.
    chmod(store_.c_str(), 0755);
    chmod((store_ / "spool.db").c_str(), 0644);
    if (status == 77) GTEST_SKIP() << "cannot switch to an unprivileged user";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(problems, "");

    // The refused changes left nothing behind.
    h = Open(u"Guarded");
    DWORD type = 0, needed = 0;
    // A stored value would give ERROR_MORE_DATA to this call without a buffer.
    EXPECT_EQ(GetPrinterDataW(h, u"Permission", &type, nullptr, 0, &needed), ERROR_FILE_NOT_FOUND);
    // Here failing for lack of a buffer is the wanted result: it shows that the form is still
    // there after the refused deletion.
    EXPECT_EQ(GetFormW(h, u"Theirs", 1, nullptr, 0, &needed), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    ClosePrinter(h);
}

}  // namespace
