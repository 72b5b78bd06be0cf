// Every vendor PPD of the corpus packs, survives its own verification, and
// the constraint index gives the same answers as the walk over the array:
// for every pair of features an entry names, every option pair, and every
// sheet question with default and shifted selections.
#include "store/constraint_index.h"
#include "store/ppd_cache.h"
#include "store/ppd_queries.h"
#include "tests/store/ppd_builder.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

using namespace psui::test::store;
namespace fs = std::filesystem;

namespace {

std::vector<fs::path> CorpusFiles() {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(psui::test::CorpusDir(), ec))
        if (entry.path().extension() == ".ppd" || entry.path().extension() == ".PPD") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Compares the index with the walk; returns the number of questions asked.
std::size_t CompareIndexWithWalk(PPDOBJ* image) {
    if (!psui::store::ConstraintIndex(image)) {
        ADD_FAILURE() << "no constraint index";
        return 0;
    }
    const UICONSTRAINTARRAY& array = *image->pConstraintArray;
    std::set<std::pair<WORD, WORD>> pairs;
    for (WORD k = 0; k < array.wCount; ++k)
        if (array[k].wFeature1 != NO_FEATURE) pairs.insert({array[k].wFeature1, array[k].wFeature2});
    std::size_t asked = 0;
    for (auto [f1, f2] : pairs) {
        const DWORD n1 = OptionCount(image, f1), n2 = OptionCount(image, f2);
        for (DWORD o1 = 0; o1 <= n1; ++o1)
            for (DWORD o2 = 0; o2 <= n2; ++o2) {
                const WORD a = o1 == n1 ? ANY_OPTION : static_cast<WORD>(o1);
                const WORD b = o2 == n2 ? ANY_OPTION : static_cast<WORD>(o2);
                ++asked;
                if (SearchUiConstraints(image, f1, a, f2, b) !=
                    psui::store::SearchUiConstraintsLinear(image, f1, a, f2, b)) {
                    ADD_FAILURE() << "features " << f1 << "/" << f2 << " options " << a << "/" << b;
                    return asked;
                }
            }
    }
    // Whole sheets, document and installable questions, under two sets of selections.
    const CONSTRAINTINDEX* index = image->pConstraintIndex;
    std::vector<BYTE> doc(image->cGroups + 1), inst(image->cInstallableGroups + 1);
    PpdDefaultDocumentStickyFeatures(image, doc.data());
    PpdDefaultPrinterStickyFeatures(image, inst.data());
    for (int round = 0; round < 2; ++round) {
        for (WORD f = 0; f < image->cGroups + image->cInstallableGroups; ++f) {
            const bool installable = f >= image->cGroups;
            const WORD number = installable ? static_cast<WORD>(f - image->cGroups) : f;
            for (WORD o = 0; o < OptionCount(image, f); ++o) {
                const BYTE* d = installable ? nullptr : doc.data();
                const DWORD withIndex = PpdFeatureConstrained(image, inst.data(), d, number, o);
                image->pConstraintIndex = nullptr;
                const DWORD walked = PpdFeatureConstrained(image, inst.data(), d, number, o);
                image->pConstraintIndex = index;
                ++asked;
                if (withIndex != walked) {
                    ADD_FAILURE() << "feature " << f << " option " << o << ": " << withIndex << " vs " << walked;
                    return asked;
                }
            }
        }
        // Shift every selection to its next option (0xFF where there is none).
        for (WORD f = 0; f < image->cGroups; ++f)
            doc[f] = OptionCount(image, f) > 1u ? static_cast<BYTE>((doc[f] + 1) % OptionCount(image, f)) : 0xFF;
        for (WORD i = 0; i < image->cInstallableGroups; ++i) {
            const DWORD n = OptionCount(image, static_cast<WORD>(image->cGroups + i));
            inst[i] = n > 1 ? static_cast<BYTE>((inst[i] + 1) % n) : 0xFF;
        }
    }
    return asked;
}

class PpdCorpus : public ::testing::TestWithParam<fs::path> {};

TEST_P(PpdCorpus, PacksVerifiesAndItsIndexAgreesWithTheWalk) {
    const fs::path& source = GetParam();
    psui::test::TempDir temp;
    const fs::path copy = temp.path() / source.filename();
    fs::copy_file(source, copy);
    const std::u16string path = copy.u16string();
    ImagePtr parsed;
    {
        psui::platform::threads::CriticalSectionLock lock(&psuiSemaphore);
        parsed.reset(PpdCreate(path.c_str()));
    }
    if (!parsed) GTEST_SKIP() << "the parser refuses this PPD";
    const psui::store::PackedPpd stored = GetBinaryPpdData(path.c_str());
    ASSERT_FALSE(stored.empty()) << "no valid binary PPD file written";
    std::string error;
    ImagePtr reloaded(UnpackPpdData(stored, &error));
    ASSERT_TRUE(reloaded) << error;
    EXPECT_EQ(reloaded->cGroups, parsed->cGroups);
    EXPECT_EQ(reloaded->pConstraintArray->wCount, parsed->pConstraintArray->wCount);
    CompareIndexWithWalk(reloaded.get());
}

std::string TestName(const ::testing::TestParamInfo<fs::path>& info) {
    std::string name = info.param.stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name + "_" + std::to_string(info.index);
}

// The demo PPD, whose constraint array is in file order, and the same image
// with its array ordered by ruling feature, which the index builds from in one pass.
TEST(ConstraintIndex, AgreesWithTheWalkForArraysInAnyOrder) {
    psui::test::TempDir temp;
    const fs::path copy = temp.path() / "demo.ppd";
    fs::copy_file(psui::test::SamplePpd(), copy);
    const std::u16string path = copy.u16string();
    ImagePtr image;
    {
        psui::platform::threads::CriticalSectionLock lock(&psuiSemaphore);
        image.reset(PpdCreate(path.c_str()));
    }
    ASSERT_TRUE(image);
    ASSERT_GT(CompareIndexWithWalk(image.get()), 0u);

    UICONSTRAINTARRAY& array = *image->pConstraintArray;
    std::stable_sort(array.Entries(), array.Entries() + array.wCount,
                     [](const UICONSTRAINTENTRY& a, const UICONSTRAINTENTRY& b) { return a.wFeature1 < b.wFeature1; });
    const DWORD cFeatures = image->cGroups + image->cInstallableGroups;
    DWORD cOptions = 0;
    for (WORD f = 0; f < cFeatures; ++f) cOptions += OptionCount(image.get(), f);
    // A slot of its own, so that the tables are built from the reordered array.
    const CONSTRAINTINDEX ordered{cFeatures, cOptions, array.wCount, {nullptr}};
    const CONSTRAINTINDEX* original = image->pConstraintIndex;
    image->pConstraintIndex = &ordered;
    EXPECT_GT(CompareIndexWithWalk(image.get()), 0u);
    image->pConstraintIndex = original;
    psui::store::FreeConstraintTables(&ordered);
}

// Without a corpus there is nothing to instantiate.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PpdCorpus);
INSTANTIATE_TEST_SUITE_P(Corpus, PpdCorpus, ::testing::ValuesIn(CorpusFiles()), TestName);

}  // namespace
