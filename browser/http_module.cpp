// Loads the HTTP server module on first use: from the process itself when a
// program links it (the tests), else from the file beside the program.
#include "browser/http_server.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <mutex>
#include <stdexcept>

namespace psui::browser {
namespace {

using StartFunction = decltype(&psui_start_http_server);

constexpr const char* kModuleFile = "libpsui_http.so";
constexpr const char* kEntry = "psui_start_http_server";

// The folder of the running program, with its links resolved.
std::string ProgramFolder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    std::string program(path, static_cast<std::size_t>(n));
    const auto slash = program.rfind('/');
    return slash == std::string::npos ? std::string() : program.substr(0, slash);
}

StartFunction LoadEntry(std::string& error) {
    if (void* linked = dlsym(RTLD_DEFAULT, kEntry)) return reinterpret_cast<StartFunction>(linked);
    const std::string folder = ProgramFolder();
    if (folder.empty()) {
        error = "can't find the program's folder";
        return nullptr;
    }
    const std::string file = folder + "/" + kModuleFile;
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* why = dlerror();
        error = why != nullptr ? why : file + ": can't load";
        return nullptr;
    }
    // Loaded for good: the library's threads and handlers live until exit.
    if (void* entry = dlsym(module, kEntry)) return reinterpret_cast<StartFunction>(entry);
    error = file + ": no " + kEntry;
    return nullptr;
}

}  // namespace

std::unique_ptr<HttpServer> StartHttpServer(HttpRoutes& routes, const HttpLimits& limits) {
    static std::once_flag once;
    static StartFunction start = nullptr;
    static std::string loadError;
    std::call_once(once, [] { start = LoadEntry(loadError); });
    if (start == nullptr) throw std::runtime_error("the HTTP server module: " + loadError);
    std::string error;
    HttpServer* server = start(&routes, &limits, &error);
    if (server == nullptr) throw std::runtime_error(error);
    return std::unique_ptr<HttpServer>(server);
}

}  // namespace psui::browser
