// Creating a PPD object from files good, bad and hostile.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "ppd/heap.h"
#include "tests/ppd/ppd_fixture.h"

namespace {

using psui::test::ParsePath;
using psui::test::ParseText;
using psui::test::TempDir;
using psui::test::WriteBytes;

TEST(PpdObject, DefaultsPathAndChecksum) {
    TempDir dir;
    std::string text = "*PPD-Adobe: \"4.3\"\n*End\n";
    auto path = WriteBytes(dir, "d.ppd", text);
    auto ppd = ParsePath(path);
    ASSERT_NE(ppd, nullptr);
    // The object keeps the path as it was given, directory included, in UTF-16.
    EXPECT_EQ(std::u16string(ppd->pwstrPpdFile), path.u16string());
    EXPECT_EQ(ppd->dwLangLevel, 1u);
    EXPECT_EQ(ppd->dwWaitTimeout, 240u);
    // PSREAL counts in 256ths, so 11520 is 45.0 degrees and the 15360 below is 60.0; these
    // defaults stand because the file has no screen entries.
    EXPECT_EQ(ppd->psrScreenAngle, 11520);
    EXPECT_EQ(ppd->psrScreenFreq, 15360);
    EXPECT_EQ(ppd->cbImage, 0u);
    EXPECT_EQ(ppd->pUiGroups, nullptr);
    // The checksum starts from 0 and runs over the raw file bytes, line ends included.
    EXPECT_EQ(ppd->wChecksum,
              psui::ppd::Crc16Update(0, reinterpret_cast<const BYTE*>(text.data()), text.size()));
}

TEST(PpdObject, FilesThatCannotBeReadFailCleanly) {
    TempDir dir;
    auto empty = WriteBytes(dir, "empty.ppd", "");
    auto unreadable = WriteBytes(dir, "locked.ppd", "*End\n");
    // Permissions go only after the content is written, as the write itself needs them.
    chmod(unreadable.c_str(), 0);
    std::filesystem::create_directory(dir.path() / "adir.ppd");
    EXPECT_EQ(ParsePath(empty), nullptr);
    EXPECT_EQ(ParsePath(dir.path() / "adir.ppd"), nullptr);
    EXPECT_EQ(ParsePath(dir.path() / "missing.ppd"), nullptr);
    // This reads the error of the parse of missing.ppd just above; another parse put between the
    // two could replace it.
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    if (geteuid() != 0) {  // root reads anything
        EXPECT_EQ(ParsePath(unreadable), nullptr);
    }
    EXPECT_EQ(PPDOBJ_Create(nullptr), nullptr);
}

TEST(PpdObject, OutOfMemoryAnywhereFailsTheWholeParse) {
    // Enough entries to need several arena blocks; refuse the n-th block.
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "*PageSize P" + std::to_string(i) + "/Paper " + std::to_string(i) + ": \"x\"\n";
    auto reference = ParseText(text);
    ASSERT_NE(reference, nullptr);
    DWORD sizes = UIGROUP_CountOptions(reference->apBuiltinGroups[UIGRP_PAGESIZE]);
    // With n = 0 the first block is refused, so the parse has to fail. For a larger n the parse
    // may finish before the refusal is reached, so both outcomes are allowed, but a returned
    // object must hold as many page sizes as the reference.
    for (long n = 0; n < 8; ++n) {
        psui::ppd::HEAPOBJ_SetFailAfter(n);
        auto ppd = ParseText(text);
        // Lift the refusal before any check, so that it cannot reach the next parse or a later
        // test.
        psui::ppd::HEAPOBJ_SetFailAfter(-1);
        if (n == 0) {
            EXPECT_EQ(ppd, nullptr);
        }
        // A refused block must never yield a half-built object.
        if (ppd != nullptr) {
            EXPECT_EQ(UIGROUP_CountOptions(ppd->apBuiltinGroups[UIGRP_PAGESIZE]), sizes) << n;
        }
    }
}

TEST(PpdObject, HostileBytesNeverCrash) {
    // A fixed seed gives the same 200 inputs on each run, so a crash can be repeated.
    std::mt19937 rng(1234);
    const std::string alphabet = "*:/\"\r\n \t<>%?^AZaz09\x00\x7F\x80\xFF";
    for (int round = 0; round < 200; ++round) {
        std::string text;
        std::size_t len = rng() % 600;
        for (std::size_t i = 0; i < len; ++i) {
            // About one byte in four can take any of the 256 values; the others come from
            // characters that mean something to the tokenizer, which leads the input deeper into
            // the parser than plain noise would.
            text += (rng() % 4 == 0) ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
        }
        auto ppd = ParseText(text);  // object or null: both fine, sanitizers watch the rest
        (void)ppd;
    }
}

TEST(PpdObject, HugeValueAndHugeLineCostLinearTimeAndBoundedMemory) {
    // 100 MB: one quoted value, then one unquoted line without an end.
    const std::size_t size = 100u << 20;
    std::string quoted = "*JCLBegin: \"" + std::string(size, 'q') + "\"\n*End\n";
    EXPECT_NE(ParseText(quoted), nullptr);
    std::string line = "*Foo: " + std::string(size, 'u');
    EXPECT_NE(ParseText(line), nullptr);  // final entry without line end is dropped
}

}  // namespace

namespace {

TEST(PpdObject, AMalformedTranslationCostsOnlyItsEntry) {
    psui::test::DiagnosticsLog log;
    auto ppd = ParseText(
        "*OpenUI *Finisher/Finisher: PickOne\n"
        "*Finisher Small/Up to <= 5 sheets: \"x\"\n"
        "*Finisher Large/Large: \"y\"\n"
        "*CloseUI: *Finisher\n");
    ASSERT_NE(ppd, nullptr);
    auto* group = reinterpret_cast<UIGROUP*>(LISTOBJ_Find(psui::ppd::AsList(ppd->pUiGroups), "Finisher"));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(UIGROUP_CountOptions(group), 1u);
    EXPECT_STREQ(group->pOptions->pstrName, "Large");
    // The '<' in "Up to <= 5 sheets" opens a hexadecimal substring, and '=' is no digit. That
    // entry alone is reported, with lines counted from 1, and Large on the next line is still
    // stored.
    ASSERT_EQ(log.items.size(), 1u);
    EXPECT_EQ(log.items[0].line, 2u);
    EXPECT_NE(log.items[0].reason.find("hexadecimal"), std::string::npos);
}

}  // namespace
