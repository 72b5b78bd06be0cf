// Record generations and the copying between them, on raw records whose
// sizes may lie about the bytes behind them.
#include "devmode/devmode.h"
#include "devmode_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using psui::test::devmode::RawRecord;

namespace {

// True for an empty range, so a wrong length of 0 would pass unnoticed.
bool AllBytesAre(const BYTE* p, std::size_t n, BYTE value) {
    return std::all_of(p, p + n, [value](BYTE b) { return b == value; });
}

struct VersionCase {
    const char* what;
    WORD dmSize;
    WORD dmDriverExtra;
    WORD dmSpecVersion;
    long cbShort;  // bytes fewer than the record claims that the holder has
    WORD expected;
};

TEST(CheckDevmodeVersion, GenerationFromSizeOrOwnVersionWithinHeldBytes) {
    // Sizes 188, 212 and 220 decide the generation by themselves, whatever dmSpecVersion says;
    // another size falls back on the record's own version. 0 means no generation, also given when
    // the claimed parts reach past the held bytes.
    const VersionCase cases[] = {
        {"188 bytes", 188, 0, 0x0555, 0, 0x0320},
        {"212 bytes regardless of its own version", 212, 112, 0x0401, 0, 0x0400},
        {"the driver's own", 220, 868, 0x0000, 0, 0x0401},
        {"other size, own version", 100, 0, 0x0350, 0, 0x0350},
        {"other size, version 0", 100, 0, 0x0000, 0, 0},
        {"private part one byte past the held bytes", 220, 868, 0x0401, 1, 0},
        {"public part shorter than its own header", 40, 0, 0x0401, 0, 0},
    };
    for (const VersionCase& c : cases) {
        RawRecord r(c.dmSize, c.dmDriverExtra, c.dmSpecVersion);
        // For the case with one byte missing this is 220 + 868 - 1 = 1087, against 1088 claimed.
        std::size_t held = std::size_t{c.dmSize} + c.dmDriverExtra - c.cbShort;
        EXPECT_EQ(CheckDevmodeVersion(r.dm(), held), c.expected) << c.what;
    }
    RawRecord header(220, 868, 0x0401);
    // With less than the header held, the size fields themselves can't be relied on, so the answer
    // is 0 even for a well-formed record.
    EXPECT_EQ(CheckDevmodeVersion(header.dm(), CB_DEVMODE_HEADER - 1), 0) << "header not held";
    EXPECT_EQ(CheckDevmodeVersion(nullptr, 1088), 0);
}

TEST(ConvertDevmode, CurrentRecordIntoEarlierLayoutCopiesLeadingPartsOnly) {
    RawRecord in(220, 868, 0x0401, 0x11, 0x22);
    // The last argument puts 16 spare bytes behind the 300-byte record, to catch writing past its
    // end.
    RawRecord out(188, 112, 0x0000, 0x00, 0x00, false, 16);
    out.dm()->dmDriverVersion = 0x0350;

    // The result is the number of bytes copied: the smaller public size plus the smaller private
    // size.
    EXPECT_EQ(ConvertDevmode(in.dm(), in.size(), out.dm(), out.size()), 188 + 112);
    EXPECT_EQ(out.dm()->dmSpecVersion, 0x0320);
    EXPECT_EQ(out.dm()->dmDriverVersion, 0x0350);
    EXPECT_EQ(out.dm()->dmSize, 188);
    EXPECT_EQ(out.dm()->dmDriverExtra, 112);
    EXPECT_TRUE(AllBytesAre(out.at(0), 64, 0x11));
    // Bytes 64 to 71 hold the two versions and two sizes, which describe the output's own layout
    // and so are not copied from the input. Copying resumes at 72.
    EXPECT_TRUE(AllBytesAre(out.at(72), 188 - 72, 0x11));
    // The private part is placed by each record's own dmSize: it leaves offset 220 in the input
    // and arrives at 188 here.
    EXPECT_EQ(std::memcmp(out.at(188), "PRIV", 4), 0);
    EXPECT_TRUE(AllBytesAre(out.at(192), 108, 0x22));
    EXPECT_TRUE(AllBytesAre(out.at(300), 16, 0x00)) << "nothing written past the output record";
}

TEST(ConvertDevmode, EarlierRecordIntoCurrentLayoutKeepsTheRestOfTheOutput) {
    RawRecord in(188, 112, 0x0320, 0x11, 0x22);
    RawRecord out(220, 868, 0x0401, 0x77, 0x88);

    EXPECT_EQ(ConvertDevmode(in.dm(), in.size(), out.dm(), out.size()), 188 + 112);
    EXPECT_EQ(out.dm()->dmSize, 220);
    EXPECT_EQ(out.dm()->dmDriverExtra, 868);
    EXPECT_TRUE(AllBytesAre(out.at(72), 188 - 72, 0x11));
    // The input ends at 188, so the last 32 public bytes keep the output's fill, as do the 756
    // private bytes past the first 112. Defaults set beforehand survive a conversion this way.
    EXPECT_TRUE(AllBytesAre(out.at(188), 220 - 188, 0x77));
    EXPECT_TRUE(AllBytesAre(out.at(220 + 4), 108, 0x22));
    EXPECT_TRUE(AllBytesAre(out.at(220 + 112), 868 - 112, 0x88));
}

TEST(ConvertDevmode, OutputTakesItsOwnGenerationAsSpecVersion) {
    RawRecord in(212, 0, 0x0401);
    RawRecord out(212, 0, 0x0123);
    EXPECT_EQ(ConvertDevmode(in.dm(), in.size(), out.dm(), out.size()), 212);
    // The version follows from the output's size of 212, neither from its old 0x0123 nor from the
    // input's 0x0401.
    EXPECT_EQ(out.dm()->dmSpecVersion, 0x0400);
}

TEST(ConvertDevmode, RefusesRecordsOfNoGenerationOrLargerThanHeldWithoutCopying) {
    struct Case {
        const char* what;
        RawRecord in;
        std::size_t cbIn;
        RawRecord out;
        std::size_t cbOut;
    };
    // The held sizes are given apart from the records, so a record can claim 1088 bytes while the
    // call is told of 1000 or 300.
    Case cases[] = {
        {"unknown input", RawRecord(100, 0, 0), 100, RawRecord(220, 868, 0x0401, 0x77, 0x88), 1088},
        {"input larger than held", RawRecord(220, 868, 0x0401), 1000, RawRecord(220, 868, 0x0401, 0x77, 0x88), 1088},
        {"output larger than held", RawRecord(220, 868, 0x0401), 1088, RawRecord(220, 868, 0x0401, 0x77, 0x88), 300},
        {"unknown output", RawRecord(220, 868, 0x0401), 1088, RawRecord(100, 0, 0, 0x77, 0x88), 100},
    };
    for (Case& c : cases) {
        // Taken before the call, since a refusal with -1 must leave the output as it was.
        std::vector<BYTE> before = c.out.bytes;
        EXPECT_EQ(ConvertDevmode(c.in.dm(), c.cbIn, c.out.dm(), c.cbOut), -1) << c.what;
        EXPECT_EQ(c.out.bytes, before) << c.what;
    }
}

TEST(ConvertDevmodeOut, CallerNeverReceivesMoreThanItGave) {
    RawRecord src(220, 868, 0x0401, 0x11, 0x22);
    RawRecord callerIn(212, 112, 0x0400);
    callerIn.dm()->dmDriverVersion = 0x0350;
    // Starts zeroed and without a layout of its own; its sizes and driver version have to come
    // from the caller's input record.
    RawRecord out(0, 0, 0, 0, 0, false, 1088);

    ASSERT_TRUE(ConvertDevmodeOut(src.dm(), src.size(), callerIn.dm(), callerIn.size(), out.dm(), out.size()));
    EXPECT_EQ(out.dm()->dmSize, 212);
    EXPECT_EQ(out.dm()->dmDriverExtra, 112);
    EXPECT_EQ(out.dm()->dmDriverVersion, 0x0350);
    EXPECT_EQ(out.dm()->dmSpecVersion, 0x0400);
    EXPECT_TRUE(AllBytesAre(out.at(72), 212 - 72, 0x11));
    EXPECT_TRUE(AllBytesAre(out.at(212 + 4), 108, 0x22));
    // The caller's record claims 212 + 112 = 324 bytes, so the other 764 stay untouched although
    // the buffer could hold the full record.
    EXPECT_TRUE(AllBytesAre(out.at(212 + 112), 1088 - 324, 0x00));
}

TEST(ConvertDevmodeOut, WholeRecordWithoutCallerInputAndNothingWhenItDoesNotFit) {
    RawRecord src(220, 868, 0x0401, 0x11, 0x22);
    RawRecord out(0, 0, 0, 0, 0, false, 1088);
    ASSERT_TRUE(ConvertDevmodeOut(src.dm(), src.size(), nullptr, 0, out.dm(), out.size()));
    EXPECT_EQ(out.bytes, src.bytes);

    // One byte less than the 1088 needed. Both calls must refuse, with and without a caller's
    // record, rather than cut the data short.
    RawRecord small(0, 0, 0, 0, 0, false, 1087);
    std::vector<BYTE> before = small.bytes;
    EXPECT_FALSE(ConvertDevmodeOut(src.dm(), src.size(), nullptr, 0, small.dm(), small.size()));
    RawRecord callerIn(220, 868, 0x0401);
    EXPECT_FALSE(ConvertDevmodeOut(src.dm(), src.size(), callerIn.dm(), callerIn.size(), small.dm(), small.size()));
    EXPECT_EQ(small.bytes, before);
}

}  // namespace
