// The job check's formatter on arbitrary formats, arguments and buffer sizes.
// The output buffer is an allocation of exactly the size passed, so a write
// past it is a fault; and the three ways of calling it must agree: measuring
// only, into a buffer of the measured size, and into a smaller buffer, which
// must receive a prefix of the whole text.
//
// Input: buffer size (1 byte), flags (1 byte), kArgs argument words (2 bytes
// each), then the format as UTF-16 units.
#include "fuzz/fuzz_support.h"

#include <array>
#include <memory>
#include <vector>

#include "module/module_instance.h"
#include "query/dq_printf.h"

namespace {

constexpr int kArgs = 8;

const std::u16string kLong(300, u'x');
const std::array<const WCHAR*, 4> kStrings{u"", u"Letter", kLong.c_str(), nullptr};

// Each argument is passed in a pointer-sized slot: a string for %s, else a
// number (resource ids of the job check's reasons are likely values).
using Arg = std::uintptr_t;

std::array<Arg, kArgs> ArgumentsFor(const std::u16string& format, const std::uint8_t* words) {
    std::array<Arg, kArgs> args{};
    int next = 0;
    for (std::size_t i = 0; i + 1 < format.size() && next < kArgs; ++i) {
        if (format[i] != u'%') continue;
        char16_t directive = format[++i];
        WORD word = static_cast<WORD>(words[2 * next] | words[2 * next + 1] << 8);
        if (directive == u's') {
            args[next] = reinterpret_cast<Arg>(kStrings[word % kStrings.size()]);
        } else if (directive == u'!') {
            args[next] = word % 2 ? 300 + word % 20 : word;
        } else if (directive == u'd' || directive == u'u' || directive == u'x' || directive == u'X' ||
                   directive == u'c') {
            args[next] = word % 3 == 0 ? static_cast<DWORD>(-static_cast<int>(word)) : word;
        } else {
            continue;  // takes no argument
        }
        ++next;
    }
    return args;
}

DWORD Format(WCHAR* buffer, DWORD cch, DWORD* needed, const std::u16string& format, const std::array<Arg, kArgs>& a) {
    return DQPsprintf(ghInstance, buffer, cch, needed, format.c_str(), a[0], a[1], a[2], a[3], a[4], a[5], a[6],
                      a[7]);
}

}  // namespace

// Seeds: the formats the job check uses and each directive, at several sizes.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* dir = std::getenv("PSUI_FUZZ_SEEDS_OUT");
    if (dir == nullptr) return 0;
    const std::array<std::u16string, 5> formats{u"%!", u"%s not loaded in tray %s", u"%d%%", u"%c%x%X%u%s%q",
                                                u"Paper %s: %d x %d"};
    int n = 0;
    for (const std::u16string& format : formats) {
        for (std::uint8_t cch : {0, 1, 10, 64, 255}) {
            std::vector<std::uint8_t> seed{cch, static_cast<std::uint8_t>(n & 1)};
            for (int k = 0; k < 2 * kArgs; ++k) seed.push_back(static_cast<std::uint8_t>(n * 7 + k));
            for (char16_t c : format) {
                seed.push_back(static_cast<std::uint8_t>(c));
                seed.push_back(static_cast<std::uint8_t>(c >> 8));
            }
            std::string name = "format-" + std::to_string(n++);
            psui::fuzz::WriteFile(std::filesystem::path(dir) / name, seed.data(), seed.size());
        }
    }
    std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kHead = 2 + 2 * kArgs;
    if (size < kHead) return 0;
    DWORD cch = data[0];
    bool nullNeeded = data[1] & 1;
    std::u16string format;
    for (std::size_t i = kHead; i + 1 < size; i += 2) format.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    format = format.substr(0, format.find(u'\0'));
    // At most one argument per directive; formats needing more than we pass are cut.
    int directives = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != u'%') continue;
        if (++directives > kArgs) {
            format.resize(i);
            break;
        }
        ++i;
    }
    std::array<Arg, kArgs> args = ArgumentsFor(format, data + 2);

    DWORD needed = 0;
    if (Format(nullptr, 0, &needed, format, args) != 0) psui::fuzz::Fail("measuring wrote characters");
    if (needed == 0) psui::fuzz::Fail("needed count below one");

    std::vector<WCHAR> whole(needed);
    DWORD neededAgain = 0;
    DWORD full = Format(whole.data(), needed, &neededAgain, format, args);
    if (neededAgain != needed) psui::fuzz::Fail("needed count depends on the buffer");
    if (full != needed - 1 || whole[full] != 0) psui::fuzz::Fail("a buffer of the needed size does not hold the text");

    // A buffer of the fuzzed size, exactly as large as the call is told.
    std::unique_ptr<WCHAR[]> part(new WCHAR[cch + 1]);
    WCHAR* buffer = part.get() + 1;  // cch units, starting one past the guard unit
    part[0] = u'G';
    DWORD neededCut = 0;
    DWORD written = Format(cch == 0 ? nullptr : buffer, cch, nullNeeded ? nullptr : &neededCut, format, args);
    if (part[0] != u'G') psui::fuzz::Fail("formatter wrote before its buffer");
    if (cch == 0) return 0;
    if (written >= cch || buffer[written] != 0) psui::fuzz::Fail("cut text not terminated inside the buffer");
    if (std::memcmp(buffer, whole.data(), written * sizeof(WCHAR)) != 0) psui::fuzz::Fail("cut text is not a prefix");
    if (!nullNeeded && neededCut != needed) psui::fuzz::Fail("needed count depends on the buffer");
    return 0;
}
