// The project's demo printer: what the other parts of the system rely on
// finding in samples/psui-demo.ppd.
#include "tests/ppd/keywords_fixture.h"

namespace {

using namespace psui::test;

// Pins down what the sample PPD must yield once parsed: device description, paper sizes, built-in
// and generic features, fonts and constraints. The fixture parses the file afresh for each test,
// and the groups and options looked up belong to that object. Built-in features are reached by
// slot number, the others by name. Many expectations are exact lists or counts, so an edit to the
// sample usually needs a matching edit here.
class DemoPpd : public ::testing::Test {
protected:
    void SetUp() override {
        ppd_ = ParseFile(SamplePpd());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use ppd_
        // without checking it.
        ASSERT_TRUE(ppd_) << SamplePpd();
    }
    // Gives null when the PPD lacks the feature, so the slot should be one that the sample is
    // known to fill.
    UIGROUP* Builtin(WORD slot) const { return ppd_->apBuiltinGroups[slot]; }
    PpdPtr ppd_;
};

TEST_F(DemoPpd, PrinterDescription) {
    EXPECT_EQ(Str(ppd_->pstrNickName), "PSUI Demo Color Laser");
    EXPECT_EQ(ppd_->dwLangLevel, 3u);
    EXPECT_EQ(ppd_->bColorDevice, 1);
    EXPECT_EQ(ppd_->wLangEncoding, 1);
    // Compares the whole mask: both protocols must be present and no further bit may be set.
    EXPECT_EQ(ppd_->wProtocols, PROTOCOL_PJL | PROTOCOL_TBCP);
    EXPECT_EQ(ppd_->wTTRasterizer, 2);
    EXPECT_EQ(ppd_->wLsOrientation, 1);
    // 8 * 1024 * 1024, that is 8 MB in bytes.
    EXPECT_EQ(ppd_->dwFreeVM, 8388608u);
    EXPECT_EQ(ppd_->dwWaitTimeout, 300u);
    EXPECT_EQ(ppd_->bCustomPageSize, 1);
    EXPECT_EQ(ppd_->bHWMargins, 1);
    EXPECT_NE(ppd_->pstrExitServer, nullptr);
    // Compared with exactly 1, so a flag holding some other non-zero value would fail too.
    for (BOOL flag : {ppd_->bHalftoneDevice, ppd_->bColorMatchDevice, ppd_->bOutputBinDevice, ppd_->bStapleDevice,
                      ppd_->bJogDevice, ppd_->bMediaDevice, ppd_->bTraySwitchDevice, ppd_->bMiserDevice,
                      ppd_->bPSPolicyDevice, ppd_->bNup})
        EXPECT_EQ(flag, 1);
}

TEST_F(DemoPpd, PaperSizesSlotsAndResolutions) {
    const std::vector<std::string> sizes{"Letter", "Legal", "Executive", "A4", "A5",
                                         "B5", "Env10", "EnvDL", "EnvC5", "EnvMonarch"};
    // The vectors are compared element by element, so the order of the options counts as well as
    // their names.
    EXPECT_EQ(OptionNames(Builtin(UIGRP_PAGESIZE)), sizes);
    for (const auto& name : sizes) {
        auto* size = FindOption<MEDIAOPTION>(Builtin(UIGRP_PAGESIZE), name.c_str());
        EXPECT_GT(size->psrWidth, 0) << name;
        EXPECT_GT(size->psrImgRight, size->psrImgLeft) << name;
        // Top is greater than bottom because vertical positions are measured upwards from the
        // lower edge, as in PostScript.
        EXPECT_GT(size->psrImgTop, size->psrImgBottom) << name;
        EXPECT_LE(size->psrImgTop, size->psrHeight) << name;
        EXPECT_NE(size->pstrPageRegion, nullptr) << name;
        EXPECT_NE(size->pstrInvocation, nullptr) << name;
    }
    // Form names in the spooler's database are the translations.
    EXPECT_EQ(Str(FindOption(Builtin(UIGRP_PAGESIZE), "Env10")->pstrXlation), "Envelope #10");
    EXPECT_EQ(Str(Builtin(UIGRP_PAGESIZE)->pstrDefault), "Letter");

    UIGROUP* slots = Builtin(UIGRP_INPUTSLOT);
    EXPECT_EQ(OptionNames(slots), (std::vector<std::string>{"Tray1", "Tray2", "Tray3", "EnvFeeder"}));
    // Tray1 and Tray2 differ on purpose: a parser that gave every slot the same value would fail
    // one of the two checks.
    EXPECT_EQ(FindOption<SLOTOPTION>(slots, "Tray1")->bReqPageRgn, 1);
    EXPECT_EQ(FindOption<SLOTOPTION>(slots, "Tray2")->bReqPageRgn, 0);
    EXPECT_EQ(OptionNames(Builtin(UIGRP_RESOLUTION)), (std::vector<std::string>{"300dpi", "600dpi", "1200dpi"}));
    EXPECT_EQ(Str(Builtin(UIGRP_RESOLUTION)->pstrDefault), "600dpi");
    // The frequency is stored multiplied by 256, so 150 becomes 38400.
    EXPECT_EQ(FindOption<RESOPTION>(Builtin(UIGRP_RESOLUTION), "1200dpi")->psrScreenFreq, 150 * 256);
    EXPECT_EQ(OptionNames(Builtin(UIGRP_DUPLEX)), (std::vector<std::string>{"None", "DuplexNoTumble", "DuplexTumble"}));
    EXPECT_EQ(OptionNames(Builtin(UIGRP_MANUALFEED)), (std::vector<std::string>{"True", "False"}));
    EXPECT_EQ(OptionNames(Builtin(UIGRP_COLLATE)), (std::vector<std::string>{"True", "False"}));
}

TEST_F(DemoPpd, EveryBuiltinMediaAndColourGroupHasOptions) {
    for (WORD slot : {UIGRP_OUTPUTBIN, UIGRP_ADVSTAPLE, UIGRP_HALFTONE300, UIGRP_HALFTONE600, UIGRP_CRD300,
                      UIGRP_CRD600, UIGRP_RGBSOURCE, UIGRP_CMMATCH, UIGRP_ICCRGBSOURCE, UIGRP_COLORSIMUL, UIGRP_JOG,
                      UIGRP_MISERMODE, UIGRP_TRAYSWITCH, UIGRP_MEDIATYPE}) {
        // Fatal, because the next checks dereference the group.
        ASSERT_NE(Builtin(slot), nullptr) << uigrpInfo[slot].name;
        // A single option would leave the user nothing to choose between.
        EXPECT_GE(UIGROUP_CountOptions(Builtin(slot)), 2u) << uigrpInfo[slot].name;
        EXPECT_NE(Builtin(slot)->pstrXlation, nullptr) << uigrpInfo[slot].name;
    }
}

TEST_F(DemoPpd, InstallableOptionsAndGenericFeatures) {
    UIGROUP* memory = Builtin(UIGRP_VMOPTION);
    EXPECT_EQ(OptionNames(memory), (std::vector<std::string>{"256MB", "512MB", "1024MB"}));
    // 24 * 1024 * 1024 bytes. The option's name says 512MB, but dwFreeVM holds the separate free
    // memory figure, not the installed size.
    EXPECT_EQ(FindOption<VMOPTION>(memory, "512MB")->dwFreeVM, 25165824u);
    // EnvFeeder is also the name of an input slot option; here it is looked up among the groups,
    // so the two do not clash.
    for (const char* name : {"Option1", "Option2", "EnvFeeder"}) {
        UIGROUP* group = FindGroup(ppd_.get(), name);
        ASSERT_NE(group, nullptr) << name;
        EXPECT_EQ(group->bInstallable, 1) << name;
        EXPECT_EQ(group->wUiType, UITYPE_BOOLEAN) << name;
        EXPECT_EQ(Str(group->pstrDefault), "False") << name;
        EXPECT_EQ(OptionNames(group), (std::vector<std::string>{"True", "False"})) << name;
    }
    for (const char* name : {"Booklet", "ColorModel", "EdgeEnhance", "Finishing", "JCLPrintQuality"}) {
        UIGROUP* group = FindGroup(ppd_.get(), name);
        ASSERT_NE(group, nullptr) << name;
        EXPECT_EQ(group->bInstallable, 0) << name;
        // These features have no built-in slot of their own, which is why they are fetched by
        // name.
        EXPECT_EQ(group->wIndex, UIGRP_GENERIC) << name;
        EXPECT_GE(UIGROUP_CountOptions(group), 2u) << name;
        EXPECT_NE(group->pstrDefault, nullptr) << name;
    }
    // The loop above has already stopped the test if this group or JCLPrintQuality were missing,
    // so both can be dereferenced directly.
    EXPECT_EQ(FindGroup(ppd_.get(), "Finishing")->wUiType, UITYPE_PICKMANY);
    // Masked first, so other flags on the group do not matter.
    EXPECT_EQ(FindGroup(ppd_.get(), "JCLPrintQuality")->wFlags & UIGRPF_JCL, UIGRPF_JCL);
}

TEST_F(DemoPpd, FontsOrderAndConstraints) {
    EXPECT_EQ(LISTOBJ_Count(psui::ppd::AsList(ppd_->pDevFonts)), 39u);  // DemoSans is not a standard font
    EXPECT_EQ(LISTOBJ_Count(psui::ppd::AsList(ppd_->pOrderDeps)), 26u);
    EXPECT_EQ(LISTOBJ_Count(psui::ppd::AsList(ppd_->pConstraints)), 35u);
    // Every constraint names features and options the PPD has.
    for (UICONSTRAINT* c = ppd_->pConstraints; c; c = c->pNext) {
        // Runs the same check on both sides of the constraint, as feature and option pairs.
        for (auto [feature, option] : {std::pair{c->pstrFeature1, c->pstrOption1}, {c->pstrFeature2, c->pstrOption2}}) {
            const KEYWORDENTRY* row = SearchKeyword(feature);
            // A keyword row carries its slot number in the masked bits of dwFlags. Below
            // UIGRP_GENERIC that number indexes the built-in groups; a generic slot or an unknown
            // keyword falls back to a search by name.
            WORD slot = row ? static_cast<WORD>(row->dwFlags & KWF_GROUPMASK) : UIGRP_GENERIC;
            UIGROUP* group = slot < UIGRP_GENERIC ? Builtin(slot) : FindGroup(ppd_.get(), feature);
            ASSERT_NE(group, nullptr) << feature;
            // A constraint may name a feature without an option, as in "*UIConstraints: *A *B";
            // then there is only the group to check.
            if (option) {
                EXPECT_NE(FindOption(group, option), nullptr) << feature << " " << option;
            }
        }
    }
}

}  // namespace
