// -o OUT as users hit it: a kill or a full disk while OUT is written, OUT a
// link, a FIFO, a terminal-like stream, a folder, a file with its own mode.
// Every case writes only inside the test's own folder.
#include "devmode/devmode.h"
#include "platform/spooler/spool_store.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using psui::test::CommandResult;

// Runs the real psui program through a shell and checks its exit status, its messages and what is
// left at the path given to -o. SetUp gives each test a spool store with one printer, a valid
// input record in in.dm and an out.dm with known old bytes. Tests build a command with Convert and
// run it with Psui, or wrap PsuiLine in a longer shell line when they need strace, limits or
// pipes. Get and Put then read and reset the files.
class OutputFile : public ::testing::Test {
protected:
    void SetUp() override {
        // This selects the store for the test process itself. The psui child is a separate process
        // and is pointed at the same folder by --spool in PsuiLine.
        psui::platform::spooler::SelectStore(dir.path() / "spool");
        psui::platform::spooler::NewPrinter printer;
        printer.name = "Demo";
        printer.ppd = psui::test::SamplePpd();
        ASSERT_TRUE(psui::platform::spooler::AddPrinter(printer).ok());
        ASSERT_EQ(Psui("devmode default Demo -o " + Path("in.dm")).status, 0);
        Put("out.dm", kOld);
    }

    CommandResult Psui(const std::string& args) { return psui::test::RunCommand(PsuiLine(args) + " 2>&1"); }
    // Only the spool path is quoted here. Paths inside args reach the shell as they are, so they
    // must hold no spaces or shell characters unless the caller quotes them.
    std::string PsuiLine(const std::string& args) const {
        return std::string(PSUI_BINARY_DIR) + "/cli/psui --spool '" + (dir.path() / "spool").string() + "' " + args;
    }
    // A conversion whose output (4220 bytes) is larger than the old OUT.
    std::string Convert(const std::string& out) const {
        // 220 bytes from --to plus 4000 from --extra make the 4220 that the size checks expect.
        // Change one and the others must follow.
        return "devmode convert " + Path("in.dm") + " --to 220 --extra 4000 -o " + out;
    }

