// The conversion entry point is called from C: an allocation failure inside
// it must come back as a failure with the memory reason, never as an
// exception.
#include "alloc_failure.h"
#include "devmode/devmode.h"
#include "devmode_fixture.h"

#include <gtest/gtest.h>

namespace {

using psui::test::devmode::AllocationsFail;
using psui::test::devmode::RawRecord;

TEST(DrvConvertDevMode, AllocationFailureIsAFailureNotAnException) {
    RawRecord in(220, 868, 0x0401);
    RawRecord out(0, 0, 0, 0, 0, false, 300);
    LONG cb = 300;
    SetLastError(0);
    BOOL ok = TRUE;
    bool threw = false;
    {
        AllocationsFail failing;
        try {
            ok = DrvConvertDevMode(nullptr, in.dm(), out.dm(), &cb, CDM_CONVERT351);
        } catch (...) {
            threw = true;
        }
    }
    EXPECT_FALSE(threw);
    EXPECT_FALSE(ok);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
}

}  // namespace
