// The ANSI code page of a locale name, language by language.
#include "platform/locale/ansi_code_page.h"

#include <gtest/gtest.h>

namespace {

TEST(AnsiCodePageOfLocale, FollowsTheLanguage) {
    struct Case {
        const char* locale;
        UINT codePage;
    };
    // The encoding suffix has no say: ja_JP.eucJP still gives 932. The language alone isn't always
    // enough, though: zh gives 950 for TW and HK but 936 otherwise, and sr gives 1251 unless
    // @latin makes it 1250. The language must match as a whole, so "jaa" isn't taken for "ja", and
    // whatever is unmapped or empty falls back to 1252.
    const Case cases[] = {
        {"ja_JP.UTF-8", 932},     {"ja_JP.eucJP", 932},   {"ja", 932},
        {"zh_CN.UTF-8", 936},     {"zh_SG.GB2312", 936},  {"zh", 936},
        {"zh_TW.UTF-8", 950},     {"zh_HK.Big5-HKSCS", 950},
        {"ko_KR.UTF-8", 949},     {"th_TH.UTF-8", 874},
        {"cs_CZ.UTF-8", 1250},    {"pl_PL", 1250},        {"hu_HU.ISO-8859-2", 1250},
        {"sr_RS@latin", 1250},    {"hr_HR.UTF-8", 1250},
        {"ru_RU.UTF-8", 1251},    {"uk_UA.KOI8-U", 1251}, {"bg_BG", 1251},  {"sr_RS.UTF-8", 1251},
        {"uz_UZ@cyrillic", 1251},
        {"el_GR.UTF-8", 1253},    {"tr_TR.UTF-8", 1254},  {"az_AZ", 1254},
        {"he_IL.UTF-8", 1255},    {"ar_EG.UTF-8", 1256},  {"fa_IR", 1256},
        {"lt_LT.UTF-8", 1257},    {"lv_LV", 1257},        {"et_EE.UTF-8", 1257},
        {"vi_VN.UTF-8", 1258},
        {"en_US.UTF-8", 1252},    {"de_DE.UTF-8@euro", 1252}, {"fr_CA", 1252}, {"pt_BR.UTF-8", 1252},
        {"C", 1252},              {"C.UTF-8", 1252},      {"POSIX", 1252},  {"", 1252},
        {"JA_JP.UTF-8", 932},     {"Ru_ru", 1251},        // case does not matter
        {"jaa_XX", 1252},         {"_JP", 1252},          {"j", 1252},  // not a language we map
    };
    // The quotes in the message keep the empty locale name visible when its case fails.
    for (const Case& c : cases)
        EXPECT_EQ(psui::platform::locale::AnsiCodePageOfLocale(c.locale), c.codePage) << '"' << c.locale << '"';
}

}  // namespace