    std::string Path(const char* name) const { return (dir.path() / name).string(); }
    // A missing file reads as an empty string, so a lost OUT fails a comparison with kOld instead
    // of passing unnoticed.
    std::string Get(const char* name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void Put(const char* name, const std::string& bytes) const {
        // The temporary stream is closed at the end of this statement, so the bytes are on file
        // before the next command runs.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }

    // Has no quote and no line break: the full disk script puts it in single quotes and expects it
    // right after the status line.
    static constexpr const char* kOld = "the record OUT held before";
    psui::test::TempDir dir;
};

bool Have(const char* tool) {
    return psui::test::RunCommand(std::string("command -v ") + tool + " >/dev/null 2>&1").status == 0;
}

TEST_F(OutputFile, KilledWhileWritingLeavesTheOldOut) {
    if (!Have("strace")) GTEST_SKIP() << "no strace";
    // The conversion reads no store: its first write and its rename are OUT's.
    for (const char* call : {"write", "fsync", "rename"}) {
        SCOPED_TRACE(call);
        const std::string line = std::string("strace -f -o /dev/null -e inject=") + call + ":signal=SIGKILL " +
                                 PsuiLine(Convert(Path("out.dm"))) + " >/dev/null 2>&1";
        // A status of 0 would mean the run finished without making that call, and the check of the
        // old bytes would then prove nothing.
        EXPECT_NE(psui::test::RunCommand(line).status, 0);
        EXPECT_EQ(Get("out.dm"), kOld);
    }
    // The same file in and out, killed before the rename: still the input.
    const std::string before = Get("in.dm");
    psui::test::RunCommand("strace -f -o /dev/null -e inject=rename:signal=SIGKILL " +
                           PsuiLine("devmode convert " + Path("in.dm") + " --to 212 -o " + Path("in.dm")) +
                           " >/dev/null 2>&1");
    EXPECT_EQ(Get("in.dm"), before);
}

TEST_F(OutputFile, AFullDiskOrFileSizeLimitLeavesTheOldOutAndSaysSo) {
    // The file size limit: dash counts 512-byte blocks, bash 1024.
    CommandResult r = psui::test::RunCommand("trap '' XFSZ; ulimit -f 2; " + PsuiLine(Convert(Path("out.dm"))) + " 2>&1");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("larger than the file size limit"), std::string::npos) << r.out;
    EXPECT_EQ(Get("out.dm"), kOld);

    // A full disk: a small tmpfs in a private mount namespace, filled up.
    if (psui::test::RunCommand("unshare -rm true 2>/dev/null").status != 0 &&
        psui::test::RunCommand("unshare -m true 2>/dev/null").status != 0)
        GTEST_SKIP() << "no private mount namespace here";
    fs::create_directory(dir.path() / "small");
    const std::string small = Path("small");
    // The old OUT is written before dd fills the 16k, and "; true" keeps the chain going when dd
    // runs out of room. The escaped dollar leaves $? to the inner shell. The final cat must run
    // inside the script because the mount ends with its namespace.
    const std::string script = "mount -t tmpfs -o size=16k tmpfs '" + small + "' && printf '%s' '" + kOld + "' > '" +
                               small + "/out.dm' && (dd if=/dev/zero of='" + small +
                               "/fill' bs=1k count=64 2>/dev/null; true) && " + PsuiLine(Convert(small + "/out.dm")) +
                               " 2>&1; echo status=\\$?; cat '" + small + "/out.dm'";
    // A user who is not root needs -r, which maps them to root in a new user namespace, to be
    // allowed to mount.
    const std::string unshare = geteuid() == 0 ? "unshare -m" : "unshare -rm";
    r = psui::test::RunCommand(unshare + " sh -c \"" + script + "\"");
    EXPECT_NE(r.out.find("no space left on the disk"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(std::string("status=1\n") + kOld), std::string::npos) << r.out;
}

TEST_F(OutputFile, ALinkIsFollowedAndStays) {
    fs::create_directory(dir.path() / "elsewhere");
    // A relative target counts from the link's own folder, not from the working directory of psui.
    fs::create_symlink("elsewhere/target.dm", dir.path() / "link.dm");  // dangling: the target is created
    fs::create_symlink(dir.path() / "out.dm", dir.path() / "abs.dm");
    for (const char* link : {"link.dm", "abs.dm"}) {
        SCOPED_TRACE(link);
        CommandResult r = Psui(Convert(Path(link)));
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(fs::is_symlink(dir.path() / link));
        EXPECT_EQ(Get(link).size(), 4220u);
    }
    // Reading by the real names shows that the bytes went to the targets.
    EXPECT_EQ(Get("elsewhere/target.dm").size(), 4220u);
    EXPECT_EQ(Get("out.dm").size(), 4220u);
    // A loop of links names no file.
    fs::create_symlink("loop2", dir.path() / "loop1");
    fs::create_symlink("loop1", dir.path() / "loop2");
    CommandResult r = Psui(Convert(Path("loop1")));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("symbolic links"), std::string::npos) << r.out;
}

TEST_F(OutputFile, AFifoAStreamAndDashAreWrittenThrough) {
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    // Opening a FIFO for writing blocks until a reader opens it, so cat starts first in the
    // background. The wait lets it finish "got" before the size is read.
    CommandResult r = psui::test::RunCommand("cat '" + Path("fifo") + "' > '" + Path("got") + "' & " +
                                             PsuiLine(Convert(Path("fifo"))) + "; wait");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(Get("got").size(), 4220u);
    struct stat st {};
    ASSERT_EQ(::lstat(Path("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO stays a FIFO";

    // Our own link to this process's standard output, as /dev/stdout is: the
    // bytes go down the pipe and the link is left alone.
    fs::create_symlink("/proc/self/fd/1", dir.path() / "stdout");
    for (const std::string& out : {Path("stdout"), std::string("-")}) {
        SCOPED_TRACE(out);
        // The count covers everything on standard output, so a stray message there would change it
        // as surely as a missing byte.
        r = psui::test::RunCommand(PsuiLine(Convert(out)) + " | wc -c");
        EXPECT_EQ(r.out, "4220\n");
    }
    EXPECT_TRUE(fs::is_symlink(dir.path() / "stdout"));
}

TEST_F(OutputFile, ModesAndOwnersAreKeptAndAFolderOutIsRefused) {
    ASSERT_EQ(::chmod(Path("out.dm").c_str(), 0640), 0);
    ASSERT_EQ(Psui(Convert(Path("out.dm"))).status, 0);
    struct stat st {};
    ASSERT_EQ(::stat(Path("out.dm").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A new file's usual 0666 less the umask 027 gives 0640. A file left at a private 0600 would
    // fail here.
    CommandResult r = psui::test::RunCommand("umask 027; " + PsuiLine(Convert(Path("new.dm"))));
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(::stat(Path("new.dm").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "a new OUT follows the umask";

    fs::create_directory(dir.path() / "folder");
    r = Psui(Convert(Path("folder")));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("is a folder"), std::string::npos) << r.out;

    if (geteuid() == 0) {
        // Root replacing another user's OUT leaves it that user's.
        Put("theirs.dm", kOld);
        ASSERT_EQ(::chown(Path("theirs.dm").c_str(), 65534, 65534), 0);
        ASSERT_EQ(Psui(Convert(Path("theirs.dm"))).status, 0);
        ASSERT_EQ(::stat(Path("theirs.dm").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }
}

TEST_F(OutputFile, AReadOnlyOutIsRefused) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
    Put("ro.dm", kOld);
    // Renaming over a file needs write permission on its folder, not on the file. The refusal
    // therefore has to come from looking at OUT's own mode.
    ASSERT_EQ(::chmod(Path("ro.dm").c_str(), 0444), 0);
    CommandResult r = Psui(Convert(Path("ro.dm")));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("permission denied"), std::string::npos) << r.out;
    EXPECT_EQ(Get("ro.dm"), kOld);
}

TEST_F(OutputFile, EveryCommandWithOutUsesIt) {
    // The record, merged record and printer data value keep a link too.
    fs::create_symlink("out.dm", dir.path() / "link");
    ASSERT_EQ(Psui("printer set-data Demo Saved --binary-file " + Path("in.dm")).status, 0);
    for (const std::string& args : {"devmode default Demo -o " + Path("link"),
                                   "devmode merge Demo " + Path("in.dm") + " -o " + Path("link"),
                                   "printer get-data Demo Saved -o " + Path("link")}) {
        SCOPED_TRACE(args);
        // Resetting OUT in each round makes the last check prove that this command wrote it, not
        // the one before.
        Put("out.dm", kOld);
        CommandResult r = Psui(args);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(fs::is_symlink(dir.path() / "link"));
        EXPECT_NE(Get("out.dm"), kOld);
    }
}

}  // namespace
