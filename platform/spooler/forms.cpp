// The forms database: built-in, user and printer forms in paper-number order.
#include "platform/spooler/database/names.h"
#include "platform/spooler/database/standard_forms.h"
#include "platform/text/unicode.h"
#include "platform/spooler/printer_handles.h"
#include "platform/spooler/record_pack.h"
#include "platform/spooler/spooler.h"

#include <vector>

using psui::platform::spooler::NameKind;
using psui::platform::spooler::Packer;
using psui::platform::spooler::StoreFailure;

namespace {

// One row of the forms table, copied out of the database. EnumFormsW and GetFormW pack it after
// Store::Run has returned, and PackInto goes over it twice, so it owns its name rather than
// pointing into the row.
struct FormFields {
    DWORD flags;
    std::u16string name;
    SIZEL size;
    RECTL area;
};

// Returns FALSE in every case, so a spooler call can set its last error and leave in one return
// statement.
BOOL Failed(DWORD code) {
    SetLastError(code);
    return FALSE;
}

// A damaged name (bytes that aren't UTF-8) is read with U+FFFD in their place:
// the form keeps its paper number, which every later form's number depends
// on, and matches no page size by name, while the others stay usable.
FormFields ReadForm(const psui::platform::sqlite::Statement& row) {
    // The column numbers follow the SELECT lists in EnumFormsW and GetFormW: 0 is flags, 1 the
    // name, 2 and 3 the size, 4 to 7 the area in RECTL's order of left, top, right, bottom. Change
    // the two lists and this function together.
    std::u16string name = psui::platform::text::Utf8ToUtf16Lossy(row.Text(1));
    auto l = [&](int c) { return static_cast<LONG>(row.Int(c)); };
    return {static_cast<DWORD>(row.Int(0)), std::move(name), {l(2), l(3)}, {l(4), l(5), l(6), l(7)}};
}

// Runs in both passes of PackInto. While counting, p.String returns null and only moves the
// cursor; while filling, it returns the address of the copy in the caller's buffer. Both passes
// must pack the same strings, or the size reported would not match the bytes written.
void FillForm(Packer& p, FORM_INFO_1W* out, const FormFields& f) {
    out->Flags = f.flags;
    out->pName = p.String(f.name);
    out->Size = f.size;
    out->ImageableArea = f.area;
}

// A form a caller may add: positive size, imageable area inside it.
bool ValidGeometry(const FORM_INFO_1W& form) {
    // The area may touch the edges of the form but must not be empty. With a size of 100 by 200,
    // an area of 0, 0, 100, 200 passes, a right edge of 101 fails, and so does left equal to
    // right.
    const RECTL& a = form.ImageableArea;
    return form.Size.cx > 0 && form.Size.cy > 0 && a.left >= 0 && a.top >= 0 && a.left < a.right &&
           a.top < a.bottom && a.right <= form.Size.cx && a.bottom <= form.Size.cy;
}

// Nullopt means the last error is already set, by LookupHandle for a handle that isn't live or
// here for a store the caller can't administer. Callers therefore just return FALSE.
std::optional<psui::platform::spooler::PrinterHandle> AdminHandle(HANDLE h) {
    auto handle = psui::platform::spooler::LookupHandle(h);
    if (handle && !handle->store->administrator()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return std::nullopt;
    }
    return handle;
}

}  // namespace

