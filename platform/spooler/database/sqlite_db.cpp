// SQLite behind the spool store. Every failure becomes a psui::platform::sqlite::Error
// carrying SQLite's code, which the store maps to the platform's errors.
#include "platform/spooler/database/sqlite_db.h"

#include "platform/spooler/database/sqlite_library.h"

#include <chrono>
#include <thread>

namespace psui::platform::sqlite {

namespace {
// This wait applies to each lock attempt inside SQLite; kBusyRetries counts whole runs of a
// transaction, the first included.
constexpr int kBusyTimeoutMs = 5000;
constexpr int kBusyRetries = 5;

// Extended codes keep the primary one in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xFF
// is 5, SQLITE_BUSY.
bool IsBusy(int rc) {
    int primary = rc & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// SQLite's entry points; loaded before any connection exists.
const SqliteLibrary& Api() { return *Sqlite(); }
}  // namespace

Database::Database(const std::string& path, bool readOnly) : readOnly_(readOnly) {
    if (Sqlite() == nullptr) throw Error(SQLITE_CANTOPEN, "the SQLite library (libsqlite3.so.0) can't be loaded");
    int flags = SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW |
                (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    int rc = Api().open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite can hand back a connection even when opening fails. Its message must be copied
        // before the close, and the close must happen here, since a constructor that throws gets
        // no destructor call.
        std::string msg = db_ ? Api().errmsg(db_) : Api().errstr(rc);
        Api().close_v2(db_);
        db_ = nullptr;
        throw Error(rc, msg);
    }
    Api().extended_result_codes(db_, 1);
    Api().busy_timeout(db_, kBusyTimeoutMs);
}

Database::~Database() {
    // Statements go before their connection: close_v2 would otherwise keep it alive until the last
    // one is finalized. No Statement may outlive its Database.
    for (auto& [sql, stmt] : cache_) Api().finalize(stmt);
    Api().close_v2(db_);
}

// The message is that of the connection's latest call, so call this straight after the failure.
void Database::Fail(int rc) const { throw Error(rc, Api().errmsg(db_)); }

void Database::Exec(const char* sql) {
    int rc = Api().exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) Fail(rc);
}

// The map compares addresses, not text. Two live Statements for one literal would share a single
// sqlite3_stmt and disturb each other's position and bindings, so let the first go before
// preparing it again.
Statement Database::Prepare(const char* sql) {
    auto it = cache_.find(sql);
    if (it == cache_.end()) {
        sqlite3_stmt* stmt = nullptr;
        int rc = Api().prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK) Fail(rc);
        it = cache_.emplace(sql, stmt).first;
    }
    return Statement(*this, it->second);
}

// A busy failure at the begin, in the body or at the commit starts the whole transaction again, so
// body may run up to five times and must not build on what an earlier run left in memory.
void Database::RunTransaction(const char* begin, const std::function<void()>& body) {
    for (int attempt = 0;; ++attempt) {
        try {
            Exec(begin);
            try {
                body();
                Exec("COMMIT");
                return;
            } catch (...) {
                // SQLite ends the transaction itself on some errors, and autocommit is then back
                // on. The rollback's own result is ignored so that the first error is the one
                // passed on.
                if (!Api().get_autocommit(db_)) Api().exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                throw;
            }
        } catch (const Error& e) {
            // Other exceptions, such as StoreFailure, are not caught here and leave without a
            // retry.
            if (!IsBusy(e.code()) || attempt + 1 >= kBusyRetries) throw;
            // The pauses are 10, 20, 40 and 80 ms; the fifth failure is thrown.
            std::this_thread::sleep_for(std::chrono::milliseconds(10 << attempt));
        }
    }
}

// Writers take the write lock up front, so a busy store is met before any work is done.
void Database::WriteTransaction(const std::function<void()>& body) { RunTransaction("BEGIN IMMEDIATE", body); }

void Database::ReadTransaction(const std::function<void()>& body) { RunTransaction("BEGIN DEFERRED", body); }

void Database::FileControl(int op, void* arg) { Api().file_control(db_, "main", op, arg); }

std::int64_t Database::LastInsertRowid() const { return Api().last_insert_rowid(db_); }
int Database::Changes() const { return Api().changes(db_); }

// A moved-from Statement holds null and must leave the cached one alone. The reset ends a read
// that was not stepped to its end, and the bindings are cleared because a reset keeps them.
Statement::~Statement() {
    if (stmt_ == nullptr) return;
    Api().reset(stmt_);
    Api().clear_bindings(stmt_);
}

Statement& Statement::Bind(int index, std::int64_t value) {
    int rc = Api().bind_int64(stmt_, index, value);
    if (rc != SQLITE_OK) throw Error(rc, Api().errstr(rc));
    return *this;
}

// Indexes start at 1. SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text may go
// away before the step.
Statement& Statement::Bind(int index, std::string_view text) {
    int rc = Api().bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK) throw Error(rc, Api().errstr(rc));
    return *this;
}

Statement& Statement::BindBlob(int index, std::span<const std::uint8_t> bytes) {
    // A zero-length blob is still a blob, not NULL: give SQLite a valid pointer.
    static const std::uint8_t empty = 0;
    const void* data = bytes.empty() ? &empty : bytes.data();
    int rc = Api().bind_blob64(stmt_, index, data, bytes.size(), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) throw Error(rc, Api().errstr(rc));
    return *this;
}

Statement& Statement::BindNull(int index) {
    int rc = Api().bind_null(stmt_, index);
    if (rc != SQLITE_OK) throw Error(rc, Api().errstr(rc));
    return *this;
}

bool Statement::Step() {
    int rc = Api().step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw Error(rc, Api().errmsg(db_->handle()));
}

void Statement::Run() {
    while (Step()) {
    }
}

std::int64_t Statement::Int(int column) const { return Api().column_int64(stmt_, column); }

// The view points into SQLite's memory and ends with the next Step or with this Statement; copy
// what must last. The length is asked for after the text, as fetching the text may convert the
// value.
std::string_view Statement::Text(int column) const {
    const unsigned char* text = Api().column_text(stmt_, column);
    if (text == nullptr) return {};
    return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(Api().column_bytes(stmt_, column))};
}

// NULL and a zero-length blob both come out empty; IsNull tells them apart.
std::span<const std::uint8_t> Statement::Blob(int column) const {
    const void* data = Api().column_blob(stmt_, column);
    int size = Api().column_bytes(stmt_, column);
    if (data == nullptr || size <= 0) return {};
    return {static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(size)};
}

bool Statement::IsNull(int column) const { return Api().column_type(stmt_, column) == SQLITE_NULL; }

}  // namespace psui::platform::sqlite
