// Choosing the process's spool store, and the store operations of the psui
// command: adding and removing printers and listing what a store holds.
#include "platform/spooler/spool_store.h"

#include "platform/spooler/database/driver_files.h"
#include "platform/spooler/database/names.h"
#include "platform/spooler/database/store_db.h"
#include "platform/text/unicode.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string_view>

namespace psui::platform::spooler {

namespace {

// Guards g_selected and g_stores. It isn't recursive, so a function that holds it must not call
// another that locks it.
std::mutex g_mutex;
// Empty until SelectStore is called. Until then SelectedStoreDir works the directory out anew on
// each call.
std::optional<std::filesystem::path> g_selected;
// One open Store for each directory, keyed by absolute, normalized path so that "a/../b" and "b"
// meet in one entry. Printer handles share ownership of these objects.
std::map<std::filesystem::path, std::shared_ptr<Store>> g_stores;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Treats a variable that is set but empty like one that isn't set, so ResolveStoreDir moves on to
// its next choice.
const char* NonEmptyEnv(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != 0 ? v : nullptr;
}

// The driver's name when none is given: the PPD's *ModelName, else its stem.
std::string DefaultDriverName(const std::vector<std::uint8_t>& ppd, const std::filesystem::path& path) {
    // Only the first 64 KiB are searched; a *ModelName further on is not found and the stem is
    // used.
    std::string_view text(reinterpret_cast<const char*>(ppd.data()), std::min<std::size_t>(ppd.size(), 64 << 10));
    for (std::size_t at = text.find("*ModelName:"); at != std::string_view::npos;
         at = text.find("*ModelName:", at + 1)) {
        // The keyword counts only at the start of a line. One inside a comment, as in "*% see
        // *ModelName:", is passed over and the search goes on from the next character.
        if (at != 0 && text[at - 1] != '\n' && text[at - 1] != '\r') continue;
        std::size_t open = text.find('"', at), close = open == std::string_view::npos ? open : text.find('"', open + 1);
        // A missing quote or a line break between the quotes ends the search, and the file's stem
        // is used instead.
        if (close == std::string_view::npos || text.substr(open, close - open).find('\n') != std::string_view::npos)
            break;
        // For a file that starts with *ModelName: "Laser 100", the quotes are at 12 and 22, so the
        // 9 characters from 13 on are taken: Laser 100.
        auto name = ValidName(NameKind::Value, text.substr(open + 1, close - open - 1));
        if (name) return *name;
        // Only the first entry at a line start is considered; if its value isn't a valid name,
        // later ones aren't tried.
        break;
    }
    // "/tmp/laser.ppd" gives "laser". This isn't checked here; AddPrinter validates the result
    // whichever way it was found.
    return path.stem().string();
}

Status Failure(const StoreFailure& f) { return {f.code, f.message}; }

// Runs the body of a store operation and turns what it throws into a Status, so the operations can
// simply throw at any depth. A StoreFailure keeps its own code and message.
template <typename F>
Status Guarded(F&& body) {
    try {
        body();
        return Status::Ok();
    } catch (const StoreFailure& f) {
        return Failure(f);
    } catch (const std::bad_alloc&) {
        // Must stand before the std::exception handler, which would also catch this and report
        // ERROR_GEN_FAILURE.
        return {ERROR_NOT_ENOUGH_MEMORY, "out of memory"};
    } catch (const std::exception& e) {
        return {ERROR_GEN_FAILURE, e.what()};
    }
}

// The value to look for in name_key. A name that isn't valid and one that can't be folded give the
// same error, so callers get either a usable key or an exception.
std::string PrinterKey(const std::string& name) {
    auto valid = ValidName(NameKind::Printer, std::string_view(name));
    auto key = valid ? text::FoldedKey(*valid) : std::nullopt;
    if (!key) throw StoreFailure(ERROR_INVALID_PRINTER_NAME, "invalid printer name " + Quoted(name));
    return *key;
}

// The name as it is stored: in NFC, as every name is compared.
std::string StoredName(const std::string& name) {
    // Unlike PrinterKey this doesn't fold the name: the result goes into the name column that
    // listings show, the folded key into name_key beside it.
    auto valid = ValidName(NameKind::Printer, std::string_view(name));
    if (!valid) throw StoreFailure(ERROR_INVALID_PRINTER_NAME, "invalid printer name " + Quoted(name));
    return *valid;
}

// Expects the columns in the order ListPrinters and FindPrinter select them: name, driver name,
// data file, help file, and whether a devmode is stored.
PrinterSummary SummaryOf(const Store& store, const sqlite::Statement& row, bool keepDamaged = false) {
    PrinterSummary s{std::string(row.Text(0)), std::string(row.Text(1)), {}, {}, row.Int(4) != 0, {}};
    auto path = [&](int column, std::filesystem::path& out) {
        try {
            out = DriverFilePath(store.driverDirectory(), row.Text(column));
        } catch (const StoreFailure& f) {
            // With keepDamaged a bad file name leaves its path empty and its message in damage, so
            // one broken row doesn't spoil a whole listing. If both names are bad, the help file's
            // message replaces the PPD's.
            if (!keepDamaged) throw;
            s.damage = f.message;
        }
    };
    path(2, s.dataFile);
    if (!row.IsNull(3)) path(3, s.helpFile);
    return s;
}

// A driver file that may have lost its last user. The flag says whether it was stored as a PPD or
// as a help file, which RemoveDriverFile has to be told.
struct UnusedFile {
    std::filesystem::path path;
    bool ppd = false;
};

// Removes those of `files` that no printer refers to. Inside a write
// transaction: a printer added meanwhile may have taken up the very same copy,
// and must not lose it. A failure here only leaves an unused file behind.
void RemoveUnusedDriverFiles(Store& store, const std::vector<UnusedFile>& files) {
    // Avoids taking the write lock when there is nothing to remove.
    if (files.empty()) return;
    // A StoreFailure is swallowed here so that AddPrinter and ReplacePrinterPpd can clean up and
    // still report the failure that stopped them.
    try {
        store.Run([&](sqlite::Database& db) {
            db.WriteTransaction([&] {
                for (const auto& f : files) RemoveDriverFile(db, f.path, f.ppd);
            });
            return 0;
        });
    } catch (const StoreFailure&) {
    }
}

}  // namespace

// The first choice that is set wins: the argument, PSUI_SPOOL, XDG_DATA_HOME, then the home
// directory. The first two are used as they stand, while the others get a subdirectory: /data as
// XDG_DATA_HOME gives /data/psui, and /home/me as HOME gives /home/me/.local/share/psui.
std::filesystem::path ResolveStoreDir(const std::filesystem::path& explicitDir) {
    if (!explicitDir.empty()) return explicitDir;
    if (const char* spool = NonEmptyEnv("PSUI_SPOOL")) return spool;
    // Relative XDG paths are invalid by that convention and are ignored.
    if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/')
        return std::filesystem::path(xdg) / "psui";
    const char* home = NonEmptyEnv("HOME");
    if (home == nullptr) {
        // Without HOME the user database is asked for the home directory; a user with no entry
        // there ends up with /.local/share/psui.
        const passwd* pw = getpwuid(getuid());
        home = pw != nullptr ? pw->pw_dir : "/";
    }
    return std::filesystem::path(home) / ".local" / "share" / "psui";
}

// Only records the choice and opens nothing, so a bad directory shows up at the first use of the
// store. An empty path fixes the default as it resolves now.
void SelectStore(const std::filesystem::path& dir) {
    std::lock_guard lock(g_mutex);
    // A relative path is bound to the current directory here, so a later change of directory
    // doesn't move the store.
    g_selected = std::filesystem::absolute(ResolveStoreDir(dir)).lexically_normal();
}

std::filesystem::path SelectedStoreDir() {
    std::lock_guard lock(g_mutex);
    if (g_selected) return *g_selected;
    // Not remembered, so until SelectStore is called a change of the environment or the current
    // directory can lead to another store.
    return std::filesystem::absolute(ResolveStoreDir()).lexically_normal();
}

// Drops only the map's references: a Store that a printer handle still holds lives on until that
// is released. The selection stays, so the next use opens the same directory again.
void ReleaseStores() {
    std::lock_guard lock(g_mutex);
    g_stores.clear();
}

std::shared_ptr<Store> SelectedStoreObject() {
    // Has to come before the lock, because SelectedStoreDir takes g_mutex itself and a std::mutex
    // can't be locked twice by one thread.
    std::filesystem::path dir = SelectedStoreDir();
    // Held while the store is opened, so two threads asking for the same directory can't each open
    // it and end up with different objects.
    std::lock_guard lock(g_mutex);
    auto it = g_stores.find(dir);
    if (it != g_stores.end()) return it->second;
    auto store = Store::Open(dir);  // not kept when it fails, so a repaired store opens later
    g_stores.emplace(dir, store);
    return store;
}

// Opens the selected store just to learn whether that works. On success it stays in g_stores and
// the next operation reuses it.
Status CheckStore() {
    return Guarded([] { SelectedStoreObject(); });
}

// Works from the path alone and doesn't open the store.
std::filesystem::path DriverDirectory() { return SelectedStoreDir() / kDriverDirName; }

namespace {

// An id above every one given before in this store, removed printers' too:
// the row id alone would be given again to the next printer once the last
// one is removed, and a handle kept on the removed printer would reach it.
// The mark's table is made here for a store created before it existed.
std::int64_t NewPrinterId(sqlite::Database& db) {
    // Has to run inside the caller's write transaction, as in AddPrinter; otherwise two processes
    // could read the same mark and give the same id.
    db.Exec("CREATE TABLE IF NOT EXISTS printer_id_mark (last INTEGER NOT NULL)");
    // The larger of the mark and the highest id in use. Coalesce turns the NULL of an empty table
    // into 0, as max would otherwise be NULL. With printers 1 to 3 and the last one removed, the
    // mark is 3 and the highest id 2, so the next id is 4; in a new store it is 1.
    auto highest = db.Prepare("SELECT max(coalesce((SELECT max(last) FROM printer_id_mark), 0), "
                              "coalesce((SELECT max(id) FROM printers), 0))");
    const std::int64_t id = highest.Step() ? highest.Int(0) + 1 : 1;
    // Deleting before inserting keeps the table at a single row.
    db.Exec("DELETE FROM printer_id_mark");
    db.Prepare("INSERT INTO printer_id_mark (last) VALUES (?1)").Bind(1, id).Run();
    return id;
}

}  // namespace

Status AddPrinter(const NewPrinter& newPrinter) {
    return Guarded([&] {
        // The name, the files and the driver name are all checked before the store is opened, so a
        // mistake in them is reported without taking the write lock.
        std::string key = PrinterKey(newPrinter.name);
        auto ppd = ReadDriverFile(newPrinter.ppd, "PPD file");
        if (ppd.empty()) throw StoreFailure(ERROR_INVALID_DATA, "PPD file " + newPrinter.ppd.string() + " is empty");
        std::optional<std::vector<std::uint8_t>> help;
        if (!newPrinter.helpFile.empty()) help = ReadDriverFile(newPrinter.helpFile, "help file");
        std::string driver = newPrinter.driverName.empty() ? DefaultDriverName(ppd, newPrinter.ppd) : newPrinter.driverName;
        // Covers a name given by the caller as well as one made from the PPD or its file name.
        if (!ValidName(NameKind::Value, std::string_view(driver)))
            throw StoreFailure(ERROR_INVALID_PARAMETER, "invalid driver name " + Quoted(driver));
        auto store = SelectedStoreObject();
        if (!store->administrator())
            throw StoreFailure(ERROR_ACCESS_DENIED, "spool store " + store->dir().string() + " is not writable");
        // Files written to disk aren't undone when the transaction fails, so they are noted
        // outside it, where the handler below can reach them.
        std::vector<UnusedFile> placed;
        try {
            store->Run([&](sqlite::Database& db) {
                db.WriteTransaction([&] {
                    // Compares keys, so a name that folds to the same key as an existing printer's
                    // is refused too.
                    if (db.Prepare("SELECT 1 FROM printers WHERE name_key = ?1").Bind(1, key).Step())
                        throw StoreFailure(ERROR_PRINTER_ALREADY_EXISTS, "printer " + Quoted(newPrinter.name) + " already exists");
                    DriverFileNames taken = DriverFileNames::Stored(db);
                    const auto dir = store->driverDirectory();
                    RemoveAbandonedIncomingFiles(dir, taken, kAbandonedIncomingSeconds);
                    auto place = [&](const std::filesystem::path& source, bool isPpd, const std::vector<std::uint8_t>& bytes) {
                        PlacedFile f = PlaceDriverFile(dir, StorableFileName(source.filename().string()), isPpd, bytes, taken);
                        // Only a file created by this call is noted. A copy that was already there
                        // may belong to another printer and must survive a failure here.
                        if (f.created) placed.push_back({f.path, isPpd});
                        // The database stores the bare file name; DriverFilePath joins it with the
                        // driver directory again when it is read.
                        return f.path.filename().string();
                    };
                    const std::string dataFile = place(newPrinter.ppd, true, ppd);
                    if (newPrinter.checkPpd) {
                        // The check loads the stored copy, not the source, so it sees the file the
                        // printer will use. An empty answer means the PPD is fine; any other text
                        // fails the call, and the copy is removed again below.
                        std::string problem = newPrinter.checkPpd(dir / dataFile);
                        if (!problem.empty())
                            throw StoreFailure(ERROR_INVALID_DATA,
                                               "PPD file " + newPrinter.ppd.string() + " cannot be loaded: " + problem);
                    }
                    const std::int64_t id = NewPrinterId(db);
                    auto insert = db.Prepare(
                        "INSERT INTO printers (id, name, name_key, driver_name, data_file, help_file) "
                        "VALUES (?6, ?1, ?2, ?3, ?4, ?5)");
                    insert.Bind(1, StoredName(newPrinter.name)).Bind(2, key).Bind(3, driver).Bind(4, dataFile).Bind(6, id);
                    // Without a help file parameter 5 is left unbound, which SQLite stores as
                    // NULL.
                    if (help) insert.Bind(5, place(newPrinter.helpFile, false, *help));
                    insert.Run();
                });
                return 0;
            });
        } catch (...) {
            // The transaction is over by now, so the clean-up can start its own. The rethrow then
            // lets Guarded report the first failure.
            RemoveUnusedDriverFiles(*store, placed);
            throw;
        }
    });
}

// Changes only the printer's data_file. Its id stays, so open handles go on working and read the
// new file at their next call; the driver name stays as well, even if the new PPD has another
// *ModelName.
Status ReplacePrinterPpd(const std::string& name, const std::filesystem::path& ppdPath,
                         const std::function<std::string(const std::filesystem::path&)>& checkPpd) {
    return Guarded([&] {
        std::string key = PrinterKey(name);
        auto ppd = ReadDriverFile(ppdPath, "PPD file");
        if (ppd.empty()) throw StoreFailure(ERROR_INVALID_DATA, "PPD file " + ppdPath.string() + " is empty");
        auto store = SelectedStoreObject();
        if (!store->administrator())
            throw StoreFailure(ERROR_ACCESS_DENIED, "spool store " + store->dir().string() + " is not writable");
        std::vector<UnusedFile> placed, unused;
        try {
            store->Run([&](sqlite::Database& db) {
                db.WriteTransaction([&] {
                    // If the body is run again, it starts from an empty list. The list of placed
                    // files is not emptied, since files created before are still on disk.
                    unused.clear();
                    auto row = db.Prepare("SELECT id, data_file FROM printers WHERE name_key = ?1");
                    if (!row.Bind(1, key).Step())
                        throw StoreFailure(ERROR_INVALID_PRINTER_NAME, "unknown printer " + Quoted(name));
                    const std::int64_t id = row.Int(0);
                    const std::string oldFile(row.Text(1));
                    DriverFileNames taken = DriverFileNames::Stored(db);
                    const auto dir = store->driverDirectory();
                    PlacedFile f = PlaceDriverFile(dir, StorableFileName(ppdPath.filename().string()), true, ppd, taken);
                    if (f.created) placed.push_back({f.path, true});
                    const std::string dataFile = f.path.filename().string();
                    if (checkPpd) {
                        std::string problem = checkPpd(dir / dataFile);
                        if (!problem.empty())
                            throw StoreFailure(ERROR_INVALID_DATA,
                                               "PPD file " + ppdPath.string() + " cannot be loaded: " + problem);
                    }
                    db.Prepare("UPDATE printers SET data_file = ?2 WHERE id = ?1").Bind(1, id).Bind(2, dataFile).Run();
                    // Removed after the commit, and only when no printer uses it.
                    if (oldFile != dataFile) {
                        // A stored name that DriverFilePath refuses is skipped, so a printer whose
                        // PPD entry is damaged can still be given a new one.
                        try {
                            unused.push_back({DriverFilePath(dir, oldFile), true});
                        } catch (const StoreFailure&) {
                        }
                    }
                });
                return 0;
            });
        } catch (...) {
            RemoveUnusedDriverFiles(*store, placed);
            throw;
        }
        // Reached only when the update has succeeded; until then the printer still needs its old
        // file.
        RemoveUnusedDriverFiles(*store, unused);
    });
}

Status RemovePrinter(const std::string& name) {
    return Guarded([&] {
        std::string key = PrinterKey(name);
        auto store = SelectedStoreObject();
        if (!store->administrator())
            throw StoreFailure(ERROR_ACCESS_DENIED, "spool store " + store->dir().string() + " is not writable");
        std::vector<std::pair<std::string, bool>> unused;  // a name, and whether it was a PPD
        store->Run([&](sqlite::Database& db) {
            db.WriteTransaction([&] {
                unused.clear();
                auto row = db.Prepare("SELECT id, data_file, help_file FROM printers WHERE name_key = ?1");
                if (!row.Bind(1, key).Step())
                    throw StoreFailure(ERROR_INVALID_PRINTER_NAME, "unknown printer " + Quoted(name));
                std::int64_t id = row.Int(0);
                // Each printer has a PPD, while the help file is optional and NULL when there is
                // none.
                std::vector<std::pair<std::string, bool>> files{{std::string(row.Text(1)), true}};
                if (!row.IsNull(2)) files.emplace_back(row.Text(2), false);
                db.Prepare("DELETE FROM printers WHERE id = ?1").Bind(1, id).Run();
                // Asked after the delete, so the printer's own row no longer counts. If two
                // printers share a PPD, removing the first still finds the second's row and the
                // file stays. Both columns are searched for each name.
                for (const auto& f : files)
                    if (!db.Prepare("SELECT 1 FROM printers WHERE data_file = ?1 OR help_file = ?1").Bind(1, f.first).Step())
                        unused.push_back(f);
            });
            return 0;
        });
        // Only after the commit: a failed removal keeps the printer's files.
        // A stored name that isn't a plain file name is left alone: the
        // printer goes, nothing outside the driver directory is touched.
        std::vector<UnusedFile> paths;
        for (const auto& [f, isPpd] : unused) {
            try {
                paths.push_back({DriverFilePath(store->driverDirectory(), f), isPpd});
            } catch (const StoreFailure&) {
            }
        }
        RemoveUnusedDriverFiles(*store, paths);
    });
}

Status ListPrinters(std::vector<PrinterSummary>& out) {
    // Emptied before the store is opened, so a store that fails to open leaves no entries from an
    // earlier call.
    out.clear();
    return Guarded([&] {
        auto store = SelectedStoreObject();
        store->Run([&](sqlite::Database& db) {
            auto row = db.Prepare("SELECT name, driver_name, data_file, help_file, devmode IS NOT NULL FROM printers "
                                  "ORDER BY name_key");
            while (row.Step()) out.push_back(SummaryOf(*store, row, true));
            return 0;
        });
    });
}

// Stricter than ListPrinters: a damaged file name fails the call, because the caller wants to use
// this one printer. The output is written only on success.
Status FindPrinter(const std::string& name, PrinterSummary& out) {
    return Guarded([&] {
        std::string key = PrinterKey(name);
        auto store = SelectedStoreObject();
        store->Run([&](sqlite::Database& db) {
            auto row = db.Prepare("SELECT name, driver_name, data_file, help_file, devmode IS NOT NULL FROM printers "
                                  "WHERE name_key = ?1");
            if (!row.Bind(1, key).Step())
                throw StoreFailure(ERROR_INVALID_PRINTER_NAME, "unknown printer " + Quoted(name));
            out = SummaryOf(*store, row);
            return 0;
        });
    });
}

Status ListPrinterData(const std::string& printer, std::vector<DataValue>& out) {
    out.clear();
    return Guarded([&] {
        std::string key = PrinterKey(printer);
        SelectedStoreObject()->Run([&](sqlite::Database& db) {
            // One read transaction keeps the printer check and the values on the same state of the
            // store. An unknown printer is thus an error, while a known one without data gives an
            // empty list.
            db.ReadTransaction([&] {
                out.clear();
                if (!db.Prepare("SELECT 1 FROM printers WHERE name_key = ?1").Bind(1, key).Step())
                    throw StoreFailure(ERROR_INVALID_PRINTER_NAME, "unknown printer " + Quoted(printer));
                auto row = db.Prepare("SELECT d.name, d.type, d.value FROM printer_data d JOIN printers p "
                                      "ON p.id = d.printer_id WHERE p.name_key = ?1 ORDER BY d.name_key");
                row.Bind(1, key);
                while (row.Step()) {
                    auto blob = row.Blob(2);
                    // The bytes are copied at once, since SQLite may reuse the blob's memory at
                    // the next step.
                    out.push_back({std::string(row.Text(0)), static_cast<DWORD>(row.Int(1)), {blob.begin(), blob.end()}});
                }
            });
            return 0;
        });
    });
}

// Stores the devmode that GetPrinterW hands out. An empty one removes it: the column becomes NULL,
// pDevMode is then null, and listings show the printer as having none.
Status SetPrinterDevMode(const std::string& printer, const std::vector<std::uint8_t>& devmode) {
    return Guarded([&] {
        std::string key = PrinterKey(printer);
        if (devmode.size() > kMaxDriverFileBytes) throw StoreFailure(ERROR_INVALID_PARAMETER, "devmode too large");
        auto store = SelectedStoreObject();
        if (!store->administrator())
            throw StoreFailure(ERROR_ACCESS_DENIED, "spool store " + store->dir().string() + " is not writable");
        store->Run([&](sqlite::Database& db) {
            db.WriteTransaction([&] {
                auto update = db.Prepare("UPDATE printers SET devmode = ?2 WHERE name_key = ?1");
                update.Bind(1, key);
                if (devmode.empty()) update.BindNull(2); else update.BindBlob(2, devmode);
                update.Run();
                // SQLite counts a matched row as changed even when the new value equals the old,
                // so a count of 0 means there is no such printer.
                if (db.Changes() != 1)
                    throw StoreFailure(ERROR_INVALID_PRINTER_NAME, "unknown printer " + Quoted(printer));
            });
            return 0;
        });
    });
}

}  // namespace psui::platform::spooler
