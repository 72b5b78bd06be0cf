/*
 * Thin wrappers over the dynamic loader's open, close and lookup.
 */
#include "platform/module/system_library.h"

#include <dlfcn.h>

namespace psui::platform::module {

// RTLD_NOW makes unresolved functions fail here, not when first called.
void* LoadSystemLibrary(const char* soname) { return dlopen(soname, RTLD_NOW | RTLD_LOCAL); }

void ReleaseSystemLibrary(void* library) {
    if (library != nullptr) dlclose(library);
}

void* FindEntry(void* library, const char* name) { return dlsym(library, name); }

}  // namespace psui::platform::module
