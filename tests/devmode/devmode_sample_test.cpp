// The devmode on the demo printer's PPD, through the spool store and the PPD
// image as the entry points reach them.
#include "devmode/devmode.h"
#include "platform/spooler/spool_store.h"
#include "platform/spooler/spooler.h"
#include "store/ppd_cache.h"
#include "store/ppd_queries.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Gives a test its own spool store holding one printer, "Demo", with the sample PPD, and keeps the
// open handle and loaded PPD in members. If SetUp stops at a failed assertion, the test body is
// skipped but TearDown still runs, so the members start as null and are checked there.
class SamplePrinter : public ::testing::Test {
protected:
    void SetUp() override {
        // The store is selected first, so that the printer added next lands in the temporary
        // directory.
        psui::platform::spooler::SelectStore(store.path());
        psui::platform::spooler::NewPrinter newPrinter;
        newPrinter.name = "Demo";
        newPrinter.driverName = "PSUI Demo Driver";
        newPrinter.ppd = psui::test::SamplePpd();
        ASSERT_TRUE(psui::platform::spooler::AddPrinter(newPrinter).ok());
        ASSERT_TRUE(OpenPrinterW(u"Demo", &hPrinter, nullptr));
        ppd = LoadPpdFile(hPrinter, TRUE);
        ASSERT_NE(ppd, nullptr);
    }
    void TearDown() override {
        // The PPD came from the open printer, so it is released before the handle is closed.
        if (ppd) UnloadPpdFile(ppd);
        if (hPrinter) ClosePrinter(hPrinter);
    }

    // Takes a UIGRP_ slot without a range check and gives null if the PPD lacks that feature.
    const UIGROUP* Group(WORD slot) const { return ppd->apBuiltinGroups[slot]; }

    psui::test::TempDir store;
    HANDLE hPrinter = nullptr;
    PPDOBJ* ppd = nullptr;
};

TEST_F(SamplePrinter, DriverDefaultIsTheDefaultRecordOfThePrintersPpd) {
    DRVDEVMODE dm;
    // One byte short, 1087. The refused call writes the needed 1088 into cb, and the second call
    // relies on that value.
    LONG cb = sizeof(dm) - 1;
    SetLastError(0);
    EXPECT_FALSE(DrvConvertDevMode(const_cast<PWSTR>(u"Demo"), nullptr, &dm.dmPublic, &cb, CDM_DRIVER_DEFAULT));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(cb, 1088);

    ASSERT_TRUE(DrvConvertDevMode(const_cast<PWSTR>(u"Demo"), nullptr, &dm.dmPublic, &cb, CDM_DRIVER_DEFAULT));
    // The expected record is built directly and compared byte for byte, so bytes outside the named
    // fields must agree too. IsMetricCountry is asked here as well, to keep the result independent
    // of the user's country.
    DRVDEVMODE expected;
    SetDefaultDevMode(&expected, u"PSUI Demo Driver", ppd, IsMetricCountry());
    EXPECT_EQ(std::memcmp(&dm, &expected, sizeof(dm)), 0);

    // What the demo printer is: colour, duplex, collate, 600 dpi by default.
    EXPECT_EQ(dm.dmPublic.dmFields, 0x14713u | DM_COLOR | DM_DUPLEX | DM_COLLATE);
    EXPECT_EQ(dm.dmPublic.dmPrintQuality, 600);
    EXPECT_EQ(dm.dmPrivate.wChecksum, ppd->wChecksum);
    EXPECT_EQ(dm.dmPrivate.wFeatureCount, ppd->cGroups);
    ASSERT_NE(Group(UIGRP_RESOLUTION), nullptr);
    // aFeatures is indexed by a group's wSortIndex, not by its UIGRP_ slot. 0xFF means that no
    // option position is stored, although dmPrintQuality already says 600.
    EXPECT_EQ(dm.dmPrivate.aFeatures[Group(UIGRP_RESOLUTION)->wSortIndex], 0xFF);
}

TEST_F(SamplePrinter, DriverDefaultFailsWhenThePpdCannotBeLoaded) {
    psui::platform::spooler::PrinterSummary summary;
    ASSERT_TRUE(psui::platform::spooler::FindPrinter("Demo", summary).ok());
    std::filesystem::path bpd = summary.dataFile;
    // The binary image beside the PPD goes too, or the printer's data could still be loaded from
    // it. The buffer is large enough here, so the failure comes from the PPD, and cb still reports
    // 1088.
    bpd.replace_extension(".BPD");
    std::filesystem::remove(summary.dataFile);
    std::filesystem::remove(bpd);

    DRVDEVMODE dm;
    LONG cb = sizeof(dm);
    EXPECT_FALSE(DrvConvertDevMode(const_cast<PWSTR>(u"Demo"), nullptr, &dm.dmPublic, &cb, CDM_DRIVER_DEFAULT));
    EXPECT_EQ(cb, 1088);
}

