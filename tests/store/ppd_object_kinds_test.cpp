// The two kinds of PPD object are released by their own delete functions
// only: a parsed object frees its arena, an image its one block. Swapping the
// calls would leak or free inside an arena, so debug builds stop on it.
#include "ppd/ppdobj.h"
#include "store/ppd_image.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

psui::ppd::ParsedPpdPtr ParseSample() {
    const std::u16string path = psui::test::SamplePpd().u16string();
    return psui::ppd::ParsedPpdPtr(PPDOBJ_Create(path.c_str()));
}

psui::store::PpdImagePtr ImageOfSample() {
    const std::u16string path = psui::test::SamplePpd().u16string();
    return psui::store::PpdImagePtr(psui::store::PpdLoadImage(path.c_str(), false));
}

TEST(PpdObjectKinds, EachHandleReleasesItsOwnKind) {
    psui::ppd::ParsedPpdPtr parsed = ParseSample();
    ASSERT_NE(parsed, nullptr);
    EXPECT_NE(parsed->pHeap, nullptr);
    psui::store::PpdImagePtr image = ImageOfSample();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pHeap, nullptr);
    PPDOBJ_Delete(nullptr);
    PpdDelete(nullptr);
}

#ifndef NDEBUG
TEST(PpdObjectKindsDeathTest, DeleteFunctionsRefuseTheOtherKind) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            psui::store::PpdImagePtr image = ImageOfSample();
            PPDOBJ_Delete(image.get());
        },
        "PPDOBJ_Delete given a PPD image");
    EXPECT_DEATH(
        {
            psui::ppd::ParsedPpdPtr parsed = ParseSample();
            PpdDelete(parsed.get());
        },
        "PpdDelete given a parsed PPD object");
}
#endif

}  // namespace
