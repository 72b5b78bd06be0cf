// The standard device-font list and the *Font encoding and character-set words.
#include "ppd/font_table.h"

#include <array>
#include <cstring>
#include <string_view>

// Number n is row n - 1; the order is fixed because the numbers are stored.
const STRTABLE fontNameStrs[] = {
    {"Arial", 1},
    {"Arial-Bold", 2},
    {"Arial-BoldOblique", 3},
    {"Arial-Oblique", 4},
    {"Arial-Narrow", 5},
    {"Arial-Narrow-Bold", 6},
    {"Arial-Narrow-BoldOblique", 7},
    {"Arial-Narrow-Oblique", 8},
    {"AvantGarde-Book", 9},
    {"AvantGarde-BookOblique", 10},
    {"AvantGarde-Demi", 11},
    {"AvantGarde-DemiOblique", 12},
    {"Bookman-Demi", 13},
    {"Bookman-DemiItalic", 14},
    {"Bookman-Light", 15},
    {"Bookman-LightItalic", 16},
    {"Courier", 17},
    {"Courier-Bold", 18},
    {"Courier-BoldOblique", 19},
    {"Courier-Oblique", 20},
    {"Garamond-Bold", 21},
    {"Garamond-BoldItalic", 22},
    {"Garamond-Light", 23},
    {"Garamond-LightItalic", 24},
    {"Helvetica", 25},
    {"Helvetica-Black", 26},
    {"Helvetica-BlackOblique", 27},
    {"Helvetica-Bold", 28},
    {"Helvetica-BoldOblique", 29},
    {"Helvetica-Condensed", 30},
    {"Helvetica-Condensed-Bold", 31},
    {"Helvetica-Condensed-BoldObl", 32},
    {"Helvetica-Condensed-Oblique", 33},
    {"Helvetica-Light", 34},
    {"Helvetica-LightOblique", 35},
    {"Helvetica-Narrow", 36},
    {"Helvetica-Narrow-Bold", 37},
    {"Helvetica-Narrow-BoldOblique", 38},
    {"Helvetica-Narrow-Oblique", 39},
    {"Helvetica-Oblique", 40},
    {"Korinna-Bold", 41},
    {"Korinna-KursivBold", 42},
    {"Korinna-KursivRegular", 43},
    {"Korinna-Regular", 44},
    {"LubalinGraph-Book", 45},
    {"LubalinGraph-BookOblique", 46},
    {"LubalinGraph-Demi", 47},
    {"LubalinGraph-DemiOblique", 48},
    {"NewCenturySchlbk-Bold", 49},
    {"NewCenturySchlbk-BoldItalic", 50},
    {"NewCenturySchlbk-Italic", 51},
    {"NewCenturySchlbk-Roman", 52},
    {"Palatino-Bold", 53},
    {"Palatino-BoldItalic", 54},
    {"Palatino-Italic", 55},
    {"Palatino-Roman", 56},
    {"Souvenir-Demi", 57},
    {"Souvenir-DemiItalic", 58},
    {"Souvenir-Light", 59},
    {"Souvenir-LightItalic", 60},
    {"Symbol", 61},
    {"Times-Bold", 62},
    {"Times-BoldItalic", 63},
    {"Times-Italic", 64},
    {"Times-Roman", 65},
    {"Times-New-Roman", 66},
    {"Times-New-Roman-Bold", 67},
    {"Times-New-Roman-BoldItalic", 68},
    {"Times-New-Roman-Italic", 69},
    {"Varitimes#Bold", 70},
    {"Varitimes#BoldItalic", 71},
    {"Varitimes#Italic", 72},
    {"Varitimes#Roman", 73},
    {"ZapfCalligraphic-Bold", 74},
    {"ZapfCalligraphic-BoldItalic", 75},
    {"ZapfCalligraphic-Italic", 76},
    {"ZapfCalligraphic-Roman", 77},
    {"ZapfChancery-MediumItalic", 78},
    {"ZapfDingbats", 79},
    {nullptr, 0},
};
// The extra row is the terminator: FontTable stops before it and GetFontIndexOf reads its 0 as the
// no-match number. A font added without raising NUM_STD_FONTS fails to compile here.
static_assert(sizeof(fontNameStrs) / sizeof(fontNameStrs[0]) == NUM_STD_FONTS + 1);

// Code 0 is a real encoding, so the terminator row carries 9, one past the last code, instead of
// 0.
const STRTABLE encodingStrs[] = {
    {"Standard", 0}, {"Special", 1}, {"ISOLatin1", 2}, {"Expert", 3}, {"ExpertSubset", 4},
    {"JIS", 5}, {"RKSJ", 6}, {"EUC", 7}, {"Shift-JIS", 8}, {nullptr, FONTENC_NOMATCH},
};

