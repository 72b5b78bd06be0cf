// UI features: *OpenUI blocks, defaults, the installable-options group, order
// dependencies, constraints and extensions.
#include "tests/ppd/keywords_fixture.h"

namespace {

using namespace psui::test;

TEST(UiKeywords, GenericFeatureWithItsOptionsAndDefault) {
    auto ppd = ParsePpd(R"PPD(*OpenUI *Smoothing/Smoothing: Boolean
*OrderDependency: 50 AnySetup *Smoothing
*DefaultSmoothing: False
*Smoothing True/On: "<</Smoothing true>> setpagedevice"
*Smoothing False/Off: "<</Smoothing false>> setpagedevice"
*CloseUI: *Smoothing
*Smoothing Maybe/Maybe: "outside the block"
*DefaultSmoothing: True)PPD");
    // The two entries after *CloseUI are there to be ignored: Maybe must not become an option, and
    // the second default must not replace the first.
    ASSERT_TRUE(ppd);
    UIGROUP* group = FindGroup(ppd.get(), "Smoothing");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->wIndex, UIGRP_GENERIC);
    EXPECT_EQ(group->wUiType, UITYPE_BOOLEAN);
    // A generic feature uses the plain option record, without the extra fields of resolutions or
    // memory options.
    EXPECT_EQ(group->cbOption, CB_UIOPTION);
    EXPECT_EQ(group->bInstallable, 0);
    EXPECT_EQ(group->wFlags, 0);
    EXPECT_EQ(Str(group->pstrXlation), "Smoothing");
    EXPECT_EQ(Str(group->pstrDefault), "False");
    EXPECT_EQ(OptionNames(group), (std::vector<std::string>{"True", "False"}));
    EXPECT_EQ(Str(FindOption(group, "True")->pstrXlation), "On");
    EXPECT_EQ(Str(FindOption(group, "False")->pstrInvocation), "<</Smoothing false>> setpagedevice");
    // The open group is a pointer held during the parse; *CloseUI has to clear it, or later
    // entries would still land in the feature.
    EXPECT_EQ(ppd->pOpenUiGroup, nullptr);
}

TEST(UiKeywords, OpenUiOfBuiltinFeatures) {
    auto ppd = ParsePpd(R"PPD(*OpenUI *InputSlot/Paper Source: PickMany
*InputSlot Upper: "0 setpapertray"
*CloseUI: *InputSlot
*OpenUI *Duplex/Two-Sided: Boolean
*Duplex None/Off: "<</Duplex false>> setpagedevice"
*CloseUI: *Duplex
*OpenUI *HalftoneType300/Halftone: PickOne
*DefaultHalftoneType300: Fine
*HalftoneType300 Fine: "{} settransfer"
*CloseUI: *HalftoneType300
*OpenUI *InstalledMemory/Memory: PickOne
*DefaultInstalledMemory: 8Meg
*CloseUI: *InstalledMemory)PPD");
    ASSERT_TRUE(ppd);
    UIGROUP* slots = ppd->apBuiltinGroups[UIGRP_INPUTSLOT];
    ASSERT_NE(slots, nullptr);
    EXPECT_EQ(Str(slots->pstrXlation), "Paper Source");
    // InputSlot takes both its translation and its type from the *OpenUI line.
    EXPECT_EQ(slots->wUiType, UITYPE_PICKMANY);
    EXPECT_EQ(OptionNames(slots), (std::vector<std::string>{"Upper"}));

    // Duplex has a built-in group of its own: its *OpenUI adds nothing.
    UIGROUP* duplex = ppd->apBuiltinGroups[UIGRP_DUPLEX];
    ASSERT_NE(duplex, nullptr);
    EXPECT_EQ(duplex->pstrXlation, nullptr);
    // The file says Boolean, but the type of the built-in Duplex group stays PickOne.
    EXPECT_EQ(duplex->wUiType, UITYPE_PICKONE);
    EXPECT_EQ(OptionNames(duplex), (std::vector<std::string>{"None"}));

    UIGROUP* halftone = ppd->apBuiltinGroups[UIGRP_HALFTONE300];
    ASSERT_NE(halftone, nullptr);
    EXPECT_EQ(Str(halftone->pstrXlation), "Halftone");
    EXPECT_EQ(OptionNames(halftone), (std::vector<std::string>{"Fine"}));
    // Defaults are found by name: these land in groups named after the keyword.
    EXPECT_EQ(halftone->pstrDefault, nullptr);
    // So the feature ends up in two places: translation and options in the built-in slot, the
    // default in a group called HalftoneType300. Code that wants the default has to look there.
    EXPECT_EQ(Str(FindGroup(ppd.get(), "HalftoneType300")->pstrDefault), "Fine");
    // *InstalledMemory opens the same slot as *VMOption, so its translation goes there while its
    // default goes to a group of its own name.
    EXPECT_EQ(Str(ppd->apBuiltinGroups[UIGRP_VMOPTION]->pstrXlation), "Memory");
    EXPECT_EQ(Str(FindGroup(ppd.get(), "InstalledMemory")->pstrDefault), "8Meg");
    EXPECT_EQ(ppd->apBuiltinGroups[UIGRP_VMOPTION]->pstrDefault, nullptr);
}

