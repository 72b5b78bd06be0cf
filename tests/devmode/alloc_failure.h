// Allocation failure on demand: while an AllocationsFail lives, every
// operator new of this test binary on the calling thread fails.
#pragma once

namespace psui::test::devmode {

class AllocationsFail {
public:
    AllocationsFail();
    ~AllocationsFail();
    AllocationsFail(const AllocationsFail&) = delete;
    AllocationsFail& operator=(const AllocationsFail&) = delete;
};

}  // namespace psui::test::devmode