// Codes are not interchangeable with those of encodingStrs: "Special" is 2 here and 1 there.
const STRTABLE charsetStrs[] = {
    {"Standard", 0}, {"OldStandard", 1}, {"Special", 2}, {"ISOLatin1", 3}, {"Expert", 4},
    {"ExpertSubset", 5}, {"JIS-83", 6}, {"JIS-78", 7}, {"83pv", 8}, {"Add", 9}, {"Ext", 10},
    {"NWP", 11}, {nullptr, CHARSET_NOMATCH},
};

namespace {

// The font list in an open-addressed table keyed by HashKeyword of the name:
// every *Font entry is looked up, and a linear or binary search of the 79
// names costs a strlen and several string comparisons a font. Among equal names
// the first row is kept, as in the linear search.
struct FontSlot {
    const char* name;  // null: empty
    std::size_t cch;
    // The full hash, kept so that a probe can reject a neighbouring slot without reading its name.
    DWORD hash;
    WORD number;
};
// At most 79 slots are filled, so every probe reaches an empty one; both probing loops rely on
// that to end.
constexpr DWORD kFontSlots = 256;  // a power of two, over three times the fonts

// The top 8 bits of the 32-bit product give a slot from 0 to 255, so the shift must change
// together with kFontSlots. Hash 1 goes to slot 0x9E, 158.
DWORD FontSlotOf(DWORD hash) { return (hash * 0x9E3779B1u) >> 24; }

std::array<FontSlot, kFontSlots> FontTable() {
    std::array<FontSlot, kFontSlots> table{};
    for (WORD i = 0; i < NUM_STD_FONTS; ++i) {
        const std::string_view name = fontNameStrs[i].pstr;
        DWORD hash = 0;
        // Must stay the same recurrence as in GetFontIndex and HashBytes, or lookups start at the
        // wrong slot. "Ar" gives (65 << 1) ^ 114 = 240. The BYTE cast keeps a char above 127 from
        // being sign-extended into the high bits.
        for (char c : name) hash = (hash << 1) ^ static_cast<BYTE>(c);
        DWORD k = FontSlotOf(hash);
        while (table[k].name != nullptr && !(table[k].hash == hash && table[k].name == name)) k = (k + 1) % kFontSlots;
        // The probe also stops at a slot already holding this name; leaving that slot alone is
        // what keeps the first row.
        if (table[k].name == nullptr)
            table[k] = FontSlot{fontNameStrs[i].pstr, name.size(), hash, static_cast<WORD>(fontNameStrs[i].dwValue)};
    }
    return table;
}

}  // namespace

// Probes linearly from the hash's slot until the name or an empty slot turns up. dwHash must cover
// exactly the cch bytes, otherwise a listed font can be missed.
BOOL GetFontIndexOf(WORD* pwIndex, const char* pstrName, std::size_t cch, DWORD dwHash) {
    // Built once, on the first call, and only read afterwards.
    static const std::array<FontSlot, kFontSlots> table = FontTable();
    for (DWORD k = FontSlotOf(dwHash); table[k].name != nullptr; k = (k + 1) % kFontSlots) {
        const FontSlot& slot = table[k];
        // The length is checked before the bytes, so a shorter stored name is not read past its
        // end.
        if (slot.hash == dwHash && slot.cch == cch && psui::ppd::EqualBytes(slot.name, pstrName, cch)) {
            *pwIndex = slot.number;
            return TRUE;
        }
    }
    *pwIndex = static_cast<WORD>(fontNameStrs[NUM_STD_FONTS].dwValue);
    // The index is already set to 0 here, a number no font has.
    return FALSE;
}

// "Courier-Bold Standard" is looked up as its first 12 bytes and gives 18. An empty string or a
// leading blank leaves length 0, which matches no font.
BOOL GetFontIndex(WORD* pwIndex, const char* pstrName) {
    // The name's first word, as SearchStringTable compares it.
    DWORD hash = 0;
    std::size_t len = 0;
    for (char c; (c = pstrName[len]) != '\0' && c != ' ' && c != '\t'; ++len) hash = (hash << 1) ^ static_cast<BYTE>(c);
    return GetFontIndexOf(pwIndex, pstrName, len, hash);
}

// These few words are searched in their table directly, without a hash table like the fonts'.
BOOL GetFontEncoding(WORD* pwCode, const char* pstrWord) {
    return SearchStringTable(encodingStrs, pstrWord, pwCode);
}

BOOL GetCharSet(WORD* pwCode, const char* pstrWord) {
    return SearchStringTable(charsetStrs, pstrWord, pwCode);
}