TEST(UiKeywords, UiTypesAndTranslations) {
    struct Case {
        const char* type;
        WORD expected;
    };
    // An unknown type such as Radio falls back to PickOne and the feature is still created.
    const Case cases[] = {{"PickOne", UITYPE_PICKONE}, {"PickMany", UITYPE_PICKMANY},
                          {"Boolean", UITYPE_BOOLEAN}, {"Radio", UITYPE_PICKONE}};
    for (const Case& c : cases) {
        auto ppd = ParsePpd(std::string("*OpenUI *Foo: ") + c.type);
        ASSERT_TRUE(ppd) << c.type;
        UIGROUP* group = FindGroup(ppd.get(), "Foo");
        ASSERT_NE(group, nullptr) << c.type;
        EXPECT_EQ(group->wUiType, c.expected) << c.type;
        // A feature without a translation holds a null pointer here, not an empty string or its
        // own name.
        EXPECT_EQ(group->pstrXlation, nullptr);
    }

    // Hexadecimal substrings in translations are decoded; a malformed one
    // loses only the translation, not the feature and its options.
    auto ppd = ParsePpd(R"PPD(*OpenUI *Stapling/Heften<3A> Ecke: PickOne
*Stapling Off/Aus: ""
*CloseUI: *Stapling
*OpenUI *Punch/Lochen <Rand>: PickOne
*DefaultPunch: None
*Punch None/Aus: ""
*CloseUI: *Punch)PPD");
    ASSERT_TRUE(ppd);
    EXPECT_EQ(Str(FindGroup(ppd.get(), "Stapling")->pstrXlation), "Heften: Ecke");
    UIGROUP* punch = FindGroup(ppd.get(), "Punch");
    ASSERT_NE(punch, nullptr);
    // 'R' is no hexadecimal digit, so "<Rand>" cannot be decoded. An option is treated more
    // strictly: a malformed translation there drops the whole entry.
    EXPECT_EQ(punch->pstrXlation, nullptr);
    EXPECT_EQ(Str(punch->pstrDefault), "None");
    EXPECT_EQ(OptionNames(punch), (std::vector<std::string>{"None"}));
}

