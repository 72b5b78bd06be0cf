// Device contexts made on several threads at once while fonts are being
// installed: each lists the fonts as they were at one moment, never a mix,
// and the last ones see everything installed.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/fonts/fonts.h"
#include "tests/platform/font_dir_fixture.h"

namespace {

using psui::test::FontDir;

int Count(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM lParam) {
    ++*reinterpret_cast<int*>(lParam);
    return 1;
}

// Faces of the family "DejaVu Sans" that HDC lists.
int DejaVuFaces(HDC hdc) {
    int faces = 0;
    EnumFontFamiliesW(hdc, u"DejaVu Sans", Count, reinterpret_cast<LPARAM>(&faces));
    return faces;
}

TEST(FontThreads, ContextsMadeWhileFontsAreInstalled) {
    FontDir fonts({psui::test::kDejaVuSans});
    PSUI_REQUIRE_FONTS(fonts);
    HDC first = GetDC(nullptr);  // the fonts as they were before
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(DejaVuFaces(first), 1);
    ReleaseDC(nullptr, first);
    constexpr int kThreads = 4, kRounds = 20;
    std::atomic<bool> installed{false};
    std::atomic<int> failures{0}, sawBoth{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int k = 0; k < kRounds; ++k) {
                const bool after = installed.load();
                HDC hdc = GetDC(nullptr);
                if (hdc == nullptr) {
                    ++failures;
                    continue;
                }
                const int faces = DejaVuFaces(hdc);
                if (faces < (after ? 2 : 1) || faces > 2) ++failures;
                if (faces == 2) ++sawBoth;
                if (ReleaseDC(nullptr, hdc) != 1) ++failures;
            }
        });
    }
    ASSERT_TRUE(fonts.Add(psui::test::kDejaVuSansBold));
    installed = true;
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
    HDC hdc = GetDC(nullptr);
    ASSERT_NE(hdc, nullptr);
    EXPECT_EQ(DejaVuFaces(hdc), 2);
    ReleaseDC(nullptr, hdc);
}

}  // namespace
