// Helpers shared by the fuzz targets: a scratch directory for inputs that the
// module only reads from files, UTF-16 paths, a heap meter that turns "parsing
// uses a small multiple of the input" into a checked claim, and walkers that
// read every byte a PPD object or image claims to hold, so that a dangling or
// unterminated reference shows up under AddressSanitizer.
#pragma once

#include <sanitizer/allocator_interface.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "ppd/ppdobj.h"

namespace psui::fuzz {

// Stops the run the way a sanitizer would, with a one-line reason.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "psui fuzz check failed: %s\n", what);
    std::abort();
}

// One directory per fuzzer process, removed at exit; in memory when the
// system offers it, since some targets write files for every input.
inline const std::filesystem::path& ScratchDir() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path base = std::filesystem::temp_directory_path();
        if (std::getenv("TMPDIR") == nullptr && access("/dev/shm", W_OK) == 0) base = "/dev/shm";
        std::string templ = (base / "psui-fuzz-XXXXXX").string();
        if (mkdtemp(templ.data()) == nullptr) Fail("mkdtemp");
        std::filesystem::path made = templ;
        static std::filesystem::path removeAtExit;
        removeAtExit = made;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(removeAtExit, ec);
        });
        return made;
    }();
    return dir;
}

// Replaces the file's content with the bytes (write to a temp name, rename),
// as a store would, so that readers never see a half-written input.
inline void WriteFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::string tmp = path.string() + ".tmp";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) Fail("open scratch file");
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) Fail("write scratch file");
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    if (rename(tmp.c_str(), path.c_str()) != 0) Fail("rename scratch file");
}

// Scratch and seed paths are ASCII.
inline std::u16string Utf16Path(const std::filesystem::path& path) {
    std::string narrow = path.string();
    return std::u16string(narrow.begin(), narrow.end());
}

inline bool ReadLine(std::FILE* in, std::string& line) {
    line.clear();
    for (int c; (c = std::fgetc(in)) != EOF;) {
        if (c == '\n') return true;
        line.push_back(static_cast<char>(c));
    }
    return !line.empty();
}

// Peak of live heap bytes between Start() and Peak(), from the sanitizer's
// allocation hooks. Only one meter is active at a time (fuzzers run one input
// per process at a time).
class HeapMeter {
public:
    static void Start() {
        Install();
        live_ = 0;
        peak_ = 0;
        active_ = true;
    }
    static std::size_t Stop() {
        active_ = false;
        return peak_;
    }

private:
    static void Install() {
        static bool installed = false;
        if (installed) return;
        installed = true;
        __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
    }
    static void OnMalloc(const volatile void*, std::size_t size) {
        if (!active_) return;
        live_ += static_cast<long long>(size);
        if (live_ > static_cast<long long>(peak_)) peak_ = static_cast<std::size_t>(live_);
    }
    static void OnFree(const volatile void* p) {
        if (!active_ || p == nullptr) return;
        live_ -= static_cast<long long>(__sanitizer_get_allocated_size(const_cast<const void*>(p)));
    }
    static inline bool active_ = false;
    static inline long long live_ = 0;  // may dip below 0 when older blocks are freed
    static inline std::size_t peak_ = 0;
};

// Reads every byte of a string; the sum keeps the reads from being optimised away.
inline std::size_t Touch(const char* s) {
    if (s == nullptr) return 0;
    volatile std::size_t sum = 0;
    for (; *s != 0; ++s) sum = sum + static_cast<unsigned char>(*s);
    return sum;
}
inline std::size_t Touch(const WCHAR* s) {
    if (s == nullptr) return 0;
    volatile std::size_t sum = 0;
    for (; *s != 0; ++s) sum = sum + *s;
    return sum;
}

inline void TouchOption(const UIOPTION* opt, WORD wIndex) {
    Touch(opt->pstrName);
    Touch(opt->pstrXlation);
    Touch(opt->pstrInvocation);
    if (wIndex == UIGRP_PAGESIZE) {
        Touch(static_cast<const MEDIAOPTION*>(opt)->pstrPageRegion);
    } else if (wIndex == UIGRP_RESOLUTION) {
        Touch(static_cast<const RESOPTION*>(opt)->pstrResReserved);
        Touch(static_cast<const RESOPTION*>(opt)->pstrSetResolution);
    }
}

// Walks what both forms of a PPD share: header strings, groups with their
// options, device fonts. `parsed` says whether pstrDefault is still a string
// (a parsed object) or a number (an unpacked image).
inline void TouchPpdCommon(const PPDOBJ* ppd, bool parsed) {
    Touch(ppd->pwstrPpdFile);
    for (const char* s : {ppd->pstrNickName, ppd->pstrPassword, ppd->pstrExitServer,
                          ppd->pstrCustomPageSize, ppd->pstrReserved1, ppd->pstrReserved2,
                          ppd->pstrReserved3})
        Touch(s);
    for (const UIGROUP* g = ppd->pUiGroups; g != nullptr; g = g->pNext) {
        Touch(g->pstrName);
        Touch(g->pstrXlation);
        if (parsed) Touch(g->pstrDefault);
        for (const UIOPTION* o = g->pOptions; o != nullptr; o = o->pNext) TouchOption(o, g->wIndex);
    }
    for (WORD i = 0; i < MAX_BUILTIN_GROUPS; ++i)
        if (ppd->apBuiltinGroups[i] != nullptr) Touch(ppd->apBuiltinGroups[i]->pstrName);
    for (const DEVFONT* f = ppd->pDevFonts; f != nullptr; f = f->pNext) {
        Touch(f->pstrName);
        Touch(f->pstrXlation);
    }
}

// A parsed object: order dependencies and constraints are still lists.
inline void TouchParsedPpd(const PPDOBJ* ppd) {
    TouchPpdCommon(ppd, true);
    for (const ORDERDEP* d = ppd->pOrderDeps; d != nullptr; d = d->pNext) {
        Touch(d->pstrFeature);
        Touch(d->pstrOption);
    }
    for (const UICONSTRAINT* c = ppd->pConstraints; c != nullptr; c = c->pNext) {
        for (const char* s : {c->pstrFeature1, c->pstrOption1, c->pstrFeature2, c->pstrOption2}) Touch(s);
    }
}

// An unpacked image: the two index arrays (a count, then fixed-size
// entries), read whole at their stored stride.
inline void TouchIndexArray(const void* array, std::size_t entrySize) {
    if (array == nullptr) return;
    const auto* bytes = static_cast<const std::uint8_t*>(array);
    std::size_t count = static_cast<std::size_t>(bytes[0]) | static_cast<std::size_t>(bytes[1]) << 8;
    volatile std::uint8_t sum = 0;
    for (std::size_t i = 0; i < 4 + count * entrySize; ++i) sum = sum + bytes[i];
}

inline void TouchImage(const PPDOBJ* ppd) {
    TouchPpdCommon(ppd, false);
    TouchIndexArray(ppd->pOrderDepArray, CB_ORDERDEPENTRY);
    TouchIndexArray(ppd->pConstraintArray, CB_UICONSTRAINTENTRY);
}

}  // namespace psui::fuzz
