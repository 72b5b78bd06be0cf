// What `AddPrinter` takes into the driver directory: which sources it
// accepts, the names it stores them under, and the temporary files of adds
// that never finished.
#include "platform/spooler/database/store_db.h"
#include "platform/spooler/database/driver_files.h"
#include "tests/platform/spool_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace fs = std::filesystem;
using psui::test::SpoolTest;
using psui::test::ToWide;

namespace {

std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(SpoolTest, FileNamesTheStoreCannotReadBackAreRenamedOnTheWayIn) {
    const struct {
        std::string source, stored;
    } cases[] = {
        {"a\\b.ppd", "a_b.ppd"},  // read back as a separator
        {"bad\xff\xfe.ppd", "bad__.ppd"},
        {"\xc3\xa9t\xc3\xa9.ppd", "\xc3\xa9t\xc3\xa9.ppd"},  // UTF-8 stays
        {".incoming-abcdef", "_incoming-abcdef"},  // dot names are the store's own
        {"..ppd", "_.ppd"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const std::string printer = std::string("P").append(std::to_string(++n));
        auto status = psui::platform::spooler::AddPrinter({printer, "", WriteFile(c.source, psui::test::kTinyPpd + printer), {}});
        ASSERT_TRUE(status.ok()) << status.message;
        // The row reads back, in the listing and through the spooler.
        psui::platform::spooler::PrinterSummary p;
        ASSERT_TRUE(psui::platform::spooler::FindPrinter(printer, p).ok());
        EXPECT_EQ(p.dataFile, store_ / "drivers" / c.stored);
        HANDLE h = Open(ToWide(printer).c_str());
        DWORD needed = 0;
        GetPrinterDriverW(h, nullptr, 2, nullptr, 0, &needed);
        std::vector<BYTE> buf(needed);
        EXPECT_TRUE(GetPrinterDriverW(h, nullptr, 2, buf.data(), needed, &needed)) << GetLastError();
        ClosePrinter(h);
    }
    std::vector<psui::platform::spooler::PrinterSummary> all;
    EXPECT_TRUE(psui::platform::spooler::ListPrinters(all).ok());
    EXPECT_EQ(all.size(), std::size(cases));
}

TEST_F(SpoolTest, AStorePathThatIsNotUtf8IsRefusedBeforeAnythingIsCreated) {
    const fs::path dir = temp_.path() / "store-\xff";
    psui::platform::spooler::SelectStore(dir);
    auto status = psui::platform::spooler::CheckStore();
    EXPECT_EQ(status.code, ERROR_INVALID_NAME);
    EXPECT_NE(status.message.find("not UTF-8"), std::string::npos) << status.message;
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_EQ(psui::platform::spooler::AddPrinter({"P", "", WriteFile("p.ppd", psui::test::kTinyPpd), {}}).code, ERROR_INVALID_NAME);
}

TEST_F(SpoolTest, SourcesAreReadToTheirEndAndOnlyFromRegularFiles) {
    // A file of /proc says it is empty yet has bytes: they are what is stored.
    auto proc = psui::platform::spooler::ReadDriverFile("/proc/self/status", "PPD file");
    EXPECT_FALSE(proc.empty());
    const struct {
        fs::path source;
        DWORD error;
        const char* says;
    } cases[] = {
        {"/dev/null", ERROR_INVALID_PARAMETER, "PPD file /dev/null is not a regular file"},
        {temp_.path(), ERROR_INVALID_PARAMETER, "is not a regular file"},
        {temp_.path() / "missing.ppd", ERROR_FILE_NOT_FOUND, "missing.ppd not found"},
        {WriteFile("empty.ppd", ""), ERROR_INVALID_DATA, "empty.ppd is empty"},
    };
    for (const auto& c : cases) {
        auto status = psui::platform::spooler::AddPrinter({"P", "", c.source, {}});
        EXPECT_EQ(status.code, c.error) << c.source;
        EXPECT_NE(status.message.find(c.says), std::string::npos) << status.message;
    }
    std::vector<psui::platform::spooler::PrinterSummary> all;
    ASSERT_TRUE(psui::platform::spooler::ListPrinters(all).ok());
    EXPECT_TRUE(all.empty());
}

TEST_F(SpoolTest, APpdTheCheckRefusesIsNotStored) {
    AddPrinter("Kept");
    const auto before = Names(store_ / "drivers");
    psui::platform::spooler::NewPrinter p{"Refused", "", WriteFile("refused.ppd", psui::test::kTinyPpd + std::string("x")), {}};
    fs::path checked;
    p.checkPpd = [&](const fs::path& stored) {
        checked = stored;
        return std::string("line 3: keyword longer than 40 bytes");
    };
    auto status = psui::platform::spooler::AddPrinter(p);
    EXPECT_EQ(status.code, ERROR_INVALID_DATA);
    EXPECT_NE(status.message.find("refused.ppd cannot be loaded: line 3: keyword longer"), std::string::npos)
        << status.message;
    // The check saw the store's copy, which is gone again with the add.
    EXPECT_EQ(checked.parent_path(), store_ / "drivers");
    EXPECT_EQ(Names(store_ / "drivers"), before);
    psui::platform::spooler::PrinterSummary s;
    EXPECT_EQ(psui::platform::spooler::FindPrinter("Refused", s).code, ERROR_INVALID_PRINTER_NAME);
}

TEST_F(SpoolTest, IncomingFilesOfAddsThatNeverFinishedAreRemoved) {
    AddPrinter("Kept");
    const fs::path drivers = store_ / "drivers";
    auto touch = [&](const std::string& name) { std::ofstream(drivers / name) << "partial"; };
    // What a killed add leaves, a live add's file, and names that are no
    // such file.
    touch(".incoming-a1b2c3");
    touch(".incoming-abc");
    touch("incoming-a1b2c3");
    // A fresh file may be a live add's in another store user's process: a
    // finished add leaves it.
    AddPrinter("Second", "second.ppd");
    EXPECT_TRUE(fs::exists(drivers / ".incoming-a1b2c3"));

    std::vector<std::string> expected{".incoming-abc", "incoming-a1b2c3", "second.ppd", "tiny.ppd"};
    if (geteuid() == 0) {
        touch(".incoming-others");
        ASSERT_EQ(chown((drivers / ".incoming-others").c_str(), 65534, 65534), 0);
        expected.push_back(".incoming-others");
        std::sort(expected.begin(), expected.end());
    }
    auto store = psui::platform::spooler::SelectedStoreObject();
    store->Run([&](psui::platform::sqlite::Database& db) {
        db.WriteTransaction([&] {
            // An age of -1 stands in for ten minutes.
            psui::platform::spooler::RemoveAbandonedIncomingFiles(drivers, psui::platform::spooler::DriverFileNames::Stored(db), -1);
        });
        return 0;
    });
    EXPECT_EQ(Names(drivers), expected);
}

}  // namespace
