/*
 * Finds SQLite at run time and fills one table with the addresses of the functions the database
 * layer calls. The first call to Sqlite() loads the library and resolves each entry; later calls
 * return the same result. The table is handed out only when complete, so callers check one pointer
 * for null and need not check single entries.
 */
#include "platform/spooler/database/sqlite_library.h"

#include "platform/module/system_library.h"

namespace psui::platform::sqlite {
namespace {

bool Load(SqliteLibrary& s) {
    using module::ResolveEntry;
    void* library = module::LoadSystemLibrary("libsqlite3.so.0");
    if (library == nullptr) return false;
    // The chain stops at the first entry that can't be found, which leaves the later ones unset.
    const bool all = ResolveEntry(library, "sqlite3_open_v2", s.open_v2) &&
                     ResolveEntry(library, "sqlite3_close_v2", s.close_v2) &&
                     ResolveEntry(library, "sqlite3_errmsg", s.errmsg) &&
                     ResolveEntry(library, "sqlite3_errstr", s.errstr) &&
                     ResolveEntry(library, "sqlite3_extended_result_codes", s.extended_result_codes) &&
                     ResolveEntry(library, "sqlite3_busy_timeout", s.busy_timeout) &&
                     ResolveEntry(library, "sqlite3_file_control", s.file_control) &&
                     ResolveEntry(library, "sqlite3_exec", s.exec) &&
                     ResolveEntry(library, "sqlite3_get_autocommit", s.get_autocommit) &&
                     ResolveEntry(library, "sqlite3_last_insert_rowid", s.last_insert_rowid) &&
                     ResolveEntry(library, "sqlite3_changes", s.changes) &&
                     ResolveEntry(library, "sqlite3_prepare_v3", s.prepare_v3) &&
                     ResolveEntry(library, "sqlite3_finalize", s.finalize) &&
                     ResolveEntry(library, "sqlite3_reset", s.reset) &&
                     ResolveEntry(library, "sqlite3_clear_bindings", s.clear_bindings) &&
                     ResolveEntry(library, "sqlite3_bind_int64", s.bind_int64) &&
                     ResolveEntry(library, "sqlite3_bind_text64", s.bind_text64) &&
                     ResolveEntry(library, "sqlite3_bind_blob64", s.bind_blob64) &&
                     ResolveEntry(library, "sqlite3_bind_null", s.bind_null) &&
                     ResolveEntry(library, "sqlite3_step", s.step) &&
                     ResolveEntry(library, "sqlite3_column_int64", s.column_int64) &&
                     ResolveEntry(library, "sqlite3_column_text", s.column_text) &&
                     ResolveEntry(library, "sqlite3_column_blob", s.column_blob) &&
                     ResolveEntry(library, "sqlite3_column_bytes", s.column_bytes) &&
                     ResolveEntry(library, "sqlite3_column_type", s.column_type);
    // After this release the entries already resolved point into a library given back, so the
    // table must not be used when the result is false.
    if (!all) module::ReleaseSystemLibrary(library);
    return all;
}

}  // namespace

// Both statics are set up once, even when threads arrive together. The table is declared first
// because Load writes into it. A failed load is remembered too: later calls return null without
// another try, until the process is restarted.
const SqliteLibrary* Sqlite() {
    static SqliteLibrary library;
    static const bool loaded = Load(library);
    return loaded ? &library : nullptr;
}

}  // namespace psui::platform::sqlite
