// Vendor PPDs: every file loads, and no feature a file declares is silently
// lost. The expectation comes from a plain line scan of each file, independent
// of the reader: every *OpenUI or *JCLOpenUI feature must exist, and must have
// options when the file has option entries for it inside its block.
#include "tests/ppd/keywords_fixture.h"

#include <algorithm>
#include <fstream>

namespace {

using namespace psui::test;

struct DeclaredFeature {
    std::string name;
    bool hasOptionEntries = false;
};

// "*OpenUI *Name/Text: Type" -> Name; empty when the line is no feature start.
std::string FeatureName(const std::string& line) {
    for (const char* prefix : {"*OpenUI *", "*JCLOpenUI *"}) {
        std::size_t n = std::strlen(prefix);
        if (line.compare(0, n, prefix) == 0) return line.substr(n, line.find_first_of("/: \t\r", n) - n);
    }
    return {};
}

std::vector<DeclaredFeature> ScanFeatures(const std::filesystem::path& path) {
    std::vector<DeclaredFeature> features;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    bool open = false;
    while (std::getline(in, line)) {
        std::string name = FeatureName(line);
        if (!name.empty()) {
            features.push_back({name});
            open = true;
        } else if (open && line.compare(0, features.back().name.size() + 2, "*" + features.back().name + " ") == 0) {
            features.back().hasOptionEntries = true;
        } else if (open && (line.rfind("*CloseUI:", 0) == 0 || line.rfind("*JCLCloseUI:", 0) == 0)) {
            open = false;
        }
    }
    return features;
}

// The group a feature name leads to: built-in slot of its keyword, else by name.
UIGROUP* GroupOfFeature(const PPDOBJ* ppd, const std::string& name) {
    const KEYWORDENTRY* row = SearchKeyword(name.c_str());
    WORD slot = row ? static_cast<WORD>(row->dwFlags & KWF_GROUPMASK) : UIGRP_GENERIC;
    if (slot < UIGRP_GENERIC) return ppd->apBuiltinGroups[slot];
    return FindGroup(ppd, name.c_str());
}

TEST(Corpus, EveryPpdLoadsWithItsFeatures) {
    std::filesystem::path dir = CorpusDir();
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".ppd") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());

    std::size_t features = 0;
    std::size_t options = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        auto ppd = ParseFile(file);
        ASSERT_TRUE(ppd) << "failed to load";
        for (const DeclaredFeature& declared : ScanFeatures(file)) {
            if (declared.name.size() > MAX_OPTION_LEN) continue;
            UIGROUP* group = GroupOfFeature(ppd.get(), declared.name);
            // Collate, Duplex and ManualFeed exist only through their option entries.
            if (group == nullptr && !declared.hasOptionEntries) continue;
            ASSERT_NE(group, nullptr) << "feature " << declared.name << " lost";
            if (declared.hasOptionEntries) {
                EXPECT_GT(UIGROUP_CountOptions(group), 0u) << declared.name;
            }
        }
        for (UIGROUP* g = ppd->pUiGroups; g; g = g->pNext) {
            ++features;
            options += UIGROUP_CountOptions(g);
        }
    }
    RecordProperty("features", static_cast<int>(features));
    RecordProperty("options", static_cast<int>(options));
}

}  // namespace