BOOL EnumFormsW(HANDLE hPrinter, DWORD Level, BYTE* pForm, DWORD cbBuf, DWORD* pcbNeeded, DWORD* pcReturned) {
    // Checked before anything else, since *pcReturned is written on the next line and stays 0 on
    // every later failure.
    if (pcbNeeded == nullptr || pcReturned == nullptr) return Failed(ERROR_INVALID_PARAMETER);
    *pcReturned = 0;
    auto handle = psui::platform::spooler::LookupHandle(hPrinter);
    if (!handle) return FALSE;
    if (Level != 1) return Failed(ERROR_INVALID_LEVEL);
    try {
        // The rows are gathered before packing so that the counting and the filling pass see the
        // same forms, even if another process changes the table in between.
        auto forms = handle->store->Run([](psui::platform::sqlite::Database& db) {
            std::vector<FormFields> all;
            // SQL promises no order without ORDER BY, and a caller may rely on a form's place in
            // the array.
            auto row = db.Prepare("SELECT flags, name, cx, cy, left_um, top_um, right_um, bottom_um "
                                  "FROM forms ORDER BY position");
            while (row.Step()) all.push_back(ReadForm(row));
            return all;
        });
        // All records come first and the names follow them: with 3 forms, the first name starts at
        // 3 * sizeof(FORM_INFO_1W).
        BOOL ok = psui::platform::spooler::PackInto(pForm, cbBuf, pcbNeeded, forms.size() * sizeof(FORM_INFO_1W),
                                        [&](Packer& p, bool fill) {
                                            // The counting pass writes its records here, because
                                            // pForm may then be null or too small.
                                            FORM_INFO_1W counted{};
                                            auto* out = reinterpret_cast<FORM_INFO_1W*>(pForm);
                                            for (std::size_t i = 0; i < forms.size(); ++i)
                                                FillForm(p, fill ? &out[i] : &counted, forms[i]);
                                        });
        if (ok) *pcReturned = static_cast<DWORD>(forms.size());
        return ok;
    } catch (...) {
        return Failed(psui::platform::spooler::ErrorFromCurrentException());
    }
}

BOOL GetFormW(HANDLE hPrinter, PCWSTR pFormName, DWORD Level, BYTE* pForm, DWORD cbBuf, DWORD* pcbNeeded) {
    if (pcbNeeded == nullptr) return Failed(ERROR_INVALID_PARAMETER);
    auto handle = psui::platform::spooler::LookupHandle(hPrinter);
    if (!handle) return FALSE;
    if (Level != 1) return Failed(ERROR_INVALID_LEVEL);
    // Turns the name into the form kept in name_key, the column that AddFormW fills and checks for
    // duplicates.
    auto key = psui::platform::spooler::KeyFromWide(NameKind::Form, pFormName);
    if (!key) return Failed(ERROR_INVALID_FORM_NAME);
    try {
        auto form = handle->store->Run([&](psui::platform::sqlite::Database& db) -> std::optional<FormFields> {
            auto row = db.Prepare("SELECT flags, name, cx, cy, left_um, top_um, right_um, bottom_um "
                                  "FROM forms WHERE name_key = ?1");
            row.Bind(1, *key);
            // No row is an ordinary result, not a failure of the store; it becomes
            // ERROR_INVALID_FORM_NAME once Run has returned.
            if (!row.Step()) return std::nullopt;
            return ReadForm(row);
        });
        if (!form) return Failed(ERROR_INVALID_FORM_NAME);
        return psui::platform::spooler::PackInto(pForm, cbBuf, pcbNeeded, sizeof(FORM_INFO_1W), [&](Packer& p, bool fill) {
            FORM_INFO_1W counted{};
            FillForm(p, fill ? reinterpret_cast<FORM_INFO_1W*>(pForm) : &counted, *form);
        });
    } catch (...) {
        return Failed(psui::platform::spooler::ErrorFromCurrentException());
    }
}

