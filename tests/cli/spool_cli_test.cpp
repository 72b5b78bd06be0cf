// The printer and forms commands as a user runs them: output, one-line
// errors and exit codes, against a store of the test's own.
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// Starts psui as a child process for each command and compares its exit code, standard output and
// standard error, kept apart in a Result. Run passes the arguments without a shell and collects
// the two streams from files, while Write and Slurp make input files and read results byte for
// byte. State lives in the store directory, so the commands of one test build on each other and
// their order matters. Some tests change the SQLite database between two runs, through ExecSql or
// directly, to see how psui copes with damaged rows, a lost table or a file that is no database.
struct Result {
    int exit = -1;
    std::string out, err;
};

// A file that can't be opened reads as an empty string, since the failed stream is already at its
// end.
std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class PsuiCommand : public ::testing::Test {
protected:
    // Without the binary the tests are skipped, not failed. The store directory is only named
    // here; nothing in the fixture creates it.
    void SetUp() override {
        psui_ = std::filesystem::path(PSUI_BINARY_DIR) / "cli" / "psui";
        if (!std::filesystem::exists(psui_)) GTEST_SKIP() << "psui command not built";
        store_ = temp_.path() / "store";
    }
    // args is taken by value because the program name and --spool are put in front of it and execv
    // needs writable strings.
    Result Run(std::vector<std::string> args) {
        args.insert(args.begin(), {psui_.string(), "--spool", store_.string()});
        auto out = temp_.path() / "out", err = temp_.path() / "err";
        pid_t pid = fork();
        if (pid == 0) {
            // The same two files serve every run of a test. O_TRUNC empties them, so a short
            // output isn't followed by the rest of a longer earlier one.
            int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(o, 1);
            dup2(e, 2);
            std::vector<char*> argv;
            // These pointers refer to the strings in args, which must stay unchanged until execv.
            // The null added after them marks the end of the list.
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only when execv fails. _exit leaves at once, so the forked copy of the test
            // program neither goes on with the tests nor flushes the parent's buffers a second
            // time.
            _exit(127);
        }
        int status = 0;
        // Waiting comes before reading: the output files are complete only once the child has
        // ended.
        waitpid(pid, &status, 0);
        // A child killed by a signal has no exit code and gives -1, which none of the expected
        // codes match.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(out), Slurp(err)};
    }
    // name may contain a directory, as in store/spool.db, which overwrites the database of the
    // store.
    std::filesystem::path Write(const std::string& name, const std::string& bytes) {
        auto p = temp_.path() / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

    psui::test::TempDir temp_;
    std::filesystem::path psui_, store_;
};

TEST_F(PsuiCommand, PrinterLifecycleWithDataValues) {
    auto ppd = Write("m.ppd", "*PPD-Adobe: \"4.3\"\n*ModelName: \"M Model\"\n");
    ASSERT_EQ(Run({"printer", "add", "Office", "--ppd", ppd.string()}).exit, 0);
    // Printers and their values are found without regard to case: office, OFFICE and printerdata
    // below reach the entries made as Office and PrinterData, and the first spelling is the one
    // shown.
    EXPECT_EQ(Run({"printer", "set-data", "office", "FreeMem", "--dword", "8192"}).exit, 0);
    // The length is given because the second byte is zero, and a plain C string would end there
    // after one byte.
    auto blob = Write("blob", std::string("\x01\x00\xff", 3));
    EXPECT_EQ(Run({"printer", "set-data", "Office", "PrinterData", "--binary-file", blob.string()}).exit, 0);

    auto out = temp_.path() / "got";
    ASSERT_EQ(Run({"printer", "get-data", "Office", "printerdata", "-o", out.string()}).exit, 0);
    EXPECT_EQ(Slurp(out), std::string("\x01\x00\xff", 3));

    Result show = Run({"printer", "show", "OFFICE", "--json"});
    ASSERT_EQ(show.exit, 0) << show.err;
    auto j = nlohmann::json::parse(show.out);
    EXPECT_EQ(j["pPrinterName"], "Office");
    EXPECT_EQ(j["pDriverName"], "M Model");
    // The printer refers to a copy under the store's drivers directory, not to the file given with
    // --ppd.
    EXPECT_EQ(j["pDataFile"], (store_ / "drivers" / "m.ppd").string());
    // Beside the values set here, the ones the installation event wrote.
    std::map<std::string, nlohmann::json> byName;
    for (const auto& v : j["printerData"]) byName[v["name"].get<std::string>()] = v["value"];
    EXPECT_EQ(byName["FreeMem"], 8192);
    // Binary values are shown as lower-case hex, two digits a byte: 01, 00, ff.
    EXPECT_EQ(byName["PrinterData"], "0100ff");

    auto list = nlohmann::json::parse(Run({"printer", "list", "--json"}).out);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(Run({"printer", "remove", "Office"}).exit, 0);
    EXPECT_EQ(Run({"printer", "list"}).out, "");
}

TEST_F(PsuiCommand, FormsListAddAndDelete) {
    ASSERT_EQ(Run({"forms", "add", "Photo 4x6", "--size", "4x6in"}).exit, 0);
    auto forms = nlohmann::json::parse(Run({"forms", "list", "--json"}).out);
    // 41 built-in forms plus the added one, which comes last at index 41. The paper number is the
    // index plus one, so A4 at index 8 has 9.
    ASSERT_EQ(forms.size(), 42u);
    EXPECT_EQ(forms[8]["pName"], "A4");
    EXPECT_EQ(forms[8]["paperNumber"], 9);
    EXPECT_EQ(forms[41]["pName"], "Photo 4x6");
    EXPECT_EQ(forms[41]["Flags"], 0);
    // Sizes are kept in thousandths of a millimetre, 25400 to the inch: 4 in gives 101600 and 6 in
    // gives 152400. With no margins given, the imageable area reaches down to the full height.
    EXPECT_EQ(forms[41]["Size"]["cx"], 101600);
    EXPECT_EQ(forms[41]["ImageableArea"]["bottom"], 152400);
    EXPECT_EQ(Run({"forms", "delete", "photo 4x6"}).exit, 0);
    EXPECT_EQ(nlohmann::json::parse(Run({"forms", "list", "--json"}).out).size(), 41u);
}

TEST_F(PsuiCommand, BadInputGivesOneLineAndExitOne) {
    auto ppd = Write("m.ppd", "*PPD-Adobe: \"4.3\"\n");
    ASSERT_EQ(Run({"printer", "add", "P", "--ppd", ppd.string()}).exit, 0);
    auto oversized = temp_.path() / "oversized";
    std::ofstream(oversized).close();
    // 16 << 20 is 16777216, so the file has 16777217 bytes.
    std::filesystem::resize_file(oversized, (16u << 20) + 1);  // sparse: one byte over the bound
    // P from above has to exist for the duplicate and the data cases. /dev/zero never ends, so its
    // case finishes only because reading stops at the bound, whatever size the file reports.
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"printer", "show", "Nobody"}, "unknown printer \"Nobody\""},
        {{"printer", "add", "P", "--ppd", ppd.string()}, "already exists"},
        {{"printer", "add", "Q", "--ppd", (temp_.path() / "none.ppd").string()}, "none.ppd not found"},
        {{"printer", "add", "a,b", "--ppd", ppd.string()}, "invalid printer name"},
        {{"printer", "get-data", "P", "Missing"}, "\"Missing\": not found"},
        {{"printer", "set-data", "P", "V", "--binary-file", (temp_.path() / "none").string()}, "cannot read"},
        {{"forms", "delete", "Letter"}, "built-in"},
        {{"forms", "add", "Letter", "--size", "1x1"}, "already exists"},
        {{"forms", "add", "X", "--size", "wide"}, "invalid form size"},
        // A value file is read only up to the largest value the store keeps.
        {{"printer", "set-data", "P", "V", "--binary-file", oversized.string()}, "too large"},
        {{"printer", "set-data", "P", "V", "--binary-file", "/dev/zero"}, "too large"},
    };
    for (const Case& c : cases) {
        Result r = Run(c.args);
        EXPECT_EQ(r.exit, 1) << c.args[1];
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // Exactly one newline means a single message, with no usage text or second error after it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // A store whose tables were damaged behind its back: the forms commands
    // only get an error code from the spooler calls, and still say what broke.
    sqlite3* db = nullptr;
    // The database is opened directly, past psui. Closing it before the next run leaves no
    // connection of the test on the file.
    ASSERT_EQ(sqlite3_open((store_ / "spool.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE forms", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // The first element spells out its type because the element type of the list can't be deduced
    // from nested braces alone.
    for (std::vector<std::string> args : {std::vector<std::string>{"forms", "list"}, {"forms", "add", "X", "--size", "1x1"}}) {
        Result damaged = Run(args);
        EXPECT_EQ(damaged.exit, 1);
        EXPECT_NE(damaged.err.find("spool store"), std::string::npos) << damaged.err;
        EXPECT_EQ(std::count(damaged.err.begin(), damaged.err.end(), '\n'), 1) << damaged.err;
    }

    // A corrupted database is named, and left as it was.
    std::string garbage(4096, 'g');
    Write("store/spool.db", garbage);
    // SQLite's side files from earlier runs are removed, so no page logged there can stand in for
    // the garbage.
    std::filesystem::remove(store_ / "spool.db-wal");
    std::filesystem::remove(store_ / "spool.db-shm");
    Result r = Run({"printer", "list"});
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find("spool.db: database is corrupt"), std::string::npos) << r.err;
    EXPECT_EQ(Slurp(store_ / "spool.db"), garbage);
}

TEST_F(PsuiCommand, PrinterAddTakesOnlyAPpdTheModuleCanLoad) {
    // The keyword of 60 letters is on the third line, past the limit of 40, and the message has to
    // name both that line and the limit.
    const std::string longKeyword = "*PPD-Adobe: \"4.3\"\n*NickName: \"x\"\n*" + std::string(60, 'K') + ": \"v\"\n";
    struct Case {
        std::string ppd;
        const char* says;
    } cases[] = {
        {"/dev/null", "PPD file /dev/null is not a regular file"},
        {Write("empty.ppd", "").string(), "empty.ppd is empty"},
        {Write("long.ppd", longKeyword).string(), "long.ppd cannot be loaded: line 3: keyword longer than 40 bytes"},
    };
    for (const Case& c : cases) {
        Result r = Run({"printer", "add", "P", "--ppd", c.ppd});
        EXPECT_EQ(r.exit, 1) << c.ppd;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_EQ(Run({"printer", "list"}).out, "");
    // A refused PPD must leave no copy behind. The iterator throws if the directory is missing, so
    // this also requires drivers to exist.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(store_ / "drivers"), {}), 0);

    // A file name the store could not read back is renamed on the way in, and
    // every printer stays listable.
    ASSERT_EQ(Run({"printer", "add", "Good", "--ppd", Write("good.ppd", "*PPD-Adobe: \"4.3\"\n").string()}).exit, 0);
    // The backslash is an ordinary character in a POSIX file name. The copy becomes a_b.ppd, while
    // the driver name, taken from the file name when the PPD gives no model, keeps a\b.
    Result odd = Run({"printer", "add", "Odd", "--ppd", Write("a\\b.ppd", "*PPD-Adobe: \"4.3\"\n*%odd\n").string()});
    ASSERT_EQ(odd.exit, 0) << odd.err;
    EXPECT_EQ(Run({"printer", "list"}).out, "Good\tgood\nOdd\ta\\b\n");
    Result show = Run({"printer", "show", "Odd"});
    EXPECT_EQ(show.exit, 0) << show.err;
    EXPECT_NE(show.out.find((store_ / "drivers" / "a_b.ppd").string()), std::string::npos) << show.out;
}

// Returns void because ASSERT_EQ leaves the function with a bare return. That ends this helper and
// not the test calling it, which goes on with the failure recorded.
void ExecSql(const std::filesystem::path& store, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((store / "spool.db").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// What a PPD says reaches everyone who looks at the printer: its control
// characters are shown escaped there too.
TEST_F(PsuiCommand, PrinterShowEscapesThePpdsControlCharacters) {
    auto ppd = Write("evil.ppd", "*PPD-Adobe: \"4.3\"\n*NickName: \"Evil \x1b]0;owned\x07\x1b[2J\xc2\x9b\"\n");
    ASSERT_EQ(Run({"printer", "add", "Evil", "--ppd", ppd.string()}).exit, 0);
    Result show = Run({"printer", "show", "Evil"});
    ASSERT_EQ(show.exit, 0) << show.err;
    EXPECT_NE(show.out.find("PPD image: Evil \\x1B]0;owned\\x07\\x1B[2J\\u009B, "), std::string::npos) << show.out;
    // Searches the whole output, so a raw ESC printed in another field would fail too.
    EXPECT_EQ(show.out.find('\x1b'), std::string::npos);
}

// Text in the store that isn't UTF-8 is a damaged row: it is named, shown
// escaped in text and as null in JSON, and the rest of the printer is shown.
TEST_F(PsuiCommand, DamagedTextRowsAreNamedNotFatal) {
    auto ppd = Write("m.ppd", "*PPD-Adobe: \"4.3\"\n*ModelName: \"M Model\"\n");
    ASSERT_EQ(Run({"printer", "add", "Office", "--ppd", ppd.string()}).exit, 0);
    ASSERT_EQ(Run({"printer", "set-data", "Office", "Tone", "--dword", "7"}).exit, 0);
    // The cast keeps the blob's bytes and marks them as text without checking them. The byte FF
    // occurs nowhere in valid UTF-8, so both names become unreadable.
    ExecSql(store_, "UPDATE printers SET driver_name = CAST(X'4DFF1B5B324A' AS TEXT);"
                    "UPDATE printer_data SET name = CAST(X'54FF' AS TEXT) WHERE name = 'Tone'");

    Result show = Run({"printer", "show", "Office", "--json"});
    ASSERT_EQ(show.exit, 0) << show.err;
    auto j = nlohmann::json::parse(show.out);
    EXPECT_EQ(j["pPrinterName"], "Office");
    EXPECT_TRUE(j["pDriverName"].is_null());
    EXPECT_EQ(j["damaged"], nlohmann::json::array({"pDriverName"}));
    const auto& values = j["printerData"];
    // With its name unreadable, the value can't be looked up as Tone. It is found by its null name
    // and recognised by the 7 stored above.
    const auto damaged = std::find_if(values.begin(), values.end(), [](const auto& v) { return v["name"].is_null(); });
    ASSERT_NE(damaged, values.end()) << show.out;
    EXPECT_EQ((*damaged)["value"], 7);
    EXPECT_EQ((*damaged)["damaged"], nlohmann::json::array({"name"}));
    // Compared whole, so the order counts as well: the driver name is reported before the printer
    // data value, and nothing else is said.
    EXPECT_EQ(show.err,
              "psui: printer \"Office\": stored pDriverName is not UTF-8 (the spool store is damaged): M\\xFF\\x1B[2J\n"
              "psui: printer \"Office\": stored printer data value name is not UTF-8 (the spool store is damaged): "
              "T\\xFF\n");

    Result text = Run({"printer", "show", "Office"});
    ASSERT_EQ(text.exit, 0) << text.err;
    EXPECT_NE(text.out.find("  Driver:    M\\xFF\\x1B[2J\n"), std::string::npos) << text.out;
    EXPECT_NE(text.err.find("pDriverName is not UTF-8"), std::string::npos) << text.err;
    Result list = Run({"printer", "list", "--json"});
    ASSERT_EQ(list.exit, 0) << list.err;
    EXPECT_EQ(nlohmann::json::parse(list.out)[0]["damaged"][0], "pDriverName");
}

// A stored file name that names no file of the driver folder damages that
// row only: list shows every printer and names the damaged one.
TEST_F(PsuiCommand, ListShowsEveryPrinterAroundOneWithABadFileName) {
    auto ppd = Write("m.ppd", "*PPD-Adobe: \"4.3\"\n*ModelName: \"M Model\"\n");
    for (const char* name : {"Alpha", "Bad", "Zulu"}) ASSERT_EQ(Run({"printer", "add", name, "--ppd", ppd.string()}).exit, 0);
    for (const char* stored : {"..", "../m.ppd", "sub\\m.ppd"}) {
        SCOPED_TRACE(stored);
        ExecSql(store_, ("UPDATE printers SET data_file = '" + std::string(stored) + "' WHERE name = 'Bad'").c_str());
        Result text = Run({"printer", "list"});
        EXPECT_EQ(text.exit, 0) << text.err;
        EXPECT_EQ(text.out, "Alpha\tM Model\nBad\tM Model\nZulu\tM Model\n");
        EXPECT_NE(text.err.find("psui: printer \"Bad\": stored driver file name"), std::string::npos) << text.err;
        Result json = Run({"printer", "list", "--json"});
        ASSERT_EQ(json.exit, 0) << json.err;
        auto j = nlohmann::json::parse(json.out);
        ASSERT_EQ(j.size(), 3u);
        EXPECT_TRUE(j[1]["pDataFile"].is_null());
        EXPECT_EQ(j[1]["damaged"], nlohmann::json::array({"pDataFile"}));
        EXPECT_FALSE(j[2]["pDataFile"].is_null());
    }
}

// A store restored from a copy of spool.db alone: a user who can't write it
// (nobody, or the owner through read-only modes) is told what the owner must
// do instead of "attempt to write a readonly database".
TEST_F(PsuiCommand, AReadOnlyUserOfACopiedStoreIsToldWhatItNeeds) {
    auto ppd = Write("m.ppd", "*PPD-Adobe: \"4.3\"\n*ModelName: \"M Model\"\n");
    ASSERT_EQ(Run({"printer", "add", "Office", "--ppd", ppd.string()}).exit, 0);
    const std::filesystem::path copy = temp_.path() / "restored";
    std::filesystem::create_directory(copy);
    std::filesystem::copy_file(store_ / "spool.db", copy / "spool.db");
    std::filesystem::permissions(temp_.path(), std::filesystem::perms(0755));
    std::filesystem::permissions(copy, std::filesystem::perms(0555));
    std::filesystem::permissions(copy / "spool.db", std::filesystem::perms(0444));
    const std::string as = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const std::string list = psui_.string() + " --spool '" + copy.string() + "' printer list 2>&1";
    psui::test::CommandResult r = psui::test::RunCommand(as + list);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("spool.db-wal and spool.db-shm files are missing"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("printer list"), std::string::npos) << r.out;

    // The owner does as told; then the reader reads.
    std::filesystem::permissions(copy, std::filesystem::perms(0755));
    std::filesystem::permissions(copy / "spool.db", std::filesystem::perms(0644));
    ASSERT_EQ(psui::test::RunCommand(list).status, 0);
    std::filesystem::permissions(copy, std::filesystem::perms(0555));
    std::filesystem::permissions(copy / "spool.db", std::filesystem::perms(0444));
    r = psui::test::RunCommand(as + list);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "Office\tM Model\n");
    std::filesystem::permissions(copy, std::filesystem::perms(0755));
}

// Failures said in words: a store that can't be opened is not "printer not
// found", and an empty forms database is no error.
TEST_F(PsuiCommand, MessagesSayWhatHappened) {
    Write("store", "a file where the store should be");
    const auto saved = store_;
    store_ = temp_.path() / "store";
    Result r = Run({"devmode", "default", "Office"});
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.err.find("not found"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("is not a directory"), std::string::npos) << r.err;

    store_ = temp_.path() / "good";
    auto ppd = Write("m.ppd", "*PPD-Adobe: \"4.3\"\n*ModelName: \"M Model\"\n");
    ASSERT_EQ(Run({"printer", "add", "Office", "--ppd", ppd.string()}).exit, 0);
    r = Run({"devmode", "default", "Nobody"});
    EXPECT_EQ(r.err, "psui: printer Nobody: not found\n");

    ExecSql(store_, "DELETE FROM forms");
    r = Run({"forms", "list"});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "psui: the forms database is empty\n");
    r = Run({"forms", "list", "--json"});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out), nlohmann::json::array());
    store_ = saved;
}

// "Café" with the accent as one character (NFC) and as "e" plus a combining
// accent (NFD) is one name: one printer, one form, stored in NFC. A printer
// stored in NFD before is found under both spellings.
TEST_F(PsuiCommand, NamesEqualInNfcAreOneName) {
    const std::string nfc = "Caf\xC3\xA9", nfd = "Cafe\xCC\x81";
    auto ppd = Write("m.ppd", "*PPD-Adobe: \"4.3\"\n*ModelName: \"M Model\"\n");
    ASSERT_EQ(Run({"printer", "add", nfd, "--ppd", ppd.string()}).exit, 0);
    Result again = Run({"printer", "add", nfc, "--ppd", ppd.string()});
    EXPECT_EQ(again.exit, 1);
    EXPECT_NE(again.err.find("already exists"), std::string::npos) << again.err;
    EXPECT_EQ(Run({"printer", "list"}).out, nfc + "\tM Model\n");
    EXPECT_EQ(Run({"printer", "show", nfc}).exit, 0);

    ASSERT_EQ(Run({"forms", "add", nfc + " Card", "--size", "100x150mm"}).exit, 0);
    again = Run({"forms", "add", nfd + " Card", "--size", "100x150mm"});
    EXPECT_EQ(again.exit, 1) << again.out;
    Result forms = Run({"forms", "list", "--json"});
    int cards = 0;
    for (const auto& f : nlohmann::json::parse(forms.out)) cards += f["pName"] == nfc + " Card";
    EXPECT_EQ(cards, 1);

    // A row from before: NFD name, key folded without normalising.
    ExecSql(store_, ("INSERT INTO printers (name, name_key, driver_name, data_file) SELECT 'Old " + nfd +
                     "', 'old " + nfd + "', driver_name, data_file FROM printers")
                        .c_str());
    for (const std::string& name : {"Old " + nfc, "OLD " + nfd}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Run({"printer", "show", name}).exit, 0);
    }
    EXPECT_EQ(Run({"printer", "list"}).out, nfc + "\tM Model\nOld " + nfc + "\tM Model\n");
}

