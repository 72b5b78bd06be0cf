// Running out of memory in the merge: FALSE, and the record as it was.
#include "alloc_failure.h"
#include "devmode/devmode.h"
#include "ppd_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using psui::test::devmode::AllocationsFail;
using psui::test::devmode::PpdFixture;

// Selections of another PPD are re-defaulted, which for a PPD with more
// features than the record holds needs memory.
TEST(ValidateSetDevMode, OutOfMemoryLeavesTheRecordUnchanged) {
    PpdFixture f;
    f.AddGenericFeatures(70);
    DRVDEVMODE dm;
    SetDefaultDevMode(&dm, nullptr, f.ppd(), FALSE);
    DRVDEVMODE in = dm;
    in.dmPublic.dmCopies = 5;
    in.dmPrivate.nupRows = 4;
    in.dmPrivate.wChecksum = static_cast<WORD>(dm.dmPrivate.wChecksum + 1);

    DRVDEVMODE before = dm;
    BOOL ok = TRUE;
    bool threw = false;
    {
        AllocationsFail failing;
        try {
            ok = ValidateSetDevMode(&dm, &in.dmPublic, sizeof(in), f.ppd());
        } catch (...) {
            threw = true;
        }
    }
    EXPECT_FALSE(threw);
    EXPECT_FALSE(ok);
    EXPECT_EQ(std::memcmp(&dm, &before, sizeof(dm)), 0);

    ASSERT_TRUE(ValidateSetDevMode(&dm, &in.dmPublic, sizeof(in), f.ppd()));
    EXPECT_EQ(dm.dmPublic.dmCopies, 5);
    EXPECT_EQ(dm.dmPrivate.nupRows, 4u);
}

}  // namespace
