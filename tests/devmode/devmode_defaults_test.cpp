// The default record: every byte checked against the stored layout, written
// here by offset so that a field at the wrong place shows.
#include "devmode/devmode.h"
#include "ppd_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

using psui::test::devmode::PpdFixture;

namespace {

// A 1088-byte expectation built field by field at record offsets.
struct ExpectedRecord {
    // Starts as zeros, so any byte that no setter writes is expected to be zero in the record too.
    BYTE bytes[1088] = {};
    void U16(std::size_t offset, WORD v) { std::memcpy(bytes + offset, &v, 2); }
    void U32(std::size_t offset, DWORD v) { std::memcpy(bytes + offset, &v, 4); }
    // Copies no terminator; the zeros already in `bytes` end the string. The caller must keep
    // offset and length inside the 1088 bytes.
    void Str16(std::size_t offset, const std::u16string& s) { std::memcpy(bytes + offset, s.data(), 2 * s.size()); }
};

// The defaults every PPD shares, for a monochrome printer without duplex or
// collate and code page 1252.
ExpectedRecord CommonDefaults(bool metric, DWORD dwFlags, WORD checksum, WORD featureCount) {
    // Public fields are given at decimal offsets, private ones in hex from 0x0DC, which is 220,
    // the dmSize written below. The device name and the selections at 0x400 are left to the
    // caller.
    ExpectedRecord e;
    e.U16(64, 0x0401);
    e.U16(66, 0x0400);
    e.U16(68, 220);
    e.U16(70, 868);
    // The bits for colour, duplex and collate are absent although the first two fields get values
    // below; they are marked only for a printer that has them.
    e.U32(72, 0x14713);
    e.U16(76, 1);                  // portrait
    e.U16(78, metric ? 9 : 1);     // A4 / Letter
    e.U16(84, 100);                // scale
    e.U16(86, 1);                  // copies
    e.U16(88, 15);                 // form source
    e.U16(90, 600);                // the PPD's default resolution
    e.U16(92, 1);                  // monochrome
    e.U16(94, 1);                  // simplex
    e.U16(98, 3);                  // TrueType substituted by device fonts
    e.Str16(102, metric ? u"A4" : u"Letter");
    std::memcpy(e.bytes + 0x0DC, "PRIV", 4);
    e.U32(0x0E0, dwFlags);
    // Spelling out std::pair in the first element fixes the list's type, so the others can be bare
    // braces. This loop writes 2-byte fields, the one below 4-byte ones.
    for (auto [offset, v] : {std::pair{0x134, 24}, {0x13A, 10000}, {0x13C, 10000}, {0x13E, 10000}, {0x142, 10000}})
        e.U16(offset, static_cast<WORD>(v));
    e.U16(0x14C, checksum);
    e.U16(0x14E, featureCount);
    for (auto [offset, v] : {std::pair{0x154, 1}, {0x158, 1}, {0x168, 1}, {0x170, 10}, {0x18C, 15}, {0x198, 1},
                             {0x19C, 1}, {0x1A0, 32767}, {0x1A4, 1}, {0x1D0, 1}, {0x1E0, 1}, {0x1E4, 1},
                             {0x204, 15}, {0x20C, 1}, {0x228, 15}, {0x230, 15}, {0x238, 15}, {0x244, 1},
                             {0x268, 2}, {0x26C, 2}, {0x270, 1}, {0x274, 1}})
        e.U32(offset, static_cast<DWORD>(v));
    e.Str16(0x3C0, metric ? u"A4" : u"Letter");
    return e;
}

void AddResolutions(PpdFixture& f) {
    // The last argument is the default as a resolution in dpi, not as an option index as in the
    // other groups.
    f.AddGroup("Resolution", UIGRP_RESOLUTION, {{"300dpi"}, {"600dpi"}}, 600);
}

TEST(SetDefaultDevMode, EveryByteOfAMonochromeLetterRecord) {
    // The default flags depend on the code page, so it is pinned before the record is built.
    setenv("PSUI_ACP", "1252", 1);
    PpdFixture f;
    f.AddGroup("PageSize", UIGRP_PAGESIZE, {{"Letter"}, {"A4"}}, 1);
    AddResolutions(f);
    f.AddGroup("MediaType", UIGRP_MEDIATYPE, {{"Plain"}, {"Glossy"}, {"Transparency"}}, 2);

    DRVDEVMODE dm;
    // A non-zero fill makes a byte that SetDefaultDevMode forgets to write show up as 0xCC.
    std::memset(&dm, 0xCC, sizeof(dm));
    ASSERT_TRUE(SetDefaultDevMode(&dm, u"PSUI Demo", f.ppd(), FALSE));

    ExpectedRecord e = CommonDefaults(false, DXF_TTSUBST | DXF_BIT7 | DXF_BIT12 | DXF_EDGESMOOTH | DXF_COMPRESSBMP,
                                      0x1234, 3);
    e.Str16(0, u"PSUI Demo");
    // Selections are one byte per feature, in the order the groups were added, and fill the last
    // 64 bytes: 0x400 + 64 = 1088.
    e.bytes[0x400] = 1;     // PageSize default
    e.bytes[0x401] = 0xFF;  // resolution lives in dmPrintQuality
    e.bytes[0x402] = 2;     // MediaType default
    // ASSERT stops at the first wrong byte; one shifted field would otherwise report hundreds.
    for (std::size_t i = 0; i < sizeof(dm); ++i)
        ASSERT_EQ(reinterpret_cast<const BYTE*>(&dm)[i], e.bytes[i]) << "byte 0x" << std::hex << i;
}

// The PPD has no PageSize group, so A4 here comes from the metric argument alone. Compared with
// the first test, the flags gain DXF_LSROTATE and lose DXF_COMPRESSBMP.
TEST(SetDefaultDevMode, ColourDuplexCollateMetricAndThePpdsFlags) {
    setenv("PSUI_ACP", "1252", 1);
    PpdFixture f;
    AddResolutions(f);
    f.AddGroup("Duplex", UIGRP_DUPLEX, {{"None"}});
    f.AddGroup("Collate", UIGRP_COLLATE, {{"False"}, {"True"}});
    f->bColorDevice = TRUE;
    f->wLsOrientation = 2;
    f->dwLangLevel = 1;

    DRVDEVMODE dm;
    SetDefaultDevMode(&dm, u"A device name of more than thirty-one characters", f.ppd(), TRUE);
    EXPECT_EQ(dm.dmPublic.dmFields, 0x14713u | DM_COLOR | DM_DUPLEX | DM_COLLATE);
    EXPECT_EQ(dm.dmPublic.dmColor, DMCOLOR_COLOR);
    EXPECT_EQ(dm.dmPublic.dmPaperSize, DMPAPER_A4);
    // The field holds 32 characters, so the name is cut to 31 and a terminator.
    EXPECT_EQ(std::u16string(dm.dmPublic.dmDeviceName), u"A device name of more than thir");
    EXPECT_EQ(std::u16string(dm.dmPrivate.wszPhysPaperName), u"A4");
    EXPECT_EQ(dm.dmPrivate.colorModel, 0u);
    EXPECT_EQ(dm.dmPrivate.dwFlags, DXF_TTSUBST | DXF_BIT7 | DXF_BIT12 | DXF_LSROTATE | DXF_EDGESMOOTH);
}

// Both DXF_TTSUBST and DXF_BIT7 disappear under code page 932. The null device name must give an
// empty one.
TEST(SetDefaultDevMode, OtherCodePageDropsTrueTypeSubstitution) {
    setenv("PSUI_ACP", "932", 1);
    PpdFixture f;
    DRVDEVMODE dm;
    SetDefaultDevMode(&dm, nullptr, f.ppd(), FALSE);
    // Put back before the checks, since the environment is shared with later tests in this
    // process.
    setenv("PSUI_ACP", "1252", 1);
    EXPECT_EQ(dm.dmPrivate.dwFlags, DXF_BIT12 | DXF_EDGESMOOTH | DXF_COMPRESSBMP);
    EXPECT_EQ(dm.dmPublic.dmDeviceName[0], u'\0');
    EXPECT_EQ(dm.dmPublic.dmPrintQuality, 300) << "no Resolution group";
}

// The installable group is not a document feature, so 70 features compete for 64 places and the
// last 6 are dropped.
TEST(SetDefaultDevMode, MoreThan64DocumentFeaturesKeepTheFirst64) {
    PpdFixture f;
    f.AddGroup("Installed", UIGRP_GENERIC, {{"No"}, {"Yes"}}, 1, true);
    f.AddGenericFeatures(70);
    struct {
        DRVDEVMODE dm;
        // Lies directly behind aFeatures, the record's last field, so a 65th selection would land
        // here.
        BYTE guard[64];
    } buf;
    std::memset(&buf, 0xCC, sizeof(buf));
    SetDefaultDevMode(&buf.dm, nullptr, f.ppd(), FALSE);
    EXPECT_EQ(buf.dm.dmPrivate.wFeatureCount, 64);
    const BYTE* sel = buf.dm.dmPrivate.aFeatures;
    EXPECT_TRUE(std::all_of(sel, sel + 64, [](BYTE b) { return b == 1; }));
    EXPECT_TRUE(std::all_of(buf.guard, buf.guard + 64, [](BYTE b) { return b == 0xCC; })) << "written past the record";
}

}  // namespace
