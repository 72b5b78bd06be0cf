// Merging an incoming record of any generation into a complete one: values
// the printer can't honour fall back, the private part is taken only when it
// is ours, and nothing outside the bytes held is read.
#include "devmode/devmode.h"
#include "devmode_fixture.h"
#include "ppd_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using psui::test::devmode::PpdFixture;
using psui::test::devmode::RawRecord;

namespace {

// A monochrome printer with 300 and 600 dpi, no Duplex group and a Collate
// group without "True".
class MergeTest : public ::testing::Test {
protected:
    // The groups take selections 0, 1 and 2 in this order, which gives the feature count of 3 that
    // later tests rely on. gtest builds a new fixture for each test, so every test starts from
    // these defaults.
    MergeTest() {
        f.AddGroup("PageSize", UIGRP_PAGESIZE, {{"Letter"}, {"A4"}});
        f.AddGroup("Resolution", UIGRP_RESOLUTION, {{"300dpi"}, {"600dpi"}}, 600);
        f.AddGroup("Collate", UIGRP_COLLATE, {{"False"}});
        SetDefaultDevMode(&dm, u"PSUI Demo", f.ppd(), FALSE);
    }

    // A copy of the defaults changed by `edit`, merged into the defaults.
    DRVDEVMODE MergeEdited(const std::function<void(DRVDEVMODE&)>& edit) {
        // Input and target are separate copies of dm, so dm stays the reference that tests compare
        // with, and any difference in the result comes from `edit`.
        DRVDEVMODE in = dm;
        edit(in);
        DRVDEVMODE out = dm;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns a record.
        EXPECT_TRUE(ValidateSetDevMode(&out, &in.dmPublic, sizeof(in), f.ppd()));
        return out;
    }

    PpdFixture f;
    // Holds nothing usable until the constructor's last line, which needs the finished PPD in f.
    DRVDEVMODE dm;
};

// The rows sit on both sides of a limit where there is one: 999 copies are kept and 1000 become 1;
// scale 1000 is kept and 0 becomes 100.
TEST_F(MergeTest, PublicValuesOutOfRangeFallBack) {
    struct Case {
        const char* what;
        DWORD field;
        std::function<void(DEVMODEW&)> set;
        std::function<SHORT(const DEVMODEW&)> get;
        SHORT expected;
        // Whether the field stays marked in dmFields. A bad value is normally replaced and its bit
        // kept; only where the printer lacks the feature itself, as with duplex and collate here,
        // must the bit be off.
        bool bitSet = true;
    } cases[] = {
        {"copies 1000", DM_COPIES, [](DEVMODEW& d) { d.dmCopies = 1000; }, [](const DEVMODEW& d) { return d.dmCopies; }, 1},
        {"copies 999", DM_COPIES, [](DEVMODEW& d) { d.dmCopies = 999; }, [](const DEVMODEW& d) { return d.dmCopies; }, 999},
        {"scale 0", DM_SCALE, [](DEVMODEW& d) { d.dmScale = 0; }, [](const DEVMODEW& d) { return d.dmScale; }, 100},
        {"scale 1000", DM_SCALE, [](DEVMODEW& d) { d.dmScale = 1000; }, [](const DEVMODEW& d) { return d.dmScale; }, 1000},
        {"orientation 3", DM_ORIENTATION, [](DEVMODEW& d) { d.dmOrientation = 3; }, [](const DEVMODEW& d) { return d.dmOrientation; }, 1},
        {"landscape", DM_ORIENTATION, [](DEVMODEW& d) { d.dmOrientation = 2; }, [](const DEVMODEW& d) { return d.dmOrientation; }, 2},
        {"unknown resolution", DM_PRINTQUALITY, [](DEVMODEW& d) { d.dmPrintQuality = 1200; }, [](const DEVMODEW& d) { return d.dmPrintQuality; }, 600},
        {"known resolution", DM_PRINTQUALITY, [](DEVMODEW& d) { d.dmPrintQuality = 300; }, [](const DEVMODEW& d) { return d.dmPrintQuality; }, 300},
        {"colour on a monochrome printer", DM_COLOR, [](DEVMODEW& d) { d.dmColor = 2; }, [](const DEVMODEW& d) { return d.dmColor; }, 1},
        {"duplex without a Duplex group", DM_DUPLEX, [](DEVMODEW& d) { d.dmDuplex = 2; }, [](const DEVMODEW& d) { return d.dmDuplex; }, 1, false},
        {"collate without True", DM_COLLATE, [](DEVMODEW& d) { d.dmCollate = 1; }, [](const DEVMODEW& d) { return d.dmCollate; }, 0, false},
        {"source taken as it is", DM_DEFAULTSOURCE, [](DEVMODEW& d) { d.dmDefaultSource = 260; }, [](const DEVMODEW& d) { return d.dmDefaultSource; }, 260},
    };
    for (const Case& c : cases) {
        DRVDEVMODE out = MergeEdited([&](DRVDEVMODE& in) {
            // Assigned, not OR-ed, so that the row's field is the only one the input claims to
            // set.
            in.dmPublic.dmFields = c.field;
            c.set(in.dmPublic);
        });
        EXPECT_EQ(c.get(out.dmPublic), c.expected) << c.what;
        EXPECT_EQ((out.dmPublic.dmFields & c.field) != 0, c.bitSet) << c.what;
    }
}

// The defaults already mark paper number and form name, so the merge has to clear those bits as
// well as set the winner's. Length and width together beat the number, and the number is used when
// the pair is unusable.
TEST_F(MergeTest, ExactlyOneWayOfNamingThePaperStaysMarked) {
    DRVDEVMODE dims = MergeEdited([](DRVDEVMODE& in) {
        in.dmPublic.dmFields = DM_PAPERLENGTH | DM_PAPERWIDTH | DM_PAPERSIZE | DM_FORMNAME;
        // In tenths of a millimetre: 215.9 by 279.4 mm, the Letter size. The number 5 disagrees on
        // purpose, to show which of them was used.
        in.dmPublic.dmPaperWidth = 2159;
        in.dmPublic.dmPaperLength = 2794;
        in.dmPublic.dmPaperSize = 5;
    });
    EXPECT_EQ(dims.dmPublic.dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH | DM_PAPERSIZE | DM_FORMNAME),
              DM_PAPERLENGTH | DM_PAPERWIDTH);
    EXPECT_EQ(dims.dmPublic.dmPaperWidth, 2159);
    EXPECT_EQ(dims.dmPublic.dmPaperSize, DMPAPER_LETTER) << "the number is not taken";

