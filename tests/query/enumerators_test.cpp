// The capability enumerators on images of small PPDs: counts without a
// buffer equal counts with one, entries are exactly as wide as the caller
// sized them, and the lists keep the PPD's order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "query/device_caps.h"
#include "tests/query/query_fixture.h"

namespace {

using namespace psui::test::query;

// Loads small PPD texts into images and compares the names, bin numbers and resolutions the
// enumerators report with hand-written lists. EnumNames and EnumBinNumbers call an enumerator
// twice, first with a null buffer for the count and then with a fenced buffer sized from that
// count; the resolution table test does the same inline. Images are made through LoadPpdText, and
// a temporary directory outlives the images read from it. The text below serves both bin tests:
// its third slot has a translation of 28 characters, of which only the first 23 are expected back.
constexpr std::string_view kThreeSlotsAndManualFeed = R"(
*OpenUI *InputSlot: PickOne
*DefaultInputSlot: Upper
*InputSlot Upper/Upper Tray: "upper"
*InputSlot Lower: "lower"
*InputSlot Big/A Slot Name Of Thirty Chars!: "big"
*CloseUI: *InputSlot
*OpenUI *ManualFeed: Boolean
*DefaultManualFeed: False
*ManualFeed True: "manual on"
*ManualFeed False: "manual off"
*CloseUI: *ManualFeed
)";

// Runs a name enumerator twice, as the sheets do, into a buffer one entry
// larger than the count, and checks that only count entries were written.
std::vector<std::u16string> EnumNames(DWORD (*pfn)(WCHAR*, const PPDOBJ*), const PPDOBJ* ppd) {
    DWORD count = pfn(nullptr, ppd);
    // The spare entry lets a write of one entry too many land inside the buffer, where OnlyWritten
    // sees it. It also keeps the usable area non-empty when count is 0, so an absent feature still
    // gets a real buffer and must leave it alone.
    GuardedBuffer buffer((count + 1) * CCH_BINNAME_ENTRY * sizeof(WCHAR));
    EXPECT_EQ(pfn(buffer.as<WCHAR>(), ppd), count);
    // This catches writes past the last counted entry, not entries left unfilled; those show up
    // when the caller compares the names.
    EXPECT_TRUE(buffer.OnlyWritten(count * CCH_BINNAME_ENTRY * sizeof(WCHAR)));
    return Names(buffer.as<WCHAR>(), count, CCH_BINNAME_ENTRY);
}

std::vector<WORD> EnumBinNumbers(const PPDOBJ* ppd) {
    DWORD count = PsEnumBins(nullptr, ppd);
    GuardedBuffer buffer((count + 1) * sizeof(WORD));
    EXPECT_EQ(PsEnumBins(buffer.as<WORD>(), ppd), count);
    EXPECT_TRUE(buffer.OnlyWritten(count * sizeof(WORD)));
    std::vector<WORD> numbers(count);
    // The guarded storage is a byte vector, so the numbers are copied out as bytes instead of
    // being read in place as WORDs.
    std::memcpy(numbers.data(), buffer.data(), count * sizeof(WORD));
    return numbers;
}

