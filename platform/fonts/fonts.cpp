// Font enumeration over fontconfig. Each device context holds a sorted
// snapshot of the installed faces, so that a change of fonts never shows
// under a running enumeration. The snapshots come from one configuration
// kept for the process and loaded again as soon as it no longer describes
// what fontconfig would load now (see KeptConfig), so that a later change of
// fonts or of FONTCONFIG_FILE still shows in the next context.
#include "platform/fonts/fonts.h"

#include <unicode/ustring.h>

#include "platform/fonts/fontconfig_library.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

// Lists the installed fonts and reports them to a callback as GDI structures. GetDC builds a face
// list and files it under a new handle, EnumFontFamiliesW walks the list of that handle, and
// ReleaseDC drops it. contextsLock guards the table of contexts; the lists are const and shared,
// so an enumeration reads its list without the lock.
struct HDC__ {};

namespace {

using psui::platform::fonts::Fontconfig;
using psui::platform::fonts::FontconfigLibrary;

struct Face {
    std::string family;
    std::string style;
    std::string fullName;
    DWORD fontType = 0;
    int weight = FC_WEIGHT_REGULAR;  // fontconfig's scale, for the order
    int openTypeWeight = 400;        // the platform's (100 to 900), for the caller
    int slant = FC_SLANT_ROMAN;
    int width = FC_WIDTH_NORMAL;
    bool monospaced = false;

