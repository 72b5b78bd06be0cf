// Root collation of UTF-8 texts: where it orders otherwise than the bytes do,
// and the same collator on every call of a thread.
#include "platform/text/collation.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using psui::platform::text::CompareByRootCollation;

int Sign(std::optional<int> compared) { return !compared ? 99 : (*compared > 0) - (*compared < 0); }

TEST(RootCollation, OrdersAsPeopleReadNotAsBytes) {
    struct Case {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"apple", "Banana", -1},          // case second: bytes put "B" first
        {"a", "A", -1},                   // lower before upper at the last level
        {"\xC3\xA9t\xC3\xA9", "ete", 1},  // "été" after its unaccented form
        {"\xC3\xA9t\xC3\xA9", "f", -1},   // ... and before the next letter
        {"9", "10", -1},                  // digits by their numeric value
        {"Custom Label 2", "Custom Label 10", -1},
        {"Letter", "Letter", 0},
        {"", "A", -1},
        {"A\xFF", "A\xFF", 0},  // ill-formed UTF-8 still compares
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(CompareByRootCollation(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(Sign(CompareByRootCollation(c.b, c.a)), -c.sign) << c.b << " vs " << c.a;
    }
}

TEST(RootCollation, EveryThreadHasOne) {
    std::optional<int> other;
    std::thread([&] { other = CompareByRootCollation("apple", "Banana"); }).join();
    ASSERT_TRUE(other.has_value());
    EXPECT_LT(*other, 0);
    EXPECT_LT(*CompareByRootCollation("apple", "Banana"), 0);
}

}  // namespace
