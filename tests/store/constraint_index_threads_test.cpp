// Threads that share one unpacked image (as the PPD cache's holders do, with
// no lock) ask their first constraint questions at the same moment: one
// build of the index is published and the others' copies are freed, every
// thread ends up with the same tables, and every answer is the walk's.
#include "store/constraint_index.h"
#include "store/ppd_queries.h"
#include "tests/store/ppd_builder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace psui::test::store;

namespace {

// Document features with a "None" or "False" option among others (the
// switched-off options the index flags), installable ones, and a few hundred
// constraints between them, some naming no option: enough for the builds of
// several threads to overlap.
psui::store::PackedPpd SharedFixture() {
    PpdBuilder b(u"/drivers/shared.ppd");
    std::vector<std::vector<const char*>> options;
    const char* doc[] = {"None", "Low", "Mid", "High", "False"};
    const char* inst[] = {"True", "False"};
    std::vector<std::string> names;
    for (int f = 0; f < 10; ++f) names.push_back("Doc" + std::to_string(f));
    for (int f = 0; f < 4; ++f) names.push_back("Inst" + std::to_string(f));
    for (int f = 0; f < 14; ++f) {
        const bool installable = f >= 10;
        UIGROUP* g = b.Group(names[f].c_str(), UIGRP_GENERIC, installable, installable ? "False" : "Low");
        options.emplace_back();
        const int n = installable ? 2 : 2 + f % 4;
        for (int o = 0; o < n; ++o) {
            const char* name = installable ? inst[o] : doc[(o + f) % 5];
            b.Option(g, name);
            options.back().push_back(name);
        }
    }
    std::mt19937 rng(7);
    for (int k = 0; k < 400; ++k) {
        const std::size_t f1 = rng() % 14, f2 = rng() % 14;
        if (f1 == f2) continue;
        const char* o1 = rng() % 5 == 0 ? nullptr : options[f1][rng() % options[f1].size()];
        const char* o2 = rng() % 5 == 0 ? nullptr : options[f2][rng() % options[f2].size()];
        b.Constraint(names[f1].c_str(), o1, names[f2].c_str(), o2);
    }
    return b.Pack();
}

struct Question {
    WORD f1, o1, f2, o2;
};

TEST(ConstraintIndexThreads, FirstQuestionsFromManyThreadsShareOneIndexAndAnswerAsTheWalk) {
    const psui::store::PackedPpd packed = SharedFixture();
    std::string error;
    ImagePtr walk(UnpackPpdData(packed, &error));
    ASSERT_TRUE(walk) << error;
    walk->pConstraintIndex = nullptr;  // the reference answers come from the walk
    const WORD cFeatures = static_cast<WORD>(walk->cGroups + walk->cInstallableGroups);
    ASSERT_GT(walk->pConstraintArray->wCount, 300);

    std::vector<Question> questions;
    std::vector<BOOL> expected;
    for (WORD f1 = 0; f1 < cFeatures; ++f1)
        for (WORD f2 = 0; f2 < cFeatures; ++f2)
            for (DWORD o1 = 0; o1 <= OptionCount(walk.get(), f1); ++o1)
                for (DWORD o2 = 0; o2 <= OptionCount(walk.get(), f2); ++o2) {
                    const WORD a = o1 == OptionCount(walk.get(), f1) ? ANY_OPTION : static_cast<WORD>(o1);
                    const WORD c = o2 == OptionCount(walk.get(), f2) ? ANY_OPTION : static_cast<WORD>(o2);
                    questions.push_back({f1, a, f2, c});
                    expected.push_back(psui::store::SearchUiConstraintsLinear(walk.get(), f1, a, f2, c));
                }
    std::vector<BYTE> doc(walk->cGroups), inst(walk->cInstallableGroups);
    PpdDefaultDocumentStickyFeatures(walk.get(), doc.data());
    PpdDefaultPrinterStickyFeatures(walk.get(), inst.data());
    std::vector<DWORD> expectedSheet;
    for (WORD f = 0; f < walk->cGroups; ++f)
        for (WORD o = 0; o < OptionCount(walk.get(), f); ++o)
            expectedSheet.push_back(PpdFeatureConstrained(walk.get(), inst.data(), doc.data(), f, o));

    constexpr int kThreads = 8, kRounds = 12;
    for (int round = 0; round < kRounds; ++round) {
        ImagePtr shared(UnpackPpdData(packed));
        ASSERT_TRUE(shared);
        ASSERT_EQ(psui::store::BuiltConstraintIndex(shared.get()), nullptr);
        std::latch start(kThreads);
        std::atomic<int> wrong{0};
        std::vector<const psui::store::ConstraintTables*> seen(kThreads, nullptr);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                // A third of the threads first ask for the index itself
                // (a loser must get the winner's), a third start with a
                // sheet question, the rest with pairs at their own place in the list.
                if (t % 3 == 0) seen[t] = psui::store::ConstraintIndex(shared.get());
                if (t % 3 == 1) {
                    std::size_t k = 0;
                    for (WORD f = 0; f < shared->cGroups; ++f)
                        for (WORD o = 0; o < OptionCount(shared.get(), f); ++o, ++k)
                            if (PpdFeatureConstrained(shared.get(), inst.data(), doc.data(), f, o) != expectedSheet[k])
                                ++wrong;
                }
                const std::size_t from = questions.size() * static_cast<std::size_t>(t) / kThreads;
                for (std::size_t i = 0; i < questions.size(); ++i) {
                    const std::size_t k = (from + i) % questions.size();
                    const Question& q = questions[k];
                    if (SearchUiConstraints(shared.get(), q.f1, q.o1, q.f2, q.o2) != expected[k]) ++wrong;
                }
            });
        for (std::thread& th : threads) th.join();
        EXPECT_EQ(wrong.load(), 0) << "round " << round;
        const psui::store::ConstraintTables* published = psui::store::BuiltConstraintIndex(shared.get());
        ASSERT_NE(published, nullptr);
        for (int t = 0; t < kThreads; t += 3) EXPECT_EQ(seen[t], published) << "round " << round << ", thread " << t;
    }
}

}  // namespace