TEST(UiKeywords, KeywordFeaturesWithoutAGroupSlotAreGenericInsideTheirBlock) {
    // Booklet and Password are printer keywords too; as feature names they
    // open generic features, and outside the block they keep their meaning.
    auto ppd = ParsePpd(R"PPD(*Booklet: True
*OpenUI *Booklet/Booklet Printing: PickOne
*DefaultBooklet: None
*Booklet None/Off: ""
*Booklet Left/Left Edge: "<</Booklet 1>> setpagedevice"
*CloseUI: *Booklet
*UIConstraints: *Booklet Left *Duplex None
*OpenUI *Password/Job Password: PickOne
*DefaultPassword: None
*Password None/No Password: ""
*Password 1234/1234: "(1234)"
*CloseUI: *Password
*Password: "(secret)"
*OpenUI *Collate/Collate: Boolean
*Collate True: "<</Collate true>> setpagedevice"
*CloseUI: *Collate)PPD");
    ASSERT_TRUE(ppd);
    // *Booklet stood before the block and therefore set the printer flag; the entries inside the
    // block did not touch it.
    EXPECT_EQ(ppd->bBooklet, 1);
    UIGROUP* booklet = FindGroup(ppd.get(), "Booklet");
    ASSERT_NE(booklet, nullptr);
    EXPECT_EQ(booklet->wIndex, UIGRP_GENERIC);
    EXPECT_EQ(Str(booklet->pstrXlation), "Booklet Printing");
    EXPECT_EQ(Str(booklet->pstrDefault), "None");
    EXPECT_EQ(OptionNames(booklet), (std::vector<std::string>{"None", "Left"}));
    EXPECT_EQ(Str(FindOption(booklet, "Left")->pstrInvocation), "<</Booklet 1>> setpagedevice");
    ASSERT_NE(ppd->pConstraints, nullptr);
    // A constraint can name such a feature too, and it is stored without the '*'.
    EXPECT_EQ(Str(ppd->pConstraints->pstrFeature1), "Booklet");

    UIGROUP* password = FindGroup(ppd.get(), "Password");
    ASSERT_NE(password, nullptr);
    // While the block is open, *Password with an option adds an option to the feature.
    EXPECT_EQ(OptionNames(password), (std::vector<std::string>{"None", "1234"}));
    // After *CloseUI the same keyword is the printer's password again, and the option 1234 has not
    // used it up.
    EXPECT_EQ(Str(ppd->pstrPassword), "(secret)");

    UIGROUP* collate = ppd->apBuiltinGroups[UIGRP_COLLATE];
    ASSERT_NE(collate, nullptr);
    EXPECT_EQ(collate->wUiType, UITYPE_BOOLEAN);  // the built-in type, not the *OpenUI's
    // As with Duplex, the translation on the *OpenUI line of a feature with its own built-in group
    // is not taken over.
    EXPECT_EQ(collate->pstrXlation, nullptr);
    EXPECT_EQ(Str(collate->pstrName), "Collate");
}

TEST(UiKeywords, JclFeaturesStoreDecodedInvocations) {
    auto ppd = ParsePpd(R"PPD(*JCLOpenUI *JCLEconomode/Toner Saver: Boolean
*OrderDependency: 10 JCLSetup *JCLEconomode
*DefaultJCLEconomode: False
*JCLEconomode True/On: "@PJL SET ECONOMODE=ON<0A>"
*JCLEconomode False/Off: "@PJL SET ECONOMODE=OFF<0A>"
*JCLCloseUI: *JCLEconomode
*JCLOpenUI *MediaType/Media: PickOne
*MediaType Plain/Plain: "@PJL SET MEDIATYPE=PLAIN<0A>"
*JCLCloseUI: *MediaType
*OpenUI *Quality/Quality: PickOne
*Quality High: "<1B>high"
*CloseUI: *Quality)PPD");
    ASSERT_TRUE(ppd);
    UIGROUP* eco = FindGroup(ppd.get(), "JCLEconomode");
    ASSERT_NE(eco, nullptr);
    // The flag set by *JCLOpenUI marks the group whose invocations are decoded.
    EXPECT_EQ(eco->wFlags & UIGRPF_JCL, UIGRPF_JCL);
    EXPECT_EQ(eco->wUiType, UITYPE_BOOLEAN);
    EXPECT_EQ(Str(eco->pstrXlation), "Toner Saver");
    EXPECT_EQ(Str(eco->pstrDefault), "False");
    // JCL text is sent as plain bytes, so <0A> is turned into a real line feed when it is stored.
    EXPECT_EQ(Str(FindOption(eco, "True")->pstrInvocation), "@PJL SET ECONOMODE=ON\n");
    // The order dependency names its section itself; JCLSetup in the entry gives ODS_JCLSETUP.
    EXPECT_EQ(ppd->pOrderDeps->wSection, ODS_JCLSETUP);

    // A built-in feature declared as JCL keeps its built-in group and verbatim text.
    UIGROUP* media = ppd->apBuiltinGroups[UIGRP_MEDIATYPE];
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(Str(media->pstrXlation), "Media");
    EXPECT_EQ(media->wFlags & UIGRPF_JCL, 0);
    EXPECT_EQ(Str(FindOption(media, "Plain")->pstrInvocation), "@PJL SET MEDIATYPE=PLAIN<0A>");

    // Ordinary features keep their invocations verbatim.
    UIGROUP* quality = FindGroup(ppd.get(), "Quality");
    ASSERT_NE(quality, nullptr);
    EXPECT_EQ(quality->wFlags, 0);
    EXPECT_EQ(Str(FindOption(quality, "High")->pstrInvocation), "<1B>high");
}

