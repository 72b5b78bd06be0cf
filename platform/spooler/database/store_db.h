// One spool store: its directory, its SQLite database (schema, migrations,
// seeded forms) and the process's connection to it. Every operation on the
// stored data goes through Store::Run, which serialises the process's threads
// on the one connection and reopens it after a fork.
#pragma once

#include "platform/spooler/database/sqlite_db.h"
#include "platform/wintypes.h"

#include <sys/types.h>

#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace psui::platform::spooler {

// Version of the schema this build writes; older stores are migrated on open.
constexpr int kSchemaVersion = 1;
constexpr const char* kDatabaseName = "spool.db";
constexpr const char* kDriverDirName = "drivers";

// A store operation that failed: the platform error code and a one-line message.
struct StoreFailure : std::exception {
    StoreFailure(DWORD c, std::string m) : code(c), message(std::move(m)) {}
    const char* what() const noexcept override { return message.c_str(); }
    DWORD code;
    std::string message;
};

// SQLite's failure as the platform's error, with the store named in the message.
StoreFailure TranslateSqliteError(const sqlite::Error& e, const std::filesystem::path& db);

class Store {
public:
    // Opens the store in `dir`, creating directory, database and schema when
    // the caller may write there. Throws StoreFailure.
    static std::shared_ptr<Store> Open(const std::filesystem::path& dir);
    ~Store();

    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path databasePath() const { return dir_ / kDatabaseName; }
    std::filesystem::path driverDirectory() const { return dir_ / kDriverDirName; }
    // Whoever can write the store administers it; everyone else reads.
    bool administrator() const { return writable_; }

    // Runs `body(db)` on the process's connection, holding the store's lock.
    // SQLite errors come out as StoreFailure.
    template <typename F>
    auto Run(F&& body) -> decltype(body(std::declval<sqlite::Database&>())) {
        std::lock_guard lock(mutex_);
        try {
            return body(Connection());
        } catch (const sqlite::Error& e) {
            throw TranslateSqliteError(e, databasePath());
        }
    }

private:
    explicit Store(std::filesystem::path dir) : dir_(std::move(dir)) {}
    sqlite::Database& Connection();
    void Connect();

    std::filesystem::path dir_;
    bool writable_ = false;
    std::mutex mutex_;
    std::unique_ptr<sqlite::Database> db_;
    pid_t pid_ = 0;
};

// Creates the tables of a fresh store and seeds the forms database; brings an
// older schema up to kSchemaVersion. Runs inside a write transaction.
void CreateOrMigrateSchema(sqlite::Database& db, const std::filesystem::path& path);
int UserVersion(sqlite::Database& db);
// Gives rows stored before names were compared in NFC their NFC name and key,
// so that they are found under either spelling; a row whose new key another
// row already has keeps its old one. Writes only when some row changes.
void RekeyNamesToNfc(sqlite::Database& db);
// Throws StoreFailure naming the version for one no psui writes: negative
// (there are no migrations below version 0) or newer than this build's.
void CheckKnownSchemaVersion(int version, const std::filesystem::path& path);

// The store the process has selected (see platform/spooler/spool_store.h), opened on first use
// and kept. Throws StoreFailure when it can't be opened.
std::shared_ptr<Store> SelectedStoreObject();

}  // namespace psui::platform::spooler