    DRVDEVMODE zeroDims = MergeEdited([](DRVDEVMODE& in) {
        in.dmPublic.dmFields = DM_PAPERLENGTH | DM_PAPERWIDTH | DM_PAPERSIZE;
        // One zero side spoils the pair, so the merge falls through to the number 5 and both
        // dimension bits go.
        in.dmPublic.dmPaperWidth = 0;
        in.dmPublic.dmPaperLength = 2794;
        in.dmPublic.dmPaperSize = 5;
    });
    EXPECT_EQ(zeroDims.dmPublic.dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH | DM_PAPERSIZE | DM_FORMNAME), DM_PAPERSIZE);
    EXPECT_EQ(zeroDims.dmPublic.dmPaperSize, 5);

    // A form name filling its field without a terminator is cut to 31.
    DRVDEVMODE name = MergeEdited([](DRVDEVMODE& in) {
        in.dmPublic.dmFields = DM_FORMNAME;
        // Fills all 32 characters, leaving no terminator for the merge to find.
        for (WCHAR& c : in.dmPublic.dmFormName) c = u'X';
    });
    EXPECT_EQ(name.dmPublic.dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH | DM_PAPERSIZE | DM_FORMNAME), DM_FORMNAME);
    EXPECT_EQ(std::u16string(name.dmPublic.dmFormName), std::u16string(31, u'X'));
}

// No input at all is a success with nothing to merge, whereas a record that can't be used is a
// failure. Neither may change a byte of the target.
TEST_F(MergeTest, NullInputAndUnusableRecordsLeaveTheRecordAlone) {
    DRVDEVMODE out = dm;
    EXPECT_TRUE(ValidateSetDevMode(&out, nullptr, 0, f.ppd()));
    EXPECT_EQ(std::memcmp(&out, &dm, sizeof(dm)), 0);

    RawRecord unknown(100, 0, 0);
    RawRecord tooLong(220, 868, 0x0401);
    // The first record's size of 100 fits no known generation. The second is well formed, but its
    // header promises 220 + 868 = 1088 bytes and only 1087 are said to be held.
    for (auto [rec, cb] : {std::pair{unknown.dm(), unknown.size()}, {tooLong.dm(), tooLong.size() - 1}}) {
        EXPECT_FALSE(ValidateSetDevMode(&out, rec, cb, f.ppd()));
        EXPECT_EQ(std::memcmp(&out, &dm, sizeof(dm)), 0);
    }
}

