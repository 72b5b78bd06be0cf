// A small layer over SQLite for the spool store: one connection, statements
// prepared once and kept, values always bound (never spliced into SQL), and
// write transactions that wait for and retry around other writers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace psui::platform::sqlite {

// A failed SQLite call: its result code and SQLite's message.
class Error : public std::runtime_error {
public:
    Error(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }
    // The primary result code (the low byte of an extended one).
    int primary() const { return code_ & 0xFF; }

private:
    int code_;
};

class Statement;

class Database {
public:
    // Opens (readOnly) or opens-and-creates the database file.
    Database(const std::string& path, bool readOnly);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs SQL text without parameters (schema, pragmas).
    void Exec(const char* sql);
    // The statement for `sql`, prepared on first use and kept for the
    // connection's life. `sql` must be a string literal: it is the cache key.
    Statement Prepare(const char* sql);

    // Runs `body` inside BEGIN IMMEDIATE ... COMMIT, rolling back when it
    // throws. A busy store is waited for (busy timeout), then retried a few
    // times before the error is passed on.
    void WriteTransaction(const std::function<void()>& body);
    // Runs `body` inside a read transaction, so that several reads see one state.
    void ReadTransaction(const std::function<void()>& body);

    // sqlite3_file_control on the main database, its result ignored.
    void FileControl(int op, void* arg);

    std::int64_t LastInsertRowid() const;
    int Changes() const;
    bool readOnly() const { return readOnly_; }
    sqlite3* handle() const { return db_; }

private:
    [[noreturn]] void Fail(int rc) const;
    void RunTransaction(const char* begin, const std::function<void()>& body);
    sqlite3* db_ = nullptr;
    bool readOnly_;
    std::map<const char*, sqlite3_stmt*> cache_;
};

// A cached statement in use: bind, step, read columns. Reset on destruction
// so the cached statement is ready for its next user.
class Statement {
public:
    Statement(Database& db, sqlite3_stmt* stmt) : db_(&db), stmt_(stmt) {}
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }

    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, std::string_view text);
    Statement& BindBlob(int index, std::span<const std::uint8_t> bytes);
    Statement& BindNull(int index);

    // Steps once: true when a row is available.
    bool Step();
    // Steps to completion (for statements that return no rows).
    void Run();

    std::int64_t Int(int column) const;
    std::string_view Text(int column) const;  // empty for NULL
    std::span<const std::uint8_t> Blob(int column) const;
    bool IsNull(int column) const;

private:
    Database* db_;
    sqlite3_stmt* stmt_;
};

}  // namespace psui::platform::sqlite