// A form whose stored name is damaged keeps its paper number, so the forms
// after it keep theirs, and jobs on other forms still print.
TEST_F(PsuiCommand, DamagedFormLeavesTheOthersUsable) {
    ASSERT_EQ(Run({"printer", "add", "Demo", "--ppd", (psui::test::SourceDir() / "samples" / "psui-demo.ppd").string()}).exit,
              0);
    auto devmode = temp_.path() / "letter.dm";
    // The devmode is made while the forms are still intact, so the job check below meets the
    // damage only in the store.
    ASSERT_EQ(Run({"devmode", "default", "Demo", "-o", devmode.string()}).exit, 0);
    // Positions count from 1, so position 5 is forms[4] in the listing.
    ExecSql(store_, "UPDATE forms SET name = CAST(X'4CFF' AS TEXT) WHERE position = 5");  // Legal

    Result job = Run({"job", "check", "Demo", "--devmode", devmode.string()});
    EXPECT_EQ(job.exit, 0) << job.out;
    EXPECT_EQ(job.out, "accepted\n");
    auto forms = nlohmann::json::parse(Run({"forms", "list", "--json"}).out);
    ASSERT_EQ(forms.size(), 41u);
    // JSON can't carry the bad byte, so the listing puts a replacement character there. The row
    // keeps its size, 14 in or 355600, and A4 stays at index 8 because no row was dropped.
    EXPECT_EQ(forms[4]["pName"], "L\xEF\xBF\xBD");  // U+FFFD in place of the bad byte
    EXPECT_EQ(forms[4]["Size"]["cy"], 355600);
    EXPECT_EQ(forms[8]["pName"], "A4");
}

}  // namespace