TEST_F(MergeTest, EarlierGenerationMergesOnlyWhatItHas) {
    // 188 public bytes and 112 private ones of ours.
    RawRecord in(188, 112, 0x0320, 0x00, 0x00);
    in.dm()->dmFields = DM_COPIES;
    in.dm()->dmCopies = 7;
    // The private part follows the 188 public bytes here, not 220. Only 112 bytes lie behind this
    // pointer, so no field further on may be touched through it.
    DRVEXTRA* pExtra = reinterpret_cast<DRVEXTRA*>(in.bytes.data() + 188);
    pExtra->dwFlags = DXF_MIRROR;
    pExtra->coloradj.caContrast = 50;

    DRVDEVMODE out = dm;
    ASSERT_TRUE(ValidateSetDevMode(&out, in.dm(), in.size(), f.ppd()));
    EXPECT_EQ(out.dmPublic.dmCopies, 7);
    // The target keeps its own layout; the input's smaller dmSize must not be copied into it.
    EXPECT_EQ(out.dmPublic.dmSize, 220);
    // The flags are replaced as a whole, so none of the default bits survive.
    EXPECT_EQ(out.dmPrivate.dwFlags, DXF_MIRROR);
    EXPECT_EQ(out.dmPrivate.coloradj.caContrast, 50);
    // The default is 24, so the 0 can only have come from the input's zero fill.
    EXPECT_EQ(out.dmPrivate.coloradj.caSize, 0) << "inside the 112 bytes: taken";
    // wChecksum is at 0x14C in the full record, and 0x14C - 0x0DC = 112, so it is the first field
    // past what the input holds.
    EXPECT_EQ(out.dmPrivate.wChecksum, 0x1234) << "past the 112 bytes: kept";
    EXPECT_EQ(out.dmPrivate.lastPage, 32767u);
}

// Without the "PRIV" signature the private part is skipped, but the merge as a whole still
// succeeds, as MergeEdited checks.
TEST_F(MergeTest, ForeignPrivatePartIsIgnored) {
    DRVDEVMODE out = MergeEdited([](DRVDEVMODE& in) {
        in.dmPrivate.dwSignature = 0x12345678;
        in.dmPrivate.nupRows = 4;
    });
    EXPECT_EQ(out.dmPrivate.nupRows, 1u);
}

// Selections are positions in one PPD's feature list, so they mean nothing under another checksum.
// The first row has only the checksum wrong; the second has the right checksum but a count of 200,
// beyond the 64 places.
TEST_F(MergeTest, SelectionsOfAnotherPpdOrAnImpossibleCountAreRedefaulted) {
    struct Case {
        const char* what;
        WORD checksum;
        WORD count;
    } cases[] = {{"another PPD", 0x9999, 3}, {"count past the record", 0x1234, 200}};
    for (const Case& c : cases) {
        DRVDEVMODE out = MergeEdited([&](DRVDEVMODE& in) {
            in.dmPrivate.wChecksum = c.checksum;
            in.dmPrivate.wFeatureCount = c.count;
            in.dmPrivate.aFeatures[0] = 0;
            // Shows that only the selections are thrown away and the rest of the private part is
            // still merged.
            in.dmPrivate.nupRows = 4;
        });
        EXPECT_EQ(out.dmPrivate.nupRows, 4u) << c.what << ": private fields kept";
        EXPECT_EQ(out.dmPrivate.wChecksum, 0x1234) << c.what;
        EXPECT_EQ(out.dmPrivate.wFeatureCount, 3) << c.what;
        EXPECT_EQ(out.dmPrivate.aFeatures[0], dm.dmPrivate.aFeatures[0]) << c.what;
    }
    // The counterpart to the rows above: with checksum and count left alone, the same edit must
    // survive.
    DRVDEVMODE same = MergeEdited([](DRVDEVMODE& in) { in.dmPrivate.aFeatures[0] = 0; });
    EXPECT_EQ(same.dmPrivate.aFeatures[0], 0) << "same PPD: selections kept";
}

// None of the three fields has a terminator, so a merge that trusted them would run into the next
// field. Each holds 32 characters and ends up with 31 and a terminator.
TEST_F(MergeTest, PrivateStringsAreCutToTheirFields) {
    DRVDEVMODE out = MergeEdited([](DRVDEVMODE& in) {
        std::memset(in.dmPrivate.szFormName, 'F', sizeof(in.dmPrivate.szFormName));
        std::memset(in.dmPrivate.szSlotName, 'S', sizeof(in.dmPrivate.szSlotName));
        // The wide field needs a loop, since memset would set single bytes and not characters.
        for (WCHAR& c : in.dmPrivate.wszPhysPaperName) c = u'P';
    });
    EXPECT_EQ(std::string(out.dmPrivate.szFormName), std::string(31, 'F'));
    EXPECT_EQ(std::string(out.dmPrivate.szSlotName), std::string(31, 'S'));
    EXPECT_EQ(std::u16string(out.dmPrivate.wszPhysPaperName), std::u16string(31, u'P'));
}

}  // namespace
