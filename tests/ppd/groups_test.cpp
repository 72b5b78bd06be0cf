// Lists, built-in groups and the get-or-create of groups and options.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>

#include "ppd/heap.h"
#include "ppd/parser.h"

namespace {

// A bare object with its arena, as PPDOBJ_Create makes it before parsing.
struct BareObject {
    // Members are initialized in declaration order, so heap must stay above ppd, which is
    // allocated from it.
    HEAPOBJ* heap = HEAPOBJ_Create();
    PPDOBJ* ppd = static_cast<PPDOBJ*>(HEAPOBJ_Alloc(heap, sizeof(PPDOBJ)));
    PARSEROBJ* parser = PARSEROBJ_Create();
    BareObject() {
        // Zeroing gives null list heads and empty built-in slots. pHeap has to be set afterwards
        // or it would be wiped.
        std::memset(static_cast<void*>(ppd), 0, sizeof(PPDOBJ));
        ppd->pHeap = heap;
    }
    ~BareObject() {
        PARSEROBJ_Delete(parser);
        // This also frees ppd, which lives in the heap and has no release of its own.
        HEAPOBJ_Delete(heap);
    }
    // Sets the parser's buffers as the tokenizer would for one entry.
    void Entry(const char* keyword, const char* option, const char* xlation) {
        // The copies are unchecked, so test strings must fit the parser's buffers. cbUsed counts
        // the characters without the final NUL.
        std::strcpy(parser->keyword.pBuf, keyword);
        parser->keyword.cbUsed = static_cast<DWORD>(std::strlen(keyword));
        std::strcpy(parser->option.pBuf, option);
        parser->option.cbUsed = static_cast<DWORD>(std::strlen(option));
        std::strcpy(parser->xlation.pBuf, xlation);
        parser->xlation.cbUsed = static_cast<DWORD>(std::strlen(xlation));
    }
};

TEST(Lists, FindIndexEnumCountInInsertionOrder) {
    LISTOBJ a{nullptr, const_cast<char*>("Alpha"), 0}, b{nullptr, const_cast<char*>("Beta"), 0},
        c{nullptr, const_cast<char*>("alpha"), 0};
    LISTOBJ* head = nullptr;
    // Starts at 7 so that the 0xFFFF below must have been written by the failed lookup, even on an
    // empty list.
    WORD index = 7;
    EXPECT_EQ(LISTOBJ_FindItemIndex(head, "Alpha", &index), nullptr);
    EXPECT_EQ(index, 0xFFFF);
    // The items are linked in place and start with a hash of 0; LISTOBJ_Add fills it in and
    // appends at the tail.
    for (LISTOBJ* item : {&a, &b, &c}) LISTOBJ_Add(&head, item);
    EXPECT_EQ(b.dwHash, HashKeyword("Beta"));
    EXPECT_EQ(LISTOBJ_Count(head), 3u);
    EXPECT_EQ(LISTOBJ_FindItemIndex(head, "alpha", &index), &c);  // case-sensitive
    EXPECT_EQ(index, 2);
    EXPECT_EQ(LISTOBJ_FindIndexed(head, 1), &b);
    EXPECT_EQ(LISTOBJ_FindIndexed(head, 3), nullptr);
    // Returning FALSE stops the enumeration, and LISTOBJ_Enum then returns the item it stopped at.
    auto stopAtBeta = [](LISTOBJ* item, void*) -> BOOL { return std::strcmp(item->pstrName, "Beta") != 0; };
    EXPECT_EQ(LISTOBJ_Enum(head, stopAtBeta, nullptr), &b);
    EXPECT_EQ(UIGROUP_CountOptions(nullptr), 0u);
    EXPECT_EQ(UIGROUP_GetOptions(nullptr), nullptr);
}

TEST(Lists, SameHashDifferentNamesAreTold) {
    // Flipping bit 0 of the first byte and bit 1 of the second keeps the hash.
    const char* n1 = "ab";
    // "ab" hashes to (0x61 << 1) ^ 0x62 = 0xA0, and the two changed bytes, both 0x60, give 0xC0 ^
    // 0x60 = 0xA0 as well.
    char n2[3] = {static_cast<char>(0x61 ^ 0x01), static_cast<char>(0x62 ^ 0x02), 0};
    ASSERT_EQ(HashKeyword(n1), HashKeyword(n2));
    LISTOBJ x{nullptr, const_cast<char*>(n1), 0}, y{nullptr, n2, 0};
    LISTOBJ* head = nullptr;
    LISTOBJ_Add(&head, &x);
    LISTOBJ_Add(&head, &y);
    // x comes first with the same hash, so a lookup that trusted the hash without comparing names
    // would return the wrong item.
    EXPECT_EQ(LISTOBJ_Find(head, n2), &y);
}

TEST(Groups, BuiltinTableAndInfoLookup) {
    EXPECT_EQ(GetUiGroupIndex("VMOption"), UIGRP_VMOPTION);
    EXPECT_EQ(GetUiGroupIndex("CMMtach"), UIGRP_CMMATCH);
    // Names are matched by case, and an unknown one gives the generic index rather than an error.
    EXPECT_EQ(GetUiGroupIndex("pagesize"), UIGRP_GENERIC);
    // The table is read by group index, so each row must sit at the position its wIndex states.
    for (WORD i = 0; i < MAX_BUILTIN_GROUPS; ++i) EXPECT_EQ(uigrpInfo[i].wIndex, i);
    UIGROUPINFO info;
    // Resolution has no built-in slot of its own, yet its name still selects a larger option
    // record than the plain one Stapling gets below.
    GetUiGroupInfo(&info, UIGRP_GENERIC, "Resolution");
    EXPECT_STREQ(info.name, "Resolution");
    EXPECT_EQ(info.cbOption, CB_RESOPTION);
    GetUiGroupInfo(&info, UIGRP_GENERIC, "Stapling");
    EXPECT_EQ(info.wIndex, UIGRP_GENERIC);
    EXPECT_EQ(info.cbOption, CB_UIOPTION);
    EXPECT_EQ(info.wUiType, UITYPE_PICKONE);
}

TEST(Groups, CreateUiGroupNeverDuplicatesANameAndFillsSlots) {
    BareObject o;
    UIGROUP* vm = nullptr;
    ASSERT_EQ(CreateUiGroup(o.ppd, UIGRP_VMOPTION, "VMOption", &vm), PPDERR_NONE);
    UIGROUP* again = nullptr;
    // A built-in slot holds one group whatever name asks for it, so the second call returns the
    // first group and leaves its name unchanged.
    ASSERT_EQ(CreateUiGroup(o.ppd, UIGRP_VMOPTION, "InstalledMemory", &again), PPDERR_NONE);
    EXPECT_EQ(again, vm);
    EXPECT_STREQ(vm->pstrName, "VMOption");
    EXPECT_EQ(o.ppd->apBuiltinGroups[UIGRP_VMOPTION], vm);
    // bInInstallable is still zero here, so the flag comes from the built-in group itself.
    EXPECT_TRUE(vm->bInstallable);

    // From here on, a new group takes its installable flag from this state, as if the parse were
    // inside an installable section.
    o.ppd->bInInstallable = TRUE;
    UIGROUP* generic = nullptr;
    ASSERT_EQ(CreateUiGroup(o.ppd, UIGRP_GENERIC, "Finisher", &generic), PPDERR_NONE);
    EXPECT_EQ(generic->wIndex, UIGRP_GENERIC);
    EXPECT_TRUE(generic->bInstallable);
    EXPECT_EQ(generic->dwHash, HashKeyword("Finisher"));
    // Three calls made two groups, because the second VMOption request reused the first.
    EXPECT_EQ(LISTOBJ_Count(psui::ppd::AsList(o.ppd->pUiGroups)), 2u);
}

TEST(Groups, CreateUiOptionGetsOrCreatesAndTakesALateTranslation) {
    BareObject o;
    o.Entry("PageSize", "A4", "");
    UIOPTION* a4 = nullptr;
    // No group was created beforehand; CreateUiOption makes the PageSize group on the way.
    ASSERT_EQ(CreateUiOption(o.ppd, o.parser, UIGRP_PAGESIZE, &a4), PPDERR_NONE);
    // An empty translation is stored as null, not as an empty string.
    EXPECT_EQ(a4->pstrXlation, nullptr);
    // The cast holds only because options of this group are allocated at CB_MEDIAOPTION bytes,
    // which the last check confirms.
    auto* media = static_cast<MEDIAOPTION*>(a4);
    EXPECT_EQ(media->psrWidth, 0);  // tail zeroed
    o.Entry("PageSize", "A4", "A4 <3A> 210 mm");
    UIOPTION* again = nullptr;
    ASSERT_EQ(CreateUiOption(o.ppd, o.parser, UIGRP_PAGESIZE, &again), PPDERR_NONE);
    EXPECT_EQ(again, a4);
    // The hex part <3A> is decoded to the byte 0x3A, a colon.
    EXPECT_STREQ(a4->pstrXlation, "A4 : 210 mm");
    EXPECT_EQ(o.ppd->apBuiltinGroups[UIGRP_PAGESIZE]->cbOption, CB_MEDIAOPTION);
}

TEST(Groups, MalformedTranslationSkipsTheEntryWhetherTheOptionIsNewOrNot) {
    BareObject o;
    // G is not a hex digit, so <4G> cannot be decoded.
    o.Entry("Finisher", "Staple", "Bad <4G>");
    UIOPTION* opt = nullptr;
    EXPECT_EQ(CreateUiOption(o.ppd, o.parser, UIGRP_GENERIC, &opt), PPDERR_SYNTAX);
    UIGROUP* group = o.ppd->pUiGroups;
    ASSERT_NE(group, nullptr);
    // The group stays in place although its only option was rejected.
    EXPECT_EQ(UIGROUP_CountOptions(group), 0u);
    o.Entry("Finisher", "Punch", "");
    ASSERT_EQ(CreateUiOption(o.ppd, o.parser, UIGRP_GENERIC, &opt), PPDERR_NONE);
    o.Entry("Finisher", "Punch", "Bad <4G>");
    EXPECT_EQ(CreateUiOption(o.ppd, o.parser, UIGRP_GENERIC, &opt), PPDERR_SYNTAX);
    // A failed late translation must leave the existing option without one, not with partly
    // decoded text.
    EXPECT_EQ(opt->pstrXlation, nullptr);
}

TEST(Groups, OutOfMemoryIsFatal) {
    BareObject o;
    o.Entry("Finisher", "Staple", "");
    // Fill the first block so the next record needs a new one, then refuse it.
    HEAPOBJ_Alloc(o.heap, o.heap->pHead->cbFree);
    // With 0, the very next request for a new block fails.
    psui::ppd::HEAPOBJ_SetFailAfter(0);
    UIOPTION* opt = nullptr;
    DWORD code = CreateUiOption(o.ppd, o.parser, UIGRP_GENERIC, &opt);
    // The switch is not tied to this object's heap, so it is turned off before the check or later
    // tests would run out of memory too.
    psui::ppd::HEAPOBJ_SetFailAfter(-1);
    EXPECT_EQ(code, PPDERR_FATAL);
}

}  // namespace