    // Family comes first so that a family's faces stand together, which EnumFontFamiliesW relies
    // on. fontType and monospaced take no part, so faces that differ only there count as one.
    auto Key() const { return std::tie(family, weight, slant, width, style, fullName); }
};

using FaceList = std::vector<Face>;

struct DeviceContext {
    // Only its address matters: it is the HDC. Being on the heap, it keeps that address when the
    // context moves into the table.
    std::unique_ptr<HDC__> handle = std::make_unique<HDC__>();
    std::shared_ptr<const FaceList> faces;
};

std::mutex contextsLock;
// Callers hold contextsLock while they use the table.
std::unordered_map<HDC, DeviceContext>& Contexts() {
    static std::unordered_map<HDC, DeviceContext> contexts;
    return contexts;
}

// Copies the pointer under the lock, so the list outlives a ReleaseDC that follows. Null for an
// unknown handle.
std::shared_ptr<const FaceList> FacesOf(HDC hdc) {
    std::lock_guard<std::mutex> guard(contextsLock);
    auto it = Contexts().find(hdc);
    return it == Contexts().end() ? nullptr : it->second.faces;
}

std::string StringOf(const FontconfigLibrary& fc, FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    if (fc.PatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr) return {};
    return reinterpret_cast<const char*>(value);
}

int IntegerOf(const FontconfigLibrary& fc, FcPattern* pattern, const char* object, int fallback) {
    int value = 0;
    return fc.PatternGetInteger(pattern, object, 0, &value) == FcResultMatch ? value : fallback;
}

DWORD FontTypeOf(const FontconfigLibrary& fc, FcPattern* pattern) {
    if (StringOf(fc, pattern, FC_FONTFORMAT) == "TrueType") return TRUETYPE_FONTTYPE;
    FcBool scalable = FcTrue;
    if (fc.PatternGetBool(pattern, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable) return RASTER_FONTTYPE;
    return 0;  // other outline formats: neither TrueType nor bitmap
}

// Deleters for fontconfig's objects, through the loaded library.
template <typename T, void (*FontconfigLibrary::*Destroy)(T*)>
struct Delete {
    void operator()(T* object) const { (Fontconfig()->*Destroy)(object); }
};
using ConfigPtr = std::unique_ptr<FcConfig, Delete<FcConfig, &FontconfigLibrary::ConfigDestroy>>;
using PatternPtr = std::unique_ptr<FcPattern, Delete<FcPattern, &FontconfigLibrary::PatternDestroy>>;
using ObjectSetPtr = std::unique_ptr<FcObjectSet, Delete<FcObjectSet, &FontconfigLibrary::ObjectSetDestroy>>;
using FontSetPtr = std::unique_ptr<FcFontSet, Delete<FcFontSet, &FontconfigLibrary::FontSetDestroy>>;

// What tells fontconfig where its configuration and fonts are.
constexpr const char* kConfigVariables[] = {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME",
                                            "XDG_CONFIG_HOME",  "XDG_DATA_HOME",   "XDG_CACHE_HOME"};

std::string ConfigEnvironment() {
    std::string values;
    for (const char* name : kConfigVariables) {
        const char* value = std::getenv(name);
        values += value == nullptr ? '0' : '1';  // unset is not empty
        if (value != nullptr) values += value;
        values += '\0';
    }
    return values;
}

bool Before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Each name of a fontconfig list, which is consumed.
template <typename Visit>
void ForEachName(const FontconfigLibrary& fc, FcStrList* list, Visit visit) {
    if (list == nullptr) return;
    while (const FcChar8* name = fc.StrListNext(list)) visit(reinterpret_cast<const char*>(name));
    fc.StrListDone(list);
}

// FcInitLoadConfigAndFonts without its last parse, that of the template
// directory's descriptions of the configuration snippets one may enable,
// which names no font and costs a third of the load. The whole call is left
// to do what the shortcut would do otherwise: with a debug level set, when
// fontconfig's own file is missing or broken (it falls back on a built-in
// configuration) and when the configuration names no cache directory (it
// adds its default ones).
ConfigPtr Load(const FontconfigLibrary& fc) {
    const char* debug = std::getenv("FC_DEBUG");
    if (debug == nullptr) {
        ConfigPtr config(fc.ConfigCreate());
        if (!config) return nullptr;
        FcChar8* own = fc.ConfigGetFilename(config.get(), nullptr);
        const bool found = own != nullptr;
        if (found) fc.StrFree(own);
        if (found && fc.ConfigParseAndLoad(config.get(), nullptr, FcTrue)) {
            bool cached = false;
            ForEachName(fc, fc.ConfigGetCacheDirs(config.get()), [&](const char*) { cached = true; });
            if (cached) return fc.ConfigBuildFonts(config.get()) ? std::move(config) : nullptr;
        }
    }
    return ConfigPtr(fc.InitLoadConfigAndFonts());
}

// The configuration device contexts list their fonts from, and the faces
// listed from it. Loading one parses some fifty XML files, so both are kept
// and loaded again only when fontconfig would now load something else: when
// the environment that locates its files has changed, or when one of the
// files and directories fontconfig lists as read for it (its configuration
// files and the directories they were found in, its font directories and the
// subdirectories found there) has appeared, gone or changed since the load
// began. That is FcConfigUptoDate's test made to the nanosecond: its whole
// seconds miss a font added in the second of the load, and it warns on
// stderr about times in the future. A configuration that fontconfig fell
// back on, its own file being missing or broken, is not kept, so that every
// device context reports the failure as it always has.
class KeptConfig {
public:
    // The configuration, loaded afresh when it no longer holds; null when
    // fontconfig can't be set up. Under the lock.
    FcConfig* Current(const FontconfigLibrary& fc) {
        std::string environment = ConfigEnvironment();
        if (config_ && kept_ && environment == environment_ && !Changed()) return config_.get();
        config_.reset();
        faces_.reset();
        watched_.clear();
        timespec started{};
        // The clock the kernel stamps files with, so that a change made
        // after this reading is never stamped before it.
        clock_gettime(CLOCK_REALTIME_COARSE, &started);
        config_ = Load(fc);
        kept_ = config_ && LoadedItsOwnFile(fc, config_.get());
        if (kept_) {
            ForEachName(fc, fc.ConfigGetConfigFiles(config_.get()), [&](const char* name) { Watch(name); });
            ForEachName(fc, fc.ConfigGetFontDirs(config_.get()), [&](const char* name) { Watch(name); });
            environment_ = std::move(environment);
            started_ = started;
        }
        return config_.get();
    }

    // The faces listed from the current configuration, if it was kept;
    // FcFontList on an unchanged configuration lists the same.
    std::shared_ptr<const FaceList> Faces() const { return faces_; }
    void SetFaces(std::shared_ptr<const FaceList> faces) {
        if (kept_) faces_ = std::move(faces);
    }

    // Drops the configuration and its faces (the next device context loads
    // one again). Under the lock.
    void Release() {
        config_.reset();
        faces_.reset();
        watched_.clear();
        kept_ = false;
    }

    std::mutex lock;

private:
    struct Watched {
        std::string path;
        bool existed;
    };

    // Whether the configuration file fontconfig looks for now is among those
    // it read, which the fallback's are not.
    static bool LoadedItsOwnFile(const FontconfigLibrary& fc, FcConfig* config) {
        FcChar8* own = fc.ConfigGetFilename(config, nullptr);
        if (own == nullptr) return false;
        bool found = false;
        ForEachName(fc, fc.ConfigGetConfigFiles(config), [&](const char* name) {
            found = found || std::strcmp(name, reinterpret_cast<const char*>(own)) == 0;
        });
        fc.StrFree(own);
        return found;
    }

    void Watch(const char* path) {
        struct stat st {};
        watched_.push_back({path, stat(path, &st) == 0});
    }

    bool Changed() const {
        for (const Watched& w : watched_) {
            struct stat st {};
            const bool exists = stat(w.path.c_str(), &st) == 0;
            if (exists != w.existed) return true;
            if (exists && !(Before(st.st_mtim, started_) && Before(st.st_ctim, started_))) return true;
        }
        return false;
    }

    ConfigPtr config_;
    std::string environment_;
    timespec started_{};
    std::vector<Watched> watched_;
    bool kept_ = false;  // else loaded for one listing only
    std::shared_ptr<const FaceList> faces_;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakChecked = true;
#elif defined(__has_feature)
constexpr bool kLeakChecked = __has_feature(address_sanitizer);
#else
constexpr bool kLeakChecked = false;
#endif

// Kept until the process ends, never destroyed: freeing a configuration at
// exit would only cost time. Under the leak checker it is released at exit:
// the checker can't follow how a live configuration refers to some of its
// blocks and would report them as leaked.
KeptConfig& Kept() {
    static KeptConfig* kept = [] {
        auto* config = new KeptConfig;
        if (kLeakChecked)
            std::atexit([] {
                KeptConfig& k = Kept();
                std::lock_guard<std::mutex> held(k.lock);
                k.Release();
            });
        return config;
    }();
    return *kept;
}

// The installed faces, sorted, each once; null when fontconfig fails.
std::shared_ptr<const FaceList> ListFaces() {
    const FontconfigLibrary* library = Fontconfig();
    if (library == nullptr) return nullptr;
    const FontconfigLibrary& fc = *library;
    KeptConfig& kept = Kept();
    std::lock_guard<std::mutex> guard(kept.lock);
    FcConfig* config = kept.Current(fc);
    if (config == nullptr) return nullptr;
    if (auto faces = kept.Faces()) return faces;
    PatternPtr all(fc.PatternCreate());
    ObjectSetPtr objects(
        fc.ObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FULLNAME, FC_FONTFORMAT, FC_SCALABLE, FC_WEIGHT, FC_SLANT,
                         FC_WIDTH, FC_SPACING, static_cast<char*>(nullptr)));
    if (!all || !objects) return nullptr;
    FontSetPtr set(fc.FontList(config, all.get(), objects.get()));
    if (!set) return nullptr;

    auto faces = std::make_shared<FaceList>();
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        Face face;
        face.family = StringOf(fc, p, FC_FAMILY);
        if (face.family.empty()) continue;  // nothing to name it by
        face.style = StringOf(fc, p, FC_STYLE);
        face.fullName = StringOf(fc, p, FC_FULLNAME);
        if (face.fullName.empty()) face.fullName = face.style.empty() ? face.family : face.family + " " + face.style;
        face.fontType = FontTypeOf(fc, p);
        face.weight = IntegerOf(fc, p, FC_WEIGHT, FC_WEIGHT_REGULAR);
        face.openTypeWeight = fc.WeightToOpenType(face.weight);
        face.slant = IntegerOf(fc, p, FC_SLANT, FC_SLANT_ROMAN);
        face.width = IntegerOf(fc, p, FC_WIDTH, FC_WIDTH_NORMAL);
        face.monospaced = IntegerOf(fc, p, FC_SPACING, FC_PROPORTIONAL) >= FC_MONO;
        faces->push_back(std::move(face));
    }
    std::sort(faces->begin(), faces->end(), [](const Face& a, const Face& b) { return a.Key() < b.Key(); });
    // Patterns that differ only in names we don't pass on (a second family
    // name, a language) are one face here.
    faces->erase(std::unique(faces->begin(), faces->end(),
                             [](const Face& a, const Face& b) { return a.Key() == b.Key(); }),
                 faces->end());
    kept.SetFaces(faces);
    return faces;
}

// UTF-8 into a fixed UTF-16 field, cut at whole characters, always terminated.
void CopyName(WCHAR* field, int cchField, const std::string& utf8) {
    // Clearing the whole field supplies the terminator; the copy below fills at most cchField - 1
    // units, so cchField must be at least 1.
    std::memset(field, 0, sizeof(WCHAR) * static_cast<std::size_t>(cchField));
    // UTF-16 never needs more units than UTF-8 has bytes.
    std::u16string wide(utf8.size() + 1, u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(wide.data(), static_cast<int32_t>(wide.size()), &length, utf8.data(),
                         static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) return;
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), static_cast<std::size_t>(cchField - 1));
    // Don't keep half a surrogate pair. With cchField 32 and a longer name n is 31; if wide[30] is
    // a lead surrogate, n drops to 30.
    if (n > 0 && n < static_cast<std::size_t>(length) && U16_IS_LEAD(wide[n - 1])) --n;
    std::copy_n(wide.data(), n, field);
}

