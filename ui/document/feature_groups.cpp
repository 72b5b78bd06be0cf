// Reading the *OpenGroup headings from the PPD file: each *OpenUI (or
// *JCLOpenUI) between an *OpenGroup and its *CloseGroup belongs to that
// group. Only those lines are looked at; the installable options' group
// belongs to the printer sheet and is left out. The last file's findings are
// kept while its write time stays the same.
#include "ui/document/feature_groups.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_store.h"
#include "platform/files/filemap.h"
#include "platform/spooler/spooler.h"
#include "store/spooler_info.h"
#include "ui/framework/items.h"

namespace {

constexpr std::size_t kMaxHeading = 255;  // bytes of a heading we show

struct FreeDelete {
    void operator()(void* p) const { std::free(p); }
};

// The file's view, unmapped when done.
struct MappedFile {
    const BYTE* view = nullptr;
    std::size_t size = 0;
    ~MappedFile() {
        if (view != nullptr) psui::platform::files::UnmapFileView(view, size);
    }
};

bool StartsWith(std::string_view line, std::string_view prefix) {
    return line.substr(0, prefix.size()) == prefix;
}

// "Name/Translation" up to the colon (or the line's end): the name, and the
// translation with its <hex> runs decoded (malformed hex is kept as it is).
void NameAndTranslation(std::string_view text, std::string_view* name, std::string* translation) {
    const std::size_t end = std::min(text.find(':'), text.size());
    text = text.substr(0, end);
    const std::size_t slash = text.find('/');
    *name = text.substr(0, slash);
    translation->clear();
    if (slash == std::string_view::npos) return;
    // Far more than a shown heading takes, hex runs and all; it bounds the
    // search for each run's end on a hostile line.
    constexpr std::size_t kMaxTranslationText = 64 << 10;
    std::string_view t = text.substr(slash + 1, kMaxTranslationText);
    for (std::size_t i = 0; i < t.size() && translation->size() < kMaxHeading; ++i) {
        const std::size_t close = t[i] == '<' ? t.find('>', i) : std::string_view::npos;
        if (close == std::string_view::npos) {
            translation->push_back(t[i]);
            continue;
        }
        std::string decoded;
        bool ok = true;
        int high = -1;
        for (std::size_t k = i + 1; k < close && ok; ++k) {
            const char c = t[k];
            if (c == ' ' || c == '\t') continue;
            const char* digits = "0123456789abcdef0123456789ABCDEF";
            const char* at = std::strchr(digits, c);
            if (c == 0 || at == nullptr) {
                ok = false;
                break;
            }
            const int v = static_cast<int>((at - digits) % 16);
            if (high < 0) {
                high = v;
            } else {
                decoded.push_back(static_cast<char>(high * 16 + v));
                high = -1;
            }
        }
        if (!ok || high >= 0) {
            translation->push_back(t[i]);
            continue;
        }
        translation->append(decoded, 0, kMaxHeading - translation->size());
        i = close;
    }
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The document feature (index) whose keyword is `key`, or cGroups.
WORD FeatureNamed(const PPDOBJ* ppd, std::string_view key) {
    const UIGROUP* g = ppd->pUiGroups;
    for (WORD i = 0; i < ppd->cGroups && g != nullptr; ++i, g = g->pNext)
        if (g->pstrName != nullptr && key == g->pstrName) return g->wSortIndex;
    return ppd->cGroups;
}

// Each feature opened inside a group, by keyword, with the group's heading.
struct GroupedFeature {
    std::string keyword;
    std::string heading;
};

std::vector<GroupedFeature> ScanGroups(std::string_view text) {
    std::vector<GroupedFeature> out;
    std::string current;  // empty: outside a group (or in the installable options')
    std::string translation;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t eol = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, eol - at);
        at = eol + 1;
        if (line.size() < 8 || line[0] != '*') continue;
        std::string_view name;
        if (StartsWith(line, "*OpenGroup:")) {
            NameAndTranslation(Trimmed(line.substr(11)), &name, &translation);
            name = Trimmed(name);
            current.clear();
            if (name != "InstallableOptions")
                current = translation.empty() ? std::string(name.substr(0, kMaxHeading)) : translation;
        } else if (StartsWith(line, "*CloseGroup")) {
            current.clear();
        } else if (!current.empty() && (StartsWith(line, "*OpenUI") || StartsWith(line, "*JCLOpenUI"))) {
            const std::string_view rest = Trimmed(line.substr(line.find("OpenUI") + 6));
            if (rest.empty() || rest[0] != '*') continue;
            NameAndTranslation(rest.substr(1), &name, &translation);
            out.push_back({std::string(Trimmed(name)), current});
        }
    }
    return out;
}

// The last file's scan: a sheet opened again for the same printer reads
// nothing but the file's times (the change time too, which a copy that keeps
// the modification time still moves).
struct ScanCache {
    std::mutex lock;
    std::u16string path;
    psui::platform::files::FileWriteTime time;
    psui::platform::files::FileWriteTime changed;
    std::shared_ptr<const std::vector<GroupedFeature>> groups;
};
ScanCache& Cache() {
    static ScanCache cache;
    return cache;
}

std::shared_ptr<const std::vector<GroupedFeature>> GroupsOfFile(const WCHAR* path) {
    psui::platform::files::FileWriteTime time;
    psui::platform::files::FileWriteTime changed;
    if (!psui::platform::files::GetFileWriteTime(path, &time, nullptr, &changed)) return nullptr;
    ScanCache& cache = Cache();
    {
        std::lock_guard<std::mutex> held(cache.lock);
        if (cache.groups && cache.time == time && cache.changed == changed && cache.path == path) return cache.groups;
    }
    MappedFile file;
    if (!psui::platform::files::MapFileReadOnly(path, &file.view, &file.size)) return nullptr;
    auto groups = std::make_shared<const std::vector<GroupedFeature>>(
        ScanGroups(std::string_view(reinterpret_cast<const char*>(file.view), file.size)));
    std::lock_guard<std::mutex> held(cache.lock);
    cache.path = path;
    cache.time = time;
    cache.changed = changed;
    cache.groups = groups;
    return groups;
}

}  // namespace

PWSTR* ReadFeatureGroupHeadings(UIDATA* u) {
    const PPDOBJ* ppd = u->pPpd;
    if (ppd->cGroups == 0) return nullptr;
    std::unique_ptr<void, FreeDelete> info(MyGetPrinterDriver(u->hPrinter, 2));
    const auto* driver = static_cast<const DRIVER_INFO_2W*>(info.get());
    if (driver == nullptr || driver->pDataFile == nullptr) return nullptr;
    const auto groups = GroupsOfFile(driver->pDataFile);
    if (!groups || groups->empty()) return nullptr;

    auto* headings = psui::ui::UiHeapAllocArray<PWSTR>(u->hHeap, ppd->cGroups);
    if (headings == nullptr) return nullptr;
    const std::string* last = nullptr;  // one heap text per group
    PWSTR text = nullptr;
    bool any = false;
    for (const GroupedFeature& g : *groups) {
        const WORD feature = FeatureNamed(ppd, g.keyword);
        if (feature >= ppd->cGroups) continue;
        if (last == nullptr || *last != g.heading) {
            text = GetStringFromAnsi(g.heading.c_str(), u->hHeap);
            if (text == nullptr) return nullptr;
            last = &g.heading;
        }
        headings[feature] = text;
        any = true;
    }
    return any ? headings : nullptr;
}
