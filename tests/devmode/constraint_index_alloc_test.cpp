// The first constraint question on an image builds its index; when there is
// no memory for the build, questions are answered by the walk, with the same
// answers, nothing is left half-built, and a later question builds the
// index. Here because this test binary can make allocations fail
// (alloc_failure.h).
#include "alloc_failure.h"
#include "store/constraint_index.h"
#include "store/ppd_queries.h"
#include "tests/store/ppd_builder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using psui::test::devmode::AllocationsFail;
using psui::test::store::PpdBuilder;

TEST(ConstraintIndexAllocFailure, QuestionsAnswerByTheWalkUntilTheIndexFits) {
    PpdBuilder b;
    UIGROUP* duplex = b.Group("Duplex", UIGRP_DUPLEX, false, "None");
    b.Option(duplex, "None");
    b.Option(duplex, "DuplexNoTumble");
    b.Option(duplex, "DuplexTumble");
    UIGROUP* unit = b.Group("Option1", UIGRP_GENERIC, true, "False");
    b.Option(unit, "True");
    b.Option(unit, "False");
    b.Constraint("Option1", "False", "Duplex", "DuplexNoTumble");
    b.Constraint("Option1", "False", "Duplex", nullptr);
    b.Constraint("Duplex", "DuplexTumble", "Option1", "False");
    psui::test::store::ImagePtr image = b.Image();
    ASSERT_TRUE(image);

    // Every pair of features and options (the last of each feature standing
    // for "no option"), then the sheet question for each duplex option.
    struct Question {
        WORD f1, o1, f2, o2;
    };
    const WORD counts[] = {3, 2};
    std::vector<Question> questions;
    for (WORD f1 = 0; f1 < 2; ++f1)
        for (WORD f2 = 0; f2 < 2; ++f2)
            for (WORD o1 = 0; o1 <= counts[f1]; ++o1)
                for (WORD o2 = 0; o2 <= counts[f2]; ++o2)
                    questions.push_back({f1, o1 == counts[f1] ? ANY_OPTION : o1, f2,
                                         o2 == counts[f2] ? ANY_OPTION : o2});
    const BYTE installed[] = {1}, document[] = {0};
    std::vector<BOOL> answers(questions.size());
    DWORD sheet[3] = {};
    const psui::store::ConstraintTables* builtMeanwhile = nullptr;
    {
        AllocationsFail failing;
        for (std::size_t k = 0; k < questions.size(); ++k) {
            const Question& q = questions[k];
            answers[k] = SearchUiConstraints(image.get(), q.f1, q.o1, q.f2, q.o2);
        }
        for (WORD o = 0; o < 3; ++o) sheet[o] = PpdFeatureConstrained(image.get(), installed, document, 0, o);
        builtMeanwhile = psui::store::BuiltConstraintIndex(image.get());
    }
    EXPECT_EQ(builtMeanwhile, nullptr);
    for (std::size_t k = 0; k < questions.size(); ++k) {
        const Question& q = questions[k];
        EXPECT_EQ(answers[k], psui::store::SearchUiConstraintsLinear(image.get(), q.f1, q.o1, q.f2, q.o2))
            << q.f1 << "/" << q.o1 << " " << q.f2 << "/" << q.o2;
    }
    // The unit not installed rules out both duplex modes, not "None".
    const DWORD byMissingUnit = CONSTRAINT_INSTALLABLE | (1u << CONSTRAINT_FEATURE_SHIFT) | 1u;
    EXPECT_EQ(sheet[0], 0u);
    EXPECT_EQ(sheet[1], byMissingUnit);
    EXPECT_EQ(sheet[2], byMissingUnit);

    ASSERT_NE(psui::store::ConstraintIndex(image.get()), nullptr);
    for (std::size_t k = 0; k < questions.size(); ++k) {
        const Question& q = questions[k];
        EXPECT_EQ(SearchUiConstraints(image.get(), q.f1, q.o1, q.f2, q.o2), answers[k]);
    }
    for (WORD o = 0; o < 3; ++o) EXPECT_EQ(PpdFeatureConstrained(image.get(), installed, document, 0, o), sheet[o]);
}

}  // namespace
