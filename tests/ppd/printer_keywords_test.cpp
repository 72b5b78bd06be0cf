// Printer-description keywords: device flags, protocols, language, numbers,
// strings, device fonts, resolutions and memory options.
#include "tests/ppd/keywords_fixture.h"

#include <string>
#include <vector>

#include "ppd/font_table.h"

namespace {

using namespace psui::test;

TEST(PrinterKeywords, DeviceFlagsTakeTheirBoolean) {
    struct Flag {
        const char* keyword;
        // A pointer to member lets one loop check whichever flag the row names.
        BOOL PPDOBJ::*field;
    };
    const Flag flags[] = {
        {"ColorDevice", &PPDOBJ::bColorDevice},         {"ColorMatchDevice", &PPDOBJ::bColorMatchDevice},
        {"HalftoneDevice", &PPDOBJ::bHalftoneDevice},   {"StapleDevice", &PPDOBJ::bStapleDevice},
        {"JogDevice", &PPDOBJ::bJogDevice},             {"MediaDevice", &PPDOBJ::bMediaDevice},
        {"TraySwitchDevice", &PPDOBJ::bTraySwitchDevice}, {"MiserDevice", &PPDOBJ::bMiserDevice},
        {"PSPolicyDevice", &PPDOBJ::bPSPolicyDevice},   {"NUP", &PPDOBJ::bNup},
        {"OutputBinDevice", &PPDOBJ::bOutputBinDevice}, {"Booklet", &PPDOBJ::bBooklet},
        {"VormelDocDevice", &PPDOBJ::bVormelDocDevice}, {"PrintPSError", &PPDOBJ::bPrintPSError},
    };
    std::string text;
    // The flags go into one file, so a keyword that wrote to another's field would not show here;
    // the single-flag parse below catches that.
    for (const Flag& f : flags) text += std::string("*") + f.keyword + ": True\n";
    auto ppd = ParsePpd(text);
    ASSERT_TRUE(ppd);
    for (const Flag& f : flags) EXPECT_EQ((*ppd).*f.field, 1) << f.keyword;

    // Only the flag its keyword names is set.
    auto one = ParsePpd("*JogDevice: True");
    ASSERT_TRUE(one);
    for (const Flag& f : flags) EXPECT_EQ((*one).*f.field, f.field == &PPDOBJ::bJogDevice ? 1 : 0) << f.keyword;
}

TEST(PrinterKeywords, BadBooleanStoresZeroAndCountsAsSeen) {
    auto ppd = ParsePpd(R"PPD(*PrintPSError: True
*ColorDevice: Maybe
*ColorDevice: True)PPD");
    ASSERT_TRUE(ppd);
    // "Maybe" stores 0 and still uses up the keyword, so the valid True after it is ignored. Bad
    // numbers behave otherwise: they leave the keyword open for the next entry.
    EXPECT_EQ(ppd->bColorDevice, 0);
    EXPECT_EQ(ppd->bPrintPSError, 1);
}

TEST(PrinterKeywords, ProtocolsAccumulateOverEntries) {
    auto ppd = ParsePpd(R"PPD(*Protocols: PJL TBCP Frobnicate
*Protocols: BCP)PPD");
    ASSERT_TRUE(ppd);
    // The field is a set of bits: the second entry adds BCP to PJL and TBCP instead of replacing
    // them, and the unknown word Frobnicate adds nothing.
    EXPECT_EQ(ppd->wProtocols, PROTOCOL_PJL | PROTOCOL_TBCP | PROTOCOL_BCP);

    auto sic = ParsePpd("*Protocols: VormelJL SIC");
    ASSERT_TRUE(sic);
    // VormelJL is another word for the PJL bit.
    EXPECT_EQ(sic->wProtocols, PROTOCOL_PJL | PROTOCOL_SIC);
}

TEST(PrinterKeywords, LanguageEncodingAndVersion) {
    struct Case {
        const char* text;
        WORD expected;
    };
    // An encoding beats a version whichever comes first: English alone gives 1 but 4 once
    // WindowsANSI follows, and ISOLatin1 keeps its 1 although Japanese, worth 2 alone, comes after
    // it. Words without an encoding of their own, such as Klingon, leave 0.
    const Case cases[] = {
        {"*LanguageVersion: English", 1},
        {"*LanguageVersion: Japanese", 2},
        {"*LanguageVersion: Russian", 0},
        {"*LanguageVersion: Klingon", 0},
        {"*LanguageVersion: English\n*LanguageEncoding: WindowsANSI", 4},
        {"*LanguageEncoding: ISOLatin1\n*LanguageVersion: Japanese", 1},
        {"*LanguageEncoding: JIS83-RKSJ", 2},
        {"*LanguageEncoding: Unicode", 0},
        {"*LanguageEncoding: None\n*LanguageVersion: German", 1},
    };
    for (const Case& c : cases) {
        auto ppd = ParsePpd(c.text);
        ASSERT_TRUE(ppd) << c.text;
        EXPECT_EQ(ppd->wLangEncoding, c.expected) << c.text;
    }
}

TEST(PrinterKeywords, TableWordsOutsideTheirTableChangeNothing) {
    auto ppd = ParsePpd(R"PPD(*TTRasterizer: Type42
*LandscapeOrientation: Minus90)PPD");
    ASSERT_TRUE(ppd);
    EXPECT_EQ(ppd->wTTRasterizer, 2);
    EXPECT_EQ(ppd->wLsOrientation, 2);

    // An unknown word is accepted (the keyword counts as seen) and stores nothing.
    auto odd = ParsePpd(R"PPD(*TTRasterizer: Wavelet
*TTRasterizer: Accept68k
*LandscapeOrientation: Sideways
*LandscapeOrientation: Plus90)PPD");
    ASSERT_TRUE(odd);
    // Accept68k and Plus90 come second, after a word that already used up their keyword, so they
    // are passed over and both fields stay 0.
    EXPECT_EQ(odd->wTTRasterizer, 0);
    EXPECT_EQ(odd->wLsOrientation, 0);
}

TEST(PrinterKeywords, NumbersAndBadNumbers) {
    // The log has to exist before the parse whose skipped entries it is to record.
    SkipLog skips;
    auto ppd = ParsePpd(R"PPD(*LanguageLevel: "3"
*SuggestedJobTimeout: "0"
*SuggestedWaitTimeout: "abc"
*SuggestedWaitTimeout: "120"
*FreeVM: "-5"
*ScreenFreq: "106.5"
*ScreenAngle: "x"
*ScreenAngle: "15")PPD");
    ASSERT_TRUE(ppd);
    EXPECT_EQ(ppd->dwLangLevel, 3u);
    // Zero is a valid timeout and is stored like any other number.
    EXPECT_EQ(ppd->dwJobTimeout, 0u);
    EXPECT_EQ(ppd->dwWaitTimeout, 120u);  // the bad entry was skipped, the next one tried
    EXPECT_EQ(ppd->dwFreeVM, 0u);         // negative numbers store 0
    // The fraction is kept in 256ths: 106.5 becomes 27136 + 128 = 27264.
    EXPECT_EQ(ppd->psrScreenFreq, 106 * 256 + 128);
    // "x" was skipped without using up the keyword, so the second entry stores 15 * 256 = 3840.
    EXPECT_EQ(ppd->psrScreenAngle, 15 * 256);
    EXPECT_TRUE(skips.Skipped("SuggestedWaitTimeout"));
    EXPECT_TRUE(skips.Skipped("ScreenAngle"));

    auto defaults = ParsePpd("*SuggestedWaitTimeout: \"none\"");
    ASSERT_TRUE(defaults);
    // With no valid entry after the bad one the default of 240 stays; a failed number does not
    // clear the field.
    EXPECT_EQ(defaults->dwWaitTimeout, 240u);
    EXPECT_EQ(defaults->dwLangLevel, 1u);
}

TEST(PrinterKeywords, StringsKeepTheirText) {
    auto ppd = ParsePpd(R"PPD(*NickName: "Demo<3A> Printer <28>v2<29>"
*Password: "()"
*ExitServer: "
 count 0 eq
 { true exch startjob } if
"
*End)PPD");
    ASSERT_TRUE(ppd);
    // The nickname is decoded: <3A> becomes a colon, <28> and <29> the parentheses.
    EXPECT_EQ(Str(ppd->pstrNickName), "Demo: Printer (v2)");
    EXPECT_EQ(Str(ppd->pstrPassword), "()");
    // The value begins right after the opening quote and ends right before the closing one, so the
    // line ends at both edges belong to it.
    EXPECT_EQ(Str(ppd->pstrExitServer), "\n count 0 eq\n { true exch startjob } if\n");

    // The nickname's hexadecimal must be well formed; a later one is then tried.
    auto bad = ParsePpd(R"PPD(*NickName: "Bad <4G> Name"
*NickName: "Good Name")PPD");
    ASSERT_TRUE(bad);
    // A nickname that fails to decode does not count as seen, unlike a bad boolean, so the second
    // entry still gets its turn.
    EXPECT_EQ(Str(bad->pstrNickName), "Good Name");
}

TEST(PrinterKeywords, FontsOfTheStandardList) {
    auto ppd = ParsePpd(R"PPD(*Font Courier: Standard "(002.004)" Standard ROM
*Font Symbol/Symbol <28>Greek<29>: Special "(001.007)" Special ROM
*Font Times-Roman: Unknown "(001.000)" OldStandard ROM
*Font Helvetica-Condensed-BoldObl: ISOLatin1 "(001.000)" Frob Disk
*Font ZapfDingbats: Expert
*Font Times-Bold: StandardX "(001.000)" Standard ROM
*Font Times-Italic: Standard "(001.000)" Standardx ROM
*Font Times-BoldItalic: Standard	"(001.000)"	Standard
*Font Foo: Standard "(001.000)" Standard ROM
*Font Courier: Special "(009.000)" Special ROM
*Font Arial:)PPD");
    ASSERT_TRUE(ppd);
    // One row for each font that should be stored. Set against the entries above, encoding 0 is
    // Standard, 1 Special, 2 ISOLatin1, 3 Expert and 9 an unknown word; character set 0 is
    // Standard, 2 Special and 12 an unknown word. A font without a translation has an empty one.
    struct Expected {
        const char* name;
        WORD index, encoding, charset;
        const char* xlation;
    };
    const Expected expected[] = {
        {"Courier", 17, 0, 0, ""},
        {"Symbol", 61, 1, 2, "Symbol (Greek)"},
        {"Times-Roman", 65, 9, 0, ""},  // unknown encoding: the character set is not read
        {"Helvetica-Condensed-BoldObl", 32, 2, 12, ""},
        {"ZapfDingbats", 79, 3, 0, ""},  // no version, no character set
        // Words that begin like Standard are not Standard.
        {"Times-Bold", 62, 9, 0, ""},
        {"Times-Italic", 64, 0, 12, ""},
        {"Times-BoldItalic", 63, 0, 0, ""},  // tabs, and the last word of the value
    };
    // The list keeps the order of the file, so it is walked in step with the expected rows.
    DEVFONT* font = ppd->pDevFonts;
    for (const Expected& e : expected) {
        // This must stop the test, as the checks below read through the pointer.
        ASSERT_NE(font, nullptr) << e.name;
        EXPECT_EQ(Str(font->pstrName), e.name);
        EXPECT_EQ(font->wFontIndex, e.index) << e.name;
        EXPECT_EQ(font->wEncoding, e.encoding) << e.name;
        EXPECT_EQ(font->wCharSet, e.charset) << e.name;
        EXPECT_EQ(Str(font->pstrXlation), e.xlation) << e.name;
        // The stored hash has to match HashKeyword of the name, or a search by hash would miss the
        // font.
        EXPECT_EQ(font->dwHash, HashKeyword(e.name));
        font = font->pNext;
    }
    EXPECT_EQ(font, nullptr) << "Foo is not a standard font, the second Courier a repeat, Arial has no value";
}

TEST(PrinterKeywords, FontNumbersAgreeWithTheListInOrder) {
    // The font number lookup gives what a search of the list in its order
    // gives: every listed name, near misses and a name followed by more words.
    std::vector<std::string> names = {"", "A", "Zzz", "Courier-", "courier", "Courier-Bold ",
                                      "Symbol\tx", "Times-Roman  Bold", "ZapfDingbatsX", "Arial-Narrow-"};
    for (WORD i = 0; i < NUM_STD_FONTS; ++i) {
        const std::string name = fontNameStrs[i].pstr;
        // Four probes for each listed name: the name itself, one character short, one character
        // long, and followed by a second word. For Courier these are "Courier", "Courie",
        // "Courierx" and "Courier x".
        names.insert(names.end(), {name, name.substr(0, name.size() - 1), name + "x", name + " x"});
    }
    for (const std::string& name : names) {
        // Both results start from the same marker, so the comparison below also covers a miss: the
        // two searches must then leave their output in the same state.
        WORD listed = 0xBEEF, looked = 0xBEEF;
        const BOOL inList = SearchStringTable(fontNameStrs, name.c_str(), &listed);
        EXPECT_EQ(GetFontIndex(&looked, name.c_str()), inList) << '"' << name << '"';
        EXPECT_EQ(looked, listed) << '"' << name << '"';
    }
}

TEST(PrinterKeywords, ResolutionEntriesMeetInOneOption) {
    auto ppd = ParsePpd(R"PPD(*Resolution 600dpi/600 dpi: "<</HWResolution [600 600]>> setpagedevice"
*ResScreenFreq 600dpi: "106.0"
*ResScreenAngle 1200dpi: "45.0"
*SetResolution 600dpi: "600 setres"
*Resolution 600dpi: "second"
*ResScreenFreq 600dpi: "85.0")PPD");
    ASSERT_TRUE(ppd);
    UIGROUP* group = ppd->apBuiltinGroups[UIGRP_RESOLUTION];
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(Str(group->pstrName), "Resolution");
    // Options of this group are the larger RESOPTION records, which is what makes the typed
    // FindOption calls below valid.
    EXPECT_EQ(group->cbOption, CB_RESOPTION);
    // Four keywords share one option list, and whichever names an option first creates it: 1200dpi
    // exists through its *ResScreenAngle entry alone.
    EXPECT_EQ(OptionNames(group), (std::vector<std::string>{"600dpi", "1200dpi"}));
    auto* res = FindOption<RESOPTION>(group, "600dpi");
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(Str(res->pstrXlation), "600 dpi");
    // Texts keep the first entry, so "second" is dropped here, whereas the screen frequency below
    // moves from 106.0 to 85.0.
    EXPECT_EQ(Str(res->pstrInvocation), "<</HWResolution [600 600]>> setpagedevice");
    // The code of *SetResolution has a field of its own and does not compete with that of
    // *Resolution.
    EXPECT_EQ(Str(res->pstrSetResolution), "600 setres");
    EXPECT_EQ(res->psrScreenFreq, 85 * 256);  // numbers: the last entry wins
    EXPECT_EQ(res->pstrResReserved, nullptr);
    // 45.0 is stored as 11520.
    EXPECT_EQ(FindOption<RESOPTION>(group, "1200dpi")->psrScreenAngle, 45 * 256);
    EXPECT_EQ(ppd->wResMethod, RESMETHOD_RESOLUTION);  // the last resolution entry was *Resolution

    auto set = ParsePpd(R"PPD(*Resolution 300dpi: "a"
*SetResolution 300dpi: "b")PPD");
    ASSERT_TRUE(set);
    // The same two keywords in the other order: the later *SetResolution now decides the method.
    EXPECT_EQ(set->wResMethod, RESMETHOD_SETRESOLUTION);
}

TEST(PrinterKeywords, MemoryOptionsFormTheInstallableVmGroup) {
    auto ppd = ParsePpd(R"PPD(*VMOption 8Meg/8 MB RAM: "1200000"
*InstalledMemory 8Meg/Eight: "%% 8 MB"
*InstalledMemory 16Meg: "%% 16 MB"
*VMOption 16Meg: "lots"
*VMOption 16Meg: "5000000")PPD");
    ASSERT_TRUE(ppd);
    UIGROUP* group = ppd->apBuiltinGroups[UIGRP_VMOPTION];
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(Str(group->pstrName), "VMOption");
    // The group is installable by its nature; the file has no *OpenGroup block around these
    // entries.
    EXPECT_EQ(group->bInstallable, 1);
    EXPECT_EQ(OptionNames(group), (std::vector<std::string>{"8Meg", "16Meg"}));
    auto* eight = FindOption<VMOPTION>(group, "8Meg");
    // The two keywords fill different fields of one option: *VMOption gives the number,
    // *InstalledMemory the invocation.
    EXPECT_EQ(eight->dwFreeVM, 1200000u);
    EXPECT_EQ(Str(eight->pstrInvocation), "%% 8 MB");
    // Both entries for 8Meg carry a translation; the first, "8 MB RAM", stays and "Eight" is
    // dropped.
    EXPECT_EQ(Str(eight->pstrXlation), "8 MB RAM");
    // The option came from *InstalledMemory. "lots" is no number and leaves dwFreeVM open, so the
    // next entry sets it.
    EXPECT_EQ(FindOption<VMOPTION>(group, "16Meg")->dwFreeVM, 5000000u);
}

}  // namespace
