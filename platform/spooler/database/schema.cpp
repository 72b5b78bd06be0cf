// The spool store's tables, their first contents and their migrations.
// Names are unique by their case-folded key; the forms' rowid is their order.
// A printer's id is never given again (printer_id_mark keeps the highest
// given), so a handle to a removed printer can't reach one added later.
#include "platform/spooler/database/standard_forms.h"
#include "platform/spooler/database/store_db.h"
#include "platform/text/unicode.h"
#include "platform/spooler/spooler.h"

#include <cstdint>
#include <string>
#include <vector>

namespace psui::platform::spooler {

namespace {

// Uniqueness rests on name_key rather than name, so two spellings that fold alike can't both be
// stored. printer_data has no rowid: its rows are found by printer_id and name_key together.
// Removing a printer removes its values through the cascade, which SQLite honours only while
// foreign_keys is on for the connection.
constexpr const char* kCreateTables = R"sql(
CREATE TABLE printers (
    id          INTEGER PRIMARY KEY,
    name        TEXT NOT NULL,
    name_key    TEXT NOT NULL UNIQUE,
    driver_name TEXT NOT NULL,
    data_file   TEXT NOT NULL,
    help_file   TEXT,
    devmode     BLOB
);
CREATE TABLE printer_data (
    printer_id  INTEGER NOT NULL REFERENCES printers(id) ON DELETE CASCADE,
    name        TEXT NOT NULL,
    name_key    TEXT NOT NULL,
    type        INTEGER NOT NULL,
    value       BLOB NOT NULL,
    PRIMARY KEY (printer_id, name_key)
) WITHOUT ROWID;
CREATE TABLE printer_id_mark (
    last        INTEGER NOT NULL
);
CREATE TABLE forms (
    position    INTEGER PRIMARY KEY,
    name        TEXT NOT NULL,
    name_key    TEXT NOT NULL UNIQUE,
    flags       INTEGER NOT NULL,
    cx INTEGER NOT NULL, cy INTEGER NOT NULL,
    left_um INTEGER NOT NULL, top_um INTEGER NOT NULL,
    right_um INTEGER NOT NULL, bottom_um INTEGER NOT NULL
);
)sql";

// Position is left out of the insert, so SQLite numbers the rows from 1 in an empty table, in
// array order: Letter gets 1 and A4 gets 9, their paper numbers. Reordering the array would
// renumber the forms of new stores.
void SeedForms(sqlite::Database& db) {
    for (const StandardForm& form : kStandardForms) {
        auto key = text::FoldedKey(form.name);
        // ?4 and ?5 serve twice, as the size and as the right and bottom edges, so the area covers
        // the whole sheet: A4 gets 0, 0, 210000, 297000.
        db.Prepare("INSERT INTO forms (name, name_key, flags, cx, cy, left_um, top_um, right_um, bottom_um) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, 0, 0, ?4, ?5)")
            .Bind(1, form.name)
            .Bind(2, *key)
            .Bind(3, FORM_BUILTIN)
            .Bind(4, form.cx)
            .Bind(5, form.cy)
            .Run();
    }
}

// Migrations, each from its version to the next. Version 1 is the first, so
// there are none yet; a later schema appends its step here.
using Migration = void (*)(sqlite::Database&);
// Entry v takes a store from version v to v + 1. Entry 0 stays null because version 0 means a
// store with no tables yet, which is created whole instead.
constexpr Migration kMigrations[kSchemaVersion] = {nullptr};

}  // namespace

