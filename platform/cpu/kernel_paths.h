// Which path the vector kernels take. Each kernel with a vector path (the
// tokenizer's scans, the checksum's folding, the constraint index's keys and
// range checks, the binary PPD file's name scans) keeps its portable path
// beside it, and both give the same answers. PSUI_SCALAR=1 in the
// environment makes every kernel take its portable path, so that the tests
// run both paths on any machine that has the vector one.
#pragma once

#include <atomic>

namespace psui::platform::cpu {

namespace detail {
extern std::atomic<bool> g_portableOnly;  // set from PSUI_SCALAR when the module loads
}

// Whether the kernels must take their portable paths. A relaxed load: it is
// asked on every scan.
inline bool PortablePathsOnly() { return detail::g_portableOnly.load(std::memory_order_relaxed); }

// For tests that compare the two paths in one process; not while another
// thread runs a kernel whose two halves must agree.
void ForcePortablePaths(bool on);

}  // namespace psui::platform::cpu
