// The conversion entry point is called from C: an allocation failure inside
// it must come back as a failure with the memory reason, never as an
// exception. Allocations of this test binary can be made to fail on the
// calling thread.
#include "devmode/devmode.h"
#include "devmode_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {
thread_local bool gFailAllocations = false;

void* Allocate(std::size_t n) noexcept {
    if (gFailAllocations) return nullptr;
    return std::malloc(n != 0 ? n : 1);
}
}  // namespace

void* operator new(std::size_t n) {
    if (void* p = Allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using devmode_test::RawRecord;

TEST(DrvConvertDevMode, AllocationFailureIsAFailureNotAnException) {
    RawRecord in(220, 868, 0x0401);
    RawRecord out(0, 0, 0, 0, 0, false, 300);
    LONG cb = 300;
    SetLastError(0);
    BOOL ok = TRUE;
    bool threw = false;
    gFailAllocations = true;
    try {
        ok = DrvConvertDevMode(nullptr, in.dm(), out.dm(), &cb, CDM_CONVERT351);
    } catch (...) {
        threw = true;
    }
    gFailAllocations = false;
    EXPECT_FALSE(threw);
    EXPECT_FALSE(ok);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
}

}  // namespace
