// The replaceable allocation functions of this test binary, failing on the
// calling thread while an AllocationsFail lives. Deallocation matches the
// replaced allocation (malloc/free).
#include "alloc_failure.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool gFailAllocations = false;

void* Allocate(std::size_t n) noexcept {
    if (gFailAllocations) return nullptr;
    return std::malloc(n != 0 ? n : 1);
}

}  // namespace

namespace psui::test::devmode {

AllocationsFail::AllocationsFail() { gFailAllocations = true; }
AllocationsFail::~AllocationsFail() { gFailAllocations = false; }

}  // namespace psui::test::devmode

void* operator new(std::size_t n) {
    if (void* p = Allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
// The array forms too: a sanitizer's runtime defines them on its own, not
// through the single-object forms above.
void* operator new[](std::size_t n) {
    if (void* p = Allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
