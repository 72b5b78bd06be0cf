// DQPsprintf: the reason-text formatter of the job check. The buffer belongs
// to the spooler, so every write is bounded by the last usable position,
// which is kept for the terminator whatever the text.
#include "query/dq_printf.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/text/string_resources.h"

namespace {

// The numeric directives X x u d, formatted as these printf formats.
constexpr const char* pNumFmt[] = {"%lX", "%lx", "%lu", "%ld"};
constexpr DWORD CCH_RESOURCE_STRING = 256;

// The output cursor: copies pieces while there is room before the last
// usable position and counts every piece, written or not.
class Output {
public:
    Output(WCHAR* pBuffer, DWORD cchBuffer)
        : start_(cchBuffer > 0 ? pBuffer : nullptr),
          pos_(start_),
          last_(start_ ? start_ + (cchBuffer - 1) : nullptr) {}

    void Add(const WCHAR* text, std::size_t cch) {
        needed_ += cch;
        if (start_ == nullptr || pos_ >= last_) return;
        std::size_t room = static_cast<std::size_t>(last_ - pos_);
        std::size_t n = std::min(cch, room);
        std::copy_n(text, n, pos_);
        pos_ += n;
    }
    void AddChar(WCHAR ch) { Add(&ch, 1); }

    // No more room: only counting is left to do.
    bool Full() const { return start_ != nullptr && pos_ >= last_; }

    DWORD Finish(DWORD* pcchNeeded) {
        if (start_ != nullptr) {
            *pos_ = 0;
            *last_ = 0;
        }
        if (pcchNeeded) *pcchNeeded = static_cast<DWORD>(std::min<std::size_t>(needed_, 0xFFFFFFFFu));
        return start_ ? static_cast<DWORD>(pos_ - start_) : 0;
    }

private:
    WCHAR* start_;
    WCHAR* pos_;
    WCHAR* last_;
    std::size_t needed_ = 1;  // the terminator
};

int NumberFormatIndex(WCHAR directive) {
    switch (directive) {
        case u'X':
            return 0;
        case u'x':
            return 1;
        case u'u':
            return 2;
        case u'd':
            return 3;
        default:
            return -1;
    }
}

void AddNumber(Output& out, int fmt, DWORD value) {
    char digits[16];
    int len =
        fmt == 3
            ? std::snprintf(digits, sizeof digits, pNumFmt[fmt], static_cast<long>(static_cast<LONG>(value)))
            : std::snprintf(digits, sizeof digits, pNumFmt[fmt], static_cast<unsigned long>(value));
    WCHAR wide[16];
    for (int i = 0; i < len; ++i) wide[i] = static_cast<unsigned char>(digits[i]);
    out.Add(wide, static_cast<std::size_t>(len));
}

void AddResourceString(Output& out, HANDLE hInstance, UINT id) {
    WCHAR text[CCH_RESOURCE_STRING] = {};
    int cch = LoadStringW(hInstance, id, text, static_cast<int>(CCH_RESOURCE_STRING));
    if (cch > 0) out.Add(text, std::min<std::size_t>(static_cast<std::size_t>(cch), CCH_RESOURCE_STRING - 1));
}

void AddString(Output& out, const WCHAR* text) {
    // A null string prints one blank; it is counted like any other
    // character so that the needed length always holds the whole text.
    if (text == nullptr) {
        out.AddChar(u' ');
        return;
    }
    out.Add(text, std::char_traits<WCHAR>::length(text));
}

}  // namespace

DWORD DQPsprintf(HANDLE hInstance, WCHAR* pBuffer, DWORD cchBuffer, DWORD* pcchNeeded, const WCHAR* pFormat,
                 ...) {
    Output out(pBuffer, cchBuffer);
    if (pFormat == nullptr) return out.Finish(pcchNeeded);

    va_list args;
    va_start(args, pFormat);
    for (const WCHAR* p = pFormat; *p != 0; ++p) {
        if (out.Full() && pcchNeeded == nullptr) break;
        if (*p != u'%') {
            out.AddChar(*p);
            continue;
        }
        WCHAR directive = *++p;
        if (directive == 0) break;  // a lone '%' ends the format
        if (int fmt = NumberFormatIndex(directive); fmt >= 0) {
            AddNumber(out, fmt, va_arg(args, DWORD));
        } else if (directive == u'!') {
            AddResourceString(out, hInstance, va_arg(args, UINT));
        } else if (directive == u's') {
            AddString(out, va_arg(args, const WCHAR*));
        } else if (directive == u'c') {
            out.AddChar(static_cast<WCHAR>(va_arg(args, int)));
        } else {
            out.AddChar(directive);
        }
    }
    va_end(args);
    return out.Finish(pcchNeeded);
}
