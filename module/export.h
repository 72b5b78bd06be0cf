// Marks the module's entry points: C names, visible from libpsui.so (which is
// otherwise built with hidden visibility), as the platform's callers expect.
#pragma once

#define PSUI_EXPORT extern "C" __attribute__((visibility("default")))
