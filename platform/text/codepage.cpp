// ANSI code page conversions through ICU converters, one cached converter per
// thread and code page (ICU converters are not thread-safe, opening one costs).
#include "platform/text/codepage.h"

#include "platform/locale/ansi_code_page.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <iterator>
#include <string>
#include <string_view>

namespace {

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

ConverterPtr OpenConverter(UINT codePage) {
    std::string name = "windows-" + std::to_string(codePage);
    UErrorCode err = U_ZERO_ERROR;
    ConverterPtr conv(ucnv_open(name.c_str(), &err));
    if (U_FAILURE(err)) conv.reset();
    return conv;
}

// The calling thread's converter for the code page, or null when unknown.
UConverter* ConverterFor(UINT codePage) {
    thread_local UINT t_codePage = 0;
    thread_local ConverterPtr t_conv;
    if (!t_conv || t_codePage != codePage) {
        t_conv = OpenConverter(codePage);
        t_codePage = t_conv ? codePage : 0;
    }
    if (t_conv) ucnv_reset(t_conv.get());
    return t_conv.get();
}

// The code page PSUI_ACP names, or 0 when it is unset or names none the
// converter knows.
UINT AnsiSetting(const char* env) {
    if (env == nullptr || *env == '\0') return 0;
    char* end = nullptr;
    unsigned long cp = std::strtoul(env, &end, 10);
    if (*end != '\0' || cp == 0 || cp > 65535 || !OpenConverter(static_cast<UINT>(cp))) return 0;
    return static_cast<UINT>(cp);
}

UINT AnsiCodePage(const char* setting, std::string_view localeName) {
    if (UINT cp = AnsiSetting(setting)) return cp;
    const UINT cp = psui::platform::locale::AnsiCodePageOfLocale(localeName);
    return OpenConverter(cp) ? cp : CP_DEFAULT_ANSI;
}

// Shared tail of both conversions: maps ICU's outcome to the platform's.
int Finish(UErrorCode err, int32_t produced, int capacity) {
    if (err == U_BUFFER_OVERFLOW_ERROR || (capacity > 0 && produced > capacity)) {
        if (capacity == 0) return produced;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (U_FAILURE(err) && err != U_STRING_NOT_TERMINATED_WARNING) {
        SetLastError(ERROR_INVALID_DATA);
        return 0;
    }
    return produced;
}

}  // namespace

UINT GetACP() {
    // Re-read when the setting or the locale changes; validating a code page
    // opens a converter, so the answer is kept per thread for the values last
    // seen, and comparing them costs no allocation.
    thread_local bool t_known = false;
    thread_local std::string t_setting;  // "" also when unset
    thread_local std::string t_locale;
    thread_local UINT t_acp = CP_DEFAULT_ANSI;
    const psui::platform::locale::CodePageEnvironment read = psui::platform::locale::ReadCodePageEnvironment();
    const char* env = read.acpSetting;
    const std::string_view setting = env != nullptr ? env : "";
    const std::string_view localeName = read.locale;
    if (!t_known || setting != t_setting || localeName != t_locale) {
        t_acp = AnsiCodePage(env, localeName);
        t_setting = setting;
        t_locale = localeName;
        t_known = true;
    }
    return t_acp;
}

bool DecodesInCodePage(UINT codePage, std::string_view bytes) {
    // A converter of its own that stops at the first byte sequence the code
    // page does not define, where the shared one substitutes.
    thread_local UINT t_codePage = 0;
    thread_local ConverterPtr t_conv;
    if (!t_conv || t_codePage != codePage) {
        t_conv = OpenConverter(codePage);
        t_codePage = 0;
        if (!t_conv) return false;
        UErrorCode err = U_ZERO_ERROR;
        ucnv_setToUCallBack(t_conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
        if (U_FAILURE(err)) {
            t_conv.reset();
            return false;
        }
        t_codePage = codePage;
    }
    ucnv_reset(t_conv.get());
    UChar out[256];
    const char* src = bytes.data();
    const char* const end = src + bytes.size();
    for (;;) {
        UChar* target = out;
        UErrorCode err = U_ZERO_ERROR;
        ucnv_toUnicode(t_conv.get(), &target, out + std::size(out), &src, end, nullptr, TRUE, &err);
        if (err == U_BUFFER_OVERFLOW_ERROR) continue;
        return U_SUCCESS(err);
    }
}

BOOL IsValidCodePage(UINT codePage) {
    return ConverterFor(codePage) != nullptr;
}

int MultiByteToWideChar(UINT codePage, const char* src, int cbSrc, WCHAR* dst, int cchDst) {
    UConverter* conv = ConverterFor(codePage);
    if (conv == nullptr || src == nullptr || cchDst < 0 || (cchDst > 0 && dst == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int32_t cb = cbSrc < 0 ? static_cast<int32_t>(std::strlen(src)) + 1 : cbSrc;
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = ucnv_toUChars(conv, reinterpret_cast<UChar*>(dst), cchDst, src, cb, &err);
    return Finish(err, n, cchDst);
}

int WideCharToMultiByte(UINT codePage, const WCHAR* src, int cchSrc, char* dst, int cbDst) {
    UConverter* conv = ConverterFor(codePage);
    if (conv == nullptr || src == nullptr || cbDst < 0 || (cbDst > 0 && dst == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int32_t cch = cchSrc < 0 ? u_strlen(reinterpret_cast<const UChar*>(src)) + 1 : cchSrc;
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = ucnv_fromUChars(conv, dst, cbDst, reinterpret_cast<const UChar*>(src), cch, &err);
    return Finish(err, n, cbDst);
}