void Describe(const Face& face, ENUMLOGFONTW* elf, NEWTEXTMETRICW* ntm) {
    *elf = {};
    *ntm = {};
    LOGFONTW& lf = elf->elfLogFont;
    const int weight = face.openTypeWeight;
    const bool italic = face.slant != FC_SLANT_ROMAN;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfPitchAndFamily = face.monospaced ? FIXED_PITCH : VARIABLE_PITCH;
    CopyName(lf.lfFaceName, LF_FACESIZE, face.family);
    CopyName(elf->elfFullName, LF_FULLFACESIZE, face.fullName);
    CopyName(elf->elfStyle, LF_FACESIZE, face.style);

    ntm->tmWeight = weight;
    ntm->tmItalic = lf.lfItalic;
    ntm->tmCharSet = ANSI_CHARSET;
    ntm->tmPitchAndFamily = static_cast<BYTE>((face.monospaced ? 0 : TMPF_FIXED_PITCH) |
                                              (face.fontType != RASTER_FONTTYPE ? TMPF_VECTOR : 0) |
                                              (face.fontType == TRUETYPE_FONTTYPE ? TMPF_TRUETYPE : 0));
    ntm->ntmFlags = (italic ? NTM_ITALIC : 0) | (weight >= 700 ? NTM_BOLD : 0);
    if (ntm->ntmFlags == 0) ntm->ntmFlags = NTM_REGULAR;
}

