// Fixtures for the printer settings store and forms tests: a printer in a
// scratch spool store, raw access to its data values, and small PPD objects
// built by hand with just the groups a case needs.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/spooler/spool_store.h"
#include "platform/spooler/spooler.h"
#include "ppd/parser.h"
#include "ppd/ppdobj.h"
#include "tests/test_support.h"

namespace psui::test {

// A printer named "Sticky" in a store of its own, opened for administration.
class StorePrinter {
public:
    StorePrinter() {
        psui::platform::spooler::SelectStore(dir_.path());
        if (!psui::platform::spooler::CheckStore().ok()) return;
        if (!psui::platform::spooler::AddPrinter({"Sticky", "", SamplePpd(), {}}).ok()) return;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        if (!OpenPrinterW(u"Sticky", &handle_, &defaults)) handle_ = nullptr;
    }
    ~StorePrinter() {
        if (handle_ != nullptr) ClosePrinter(handle_);
        psui::platform::spooler::SelectStore();
    }
    StorePrinter(const StorePrinter&) = delete;
    StorePrinter& operator=(const StorePrinter&) = delete;

    bool ok() const { return handle_ != nullptr; }
    HANDLE handle() const { return handle_; }

    void SetBinary(const char16_t* name, const void* data, DWORD cb) {
        ASSERT_EQ(SetPrinterDataW(handle_, name, REG_BINARY, static_cast<const BYTE*>(data), cb),
                  ERROR_SUCCESS);
    }
    void SetDword(const char16_t* name, DWORD value) {
        ASSERT_EQ(SetPrinterDataW(handle_, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
                  ERROR_SUCCESS);
    }
    // The bytes of a value, or nothing when it can't be read.
    std::vector<BYTE> Get(const char16_t* name) {
        DWORD type = 0, needed = 0;
        BYTE probe = 0;
        if (GetPrinterDataW(handle_, name, &type, &probe, 0, &needed) != ERROR_MORE_DATA) return {};
        std::vector<BYTE> bytes(needed);
        if (GetPrinterDataW(handle_, name, &type, bytes.data(), needed, &needed) != ERROR_SUCCESS) return {};
        return bytes;
    }
    DWORD GetDword(const char16_t* name) {
        std::vector<BYTE> bytes = Get(name);
        DWORD value = 0xDEADBEEF;
        if (bytes.size() == 4) std::memcpy(&value, bytes.data(), 4);
        return value;
    }

private:
    TempDir dir_;
    HANDLE handle_ = nullptr;
};

#define PSUI_REQUIRE_STORE(printer) \
    if (!(printer).ok()) GTEST_SKIP() << "the spool store is not available in this build"

// A PPD object built by hand. Groups and options live as long as the fixture.
class HandPpd {
public:
    HandPpd() {
        std::memset(&ppd_, 0, sizeof(ppd_));
        ppd_.dwFreeVM = 4 * 1024 * 1024;
        ppd_.dwJobTimeout = 30;
        ppd_.dwWaitTimeout = 300;
        ppd_.wChecksum = 0x1234;
        ppd_.pConstraintArray = &noConstraints_;
    }
    PPDOBJ* get() { return &ppd_; }
    PPDOBJ* operator->() { return &ppd_; }

    // An installable feature with `options` options named O0, O1, ..., the
    // default at position `def`. Added after every feature added so far.
    UIGROUP* AddInstallable(const std::string& name, int options, DWORD def) {
        UIGROUP* g = NewGroup(name, options, CB_UIOPTION, sizeof(UIOPTION), true);
        g->bInstallable = TRUE;
        g->dwDefault = def;
        g->wSortIndex = ppd_.cInstallableGroups++;
        return g;
    }

    // A PageSize option (sizes in PSREAL); the group is made on first use.
    MEDIAOPTION* AddPageSize(const char* keyword, const char* xlation, PSREAL w, PSREAL h, PSREAL left = 0,
                             PSREAL bottom = 0, PSREAL right = -1, PSREAL top = -1) {
        if (ppd_.apBuiltinGroups[UIGRP_PAGESIZE] == nullptr) {
            UIGROUP* g = NewGroup("PageSize", 0, CB_MEDIAOPTION, sizeof(MEDIAOPTION), false);
            ppd_.apBuiltinGroups[UIGRP_PAGESIZE] = g;
        }
        UIGROUP* g = ppd_.apBuiltinGroups[UIGRP_PAGESIZE];
        auto* m = static_cast<MEDIAOPTION*>(NewOption(sizeof(MEDIAOPTION), keyword, xlation));
        m->psrWidth = w;
        m->psrHeight = h;
        m->psrImgLeft = left;
        m->psrImgBottom = bottom;
        m->psrImgRight = right < 0 ? w : right;
        m->psrImgTop = top < 0 ? h : top;
        Append(&g->pOptions, m);
        return m;
    }

private:
    // Only the installable features go into the sorted list; the forms code
    // finds PageSize through its built-in slot.
    UIGROUP* NewGroup(const std::string& name, int options, DWORD cbOption, std::size_t nativeSize,
                      bool listed) {
        groups_.emplace_back();
        UIGROUP* g = &groups_.back();
        std::memset(g, 0, sizeof(*g));
        g->pstrName = Keep(name);
        g->dwHash = HashKeyword(g->pstrName);
        g->cbOption = cbOption;
        g->wUiType = UITYPE_PICKONE;
        for (int i = 0; i < options; ++i) {
            Append(&g->pOptions, NewOption(nativeSize, std::string("O").append(std::to_string(i)).c_str(), nullptr));
        }
        if (listed) {
            UIGROUP** link = &ppd_.pUiGroups;
            while (*link != nullptr) link = &(*link)->pNext;
            *link = g;
        }
        return g;
    }
    UIOPTION* NewOption(std::size_t size, const char* keyword, const char* xlation) {
        storage_.emplace_back((size + 7) / 8, 0);
        auto* o = reinterpret_cast<UIOPTION*>(storage_.back().data());
        o->pstrName = Keep(keyword);
        o->dwHash = HashKeyword(o->pstrName);
        o->pstrXlation = xlation ? Keep(xlation) : nullptr;
        return o;
    }
    template <typename T>
    static void Append(UIOPTION** head, T* option) {
        while (*head != nullptr) head = &(*head)->pNext;
        *head = option;
    }
    char* Keep(const std::string& s) {
        strings_.push_back(s);
        return strings_.back().data();
    }

    PPDOBJ ppd_;
    UICONSTRAINTARRAY noConstraints_{0, CB_UICONSTRAINTENTRY};
    std::deque<UIGROUP> groups_;
    std::deque<std::vector<std::uint64_t>> storage_;  // option records, 8-byte aligned
    std::deque<std::string> strings_;
};

}  // namespace psui::test