#include "ppd/list_cache.h"

namespace {

// Appends and lookups through the parse's side index, as the handlers make them.
void Add(PARSELISTS* lists, LISTOBJ** head, LISTOBJ* item) {
    // The caller supplies the hash, and it must be HashKeyword of the item's own name for Find to
    // match it.
    psui::ppd::LISTOBJ_AddHashed(lists, head, item, HashKeyword(item->pstrName));
}
LISTOBJ* Find(PARSELISTS* lists, LISTOBJ* head, const char* name, WORD* position) {
    return psui::ppd::LISTOBJ_FindHashed(lists, head, name, HashKeyword(name), position);
}

TEST(Lists, LookupsDuringAParseAnswerAsTheWalkDoes) {
    // Long enough to be indexed; every name appears twice, so the first must win.
    constexpr int kItems = 200;
    static LISTOBJ items[kItems];
    static char names[kItems][8];
    LISTOBJ* head = nullptr;
    PARSELISTS* lists = psui::ppd::LISTOBJ_BeginParse();
    ASSERT_NE(lists, nullptr);
    for (int i = 0; i < kItems; ++i) {
        // Names run from n0 to n99 and then repeat, so items 7 and 107 are both called n7.
        std::snprintf(names[i], sizeof names[i], "n%d", i % (kItems / 2));
        items[i] = LISTOBJ{nullptr, names[i], 0};
        Add(lists, &head, &items[i]);
        // Probing the first, middle and newest names after every append covers the list both while
        // it is short and once it is indexed.
        for (int probe : {0, i / 2, i}) {
            WORD during = 0;
            LISTOBJ* found = Find(lists, head, names[probe], &during);
            // The remainder leads to the first holder of the name: with i at 150 the probes 0, 75
            // and 150 must find items 0, 75 and 50.
            ASSERT_EQ(found, &items[probe % (kItems / 2)]) << "after " << i + 1 << " items";
            ASSERT_EQ(during, static_cast<WORD>(probe % (kItems / 2)));
        }
    }
    WORD missing = 0;
    EXPECT_EQ(Find(lists, head, "absent", &missing), nullptr);
    EXPECT_EQ(missing, 0xFFFF);
    psui::ppd::LISTOBJ_EndParse(lists);
    ASSERT_EQ(LISTOBJ_Count(head), static_cast<DWORD>(kItems));
    // Once the parse has ended, the links alone must give every item in the order it was added.
    for (int i = 0; i < kItems; ++i) ASSERT_EQ(LISTOBJ_FindIndexed(head, i), &items[i]);
    WORD walked = 0;
    EXPECT_EQ(LISTOBJ_FindItemIndex(head, "n7", &walked), &items[7]);
    EXPECT_EQ(walked, 7);
}

TEST(Lists, AppendsDuringAParseStayInOrderAcrossInterleavedLists) {
    // Many lists appended in turn, so remembered tails collide and get evicted.
    constexpr int kLists = 40, kItems = 30;
    static LISTOBJ items[kLists][kItems];
    static char names[kLists][kItems][8];
    LISTOBJ* heads[kLists] = {};
    PARSELISTS* lists = psui::ppd::LISTOBJ_BeginParse();
    ASSERT_NE(lists, nullptr);
    for (int i = 0; i < kItems; ++i) {
        // The list changes with every append, so 39 other lists are extended between two appends
        // to the same one.
        for (int l = 0; l < kLists; ++l) {
            std::snprintf(names[l][i], sizeof names[l][i], "n%d", i);
            items[l][i] = LISTOBJ{nullptr, names[l][i], 0};
            Add(lists, &heads[l], &items[l][i]);
        }
    }
    psui::ppd::LISTOBJ_EndParse(lists);
    for (int l = 0; l < kLists; ++l) {
        ASSERT_EQ(LISTOBJ_Count(heads[l]), static_cast<DWORD>(kItems));
        // A wrong remembered tail would drop items or link them into another list; comparing each
        // position catches both.
        for (int i = 0; i < kItems; ++i) ASSERT_EQ(LISTOBJ_FindIndexed(heads[l], i), &items[l][i]);
    }
}

TEST(Lists, PastSixteenBitPositionsTheIndexAnswersAsTheWalk) {
    // The walk's WORD position wraps past 65,535 items; the index answers with
    // the same item and the same wrapped number instead of walking.
    constexpr int kItems = 70000;
    static LISTOBJ items[kItems];
    // The longest name, n69999, takes seven bytes with its NUL.
    static char names[kItems][8];
    LISTOBJ* head = nullptr;
    PARSELISTS* lists = psui::ppd::LISTOBJ_BeginParse();
    ASSERT_NE(lists, nullptr);
    for (int i = 0; i < kItems; ++i) {
        std::snprintf(names[i], sizeof names[i], "n%d", i);
        items[i] = LISTOBJ{nullptr, names[i], 0};
        Add(lists, &head, &items[i]);
    }
    EXPECT_EQ(psui::ppd::LISTOBJ_Length(lists, head), static_cast<DWORD>(kItems));
    // The probes sit around the wrap: 65536 is reported as 0 and 69999 as 4463. Position 65535
    // equals the 0xFFFF used for a miss, so only the returned item tells the two apart.
    const int probes[] = {0, 65534, 65535, 65536, kItems - 1};
    WORD during[std::size(probes)] = {};
    LISTOBJ* found[std::size(probes)] = {};
    // The answers are collected while the index exists and compared with the plain walk after the
    // parse has ended.
    for (std::size_t k = 0; k < std::size(probes); ++k)
        found[k] = Find(lists, head, names[probes[k]], &during[k]);
    psui::ppd::LISTOBJ_EndParse(lists);
    for (std::size_t k = 0; k < std::size(probes); ++k) {
        WORD walked = 0;
        EXPECT_EQ(found[k], LISTOBJ_FindItemIndex(head, names[probes[k]], &walked)) << probes[k];
        EXPECT_EQ(found[k], &items[probes[k]]) << probes[k];
        EXPECT_EQ(during[k], walked) << probes[k];
    }
    // Without a side index the length must still come out in full, not cut to sixteen bits.
    EXPECT_EQ(psui::ppd::LISTOBJ_Length(nullptr, head), static_cast<DWORD>(kItems));
}

}  // namespace
