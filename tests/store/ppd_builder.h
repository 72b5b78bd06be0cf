// Builds small parsed PPD objects for the store's tests without the parser:
// records and strings live in the builder, lists are linked as the parser
// links them (file order), and the slot of each group decides its option kind.
#pragma once

#include "ppd/ppdobj.h"
#include "store/bpd_layout.h"
#include "store/ppd_image.h"

#include <deque>
#include <memory>
#include <string>

namespace psui::test::store {

// Assembles a PPDOBJ by hand and turns it into the packed image that the store works on. A test
// creates a group, adds options through the pointer it got back, names constraints, order
// dependencies and fonts, and finally asks for the image. Records and strings sit in deques,
// because growing a deque at its end leaves its elements where they are, so the raw pointers
// between records hold while the builder lives. An image can be taken more than once, with records
// added in between.
inline DWORD Hash(const char* s) {
    DWORD h = 0;
    // A null string hashes to 0. For "ab", h goes from 97 to (97 << 1) ^ 98 = 160; bits shifted
    // past the top are dropped.
    for (; s && *s; ++s) h = (h << 1) ^ static_cast<BYTE>(*s);
    return h;
}

using ImagePtr = psui::store::PpdImagePtr;

// The number of options of feature number feature (list order), 0 past the last.
inline DWORD OptionCount(const PPDOBJ* ppd, WORD feature) {
    const UIGROUP* g = ppd->pUiGroups;
    // The walk stops at the end of the list, so a feature number that is too large leaves g null
    // and the count at 0.
    for (WORD f = feature; g && f > 0; --f) g = g->pNext;
    DWORD n = 0;
    for (const UIOPTION* o = g ? g->pOptions : nullptr; o; o = o->pNext) ++n;
    return n;
}

class PpdBuilder {
public:
    explicit PpdBuilder(std::u16string path = u"/drivers/test.ppd") : path_(std::move(path)) {
        ppd_.pwstrPpdFile = path_.data();
        ppd_.dwLangLevel = 2;
        ppd_.dwWaitTimeout = 240;
        ppd_.dwFreeVM = 400000;
        ppd_.psrScreenAngle = 45 * 256;
        ppd_.psrScreenFreq = 60 * 256;
    }
    // A copied ppd_ would still point into the records and strings of the builder it came from.
    PpdBuilder(const PpdBuilder&) = delete;
    PpdBuilder& operator=(const PpdBuilder&) = delete;

    PPDOBJ* ppd() { return &ppd_; }
    // Even a short string, whose characters live inside the string object, keeps its address here.
    // Null stays null, which is how an absent field is passed on.
    char* Str(const char* s) { return s ? strings_.emplace_back(s).data() : nullptr; }

    UIGROUP* Group(const char* name, WORD slot = UIGRP_GENERIC, bool installable = false,
                   const char* defaultOption = nullptr) {
        UIGROUP* g = &groups_.emplace_back();
        g->pstrName = Str(name);
        g->dwHash = Hash(name);
        g->wIndex = slot;
        g->cbOption = OptionSize(slot);
        g->wUiType = UITYPE_PICKONE;
        g->bInstallable = installable ? 1 : 0;
        g->pstrDefault = Str(defaultOption);
        // A later group with the same slot takes the slot over, while both groups stay in the
        // list.
        if (slot < MAX_BUILTIN_GROUPS) ppd_.apBuiltinGroups[slot] = g;
        Append(&ppd_.pUiGroups, g);
        return g;
    }

    UIOPTION* Option(UIGROUP* g, const char* name, const char* xlation = nullptr, const char* invocation = nullptr) {
        UIOPTION* o = NewOption(g->wIndex);
        o->pstrName = Str(name);
        o->dwHash = Hash(name);
        o->pstrXlation = Str(xlation);
        o->pstrInvocation = Str(invocation);
        Append(&g->pOptions, o);
        return o;
    }
    // The group's slot has to be one whose option size is CB_MEDIAOPTION, because the cast relies
    // on Option having made a MEDIAOPTION.
    MEDIAOPTION* Media(UIGROUP* g, const char* name, PSREAL w, PSREAL h, PSREAL l, PSREAL b, PSREAL r, PSREAL t) {
        auto* m = static_cast<MEDIAOPTION*>(Option(g, name));
        m->psrWidth = w, m->psrHeight = h, m->psrImgLeft = l, m->psrImgBottom = b, m->psrImgRight = r,
        m->psrImgTop = t;
        return m;
    }

    // Only names are stored, so an entry may name a feature or option that does not exist. A null
    // option leaves that side open instead of naming one option.
    void Constraint(const char* f1, const char* o1, const char* f2, const char* o2) {
        UICONSTRAINT* c = &constraints_.emplace_back();
        c->pstrFeature1 = Str(f1);
        c->dwHash = Hash(f1);
        c->pstrOption1 = Str(o1);
        c->pstrFeature2 = Str(f2);
        c->pstrOption2 = Str(o2);
        Append(&ppd_.pConstraints, c);
    }
    void OrderDep(const char* feature, const char* option, PSREAL order, WORD section) {
        ORDERDEP* d = &orderDeps_.emplace_back();
        d->pstrFeature = Str(feature);
        d->dwHash = Hash(feature);
        d->pstrOption = Str(option);
        d->psrOrder = order;
        d->wSection = section;
        Append(&ppd_.pOrderDeps, d);
    }
    DEVFONT* Font(const char* name, const char* xlation, WORD index) {
        DEVFONT* f = &fonts_.emplace_back();
        f->pstrName = Str(name);
        f->dwHash = Hash(name);
        f->pstrXlation = Str(xlation);
        f->wFontIndex = index;
        Append(&ppd_.pDevFonts, f);
        return f;
    }

    // The packed image of the object as it stands (sorted and fixed in place).
    psui::store::PackedPpd Pack() {
        // This step works on ppd_ itself, so the lists may be in another order afterwards than the
        // calls that built them.
        psui::store::PrepareForPacking(&ppd_);
        return psui::store::SerializePpd(&ppd_);
    }
    ImagePtr Image() {
        const psui::store::PackedPpd packed = Pack();
        return ImagePtr(UnpackPpdData(packed));
    }

private:
    static DWORD OptionSize(WORD slot) { return psui::store::bpd::OptionSizeForSlot(slot); }
    UIOPTION* NewOption(WORD slot) {
        // The switch uses the same size that Group stores in cbOption, so the record made here
        // agrees with what the group announces.
        switch (OptionSize(slot)) {
        case CB_MEDIAOPTION: return &media_.emplace_back();
        case CB_RESOPTION: return &res_.emplace_back();
        case CB_OPTION24: return &option24_.emplace_back();
        default: return &plain_.emplace_back();
        }
    }
    template <typename T>
    static void Append(T** head, T* item) {
        while (*head) head = &(*head)->pNext;
        *head = item;
    }

    std::u16string path_;
    PPDOBJ ppd_{};
    std::deque<std::string> strings_;
    std::deque<UIGROUP> groups_;
    std::deque<UIOPTION> plain_;
    std::deque<OPTION24> option24_;
    std::deque<MEDIAOPTION> media_;
    std::deque<RESOPTION> res_;
    std::deque<UICONSTRAINT> constraints_;
    std::deque<ORDERDEP> orderDeps_;
    std::deque<DEVFONT> fonts_;
};

}  // namespace psui::test::store