void RekeyNamesToNfc(sqlite::Database& db) {
    struct Table {
        const char* select;
        const char* update;
    };
    // Only names with a character past ASCII can change; the rowid (or the
    // key's other half) says which row.
    static constexpr Table kTables[] = {
        {"SELECT id, name, name_key FROM printers WHERE name_key GLOB '*[^ -~]*'",
         "UPDATE OR IGNORE printers SET name = ?2, name_key = ?3 WHERE id = ?1"},
        {"SELECT position, name, name_key FROM forms WHERE name_key GLOB '*[^ -~]*'",
         "UPDATE OR IGNORE forms SET name = ?2, name_key = ?3 WHERE position = ?1"},
        {"SELECT rowid, name, name_key FROM (SELECT printer_id AS rowid, name, name_key FROM printer_data) "
         "WHERE name_key GLOB '*[^ -~]*'",
         nullptr},
    };
    // A row to rewrite. The id alone finds a printer or a form; a printer's value also needs
    // oldKey.
    struct Change {
        std::int64_t id;
        std::string name, key, oldKey;
    };
    // Gathers the rows first and leaves the updating for later, so no table changes under its own
    // select. The texts are copied because the column views end with the next step.
    auto changes = [&](const Table& t) {
        std::vector<Change> out;
        auto row = db.Prepare(t.select);
        while (row.Step()) {
            auto wide = text::Utf8ToUtf16(row.Text(1));
            auto nfc = wide ? text::Nfc(*wide) : std::nullopt;
            auto name = nfc ? text::Utf16ToUtf8(*nfc) : std::nullopt;
            auto key = name ? text::FoldedKey(*name) : std::nullopt;
            // A name that fails any of the conversions has no key here, and its row is left as it
            // is. The key alone decides whether a row is rewritten.
            if (key && *key != row.Text(2)) out.push_back({row.Int(0), *name, *key, std::string(row.Text(2))});
        }
        return out;
    };
    std::vector<Change> printers = changes(kTables[0]), forms = changes(kTables[1]), values = changes(kTables[2]);
    // The usual case on opening a store: nothing differs, and no write lock is taken.
    if (printers.empty() && forms.empty() && values.empty()) return;
    db.WriteTransaction([&] {
        for (const Change& c : printers) db.Prepare(kTables[0].update).Bind(1, c.id).Bind(2, c.name).Bind(3, c.key).Run();
        for (const Change& c : forms) db.Prepare(kTables[1].update).Bind(1, c.id).Bind(2, c.name).Bind(3, c.key).Run();
        // For values, c.id is the printer's id, shared by all its values, so the old key must pick
        // the row.
        for (const Change& c : values)
            db.Prepare("UPDATE OR IGNORE printer_data SET name = ?2, name_key = ?3 WHERE printer_id = ?1 AND name_key = ?4")
                .Bind(1, c.id)
                .Bind(2, c.name)
                .Bind(3, c.key)
                .Bind(4, c.oldKey)
                .Run();
    });
}

// SQLite keeps this number in the database header, and it is 0 in a new file.
int UserVersion(sqlite::Database& db) {
    auto stmt = db.Prepare("PRAGMA user_version");
    return stmt.Step() ? static_cast<int>(stmt.Int(0)) : 0;
}

void CheckKnownSchemaVersion(int version, const std::filesystem::path& path) {
    if (version > kSchemaVersion)
        throw StoreFailure(ERROR_NOT_SUPPORTED, "spool store " + path.string() + " has schema version " +
                                                    std::to_string(version) + ", newer than this psui (" +
                                                    std::to_string(kSchemaVersion) + ")");
    // A negative version would index kMigrations before its start. Version 0 passes both checks,
    // so callers must handle it themselves.
    if (version < 0)
        throw StoreFailure(ERROR_NOT_SUPPORTED, "spool store " + path.string() + " has schema version " +
                                                    std::to_string(version) + ", which no psui writes");
}

// The caller's transaction makes the tables, the forms and the version number appear together;
// after a failure the store still has its old version.
void CreateOrMigrateSchema(sqlite::Database& db, const std::filesystem::path& path) {
    int version = UserVersion(db);
    // The version is read again under the write lock, since another process may have created the
    // schema after the caller's first look.
    if (version == kSchemaVersion) return;
    CheckKnownSchemaVersion(version, path);
    if (version == 0) {
        // Version 0 is also what a database of some other program usually reports, so only one
        // with an empty schema counts as new. One that already holds a table is refused before
        // anything is written to it.
        auto tables = db.Prepare("SELECT count(*) FROM sqlite_schema");
        if (tables.Step() && tables.Int(0) != 0)
            throw StoreFailure(ERROR_FILE_CORRUPT, "spool store " + path.string() + " is not a psui spool store");
        db.Exec(kCreateTables);
        SeedForms(db);
    } else {
        // Runs the steps in order. Were kSchemaVersion 3, a store at version 1 would go through
        // entries 1 and 2.
        for (int v = version; v < kSchemaVersion; ++v)
            if (kMigrations[v] != nullptr) kMigrations[v](db);
    }
    // PRAGMA takes no bound parameters; the value is our own constant.
    db.Exec(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
}

}  // namespace psui::platform::spooler
