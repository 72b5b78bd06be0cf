// UTF-8/UTF-16 conversion, normalisation and case folding through ICU.
#include "platform/text/unicode.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

namespace psui::platform::text {

// Converts text between UTF-8 and UTF-16 and builds the comparison key for names. Each ICU
// conversion runs twice: a call with no buffer measures the result, then a second fills a string
// of exactly that size. FoldedKey chains the others: decode, compose, fold, compose again, encode,
// and a failure at any step leaves no key. Nothing is kept between calls.
std::optional<std::string> Utf16ToUtf8(std::u16string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t needed = 0;
    u_strToUTF8(nullptr, 0, &needed, text.data(), static_cast<int32_t>(text.size()), &status);
    // Measuring a non-empty text reports overflow by design, so only other failures, such as an
    // unpaired surrogate, end here. Empty text measures 0 without a failure.
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    std::string out(static_cast<std::size_t>(needed), '\0');
    // ICU calls return at once when the status already holds a failure, so the expected overflow
    // must be cleared before the filling call.
    status = U_ZERO_ERROR;
    // The capacity leaves no room for a terminator; ICU then gives a warning, which U_FAILURE
    // doesn't count, and std::string supplies its own.
    u_strToUTF8(out.data(), needed, nullptr, text.data(), static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status)) return std::nullopt;
    return out;
}

std::optional<std::u16string> Utf8ToUtf16(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t needed = 0;
    u_strFromUTF8(nullptr, 0, &needed, text.data(), static_cast<int32_t>(text.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    std::u16string out(static_cast<std::size_t>(needed), u'\0');
    status = U_ZERO_ERROR;
    u_strFromUTF8(out.data(), needed, nullptr, text.data(), static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status)) return std::nullopt;
    return out;
}

// Failure gives an empty string, which the caller can't tell from empty input.
std::u16string Utf8ToUtf16Lossy(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t needed = 0;
    const int32_t n = static_cast<int32_t>(text.size());
    u_strFromUTF8WithSub(nullptr, 0, &needed, text.data(), n, 0xFFFD, nullptr, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return {};
    std::u16string out(static_cast<std::size_t>(needed), u'\0');
    status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out.data(), needed, nullptr, text.data(), n, 0xFFFD, nullptr, &status);
    return U_FAILURE(status) ? std::u16string() : out;
}

std::optional<std::u16string> Nfc(std::u16string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    // ICU owns this shared instance; it must not be closed.
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status)) return std::nullopt;
    const auto n = static_cast<int32_t>(text.size());
    // Most names are already in NFC: no copy through the normaliser.
    if (unorm2_isNormalized(nfc, text.data(), n, &status) && U_SUCCESS(status)) return std::u16string(text);
    status = U_ZERO_ERROR;
    // The length can shrink: "e" followed by U+0301 is two units and becomes one.
    int32_t needed = unorm2_normalize(nfc, text.data(), n, nullptr, 0, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    std::u16string out(static_cast<std::size_t>(needed), u'\0');
    status = U_ZERO_ERROR;
    unorm2_normalize(nfc, text.data(), n, out.data(), needed, &status);
    if (U_FAILURE(status)) return std::nullopt;
    return out;
}

std::optional<std::string> FoldedKey(std::string_view utf8) {
    auto raw = Utf8ToUtf16(utf8);
    auto wide = raw ? Nfc(*raw) : std::nullopt;
    if (!wide) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // Folding can lengthen text, so it is measured too: "Straße" has 6 units, "strasse" 7.
    int32_t needed = u_strFoldCase(nullptr, 0, wide->data(), static_cast<int32_t>(wide->size()),
                                   U_FOLD_CASE_DEFAULT, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    std::u16string folded(static_cast<std::size_t>(needed), u'\0');
    status = U_ZERO_ERROR;
    u_strFoldCase(folded.data(), needed, wide->data(), static_cast<int32_t>(wide->size()), U_FOLD_CASE_DEFAULT,
                  &status);
    if (U_FAILURE(status)) return std::nullopt;
    auto normal = Nfc(folded);  // folding can undo the composition
    return normal ? Utf16ToUtf8(*normal) : std::nullopt;
}

std::optional<std::size_t> BoundedLength(PCWSTR text, std::size_t limit) {
    if (text == nullptr) return std::nullopt;
    // The limit is inclusive, so up to limit + 1 characters are read: with limit 3, "abc" gives 3
    // and "abcd" gives nullopt.
    for (std::size_t i = 0; i <= limit; ++i)
        if (text[i] == 0) return i;
    return std::nullopt;
}

}  // namespace psui::platform::text