TEST(UiKeywords, BlocksCloseByNameOrByTheNextOpenUi) {
    SkipLog skips;
    auto ppd = ParsePpd(R"PPD(*OpenUI *First: PickOne
*First A: "a"
*CloseUI: *Other
*First B: "b"
*OpenUI *Second: PickOne
*First C: "c"
*Second X: "x"
*CloseUI: *Second   
*Second Y: "y"
*OpenUI *Third: PickOne
*Third Z: "z")PPD");  // the last block is never closed
    ASSERT_TRUE(ppd);
    // *CloseUI with the wrong name leaves First open, so B still counts. Opening Second closes
    // First without a *CloseUI, so C is lost.
    EXPECT_EQ(OptionNames(FindGroup(ppd.get(), "First")), (std::vector<std::string>{"A", "B"}));
    // The blanks after the name in *CloseUI do not matter: the block closes and Y comes too late.
    EXPECT_EQ(OptionNames(FindGroup(ppd.get(), "Second")), (std::vector<std::string>{"X"}));
    // A block still open at the end of the file keeps what it has gathered.
    EXPECT_EQ(OptionNames(FindGroup(ppd.get(), "Third")), (std::vector<std::string>{"Z"}));
    // First C and Second Y are passed over without a report, since outside their block they are
    // just unknown keywords.
    EXPECT_EQ(skips.keywords(), (std::vector<std::string>{"CloseUI"}));  // *Other is neither open nor known
}

TEST(UiKeywords, InstallableOptionsBlock) {
    SkipLog skips;
    auto ppd = ParsePpd(R"PPD(*OpenUI *Before: Boolean
*CloseUI: *Before
*OpenGroup: InstallableOptions/Options Installed
*OpenGroup: InstallableOptions
*OpenUI *Option1/Duplex Unit: Boolean
*DefaultOption1: False
*Option1 True/Installed: ""
*Option1 False/Not Installed: ""
*CloseUI: *Option1
*OpenGroup: Other
*CloseGroup: InstallableOptions
*CloseGroup: InstallableOptions
*OpenUI *After: Boolean
*CloseUI: *After)PPD");
    ASSERT_TRUE(ppd);
    // Whether a feature is installable depends on the block around it when it is opened; the block
    // that starts later does not reach back.
    EXPECT_EQ(FindGroup(ppd.get(), "Before")->bInstallable, 0);
    UIGROUP* option1 = FindGroup(ppd.get(), "Option1");
    ASSERT_NE(option1, nullptr);
    EXPECT_EQ(option1->bInstallable, 1);
    EXPECT_EQ(OptionNames(option1), (std::vector<std::string>{"True", "False"}));
    // The first *CloseGroup already ended the block, although it had been opened twice: blocks do
    // not nest.
    EXPECT_EQ(FindGroup(ppd.get(), "After")->bInstallable, 0);
    // As the block was closed at once, the second *CloseGroup finds nothing to close and is
    // reported.
    EXPECT_EQ(skips.keywords(), (std::vector<std::string>{"OpenGroup", "CloseGroup"}));
}

TEST(UiKeywords, DefaultsKeepTheFirstAndDropTrailingBlanks) {
    auto ppd = ParsePpd("*DefaultResolution: 600dpi  \n*DefaultResolution: 300dpi\n"
                        "*DefaultPageSize: A4\t\n*Resolution 600dpi: \"x\"");
    ASSERT_TRUE(ppd);
    // The tokenizer hands over "600dpi  " with its blanks; they must go here, or the default would
    // not match the option name 600dpi.
    EXPECT_EQ(Str(ppd->apBuiltinGroups[UIGRP_RESOLUTION]->pstrDefault), "600dpi");
    EXPECT_EQ(Str(ppd->apBuiltinGroups[UIGRP_PAGESIZE]->pstrDefault), "A4");
    // A default alone is enough to create the group, so a group may have no options and readers
    // must allow for a null list.
    EXPECT_EQ(ppd->apBuiltinGroups[UIGRP_PAGESIZE]->pOptions, nullptr);
}