BOOL AddFormW(HANDLE hPrinter, DWORD Level, const BYTE* pForm) {
    auto handle = AdminHandle(hPrinter);
    if (!handle) return FALSE;
    if (Level != 1) return Failed(ERROR_INVALID_LEVEL);
    if (pForm == nullptr) return Failed(ERROR_INVALID_PARAMETER);
    const auto& form = *reinterpret_cast<const FORM_INFO_1W*>(pForm);
    // Only these two exact values are accepted. A caller can't add a FORM_BUILTIN form, which
    // DeleteFormW would then refuse to remove.
    if (form.Flags != FORM_USER && form.Flags != FORM_PRINTER) return Failed(ERROR_INVALID_PARAMETER);
    // The search for the terminator is bounded by the longest name allowed. Without a length
    // ValidName is not called, and both cases end in ERROR_INVALID_FORM_NAME.
    auto len = psui::platform::text::BoundedLength(form.pName, psui::platform::spooler::kMaxFormName);
    auto name = len ? psui::platform::spooler::ValidName(NameKind::Form, std::u16string_view(form.pName, *len)) : std::nullopt;
    if (!name) return Failed(ERROR_INVALID_FORM_NAME);
    if (!ValidGeometry(form)) return Failed(ERROR_INVALID_FORM_SIZE);
    try {
        // Made from the name ValidName returned, not from the caller's text. Names that fold to
        // one key count as the same form.
        auto key = psui::platform::text::FoldedKey(*name);
        bool added = handle->store->Run([&](psui::platform::sqlite::Database& db) {
            bool inserted = false;
            // Counting and inserting share one write transaction, so no other writer can take the
            // last free place between them.
            db.WriteTransaction([&] {
                // Paper numbers are 16-bit in the queries' answers: a form past
                // the last such number would share a number with an earlier one.
                auto count = db.Prepare("SELECT count(*) FROM forms");
                count.Step();
                // With kMaxForms - 1 forms stored, one more is accepted and the next is refused.
                // This comes before the insert, so a full database reports the quota error even
                // for a name that is already there.
                if (count.Int(0) >= psui::platform::spooler::kMaxForms)
                    throw StoreFailure(ERROR_NOT_ENOUGH_QUOTA, "the forms database is full");
                auto insert = db.Prepare(
                    "INSERT INTO forms (name, name_key, flags, cx, cy, left_um, top_um, right_um, bottom_um) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) ON CONFLICT (name_key) DO NOTHING");
                insert.Bind(1, *name).Bind(2, *key).Bind(3, form.Flags).Bind(4, form.Size.cx).Bind(5, form.Size.cy);
                const RECTL& a = form.ImageableArea;
                insert.Bind(6, a.left).Bind(7, a.top).Bind(8, a.right).Bind(9, a.bottom).Run();
                // A taken name makes the insert do nothing instead of failing, so the change count
                // tells the cases apart: 1 for a new form, 0 for a duplicate, reported as
                // ERROR_FILE_EXISTS.
                inserted = db.Changes() == 1;
            });
            return inserted;
        });
        return added ? TRUE : Failed(ERROR_FILE_EXISTS);
    } catch (...) {
        return Failed(psui::platform::spooler::ErrorFromCurrentException());
    }
}

BOOL DeleteFormW(HANDLE hPrinter, PCWSTR pFormName) {
    auto handle = AdminHandle(hPrinter);
    if (!handle) return FALSE;
    auto key = psui::platform::spooler::KeyFromWide(NameKind::Form, pFormName);
    if (!key) return Failed(ERROR_INVALID_FORM_NAME);
    try {
        // Refusals come back as a code instead of an exception; the transaction then ends normally
        // with nothing deleted.
        DWORD result = handle->store->Run([&](psui::platform::sqlite::Database& db) {
            DWORD outcome = ERROR_SUCCESS;
            db.WriteTransaction([&] {
                // Read in the same transaction as the delete, so the form whose flags were checked
                // is the one removed.
                auto row = db.Prepare("SELECT flags FROM forms WHERE name_key = ?1");
                if (!row.Bind(1, *key).Step()) {
                    outcome = ERROR_INVALID_FORM_NAME;
                } else if (row.Int(0) == FORM_BUILTIN) {
                    outcome = ERROR_INVALID_PARAMETER;
                } else {
                    db.Prepare("DELETE FROM forms WHERE name_key = ?1").Bind(1, *key).Run();
                }
            });
            return outcome;
        });
        return result == ERROR_SUCCESS ? TRUE : Failed(result);
    } catch (...) {
        return Failed(psui::platform::spooler::ErrorFromCurrentException());
    }
}
