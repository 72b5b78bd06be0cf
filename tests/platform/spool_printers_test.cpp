// Printers, driver information and printer data through the spooler calls.
#include "tests/platform/spool_fixture.h"

#include "platform/module/library_registry.h"

#include <sqlite3.h>

#include <cstring>

namespace {

using psui::test::InBuffer;
using psui::test::Narrow;
using psui::test::SpoolTest;

// Size query, then fetch into exactly the reported size.
template <typename Call>
std::vector<BYTE> SizeFirst(Call call) {
    // The call must fail by returning FALSE with the last error set, and must need at least one
    // byte: with needed at 0, the needed - 1 below would wrap to the largest DWORD.
    DWORD needed = 0;
    SetLastError(0);
    EXPECT_FALSE(call(nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    std::vector<BYTE> small(needed - 1);
    DWORD again = 0;
    EXPECT_FALSE(call(small.data(), needed - 1, &again));  // one byte short still fails
    EXPECT_EQ(again, needed);
    // Returned by value without a copy of its heap storage, so pointers the call wrote into the
    // buffer still point into the caller's vector.
    std::vector<BYTE> buf(needed);
    EXPECT_TRUE(call(buf.data(), needed, &needed)) << GetLastError();
    return buf;
}

// É and é differ outside ASCII, so an ASCII-only case fold would fail this lookup.
TEST_F(SpoolTest, OpenFindsPrintersCaseInsensitivelyAndRejectsUnknownOnes) {
    AddPrinter("Café Laser");
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(u"CAFÉ LASER", &h, nullptr));
    EXPECT_TRUE(ClosePrinter(h));

    struct Case {
        const char16_t* name;
        DWORD error;
    } cases[] = {{u"No Such Printer", ERROR_INVALID_PRINTER_NAME}, {u"bad,name", ERROR_INVALID_PRINTER_NAME}};
    for (const Case& c : cases) {
        // A non-null start value makes the null check below prove that the failed open wrote to
        // the handle.
        h = reinterpret_cast<HANDLE>(1);
        SetLastError(0);
        EXPECT_FALSE(OpenPrinterW(c.name, &h, nullptr));
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(h, nullptr);
    }
    // Closed and made-up handles are refused, not dereferenced.
    EXPECT_FALSE(ClosePrinter(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // The address of a local is readable memory but was not handed out by OpenPrinterW, so the
    // refusal has to come from a lookup and not from a fault.
    int bogus = 0;
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterDriverW(&bogus, nullptr, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(SpoolTest, DriverInfoNamesTheStoreCopyOfThePpdInOneAllocation) {
    // P1 takes its driver name from the PPD and has a help file; P2 gives its own driver name and
    // no help file, though both share one PPD source.
    auto help = WriteFile("tiny.hlp", "help");
    auto source = WriteFile("tiny.ppd", psui::test::kTinyPpd);
    ASSERT_TRUE(psui::platform::spooler::AddPrinter({"P1", "", source, help}).ok());
    ASSERT_TRUE(psui::platform::spooler::AddPrinter({"P2", "Custom Driver", source, {}}).ok());
    HANDLE h1 = Open(u"P1"), h2 = Open(u"P2");

    auto buf = SizeFirst([&](BYTE* b, DWORD cb, DWORD* need) { return GetPrinterDriverW(h1, nullptr, 3, b, cb, need); });
    auto* info = reinterpret_cast<DRIVER_INFO_3*>(buf.data());
    EXPECT_EQ(Narrow(info->pName), "Tiny Model");  // from *ModelName
    // The strings must lie in the same block as the struct, because the caller frees or moves a
    // single buffer.
    for (PWSTR s : {info->pName, info->pEnvironment, info->pDataFile, info->pHelpFile, info->pDependentFiles})
        EXPECT_TRUE(InBuffer(s, buf));
    // Copied out as a path because buf is assigned again below, which frees the strings info
    // points to; later checks compare against this copy.
    std::filesystem::path dataFile = Narrow(info->pDataFile);
    EXPECT_EQ(dataFile, store_ / "drivers" / "tiny.ppd");
    std::ifstream copy(dataFile);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), psui::test::kTinyPpd);
    EXPECT_EQ(Narrow(info->pHelpFile), (store_ / "drivers" / "tiny.hlp").string());

    auto dir = SizeFirst([](BYTE* b, DWORD cb, DWORD* need) { return GetPrinterDriverDirectoryW(nullptr, nullptr, 1, b, cb, need); });
    EXPECT_EQ(Narrow(reinterpret_cast<PWSTR>(dir.data())), dataFile.parent_path().string());

    // Level 2 of the second printer: same PPD copy, its own driver name.
    buf = SizeFirst([&](BYTE* b, DWORD cb, DWORD* need) { return GetPrinterDriverW(h2, u"", 2, b, cb, need); });
    auto* info2 = reinterpret_cast<DRIVER_INFO_2*>(buf.data());
    EXPECT_EQ(Narrow(info2->pName), "Custom Driver");
    EXPECT_EQ(Narrow(info2->pDataFile), dataFile.string());

    // Both calls pass no buffer, yet the error names the level or the environment: those arguments
    // are judged before a size shortage is reported.
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterDriverW(h2, nullptr, 4, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
    EXPECT_FALSE(GetPrinterDriverW(h2, u"Some Other OS", 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ENVIRONMENT);
    ClosePrinter(h1);
    ClosePrinter(h2);
}

TEST_F(SpoolTest, PrinterInfoCarriesTheStoredDevmode) {
    AddPrinter("Laser");
    HANDLE h = Open(u"laser");
    // Kept as one lambda so the same open handle is queried before and after the devmode is
    // stored.
    auto call = [&](BYTE* b, DWORD cb, DWORD* need) { return GetPrinterW(h, 2, b, cb, need); };
    auto buf = SizeFirst(call);
    auto* info = reinterpret_cast<PRINTER_INFO_2*>(buf.data());
    EXPECT_EQ(Narrow(info->pPrinterName), "Laser");
    EXPECT_EQ(Narrow(info->pDriverName), "Tiny Model");
    EXPECT_EQ(info->pDevMode, nullptr);

    // Byte i holds i * 7 modulo 256, so byte 37 is 259 - 256 = 3. As 7 is odd, the pattern repeats
    // only after 256 bytes, and a shifted or cut copy fails the comparison.
    std::vector<std::uint8_t> devmode(1088);
    for (std::size_t i = 0; i < devmode.size(); ++i) devmode[i] = static_cast<std::uint8_t>(i * 7);
    // Set by name, in another case, while h is already open: the handle has to show the new
    // devmode without being reopened.
    ASSERT_TRUE(psui::platform::spooler::SetPrinterDevMode("LASER", devmode).ok());
    buf = SizeFirst(call);
    // The old info pointed into the buffer just replaced, so it has to be taken again.
    info = reinterpret_cast<PRINTER_INFO_2*>(buf.data());
    ASSERT_NE(info->pDevMode, nullptr);
    // The devmode shares the block with strings of varying length, so its offset must be rounded
    // up for the caller to read it as a struct.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(info->pDevMode) % 8, 0u);
    // Offset 1087 is the last of the 1088 bytes; with both ends inside the buffer, the whole
    // devmode is.
    EXPECT_TRUE(InBuffer(info->pDevMode, buf) && InBuffer(reinterpret_cast<BYTE*>(info->pDevMode) + 1087, buf));
    EXPECT_EQ(std::memcmp(info->pDevMode, devmode.data(), devmode.size()), 0);
    ClosePrinter(h);
}

TEST_F(SpoolTest, PrinterDataFollowsTheSizeFirstProtocol) {
    AddPrinter("Laser");
    HANDLE h = Open(u"Laser", PRINTER_ALL_ACCESS);
    DWORD type = 99, needed = 99;
    BYTE buf[16] = {};
    // A marker for the check further down: the data calls in between return their error and must
    // leave the last error alone, so nothing that sets it may be added before that check.
    SetLastError(1234);
    EXPECT_EQ(GetPrinterDataW(h, u"FreeMem", &type, buf, sizeof buf, &needed), ERROR_FILE_NOT_FOUND);

    DWORD mem = 8192;
    EXPECT_EQ(SetPrinterDataW(h, u"FreeMem", REG_DWORD, reinterpret_cast<BYTE*>(&mem), 4), ERROR_SUCCESS);
    // Unlike the calls that fill info structs, a short buffer here gives ERROR_MORE_DATA as the
    // result. Type and size are filled in all the same, so a caller can allocate from this one
    // query.
    EXPECT_EQ(GetPrinterDataW(h, u"freemem", &type, nullptr, 0, &needed), ERROR_MORE_DATA);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(needed, 4u);
    EXPECT_EQ(GetPrinterDataW(h, u"FREEMEM", &type, buf, 4, &needed), ERROR_SUCCESS);
    EXPECT_EQ(std::memcmp(buf, &mem, 4), 0);

    // Binary values of any size, overwritten in place, an empty one included.
    const BYTE table[] = {1, 2, 3, 0, 5, 6, 7, 8, 9};
    EXPECT_EQ(SetPrinterDataW(h, u"TrayFormTable", REG_BINARY, table, 3), ERROR_SUCCESS);
    // Nine bytes over three, under another spelling of the name: the value has to grow and stay a
    // single entry.
    EXPECT_EQ(SetPrinterDataW(h, u"trayformtable", REG_BINARY, table, sizeof table), ERROR_SUCCESS);
    // Eight bytes of room for nine, one short.
    EXPECT_EQ(GetPrinterDataW(h, u"TrayFormTable", &type, buf, 8, &needed), ERROR_MORE_DATA);
    EXPECT_EQ(needed, sizeof table);
    EXPECT_EQ(GetPrinterDataW(h, u"TrayFormTable", nullptr, buf, sizeof buf, &needed), ERROR_SUCCESS);
    EXPECT_EQ(std::memcmp(buf, table, sizeof table), 0);
    EXPECT_EQ(SetPrinterDataW(h, u"Empty", REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    // Zero bytes fit into a null buffer of size 0, so the size query itself succeeds instead of
    // asking for more room.
    EXPECT_EQ(GetPrinterDataW(h, u"Empty", &type, nullptr, 0, &needed), ERROR_SUCCESS);
    EXPECT_EQ(needed, 0u);
    EXPECT_EQ(GetLastError(), 1234u);  // these calls answer by their result only

    // In turn: a REG_DWORD that is not four bytes, an unknown type, an empty name and a null name.
    // The sizes stay within the nine bytes of table, so the call has no reason to read past it.
    struct Bad {
        const char16_t* name;
        DWORD type;
        DWORD size;
    } bad[] = {{u"FreeMem", REG_DWORD, 3}, {u"FreeMem", 77, 4}, {u"", REG_BINARY, 4}, {nullptr, REG_BINARY, 4}};
    for (const Bad& b : bad) EXPECT_EQ(SetPrinterDataW(h, b.name, b.type, table, b.size), ERROR_INVALID_PARAMETER);

    std::vector<psui::platform::spooler::DataValue> values;
    ASSERT_TRUE(psui::platform::spooler::ListPrinterData("Laser", values).ok());
    // The count also shows that the refused sets above added no entry. The index below relies on
    // the listing being in name order.
    ASSERT_EQ(values.size(), 3u);  // Empty, FreeMem, TrayFormTable: one per name
    EXPECT_EQ(values[2].name, "TrayFormTable");  // the first spelling is kept
    EXPECT_EQ(values[2].bytes.size(), sizeof table);
    ClosePrinter(h);
}

TEST_F(SpoolTest, RemovedPrinterFailsThroughOpenHandlesAndLeavesSharedFiles) {
    AddPrinter("A");
    AddPrinter("B");  // the same PPD: one copy
    // Same file name but other bytes, so the store can neither share the first copy nor overwrite
    // it and picks a numbered name.
    AddPrinter("C", "tiny.ppd", std::string(psui::test::kTinyPpd) + "*% different\n");
    std::vector<psui::platform::spooler::PrinterSummary> all;
    ASSERT_TRUE(psui::platform::spooler::ListPrinters(all).ok());
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].dataFile, all[1].dataFile);
    EXPECT_EQ(all[2].dataFile, store_ / "drivers" / "tiny-2.ppd");  // a different file, not overwritten

    HANDLE h = Open(u"A");
    // From here on, all is a snapshot of rows that are going away; its paths are still used to
    // look at the files on disk.
    ASSERT_TRUE(psui::platform::spooler::RemovePrinter("a").ok());
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterDriverW(h, nullptr, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
    // No value X was ever set, yet the error is about the printer: the printer is looked up before
    // the value.
    EXPECT_EQ(GetPrinterDataW(h, u"X", nullptr, nullptr, 0, &needed), ERROR_INVALID_PRINTER_NAME);
    EXPECT_TRUE(std::filesystem::exists(all[1].dataFile));  // B still uses it
    ASSERT_TRUE(psui::platform::spooler::RemovePrinter("B").ok());
    EXPECT_FALSE(std::filesystem::exists(all[1].dataFile));
    EXPECT_TRUE(std::filesystem::exists(all[2].dataFile));
    // A second removal finds no row and reports the name as unknown instead of succeeding quietly.
    EXPECT_EQ(psui::platform::spooler::RemovePrinter("B").code, ERROR_INVALID_PRINTER_NAME);
    ClosePrinter(h);
}

// The last printer removed and another added while a handle to the first
// is open: the new printer must not be reached through the old handle, also
// in a store made before the id mark existed.
TEST_F(SpoolTest, AHandleNeverReachesAPrinterAddedAfterItsOwnWasRemoved) {
    // Both rounds run in the same store, so the first must end with no printers left for the
    // second to start from an empty table.
    for (bool olderStore : {false, true}) {
        SCOPED_TRACE(olderStore ? "store without the id mark" : "new store");
        AddPrinter("A");
        if (olderStore) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open((store_ / "spool.db").c_str(), &db), SQLITE_OK);
            // SQLite can give a new row the id of a deleted one when that was the highest, as in a
            // table just emptied. Dropping the mark puts the store in that position before A's
            // handle is opened.
            ASSERT_EQ(sqlite3_exec(db, "DROP TABLE printer_id_mark", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        HANDLE a = Open(u"A", PRINTER_ALL_ACCESS);
        ASSERT_TRUE(psui::platform::spooler::RemovePrinter("A").ok());
        AddPrinter("B");
        HANDLE b = Open(u"B", PRINTER_ALL_ACCESS);
        const BYTE value[4] = {1, 2, 3, 4};
        ASSERT_EQ(SetPrinterDataW(b, u"Memory", REG_BINARY, value, sizeof value), ERROR_SUCCESS);

        // Different bytes from B's own, so a write that reports an error but still lands shows up
        // when B is read back below.
        const BYTE other[4] = {9, 9, 9, 9};
        EXPECT_EQ(SetPrinterDataW(a, u"Memory", REG_BINARY, other, sizeof other), ERROR_INVALID_PRINTER_NAME);
        DWORD needed = 0, type = 0;
        EXPECT_EQ(GetPrinterDataW(a, u"Memory", &type, nullptr, 0, &needed), ERROR_INVALID_PRINTER_NAME);
        EXPECT_FALSE(GetPrinterW(a, 2, nullptr, 0, &needed));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
        BYTE got[4] = {};
        EXPECT_EQ(GetPrinterDataW(b, u"Memory", &type, got, sizeof got, &needed), ERROR_SUCCESS);
        EXPECT_EQ(std::memcmp(got, value, sizeof got), 0) << "B's value is B's";
        ClosePrinter(a);
        ClosePrinter(b);
        ASSERT_TRUE(psui::platform::spooler::RemovePrinter("B").ok());
    }
}

TEST_F(SpoolTest, AddPrinterRejectsBadInputAndWritesNothing) {
    AddPrinter("Laser");
    auto ppd = WriteFile("tiny.ppd", psui::test::kTinyPpd);
    // The name cases cover a duplicate in another case, an empty name, a backslash, a control
    // character, 221 characters and bytes that are not UTF-8. The rest have a good name and fail
    // on their files: missing, a directory, or a missing help file beside a good PPD.
    struct Case {
        psui::platform::spooler::NewPrinter newPrinter;
        DWORD error;
    } cases[] = {
        {{"laser", "", ppd, {}}, ERROR_PRINTER_ALREADY_EXISTS},
        {{"", "", ppd, {}}, ERROR_INVALID_PRINTER_NAME},
        {{"a\\b", "", ppd, {}}, ERROR_INVALID_PRINTER_NAME},
        {{"tab\there", "", ppd, {}}, ERROR_INVALID_PRINTER_NAME},
        {{std::string(221, 'x'), "", ppd, {}}, ERROR_INVALID_PRINTER_NAME},
        {{"bad \xff utf8", "", ppd, {}}, ERROR_INVALID_PRINTER_NAME},
        {{"New", "", temp_.path() / "missing.ppd", {}}, ERROR_FILE_NOT_FOUND},
        {{"New", "", temp_.path(), {}}, ERROR_INVALID_PARAMETER},
        {{"New", "", ppd, temp_.path() / "missing.hlp"}, ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        auto status = psui::platform::spooler::AddPrinter(c.newPrinter);
        EXPECT_EQ(status.code, c.error) << c.newPrinter.name;
        EXPECT_FALSE(status.message.empty());
    }
    std::vector<psui::platform::spooler::PrinterSummary> all;
    ASSERT_TRUE(psui::platform::spooler::ListPrinters(all).ok());
    EXPECT_EQ(all.size(), 1u);
    // Counts directory entries, so a leftover temporary file would fail this as well as an extra
    // stored copy.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(store_ / "drivers"), {}), 1);
}

// A printer given another PPD (a CUPS queue's, changed on the server): the
// shared old copy stays for the printer still using it and goes with the
// last; a refused or unknown replacement changes nothing.
TEST_F(SpoolTest, ReplacedPpdKeepsSharedCopiesAndFailuresChangeNothing) {
    AddPrinter("A");
    AddPrinter("B");  // shares A's copy
    std::vector<psui::platform::spooler::PrinterSummary> before;
    ASSERT_TRUE(psui::platform::spooler::ListPrinters(before).ok());
    // A separate directory lets the new PPD have the same file name as the stored one with
    // different contents.
    std::filesystem::create_directory(temp_.path() / "newer");
    const auto newer = WriteFile("newer/tiny.ppd", std::string(psui::test::kTinyPpd) + "*% changed\n");
    // Any text returned by the check refuses the PPD; passing nullptr instead, as below, replaces
    // it without a check.
    auto refuse = [](const std::filesystem::path&) { return std::string("no"); };
    EXPECT_EQ(psui::platform::spooler::ReplacePrinterPpd("A", newer, refuse).code, ERROR_INVALID_DATA);
    EXPECT_EQ(psui::platform::spooler::ReplacePrinterPpd("Nobody", newer, nullptr).code, ERROR_INVALID_PRINTER_NAME);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(store_ / "drivers"), {}), 1);

    ASSERT_TRUE(psui::platform::spooler::ReplacePrinterPpd("A", newer, nullptr).ok());
    psui::platform::spooler::PrinterSummary a, b;
    ASSERT_TRUE(psui::platform::spooler::FindPrinter("A", a).ok());
    ASSERT_TRUE(psui::platform::spooler::FindPrinter("B", b).ok());
    EXPECT_NE(a.dataFile, b.dataFile);
    EXPECT_EQ(b.dataFile, before[1].dataFile);
    EXPECT_TRUE(std::filesystem::exists(b.dataFile));
    // B was the last user of the old copy, so this replacement also has to delete that file.
    ASSERT_TRUE(psui::platform::spooler::ReplacePrinterPpd("B", newer, nullptr).ok());
    ASSERT_TRUE(psui::platform::spooler::FindPrinter("B", b).ok());
    EXPECT_EQ(b.dataFile, a.dataFile);  // the same bytes: one copy again
    EXPECT_FALSE(std::filesystem::exists(before[1].dataFile));
}

TEST_F(SpoolTest, SpoolerLibraryIdentityTokensPairUp) {
    HMODULE lib = LoadLibraryW(u"spoolss.dll");
    ASSERT_NE(lib, nullptr);
    // The functions are fetched by name at run time, so the casts must match their real
    // signatures; the compiler cannot check them.
    auto revert = reinterpret_cast<HANDLE (*)()>(GetProcAddress(lib, "RevertToPrinterSelf"));
    auto impersonate = reinterpret_cast<BOOL (*)(HANDLE)>(GetProcAddress(lib, "ImpersonatePrinterClient"));
    ASSERT_TRUE(revert && impersonate);
    HANDLE token = revert();
    EXPECT_NE(token, nullptr);
    EXPECT_TRUE(impersonate(token));
    EXPECT_FALSE(impersonate(token));  // a token returns once
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    FreeLibrary(lib);
}

}  // namespace

namespace {

TEST_F(SpoolTest, StoreMovesWholeAndStoredFileNamesStayInsideIt) {
    AddPrinter("Mover");
    AddPrinter("Tampered", "other.ppd");
    // The store is released before its directory is renamed and selected again at the new path
    // afterwards; the order matters because an open store would still refer to the old location.
    psui::platform::spooler::ReleaseStores();
    auto moved = temp_.path() / "moved";
    std::filesystem::rename(store_, moved);
    psui::platform::spooler::SelectStore(moved);

    HANDLE h = Open(u"Mover");
    DWORD needed = 0;
    // Expected to fail for lack of a buffer; just the size it reports is used.
    GetPrinterDriverW(h, nullptr, 2, nullptr, 0, &needed);
    std::vector<BYTE> buf(needed);
    ASSERT_TRUE(GetPrinterDriverW(h, nullptr, 2, buf.data(), needed, &needed));
    EXPECT_EQ(Narrow(reinterpret_cast<DRIVER_INFO_2*>(buf.data())->pDataFile), (moved / "drivers" / "tiny.ppd").string());
    ClosePrinter(h);

    // A database edited behind the store's back can't point outside it.
    auto victim = WriteFile("victim.txt", "keep me");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((moved / "spool.db").c_str(), &db), SQLITE_OK);
    // Taken from moved/drivers, the two steps up lead to the temporary directory itself, so the
    // row would name victim.txt if the path were followed.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE printers SET data_file = '../../victim.txt' WHERE name = 'Tampered'", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // Opening still works, since the bad file name matters once the driver information is asked
    // for.
    h = Open(u"Tampered");
    EXPECT_FALSE(GetPrinterDriverW(h, nullptr, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    ClosePrinter(h);
    // A damaged row must stay removable, and its removal must not delete the file the row points
    // to.
    EXPECT_TRUE(psui::platform::spooler::RemovePrinter("Tampered").ok());
    EXPECT_TRUE(std::filesystem::exists(victim));
    std::vector<psui::platform::spooler::PrinterSummary> left;
    ASSERT_TRUE(psui::platform::spooler::ListPrinters(left).ok());
    EXPECT_EQ(left.size(), 1u);
}

}  // namespace
