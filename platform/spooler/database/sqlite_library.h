// SQLite, loaded when a spool store is first opened rather than with the
// program: commands that read only PPD files never open one. Its types and
// constants come from its header; only the calls go through this table.
#pragma once

#include <sqlite3.h>

namespace psui::platform::sqlite {

struct SqliteLibrary {
    decltype(&::sqlite3_open_v2) open_v2;
    decltype(&::sqlite3_close_v2) close_v2;
    decltype(&::sqlite3_errmsg) errmsg;
    decltype(&::sqlite3_errstr) errstr;
    decltype(&::sqlite3_extended_result_codes) extended_result_codes;
    decltype(&::sqlite3_busy_timeout) busy_timeout;
    decltype(&::sqlite3_file_control) file_control;
    decltype(&::sqlite3_exec) exec;
    decltype(&::sqlite3_get_autocommit) get_autocommit;
    decltype(&::sqlite3_last_insert_rowid) last_insert_rowid;
    decltype(&::sqlite3_changes) changes;
    decltype(&::sqlite3_prepare_v3) prepare_v3;
    decltype(&::sqlite3_finalize) finalize;
    decltype(&::sqlite3_reset) reset;
    decltype(&::sqlite3_clear_bindings) clear_bindings;
    decltype(&::sqlite3_bind_int64) bind_int64;
    decltype(&::sqlite3_bind_text64) bind_text64;
    decltype(&::sqlite3_bind_blob64) bind_blob64;
    decltype(&::sqlite3_bind_null) bind_null;
    decltype(&::sqlite3_step) step;
    decltype(&::sqlite3_column_int64) column_int64;
    decltype(&::sqlite3_column_text) column_text;
    decltype(&::sqlite3_column_blob) column_blob;
    decltype(&::sqlite3_column_bytes) column_bytes;
    decltype(&::sqlite3_column_type) column_type;
};

// The library's entry points, loaded on the first call (thread-safe); null
// when the library or one of them can't be found. It stays loaded until the
// process ends.
const SqliteLibrary* Sqlite();

}  // namespace psui::platform::sqlite