TEST_F(SamplePrinter, EarlierGenerationRoundTripKeepsWhatItCarries) {
    DRVDEVMODE dm;
    SetDefaultDevMode(&dm, u"PSUI Demo Driver", ppd, FALSE);
    dm.dmPublic.dmCopies = 3;
    dm.dmPublic.dmOrientation = DMORIENT_LANDSCAPE;
    dm.dmPrivate.dwFlags |= DXF_MIRROR;

    // An earlier record takes 300 bytes: 188 public and 112 private.
    BYTE old[300];
    LONG cb = sizeof(old);
    ASSERT_TRUE(DrvConvertDevMode(nullptr, &dm.dmPublic, reinterpret_cast<DEVMODEW*>(old), &cb, CDM_CONVERT351));

    DRVDEVMODE merged;
    // Starts from plain defaults, so the copies, orientation and mirror flag checked below can
    // come from nowhere but the converted record.
    SetDefaultDevMode(&merged, u"PSUI Demo Driver", ppd, FALSE);
    ASSERT_TRUE(ValidateSetDevMode(&merged, reinterpret_cast<DEVMODEW*>(old), sizeof(old), ppd));
    EXPECT_EQ(merged.dmPublic.dmCopies, 3);
    EXPECT_EQ(merged.dmPublic.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(merged.dmPrivate.dwFlags & DXF_MIRROR, DXF_MIRROR);
    EXPECT_EQ(std::memcmp(merged.dmPrivate.aFeatures, dm.dmPrivate.aFeatures, 64), 0);
}

TEST_F(SamplePrinter, MirroredSelectionsFollowTheFields) {
    DRVDEVMODE dm;
    SetDefaultDevMode(&dm, nullptr, ppd, TRUE);
    // Six bytes are two UTF-16 units and the terminator.
    std::memcpy(dm.dmPublic.dmFormName, u"A4", 6);
    dm.dmPublic.dmDuplex = DMDUP_VERTICAL;
    dm.dmPublic.dmCollate = DMCOLLATE_TRUE;
    dm.dmPublic.dmPrintQuality = 1200;
    dm.dmPublic.dmDefaultSource = DMBIN_USER + 1;
    // The mask names the fields to carry into aFeatures; the values set above have no effect on
    // the selections until this call.
    DevModeFieldsToOptions(&dm, DM_FORMNAME | DM_DUPLEX | DM_COLLATE | DM_PRINTQUALITY | DM_DEFAULTSOURCE, ppd);

    auto positionOf = [](const UIGROUP* g, const char* keyword) {
        WORD index = 0xFFFF;
        LISTOBJ_FindItemIndex(psui::ppd::AsList(g->pOptions), keyword, &index);
        return index;
    };
    // Points into dm, so the checks after UndoDevModeOptions see the reset values through it.
    const BYTE* sel = dm.dmPrivate.aFeatures;
    EXPECT_EQ(sel[Group(UIGRP_PAGESIZE)->wSortIndex], positionOf(Group(UIGRP_PAGESIZE), "A4"));
    EXPECT_EQ(sel[Group(UIGRP_DUPLEX)->wSortIndex], positionOf(Group(UIGRP_DUPLEX), "DuplexNoTumble"));
    EXPECT_EQ(sel[Group(UIGRP_COLLATE)->wSortIndex], positionOf(Group(UIGRP_COLLATE), "True"));
    EXPECT_EQ(sel[Group(UIGRP_RESOLUTION)->wSortIndex], positionOf(Group(UIGRP_RESOLUTION), "1200dpi"));
    EXPECT_EQ(sel[Group(UIGRP_INPUTSLOT)->wSortIndex], 1);

    UndoDevModeOptions(ppd, dm.dmPrivate.aFeatures);
    for (WORD slot : {UIGRP_PAGESIZE, UIGRP_DUPLEX, UIGRP_COLLATE, UIGRP_RESOLUTION, UIGRP_INPUTSLOT})
        EXPECT_EQ(sel[Group(slot)->wSortIndex], 0xFF) << slot;
}

}  // namespace