TEST(UiKeywords, OrderDependencies) {
    SkipLog skips;
    auto ppd = ParsePpd(R"PPD(*OrderDependency: 20 AnySetup *PageSize
*OrderDependency: 10.5 Prolog *Duplex DuplexTumble
*OrderDependency: 30 Foo *InputSlot
*OrderDependency: 40 ExitServer
*OrderDependency: x DocumentSetup *Collate
*OrderDependency: 50 PageSetup *
*OrderDependency: 60 JCLSetup JCLResolution)PPD");
    ASSERT_TRUE(ppd);
    struct Expected {
        const char* feature;
        const char* option;
        PSREAL order;
        WORD section;
    };
    // Orders are stored in 256ths: 20 gives 5120 and 10.5 gives 2688. The unknown section Foo
    // counts as AnySetup instead of losing the entry.
    const Expected expected[] = {
        {"PageSize", "<null>", 5120, ODS_ANYSETUP},
        {"Duplex", "DuplexTumble", 2688, ODS_PROLOG},
        {"InputSlot", "<null>", 7680, ODS_ANYSETUP},
        {"JCLResolution", "<null>", 15360, ODS_JCLSETUP},  // the leading '*' is optional
    };
    ORDERDEP* dep = ppd->pOrderDeps;
    // The records come in file order and are not sorted: 5120 stands before 2688.
    for (const Expected& e : expected) {
        ASSERT_NE(dep, nullptr) << e.feature;
        EXPECT_EQ(Str(dep->pstrFeature), e.feature);
        // Record and name share one piece of memory, the name starting right behind the structure,
        // so a record cannot be moved or copied alone.
        EXPECT_EQ(dep->pstrFeature, reinterpret_cast<char*>(dep + 1)) << "the name follows the record";
        EXPECT_EQ(dep->dwHash, HashKeyword(e.feature));
        // Where the entry names no option, the dependency is for the feature as a whole.
        EXPECT_EQ(Str(dep->pstrOption), e.option);
        EXPECT_EQ(dep->psrOrder, e.order) << e.feature;
        EXPECT_EQ(dep->wSection, e.section) << e.feature;
        dep = dep->pNext;
    }
    EXPECT_EQ(dep, nullptr);
    EXPECT_EQ(skips.keywords().size(), 3u);  // no feature, bad order, empty feature
}

TEST(UiKeywords, ConstraintsAreKeptWhateverTheyName) {
    SkipLog skips;
    auto ppd = ParsePpd(R"PPD(*UIConstraints: *Duplex *InputSlot Envelope
*UIConstraints: *Option1 True *Duplex
*UIConstraints: *PageSize Env10 *Duplex DuplexTumble
*UIConstraints: *NoSuchFeature X *NoSuchOther Y
*UIConstraints: *Option1 False
*UIConstraints: *Option1
*UIConstraints: Option1 False *
*UIConstraints: *Duplex *InputSlot *Tray3)PPD");
    ASSERT_TRUE(ppd);
    struct Expected {
        const char* feature1;
        const char* option1;
        const char* feature2;
        const char* option2;
    };
    // The second word decides the shape: with a '*' it is the second feature and option 1 is
    // absent, without one it is option 1. The features of the fourth row are defined nowhere in
    // the file, so names are not checked against the groups.
    const Expected expected[] = {
        {"Duplex", "<null>", "InputSlot", "Envelope"},
        {"Option1", "True", "Duplex", "<null>"},
        {"PageSize", "Env10", "Duplex", "DuplexTumble"},
        {"NoSuchFeature", "X", "NoSuchOther", "Y"},
        {"Duplex", "<null>", "InputSlot", "*Tray3"},  // option 2 is taken whatever its first character
    };
    UICONSTRAINT* c = ppd->pConstraints;
    for (const Expected& e : expected) {
        ASSERT_NE(c, nullptr) << e.feature1;
        EXPECT_EQ(Str(c->pstrFeature1), e.feature1);
        // The first feature's name directly follows the record, as with order dependencies.
        EXPECT_EQ(c->pstrFeature1, reinterpret_cast<char*>(c + 1));
        // The hash covers the first feature only, without its '*'; the second feature and the
        // options have no part in it.
        EXPECT_EQ(c->dwHash, HashKeyword(e.feature1));
        EXPECT_EQ(Str(c->pstrOption1), e.option1);
        EXPECT_EQ(Str(c->pstrFeature2), e.feature2);
        EXPECT_EQ(Str(c->pstrOption2), e.option2);
        c = c->pNext;
    }
    EXPECT_EQ(c, nullptr);
    // Two entries end before a second feature, and the third has a bare '*' where its name should
    // be.
    EXPECT_EQ(skips.keywords().size(), 3u);
}

