// Many threads loading and unloading two printers' PPDs at once: every image
// handed out is the right one and stays intact while held, whether it is the
// cached image or a private one, and the count returns to zero.
#include "store/ppd_cache.h"
#include "store/ppd_image.h"
#include "tests/platform/spool_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

std::string Ppd(const char* nick, const char* option) {
    return std::string("*PPD-Adobe: \"4.3\"\n*NickName: \"") + nick +
           "\"\n*OpenUI *Duplex/Duplex: PickOne\n*DefaultDuplex: None\n*Duplex None/Off: \"\"\n*Duplex " + option +
           "/On: \"\"\n*CloseUI: *Duplex\n";
}

// The image is whole and belongs to the PPD asked for.
bool Intact(const PPDOBJ* image, const char* nick, const char* option) {
    if (image == nullptr || std::strcmp(image->pstrNickName, nick) != 0) return false;
    const UIGROUP* duplex = image->apBuiltinGroups[UIGRP_DUPLEX];
    return duplex && duplex->pOptions && duplex->pOptions->pNext &&
           std::strcmp(duplex->pOptions->pNext->pstrName, option) == 0;
}

class PpdCacheThreads : public psui::test::SpoolTest {};

TEST_F(PpdCacheThreads, TwoPrintersLoadedAndUnloadedFromManyThreads) {
    FlushPpdCache();
    AddPrinter("Alpha", "alpha.ppd", Ppd("Alpha", "DuplexTumble"));
    AddPrinter("Beta", "beta.ppd", Ppd("Beta", "DuplexNoTumble"));
    HANDLE alpha = Open(u"Alpha"), beta = Open(u"Beta");
    ASSERT_TRUE(alpha && beta);
    struct Printer {
        HANDLE h;
        const char* nick;
        const char* option;
    } printers[2] = {{alpha, "Alpha", "DuplexTumble"}, {beta, "Beta", "DuplexNoTumble"}};

    constexpr int kThreads = 8, kRounds = 150;
    std::atomic<int> wrong{0}, failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 rng(static_cast<unsigned>(t));
            for (int r = 0; r < kRounds; ++r) {
                const Printer& p = printers[rng() % 2];
                const Printer& q = printers[rng() % 2];
                PPDOBJ* first = LoadPpdFile(p.h, rng() % 8 != 0);
                PPDOBJ* second = LoadPpdFile(q.h, TRUE);  // sometimes both at once
                if (!first || !second) ++failed;
                if (first && !Intact(first, p.nick, p.option)) ++wrong;
                if (second && !Intact(second, q.nick, q.option)) ++wrong;
                UnloadPpdFile(second);
                UnloadPpdFile(first);
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(psui::store::GetPpdCacheState().cacheRefCount, 0);
    ClosePrinter(alpha);
    ClosePrinter(beta);
    FlushPpdCache();
}

}  // namespace