// Names and numbers come from separate calls, so entry i of one list has to describe entry i of
// the other. Automatic selection comes first as 15, the slots count up from 256 in PPD order
// (Upper 256, Lower 257, Big 258), and manual feed comes last as 4. Manual feed is listed only if
// its group offers a True choice.
TEST(BinEnumeration, NamesAndNumbersInTheSameOrder) {
    struct Case {
        const char* what;
        std::string_view body;
        std::vector<std::u16string> names;
        std::vector<WORD> numbers;
    } cases[] = {
        {"three slots and manual feed",
         kThreeSlotsAndManualFeed,
         {u"Automatically Select", u"Upper Tray", u"Lower", u"A Slot Name Of Thirty C", u"Manual Feed"},
         {15, 256, 257, 258, 4}},
        {"no slots, no manual feed", "", {u"Automatically Select"}, {15}},
        {"manual feed without a True choice",
         R"(
*OpenUI *ManualFeed: Boolean
*DefaultManualFeed: False
*ManualFeed False: "manual off"
*CloseUI: *ManualFeed
)",
         {u"Automatically Select"},
         {15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // LoadPpdText writes the same file name for every case, so each case gets a directory of
        // its own. It is declared before the image and is therefore destroyed after it.
        psui::test::TempDir dir;
        PpdImage ppd = LoadPpdText(dir, Ppd(c.body));
        ASSERT_NE(ppd, nullptr);
        EXPECT_EQ(EnumNames(PsEnumBinNames, ppd.get()), c.names);
        EXPECT_EQ(EnumBinNumbers(ppd.get()), c.numbers);
    }
}

// The same PPD gives five bins in the full list but three here, because neither automatic
// selection nor manual feed is a cover bin.
TEST(BinEnumeration, CoverBinsAreTheSlotsAlone) {
    psui::test::TempDir dir;
    PpdImage ppd = LoadPpdText(dir, Ppd(kThreeSlotsAndManualFeed));
    ASSERT_NE(ppd, nullptr);
    EXPECT_EQ(EnumNames(PsEnumCoverBinNames, ppd.get()),
              (std::vector<std::u16string>{u"Upper Tray", u"Lower", u"A Slot Name Of Thirty C"}));

    // The first image is still held and shares this directory, so the second PPD goes into a file
    // of its own name.
    PpdImage bare = LoadPpdText(dir, Ppd(""), "bare.ppd");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(PsEnumCoverBinNames(nullptr, bare.get()), 0u);
}

// One number serves both axes: 600x1200dpi gives 600 by 600. Keywords with no leading number, zero
// or a negative one are dropped, and the group's default is used only when nothing is left.
TEST(ResolutionEnumeration, LeadingNumberOfEachKeywordElseTheDefault) {
    struct Case {
        const char* what;
        std::string options;
        std::vector<RESOLUTIONENTRY> expected;
    } cases[] = {
        {"two resolutions",
         "*Resolution 300dpi: \"a\"\n*Resolution 600dpi: \"b\"\n",
         {{300, 300}, {600, 600}}},
        {"anisotropic keyword", "*Resolution 600x1200dpi: \"a\"\n", {{600, 600}}},
        {"unusable keywords skipped",
         "*Resolution abc: \"a\"\n*Resolution 1200dpi: \"b\"\n*Resolution 0dpi: \"c\"\n",
         {{1200, 1200}}},
        {"nothing usable gives the default",
         "*Resolution abc: \"a\"\n*Resolution -5dpi: \"b\"\n",
         {{600, 600}}},
        {"a number too large saturates", "*Resolution 99999999999dpi: \"a\"\n", {{2147483647, 2147483647}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        psui::test::TempDir dir;
        // The default is 600dpi in every case. With abc and -5dpi both dropped, the expected 600
        // can only come from this line, while the single 1200 entry shows that a default is not
        // added beside a usable keyword.
        std::string body = "*OpenUI *Resolution: PickOne\n*DefaultResolution: 600dpi\n" + c.options +
                           "*CloseUI: *Resolution\n";
        PpdImage ppd = LoadPpdText(dir, Ppd(body));
        ASSERT_NE(ppd, nullptr);
        DWORD count = PsEnumResolutions(nullptr, ppd.get());
        // The loop below indexes the expected list by count, so a wrong count has to end the test
        // here.
        ASSERT_EQ(count, c.expected.size());
        GuardedBuffer buffer((count + 1) * sizeof(RESOLUTIONENTRY));
        EXPECT_EQ(PsEnumResolutions(buffer.as<RESOLUTIONENTRY>(), ppd.get()), count);
        EXPECT_TRUE(buffer.OnlyWritten(count * sizeof(RESOLUTIONENTRY)));
        for (DWORD i = 0; i < count; ++i) {
            RESOLUTIONENTRY entry;
            std::memcpy(&entry, buffer.as<BYTE>() + i * sizeof entry, sizeof entry);
            EXPECT_EQ(entry.x, c.expected[i].x);
            EXPECT_EQ(entry.y, c.expected[i].y);
        }
    }
}

// With no group there is no default keyword to fall back on, so the answer is a fixed 300 by 300.
// One local entry is room enough because the expected count is 1.
TEST(ResolutionEnumeration, WithoutAResolutionGroupOne300DpiEntry) {
    psui::test::TempDir dir;
    PpdImage ppd = LoadPpdText(dir, Ppd(""));
    ASSERT_NE(ppd, nullptr);
    RESOLUTIONENTRY entry{};
    EXPECT_EQ(PsEnumResolutions(&entry, ppd.get()), 1u);
    EXPECT_EQ(entry.x, 300);
    EXPECT_EQ(entry.y, 300);
}

// The 300 and 600 dpi groups carry different names, so an enumerator that read the wrong list or
// joined the two would fail. Choices with text after the slash are listed by that text, the others
// by their keyword: Upper/Top Bin gives Top Bin, Rear stays Rear.
TEST(FeatureNameEnumeration, EachEnumeratorReadsItsOwnGroup) {
    constexpr std::string_view kFeatures = R"(
*OpenUI *OutputBin: PickOne
*DefaultOutputBin: Upper
*OutputBin Upper/Top Bin: "u"
*OutputBin Rear: "r"
*CloseUI: *OutputBin
*OpenUI *HalftoneType300: PickOne
*DefaultHalftoneType300: Screen
*HalftoneType300 Screen/Line Screen: "s"
*CloseUI: *HalftoneType300
*OpenUI *HalftoneType600: PickOne
*DefaultHalftoneType600: Dot
*HalftoneType600 Dot/Dot Screen 600: "d"
*CloseUI: *HalftoneType600
*OpenUI *ColorRenderDict300: PickOne
*DefaultColorRenderDict300: Photo
*ColorRenderDict300 Photo/Photographic: "p"
*ColorRenderDict300 Vivid: "v"
*CloseUI: *ColorRenderDict300
*OpenUI *ColorRenderDict600: PickOne
*DefaultColorRenderDict600: Photo
*ColorRenderDict600 Photo/Photographic 600: "p"
*CloseUI: *ColorRenderDict600
*OpenUI *MediaType: PickOne
*DefaultMediaType: Plain
*MediaType Plain/Plain Paper: "p"
*MediaType Transparency: "t"
*MediaType Envelope/Envelope: "e"
*CloseUI: *MediaType
*OpenUI *Jog: PickOne
*DefaultJog: None
*Jog None/Off: "n"
*CloseUI: *Jog
*OpenUI *MiserMode: PickOne
*DefaultMiserMode: Off
*MiserMode Off: "0"
*MiserMode On: "1"
*CloseUI: *MiserMode
*OpenUI *ColorSimul: PickOne
*DefaultColorSimul: None
*ColorSimul SWOP/SWOP (U.S.): "s"
*CloseUI: *ColorSimul
)";
    psui::test::TempDir dir;
    PpdImage ppd = LoadPpdText(dir, Ppd(kFeatures));
    ASSERT_NE(ppd, nullptr);
    using List = std::vector<std::u16string>;
    struct Case {
        const char* what;
        DWORD (*pfn)(WCHAR*, const PPDOBJ*);
        List expected;
    } cases[] = {
        {"output bins, by keyword without translation", PsEnumOutputBinNames, {u"Top Bin", u"Rear"}},
        {"halftones, 300 dpi list only", PsEnumHalftoneNames, {u"Line Screen"}},
        {"CRDs, 300 dpi list only", PsEnumColorRenderDictNames, {u"Photographic", u"Vivid"}},
        {"media types", PsEnumMediaNames, {u"Plain Paper", u"Transparency", u"Envelope"}},
        {"jog", PsEnumJogNames, {u"Off"}},
        {"toner saver", PsEnumMiserNames, {u"Off", u"On"}},
        {"colour simulation", PsEnumColorSimulationNames, {u"SWOP (U.S.)"}},
        {"absent: monitor", PsEnumMonitorNames, {}},
        {"absent: stapling", PsEnumAdvStapleNames, {}},
        {"absent: tray switch", PsEnumTraySwitchNames, {}},
        {"absent: CRD RGB source", PsEnumCRDRGBSourceNames, {}},
        {"absent: ICC RGB source", PsEnumICCRGBSourceNames, {}},
    };
    // All cases read one image. The absent features expect an empty list, meaning a count of 0 and
    // an untouched buffer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(EnumNames(c.pfn, ppd.get()), c.expected);
    }
}

}  // namespace
