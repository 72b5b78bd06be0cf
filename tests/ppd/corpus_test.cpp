// Every vendor PPD of the shared corpus loads, and the object it gives keeps
// the model's invariants. Skips when the corpus is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "tests/ppd/ppd_fixture.h"

namespace {

// Parses each PPD found in the corpus directory and compares the result with facts worked out
// separately here. The sorted file list feeds one loop, which recomputes the checksum from the raw
// bytes, walks the group and option lists, and looks through the diagnostics collected during the
// parse. The list helpers return a description of the first defect, or an empty string if there is
// none, so a failure message names the culprit.
std::vector<std::filesystem::path> CorpusPpds() {
    std::vector<std::filesystem::path> files;
    // With an error code the iterator does not throw on a missing directory but yields nothing,
    // and the empty list makes the test skip.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(psui::test::CorpusDir(), ec)) {
        if (e.path().extension() == ".ppd" || e.path().extension() == ".PPD") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

WORD PlainCrc(const std::string& bytes) {
    WORD crc = 0;
    // The top byte of crc, xored with the input byte, picks the table entry. From crc 0 the byte
    // 0x41 gives entry 0x41. The unsigned char keeps bytes from 0x80 up from turning into negative
    // indexes.
    for (unsigned char b : bytes) crc = static_cast<WORD>((crc << 8) ^ Crc16Table()[(crc >> 8) ^ b]);
    return crc;
}

// Names unique in their list, hashes matching the names.
template <typename T>
std::string CheckList(const T* head) {
    std::set<std::string> names;
    for (const T* item = head; item != nullptr; item = item->pNext) {
        if (item->dwHash != HashKeyword(item->pstrName)) return std::string("bad hash of ") + item->pstrName;
        if (!names.insert(item->pstrName).second) return std::string("duplicate ") + item->pstrName;
    }
    return "";
}

std::string CheckObject(const PPDOBJ* ppd) {
    if (std::string e = CheckList(ppd->pUiGroups); !e.empty()) return "groups: " + e;
    for (const UIGROUP* g = ppd->pUiGroups; g != nullptr; g = g->pNext) {
        if (std::string e = CheckList(g->pOptions); !e.empty()) return std::string(g->pstrName) + ": " + e;
        // Only indexes below MAX_BUILTIN_GROUPS own a slot; other groups are reachable through the
        // list alone.
        if (g->wIndex < MAX_BUILTIN_GROUPS && ppd->apBuiltinGroups[g->wIndex] != g)
            return "slot of " + std::string(g->pstrName);
        if (psui::ppd::NativeOptionSize(g->cbOption) == 0)
            return "option size of " + std::string(g->pstrName);
    }
    // The opposite direction: a filled slot must hold a group with that index and the built-in
    // name. An empty slot is fine, as a PPD need not declare every feature.
    for (WORD i = 0; i < MAX_BUILTIN_GROUPS; ++i) {
        const UIGROUP* g = ppd->apBuiltinGroups[i];
        if (g != nullptr && (g->wIndex != i || std::strcmp(g->pstrName, uigrpInfo[i].name) != 0))
            return "slot " + std::to_string(i);
    }
    return "";
}

TEST(Corpus, EveryPpdLoadsWithASoundObject) {
    auto files = CorpusPpds();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << psui::test::CorpusDir();
    for (const auto& path : files) {
        psui::test::DiagnosticsLog log;
        auto ppd = psui::test::ParsePath(path);
        ASSERT_NE(ppd, nullptr) << path << ": " << (log.items.empty() ? "" : log.items.back().reason);
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses stop this from being parsed as a function declaration. Stream
        // buffer iterators keep whitespace and line ends, which count towards the checksum.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(ppd->wChecksum, PlainCrc(bytes)) << path;
        EXPECT_EQ(CheckObject(ppd.get()), "") << path;
        // Skipped entries may be reported for a file that loads, but none of the reports may be
        // fatal.
        for (const auto& item : log.items) EXPECT_FALSE(item.fatal) << path;
    }
}

}  // namespace
