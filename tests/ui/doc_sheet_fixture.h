// Fixtures of the document item tests: a printer in a scratch spool store,
// its document sheet built through the framework with the document packer
// (both passes), and readable labels for items and choices.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devmode/devmode.h"
#include "tests/query/query_fixture.h"
#include "ui/document/constraint_marks.h"
#include "ui/document/items.h"
#include "ui/framework/uidata.h"

namespace psui::test::ui::document {

using psui::test::query::Ppd;
using psui::test::query::ReadFile;
using psui::test::query::ScratchPrinter;

// A string id as "#id", a text as its characters (the tests' texts are ASCII).
inline std::string Label(const WCHAR* idOrText) {
    const auto value = reinterpret_cast<ULONG_PTR>(idOrText);
    if (value < STRINGID_LIMIT) return "#" + std::to_string(value);
    std::string out;
    for (const WCHAR* p = idOrText; *p != 0; ++p) out.push_back(*p < 0x80 ? static_cast<char>(*p) : '?');
    return out;
}
inline std::string Label(ULONG_PTR id) {
    return "#" + std::to_string(id);
}

inline std::vector<std::string> ChoiceLabels(const OPTITEM& item) {
    std::vector<std::string> out;
    if (item.pOptType == nullptr) return out;
    for (WORD i = 0; i < item.pOptType->Count; ++i) out.push_back(Label(item.pOptType->pOptParam[i].pData));
    return out;
}

// The document sheet of one printer: the instance and its built sheet, ended
// through the destroy path.
class DocSheet {
public:
    explicit DocSheet(std::string_view ppdText) : printer_(ppdText) {}
    DocSheet(const DocSheet&) = delete;
    DocSheet& operator=(const DocSheet&) = delete;

    // Opens the instance with pdmIn and builds the sheet as the document
    // sheet's entry does: the items, the feature copies of the public fields,
    // then the constraint marks. False when any step fails.
    bool Open(const DEVMODEW* pdmIn = nullptr, ULONG_PTR pageSet = CPSUI_PDLGPAGE_DOCPROP) {
        return OpenWith(pdmIn, pageSet, nullptr);
    }
    // The same, with `edit` applied to the instance's devmode before the
    // items are packed.
    bool OpenWith(const DEVMODEW* pdmIn, ULONG_PTR pageSet, const std::function<void(DRVDEVMODE&)>& edit) {
        u_.reset(FillUiData(printer_.handle(), pdmIn));
        if (u_ == nullptr) return false;
        if (edit) edit(u_->devmode);
        u_->bUpdatePermission = TRUE;
        sheet_ = PrepareDataForCommonUi(u_.get(), pageSet, PackDocumentPropertyItems);
        if (sheet_ == nullptr) return false;
        DevModeFieldsToOptions(&u_->devmode, u_->devmode.dmPublic.dmFields, u_->pPpd);
        DocPropShowConstraints(u_.get(), sheet_->pOptItem, sheet_->cOptItem);
        return true;
    }

    UIDATA* ui() const { return u_.get(); }
    COMPROPSHEETUI* sheet() const { return sheet_; }
    DRVDEVMODE& devmode() const { return u_->devmode; }
    HANDLE printer() const { return printer_.handle(); }
    const ScratchPrinter& Scratch() const { return printer_; }
    OPTITEM* begin() const { return sheet_->pOptItem; }
    OPTITEM* end() const { return sheet_->pOptItem + sheet_->cOptItem; }

    // The item with this identifier, or null.
    OPTITEM* Find(ULONG_PTR id) const {
        for (OPTITEM* item = begin(); item != end(); ++item)
            if (item->pOptType != nullptr && item->UserData == id) return item;
        return nullptr;
    }
    // Selects choice (or number) `sel` of the item and writes it back as the
    // sheet's callback does; the unpacking result.
    WORD Choose(ULONG_PTR id, LONG sel) const {
        OPTITEM* item = Find(id);
        EXPECT_NE(item, nullptr) << "item " << id;
        if (item == nullptr) return 0;
        item->Sel = sel;
        return UnpackDocumentPropertiesItems(u_.get(), &u_->devmode, item, 1);
    }

private:
    ScratchPrinter printer_;
    psui::ui::UiDataPtr u_;
    COMPROPSHEETUI* sheet_ = nullptr;
};

// Sets an environment variable for the scope, then puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Position of a form in the instance's form list, -1 when absent.
inline LONG FormIndex(const UIDATA* ui, std::u16string_view name) {
    for (DWORD i = 0; i < ui->cForms; ++i)
        if (std::u16string_view(ui->pFormNames + i * CCH_FORMNAME_ENTRY) == name) return static_cast<LONG>(i);
    return -1;
}

inline std::string DemoPpd() {
    return ReadFile(psui::test::SamplePpd());
}

}  // namespace psui::test::ui::document