TEST(UiKeywords, OpenFeatureTakesOnlyEntriesOfItsWholeName) {
    // Names of each length the comparison treats its own way (up to three
    // bytes, four to seven, whole words, a word and a tail), each opened with
    // near misses around the real entries: one byte changed at the start, in
    // the middle or at the end, one byte short, one byte long.
    for (const std::string name : {"Ab", "Abcde", "Abcdefgh", "Abcdefghijklmnopqrs"}) {
        // For Abcde these are Xbcde, AbXde, AbcdX, Abcd and AbcdeX. With Ab the middle is also the
        // last byte, so AX comes twice.
        std::vector<std::string> misses = {"X" + name.substr(1), name.substr(0, name.size() / 2) + "X" +
                                                                     name.substr(name.size() / 2 + 1),
                                           name.substr(0, name.size() - 1) + "X", name.substr(0, name.size() - 1),
                                           name + "X"};
        std::string text = "*OpenUI *" + name + ": PickOne\n";
        // The misses go before the real entries on purpose: the first default wins, so a miss
        // taken for the feature would hold its place and show as "Miss".
        for (const std::string& miss : misses) text += "*" + miss + " Miss: \"\"\n*Default" + miss + ": Miss\n";
        text += "*Default" + name + ": Hit\n*" + name + " Hit: \"hit\"\n*CloseUI: *" + name;
        auto ppd = ParsePpd(text);
        ASSERT_TRUE(ppd) << name;
        UIGROUP* group = FindGroup(ppd.get(), name.c_str());
        ASSERT_NE(group, nullptr) << name;
        EXPECT_EQ(OptionNames(group), std::vector<std::string>{"Hit"}) << name;
        EXPECT_EQ(Str(group->pstrDefault), "Hit") << name;
        // Defaults for names that belong to no feature must not create groups either.
        EXPECT_EQ(GroupNames(ppd.get()), std::vector<std::string>{name}) << name;
    }
}

TEST(UiKeywords, ConstraintHashesFollowTheirNamesThroughRepeats) {
    // First features that repeat, alternate, and differ from a recent one
    // only in length, in one middle byte or in the last byte; the last one is
    // cut to the word limit (with its '*') like the one before it.
    const std::string longName(45, 'L');
    // A hash carried over from an earlier entry would show here: OptPCV and OptPC follow OptPCU,
    // and Finisher12345X78 differs from its neighbour in one byte in the middle.
    const std::vector<std::string> features = {
        "OptPCU", "Punch",   "OptPCU", "Punch",      "OptPCV",        "OptPCU",         "OptPC",  "Punch",
        "A",      "B",       "A",      "Finisher12", "Finisher1X",    "Finisher12345678", "Finisher12345X78",
        "Punch",  longName, longName + "M",
    };
    std::string text;
    // The rest of the entry stays the same throughout, so any difference between the records comes
    // from the first feature.
    for (const std::string& f : features) text += "*UIConstraints: *" + f + " On *Other Off\n";
    auto ppd = ParsePpd(text);
    ASSERT_TRUE(ppd);
    const UICONSTRAINT* c = ppd->pConstraints;
    for (const std::string& f : features) {
        ASSERT_NE(c, nullptr) << f;
        // The '*' takes up one place of the limited word, so the stored name is cut at
        // MAX_WORD_LEN - 2. The two long names become equal that way, the final M being cut off.
        const std::string stored = f.substr(0, MAX_WORD_LEN - 2);
        EXPECT_EQ(Str(c->pstrFeature1), stored);
        // The hash must be that of the name as stored, after the cut, and not of the longer name
        // in the file.
        EXPECT_EQ(c->dwHash, HashKeyword(stored.c_str())) << f;
        c = c->pNext;
    }
    EXPECT_EQ(c, nullptr);
}

TEST(UiKeywords, Extensions) {
    auto ppd = ParsePpd(R"PPD(*Extensions: CMYK DPS
*Extensions: FileSystem Sparkle)PPD");
    ASSERT_TRUE(ppd);
    // Like protocols, extensions gather over entries: the second adds FileSystem to CMYK and DPS,
    // and the unknown word Sparkle adds nothing.
    EXPECT_EQ(ppd->wExtensions, EXTENSION_CMYK | EXTENSION_DPS | EXTENSION_FILESYSTEM);
    // The file has no *ColorDevice entry; the flag comes from the extensions.
    EXPECT_EQ(ppd->bColorDevice, 1);

    auto mono = ParsePpd("*Extensions: Composite");
    ASSERT_TRUE(mono);
    EXPECT_EQ(mono->wExtensions, EXTENSION_COMPOSITE);
    // Composite is recorded but does not make the printer a colour device.
    EXPECT_EQ(mono->bColorDevice, 0);
}

}  // namespace
