// Font enumeration over a font directory of the test's own: families and
// faces in their stable order with their names and types, the callback's
// answer ending the walk, device contexts that keep the fonts they were made
// with while later ones see fonts installed and removed since, and handles
// that aren't (or no longer are) device contexts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/fonts/fonts.h"
#include "tests/platform/font_dir_fixture.h"

namespace {

using psui::test::FontDir;

// Reads up to the terminating zero and keeps ASCII as it is; a unit from 0x80 up becomes '?', so a
// non-ASCII name still compares as a string but can't match by accident.
std::string Narrow(const WCHAR* s) {
    std::string out;
    for (; *s != 0; ++s) out.push_back(*s < 0x80 ? static_cast<char>(*s) : '?');
    return out;
}

// Holds copies of what one callback call was given, so the checks can run after the enumeration
// has returned.
struct Seen {
    std::string family, fullName, style;
    DWORD fontType;
    LONG weight;
    bool truetypeMetric;
};

// Travels through the enumeration as a pointer in LPARAM, so it has to outlive the
// EnumFontFamiliesW call it is passed to.
struct Walk {
    std::vector<Seen> seen;
    // Counts calls from 1; the default of -1 equals no size, so such a walk runs to its end.
    int stopAfter = -1;  // answer 0 at this call
};

// The LOGFONTW is the first member of an ENUMLOGFONTW, which is why the pointer can be cast to
// reach the full name and the style behind it.
int Record(const LOGFONTW* plf, const TEXTMETRICW* ptm, DWORD type, LPARAM lParam) {
    auto* walk = reinterpret_cast<Walk*>(lParam);
    const auto* elf = reinterpret_cast<const ENUMLOGFONTW*>(plf);
    walk->seen.push_back({Narrow(plf->lfFaceName), Narrow(elf->elfFullName), Narrow(elf->elfStyle), type,
                          plf->lfWeight, (ptm->tmPitchAndFamily & TMPF_TRUETYPE) != 0});
    // The size is read after the push, so stopAfter = 1 answers 0 on the first call, with that
    // face already recorded.
    return static_cast<int>(walk->seen.size()) == walk->stopAfter ? 0 : 1;
}

// Keeps the order of the calls, since the order is part of what the tests compare.
std::vector<std::string> FullNames(const Walk& walk) {
    std::vector<std::string> names;
    for (const Seen& s : walk.seen) names.push_back(s.fullName);
    return names;
}

TEST(FontEnumeration, FamiliesThenFacesInTheirStableOrder) {
    // Listed against their sorted order on purpose.
    FontDir fonts({psui::test::kLiberationSans, psui::test::kDejaVuSansBold, psui::test::kDejaVuSans});
    PSUI_REQUIRE_FONTS(fonts);
    HDC hdc = GetDC(GetDesktopWindow());
    ASSERT_NE(hdc, nullptr);

    Walk families;
    // A null family asks for one face of each family: three faces in two families give two calls.
    // The returned 1 is the callback's last answer.
    EXPECT_EQ(EnumFontFamiliesW(hdc, nullptr, Record, reinterpret_cast<LPARAM>(&families)), 1);
    ASSERT_EQ(families.seen.size(), 2u) << "one call per family";
    EXPECT_EQ(families.seen[0].family, "DejaVu Sans");
    EXPECT_EQ(families.seen[0].fullName, "DejaVu Sans") << "a family comes with its first face";
    EXPECT_EQ(families.seen[1].family, "Liberation Sans");
    for (const Seen& s : families.seen) {
        EXPECT_EQ(s.fontType, TRUETYPE_FONTTYPE) << s.fullName;
        EXPECT_TRUE(s.truetypeMetric) << s.fullName;
    }

    Walk faces;
    // With a family named, each of its faces is delivered. The bold one was copied in first, yet
    // the regular one leads.
    EXPECT_EQ(EnumFontFamiliesW(hdc, u"DejaVu Sans", Record, reinterpret_cast<LPARAM>(&faces)), 1);
    EXPECT_EQ(FullNames(faces), (std::vector<std::string>{"DejaVu Sans", "DejaVu Sans Bold"}));
    ASSERT_EQ(faces.seen.size(), 2u);
    EXPECT_EQ(faces.seen[0].style, "Book");
    EXPECT_EQ(faces.seen[0].weight, 400);
    EXPECT_EQ(faces.seen[1].style, "Bold");
    EXPECT_EQ(faces.seen[1].weight, 700);

    Walk none;
    // A name that matches nothing makes no call and still returns 1, so the return value alone
    // doesn't tell an unknown family from a listed one.
    EXPECT_EQ(EnumFontFamiliesW(hdc, u"dejavu sans", Record, reinterpret_cast<LPARAM>(&none)), 1)
        << "family names match exactly";
    EXPECT_TRUE(none.seen.empty());

    Walk stopped;
    stopped.stopAfter = 1;
    // The family has two faces; the 0 given for the first becomes the return value and the second
    // is not delivered.
    EXPECT_EQ(EnumFontFamiliesW(hdc, u"DejaVu Sans", Record, reinterpret_cast<LPARAM>(&stopped)), 0);
    EXPECT_EQ(stopped.seen.size(), 1u) << "an answer of 0 ends the walk";

    EXPECT_EQ(ReleaseDC(GetDesktopWindow(), hdc), 1);
}

TEST(FontEnumeration, AContextKeepsTheFontsItWasMadeWith) {
    // Declared outside the block so that the handle outlives the fixture it was made under.
    HDC older = nullptr;
    {
        FontDir two({psui::test::kDejaVuSans, psui::test::kLiberationSans});
        PSUI_REQUIRE_FONTS(two);
        older = GetDC(nullptr);
        ASSERT_NE(older, nullptr);
    }
    // The first fixture has put FONTCONFIG_FILE back at the end of its block; this one points it
    // at a directory without any faces.
    FontDir empty({});
    HDC newer = GetDC(nullptr);
    ASSERT_NE(newer, nullptr);
    Walk now, before;
    EXPECT_EQ(EnumFontFamiliesW(newer, nullptr, Record, reinterpret_cast<LPARAM>(&now)), 1)
        << "no fonts at all is not a failure";
    EXPECT_TRUE(now.seen.empty());
    // Runs after the newer context was made and used, so a font list shared between the two would
    // show up here as an empty walk.
    EXPECT_EQ(EnumFontFamiliesW(older, nullptr, Record, reinterpret_cast<LPARAM>(&before)), 1);
    EXPECT_EQ(FullNames(before), (std::vector<std::string>{"DejaVu Sans", "Liberation Sans"}));
    EXPECT_EQ(ReleaseDC(nullptr, newer), 1);
    EXPECT_EQ(ReleaseDC(nullptr, older), 1);
}

// A device context made after fonts were installed or removed lists them
// as they are then, however soon after the one before; one that is still
// held keeps what it had.
TEST(FontEnumeration, ALaterContextSeesFontsInstalledAndRemovedSinceTheLast) {
    FontDir fonts({psui::test::kDejaVuSans});
    PSUI_REQUIRE_FONTS(fonts);
    // Makes, walks and releases a fresh context on each call, so every result reflects the
    // directory at that moment.
    auto listed = [] {
        Walk walk;
        HDC hdc = GetDC(nullptr);
        // ASSERT macros need a function returning void, so a failure is handed back as a name that
        // no expected list contains.
        if (hdc == nullptr) return std::vector<std::string>{"(no device context)"};
        EnumFontFamiliesW(hdc, nullptr, Record, reinterpret_cast<LPARAM>(&walk));
        ReleaseDC(nullptr, hdc);
        return FullNames(walk);
    };
    EXPECT_EQ(listed(), (std::vector<std::string>{"DejaVu Sans"}));
    EXPECT_EQ(listed(), (std::vector<std::string>{"DejaVu Sans"})) << "nothing changed";

    // Made before the next face is added; it is walked only after a later context has seen that
    // face.
    HDC held = GetDC(nullptr);
    ASSERT_NE(held, nullptr);
    ASSERT_TRUE(fonts.Add(psui::test::kLiberationSans)) << psui::test::kLiberationSans;
    EXPECT_EQ(listed(), (std::vector<std::string>{"DejaVu Sans", "Liberation Sans"})) << "installed";
    Walk before;
    EnumFontFamiliesW(held, nullptr, Record, reinterpret_cast<LPARAM>(&before));
    EXPECT_EQ(FullNames(before), (std::vector<std::string>{"DejaVu Sans"})) << "a held context keeps its fonts";
    EXPECT_EQ(ReleaseDC(nullptr, held), 1);

    // Both directory levels are new, so the change has to be noticed below the directory that the
    // configuration names.
    ASSERT_TRUE(fonts.Add(psui::test::kDejaVuSansBold, "more/bold"));
    Walk faces;
    HDC hdc = GetDC(nullptr);
    ASSERT_NE(hdc, nullptr);
    EnumFontFamiliesW(hdc, u"DejaVu Sans", Record, reinterpret_cast<LPARAM>(&faces));
    ReleaseDC(nullptr, hdc);
    EXPECT_EQ(FullNames(faces), (std::vector<std::string>{"DejaVu Sans", "DejaVu Sans Bold"}))
        << "installed in a new subdirectory";

    // Remove deletes the file and leaves the subdirectories, so the later listing meets an empty
    // more/bold.
    fonts.Remove(psui::test::kDejaVuSansBold, "more/bold");
    fonts.Remove(psui::test::kDejaVuSans);
    EXPECT_EQ(listed(), (std::vector<std::string>{"Liberation Sans"})) << "removed, from a subdirectory too";
}

// A configuration that fontconfig can't load is reported by every device
// context that tries it, and one set up afterwards is used at once.
TEST(FontEnumeration, EveryContextTriesAConfigurationAfresh) {
    // Restores the variable from a destructor because a failed ASSERT or a skip returns from the
    // middle of the test. The value is copied, as setenv may invalidate the pointer that getenv
    // gave.
    struct RestoreConfigFile {
        std::optional<std::string> old;
        RestoreConfigFile() {
            if (const char* value = std::getenv("FONTCONFIG_FILE")) old = value;
        }
        ~RestoreConfigFile() {
            if (old) setenv("FONTCONFIG_FILE", old->c_str(), 1);
            else unsetenv("FONTCONFIG_FILE");
        }
    } restore;
    psui::test::TempDir dir;
    const auto config = dir.path() / "fonts.conf";
    // Names a file that doesn't exist yet, which makes the load fail.
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    // The second round shows that the first failure isn't remembered: the message has to come
    // again.
    for (int round = 0; round < 2; ++round) {
        testing::internal::CaptureStderr();
        HDC hdc = GetDC(nullptr);  // fontconfig's fallback: the system's fonts
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("Cannot load"), std::string::npos) << "round " << round << ": " << said;
        // Either outcome is accepted here, since the fallback depends on the machine; only the
        // message is checked.
        if (hdc != nullptr) ReleaseDC(nullptr, hdc);
    }
    {
        FontDir fonts({psui::test::kDejaVuSans});
        PSUI_REQUIRE_FONTS(fonts);
        // The missing file, now written, is the configuration in use.
        std::filesystem::copy_file(std::getenv("FONTCONFIG_FILE"), config);
        // Goes back from the fixture's own configuration to the path that failed twice, so a
        // failure remembered by path would show.
        setenv("FONTCONFIG_FILE", config.c_str(), 1);
        testing::internal::CaptureStderr();
        Walk walk;
        HDC hdc = GetDC(nullptr);
        ASSERT_NE(hdc, nullptr);
        EnumFontFamiliesW(hdc, nullptr, Record, reinterpret_cast<LPARAM>(&walk));
        ReleaseDC(nullptr, hdc);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(FullNames(walk), (std::vector<std::string>{"DejaVu Sans"}));
    }
}

TEST(FontEnumeration, HandlesThatAreNoDeviceContext) {
    FontDir fonts({psui::test::kDejaVuSans});
    PSUI_REQUIRE_FONTS(fonts);
    HDC hdc = GetDC(nullptr);
    ASSERT_NE(hdc, nullptr);
    Walk walk;
    // The context is valid here and stays so: the release below still answers 1.
    EXPECT_EQ(EnumFontFamiliesW(hdc, nullptr, nullptr, 0), 0) << "no callback";
    EXPECT_EQ(ReleaseDC(nullptr, hdc), 1);
    EXPECT_EQ(ReleaseDC(nullptr, hdc), 0) << "released twice";
    EXPECT_EQ(EnumFontFamiliesW(hdc, nullptr, Record, reinterpret_cast<LPARAM>(&walk)), 0) << "released";
    // The address of a local object stands for a handle that GetDC never gave out.
    EXPECT_EQ(EnumFontFamiliesW(reinterpret_cast<HDC>(&walk), nullptr, Record, reinterpret_cast<LPARAM>(&walk)), 0)
        << "never a device context";
    // The same walk was passed to both refused calls, so this shows that neither reached the
    // callback.
    EXPECT_TRUE(walk.seen.empty());
}

}  // namespace