std::string Utf8Of(PCWSTR name) {
    std::size_t n = 0;
    while (name[n] != 0) ++n;
    // One UTF-16 unit takes at most three bytes; a surrogate pair takes four for its two units.
    std::string out(n * 3 + 1, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, name, static_cast<int32_t>(n), 0xFFFD,
                       nullptr, &status);
    if (U_FAILURE(status)) return {};
    out.resize(static_cast<std::size_t>(length));
    return out;
}

}  // namespace

int EnumFontFamiliesW(HDC hdc, PCWSTR pszFamily, FONTENUMPROCW pfnEnumProc, LPARAM lParam) {
    // This reference keeps the list alive through the loop, and no lock is held during callbacks,
    // so a callback may itself call GetDC or ReleaseDC.
    std::shared_ptr<const FaceList> faces = FacesOf(hdc);
    if (!faces || pfnEnumProc == nullptr) return 0;
    // Without a family name, the callback gets one face per family, the first in sort order; with
    // one, it gets each face whose family matches byte for byte.
    const bool byFamily = pszFamily == nullptr || pszFamily[0] == 0;
    const std::string family = byFamily ? std::string() : Utf8Of(pszFamily);
    // Stays 1 when no face matches; otherwise the callback's last answer is returned.
    int answer = 1;
    const std::string* previousFamily = nullptr;
    for (const Face& face : *faces) {
        if (byFamily) {
            if (previousFamily != nullptr && *previousFamily == face.family) continue;
            previousFamily = &face.family;
        } else if (face.family != family) {
            continue;
        }
        // Both structures last for one pass, so a callback must copy what it wants to keep.
        ENUMLOGFONTW elf;
        NEWTEXTMETRICW ntm;
        Describe(face, &elf, &ntm);
        answer = pfnEnumProc(&elf.elfLogFont, &ntm, face.fontType, lParam);
        if (answer == 0) break;
    }
    return answer;
}

HWND GetDesktopWindow() {
    // The static's address serves as a distinct, non-null handle.
    static char desktop;
    return reinterpret_cast<HWND>(&desktop);
}

HDC GetDC(HWND) {
    DeviceContext context;
    // Fonts are loaded before the lock is taken, so other threads don't wait for it.
    context.faces = ListFaces();
    if (!context.faces) return nullptr;
    // Read before the move below empties context.handle.
    HDC hdc = context.handle.get();
    std::lock_guard<std::mutex> guard(contextsLock);
    Contexts().emplace(hdc, std::move(context));
    return hdc;
}

int ReleaseDC(HWND, HDC hdc) {
    std::lock_guard<std::mutex> guard(contextsLock);
    // Gives 0 for a handle that is unknown or already released.
    return Contexts().erase(hdc) == 1 ? 1 : 0;
}
