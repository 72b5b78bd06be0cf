// Opening a spool store: directory, access rights, the database in WAL mode,
// and the schema. The connection is per process: a forked child opens its own.
#include "platform/spooler/database/store_db.h"

#include "platform/text/unicode.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace psui::platform::spooler {

namespace {

bool CanWrite(const std::filesystem::path& p) { return faccessat(AT_FDCWD, p.c_str(), W_OK, AT_EACCESS) == 0; }

void CreateDirectory(const std::filesystem::path& dir, const char* what) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
        throw StoreFailure(ec == std::errc::permission_denied ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND,
                           std::string("cannot create ") + what + " " + dir.string() + ": " + ec.message());
    if (!std::filesystem::is_directory(dir, ec))
        throw StoreFailure(ERROR_PATH_NOT_FOUND, std::string(what) + " " + dir.string() + " is not a directory");
}

// A database in WAL mode (its header's format bytes are 2) is read through
// its -shm file; a reader who can't create that file can't read it at all,
// and SQLite says only "attempt to write a readonly database".
bool NeedsSharedMemoryFile(const std::filesystem::path& db) {
    std::error_code ec;
    if (std::filesystem::exists(db.string() + "-shm", ec)) return false;
    unsigned char header[20] = {};
    const int fd = ::open(db.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const ssize_t got = ::pread(fd, header, sizeof header, 0);
    ::close(fd);
    return got == static_cast<ssize_t>(sizeof header) && header[18] == 2 && header[19] == 2;
}

}  // namespace

StoreFailure TranslateSqliteError(const sqlite::Error& e, const std::filesystem::path& db) {
    std::string where = "spool store " + db.string() + ": ";
    switch (e.primary()) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return {ERROR_FILE_CORRUPT, where + "database is corrupt (" + e.what() + ")"};
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return {ERROR_ACCESS_DENIED, where + "not writable (" + e.what() + ")"};
        case SQLITE_CANTOPEN:
            return {ERROR_ACCESS_DENIED, where + "cannot open (" + e.what() + ")"};
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return {ERROR_BUSY, where + "busy (" + e.what() + ")"};
        case SQLITE_FULL:
            return {ERROR_DISK_FULL, where + "disk full (" + e.what() + ")"};
        case SQLITE_NOMEM:
            return {ERROR_NOT_ENOUGH_MEMORY, where + "out of memory"};
        case SQLITE_TOOBIG:
            return {ERROR_INVALID_PARAMETER, where + "value too big"};
        default:
            return {ERROR_GEN_FAILURE, where + e.what()};
    }
}

std::shared_ptr<Store> Store::Open(const std::filesystem::path& dir) {
    std::shared_ptr<Store> store(new Store(std::filesystem::absolute(dir).lexically_normal()));
    // Printers name their files by UTF-16 paths inside the store: a store
    // whose own path has no such form could never load a printer's PPD.
    if (!text::Utf8ToUtf16(store->dir().string()))
        throw StoreFailure(ERROR_INVALID_NAME, "spool store " + store->dir().string() +
                                                   ": the path is not UTF-8, so printers could not name their files; "
                                                   "use a UTF-8 path");
    store->Run([](sqlite::Database&) { return 0; });
    return store;
}

Store::~Store() {
    if (db_ != nullptr && pid_ != getpid()) (void)db_.release();  // the parent's, see Connection()
}

sqlite::Database& Store::Connection() {
    if (db_ == nullptr || pid_ != getpid()) {
        // A connection inherited across fork belongs to the parent: SQLite
        // forbids using or closing it here, so the child leaves it alone.
        if (db_ != nullptr && pid_ != getpid()) (void)db_.release();
        Connect();
    }
    return *db_;
}

void Store::Connect() {
    std::filesystem::path db = databasePath();
    std::error_code ec;
    bool exists = std::filesystem::exists(db, ec);
    if (!std::filesystem::exists(dir_, ec)) CreateDirectory(dir_, "spool store");
    if (!std::filesystem::is_directory(dir_, ec))
        throw StoreFailure(ERROR_PATH_NOT_FOUND, "spool store " + dir_.string() + " is not a directory");
    if (!exists) {
        if (!CanWrite(dir_))
            throw StoreFailure(ERROR_ACCESS_DENIED, "spool store " + dir_.string() + " is not writable");
    }
    writable_ = CanWrite(dir_) && (!exists || CanWrite(db));
    if (!writable_ && NeedsSharedMemoryFile(db))
        throw StoreFailure(ERROR_ACCESS_DENIED,
                           "spool store " + dir_.string() + ": its " + kDatabaseName + "-wal and " + kDatabaseName +
                               "-shm files are missing (a copied or restored store) and this user can't create "
                               "them; the store's owner must run one psui command on it once, for example: psui "
                               "--spool '" + dir_.string() + "' printer list");
    auto conn = std::make_unique<sqlite::Database>(db.string(), !writable_);
    if (writable_) {
        // Keep the -wal and -shm files when the last writer closes, so that
        // readers without write access can still open the store.
        int persist = 1;
        conn->FileControl(SQLITE_FCNTL_PERSIST_WAL, &persist);
        auto mode = conn->Prepare("PRAGMA journal_mode = WAL");
        if (!mode.Step() || mode.Text(0) != "wal")
            throw StoreFailure(ERROR_GEN_FAILURE, "spool store " + db.string() + ": cannot use WAL mode");
        // A kept WAL still holds the frames the last close copied into the
        // database, and every later connection would copy them again (with
        // three syncs) on closing: emptied once copied, it holds nothing.
        conn->Exec("PRAGMA journal_size_limit = 0");
    }
    conn->Exec("PRAGMA foreign_keys = ON");
    conn->Exec("PRAGMA synchronous = FULL");
    if (writable_) {
        // The schema check takes the write lock only when there is work to do.
        if (UserVersion(*conn) != kSchemaVersion)
            conn->WriteTransaction([&] { CreateOrMigrateSchema(*conn, db); });
        RekeyNamesToNfc(*conn);
        CreateDirectory(driverDirectory(), "driver directory");
    } else {
        const int version = UserVersion(*conn);
        CheckKnownSchemaVersion(version, db);
        if (version != kSchemaVersion)
            throw StoreFailure(ERROR_ACCESS_DENIED, "spool store " + db.string() +
                                                        " needs an update by a user who can write it");
    }
    db_ = std::move(conn);
    pid_ = getpid();
}

}  // namespace psui::platform::spooler
