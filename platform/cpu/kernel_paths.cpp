// The PSUI_SCALAR switch, read once when the module loads.
#include "platform/cpu/kernel_paths.h"

#include <cstdlib>
#include <cstring>

namespace psui::platform::cpu {

namespace {

bool SwitchSet() {
    const char* value = std::getenv("PSUI_SCALAR");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

}  // namespace

namespace detail {
std::atomic<bool> g_portableOnly{SwitchSet()};
}

void ForcePortablePaths(bool on) { detail::g_portableOnly.store(on, std::memory_order_relaxed); }

}  // namespace psui::platform::cpu
