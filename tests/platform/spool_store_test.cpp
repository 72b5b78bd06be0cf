// Choosing, creating and opening spool stores, and stores that can't be used.
#include "tests/platform/spool_fixture.h"

#include <sqlite3.h>
#include <cstdlib>

namespace {

using psui::test::SpoolTest;

// Checks how the spool store directory is chosen, what first use puts in it, and how stores that
// cannot be used are reported. The directory test changes environment variables through ScopedEnv,
// whose objects put the earlier values back as their scopes close. The other tests use the
// fixture's paths: CheckStore opens the selected store, and the result is judged by its status, by
// the files on disk or through SQLite directly. SelectStore has to come before CheckStore whenever
// a test moves to another directory.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied into a string because the setenv or unsetenv that follows may invalidate the
        // pointer getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        // A null value removes the variable for the scope, which is not the same as setting it to
        // an empty string.
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // An empty old_ means the variable was not set before, so it is removed again. Objects nested
    // on one variable unwind in reverse order, each restoring what it found.
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SpoolStoreDir, ExplicitThenEnvironmentThenXdgThenHome) {
    // HOME stays set throughout, so each stronger source has to win over it.
    ScopedEnv home("HOME", "/home/u");
    {
        ScopedEnv spool("PSUI_SPOOL", nullptr);
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(psui::platform::spooler::ResolveStoreDir(), "/home/u/.local/share/psui");
        ScopedEnv relative("XDG_DATA_HOME", "not/absolute");  // ignored, as the convention says
        EXPECT_EQ(psui::platform::spooler::ResolveStoreDir(), "/home/u/.local/share/psui");
    }
    {
        // An empty PSUI_SPOOL counts as unset, so the choice falls through to XDG_DATA_HOME.
        ScopedEnv spool("PSUI_SPOOL", "");
        ScopedEnv xdg("XDG_DATA_HOME", "/data");
        EXPECT_EQ(psui::platform::spooler::ResolveStoreDir(), "/data/psui");
    }
    // Used exactly as given, whereas XDG_DATA_HOME gets "/psui" appended.
    ScopedEnv spool("PSUI_SPOOL", "/var/spool/psui");
    EXPECT_EQ(psui::platform::spooler::ResolveStoreDir(), "/var/spool/psui");
    EXPECT_EQ(psui::platform::spooler::ResolveStoreDir("/explicit"), "/explicit");
}

TEST_F(SpoolTest, StoreIsCreatedOnFirstUseWithItsSchemaVersion) {
    EXPECT_FALSE(std::filesystem::exists(store_));
    ASSERT_TRUE(psui::platform::spooler::CheckStore().ok());
    EXPECT_TRUE(std::filesystem::is_directory(store_ / "drivers"));
    sqlite3* db = nullptr;
    // Without the create flag a missing spool.db fails here instead of being made empty by the
    // test itself.
    ASSERT_EQ(sqlite3_open_v2((store_ / "spool.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // SQLite starts a new database at user_version 0, so 1 shows that the store wrote its version.
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 1);
    sqlite3_finalize(stmt);
    // WAL mode is recorded in the database file, so this separate connection sees what the store
    // chose.
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// Each store is broken in its own way before the process first opens it.
TEST_F(SpoolTest, UnusableStoresFailWithAClearErrorAndAreLeftAlone) {
    struct Case {
        const char* what;
        // Receives a path that does not exist yet and must create it, since the last case needs a
        // file there, not a directory.
        void (*prepare)(const std::filesystem::path& dir);
        DWORD error;
        const char* messagePart;
    } cases[] = {
        {"garbage database",
         [](const std::filesystem::path& dir) {
             std::filesystem::create_directories(dir);
             std::ofstream(dir / "spool.db") << std::string(8192, 'x');
         },
         ERROR_FILE_CORRUPT, "corrupt"},
        {"foreign database",
         [](const std::filesystem::path& dir) {
             std::filesystem::create_directories(dir);
             sqlite3* db = nullptr;
             sqlite3_open((dir / "spool.db").c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE other(x)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         ERROR_FILE_CORRUPT, "not a psui spool store"},
        {"newer schema",
         [](const std::filesystem::path& dir) {
             std::filesystem::create_directories(dir);
             sqlite3* db = nullptr;
             sqlite3_open((dir / "spool.db").c_str(), &db);
             // The printers table is present, so the version decides this case, not a missing
             // table.
             sqlite3_exec(db, "CREATE TABLE printers(x); PRAGMA user_version = 99", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         ERROR_NOT_SUPPORTED, "newer"},
        {"negative schema version",
         [](const std::filesystem::path& dir) {
             std::filesystem::create_directories(dir);
             sqlite3* db = nullptr;
             sqlite3_open((dir / "spool.db").c_str(), &db);
             // user_version is a signed number, so -5 is kept as it is; a test for versions above
             // 1 alone would let it through.
             sqlite3_exec(db, "CREATE TABLE printers(x); PRAGMA user_version = -5", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         ERROR_NOT_SUPPORTED, "schema version -5, which no psui writes"},
        {"store path is a file",
         [](const std::filesystem::path& dir) { std::ofstream(dir) << "not a directory"; },
         ERROR_PATH_NOT_FOUND, "not a directory"},
    };
    int n = 0;
    for (const Case& c : cases) {
        auto dir = temp_.path() / ("case" + std::to_string(n++));
        c.prepare(dir);
        // Stays 0 when the store path is itself a file, and the size check below is then skipped.
        auto before = std::filesystem::is_regular_file(dir / "spool.db") ? std::filesystem::file_size(dir / "spool.db") : 0;
        psui::platform::spooler::SelectStore(dir);
        auto status = psui::platform::spooler::CheckStore();
        EXPECT_EQ(status.code, c.error) << c.what;
        EXPECT_NE(status.message.find(c.messagePart), std::string::npos) << status.message;
        EXPECT_EQ(status.message.find('\n'), std::string::npos);
        HANDLE h = reinterpret_cast<HANDLE>(1);
        // The printing call must fail with the same code that CheckStore reported.
        EXPECT_FALSE(OpenPrinterW(u"Any", &h, nullptr));
        EXPECT_EQ(GetLastError(), c.error) << c.what;
        if (before != 0) {
            EXPECT_EQ(std::filesystem::file_size(dir / "spool.db"), before) << c.what;
        }
    }
}

}  // namespace
