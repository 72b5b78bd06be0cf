// Parses running at once on several threads must not disturb one another:
// the keyword table's seen bits are process-wide.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/ppd/ppd_fixture.h"

namespace {

using psui::test::ParsePath;
using psui::test::TempDir;
using psui::test::WriteBytes;

TEST(PpdThreads, ConcurrentParsesGiveTheSameResultAsOne) {
    TempDir dir;
    // A repeated single-valued keyword: a parse that saw another parse's seen
    // bits (or had its own cleared midway) would keep the wrong nickname.
    std::string text;
    text += "*NickName: \"First\"\n";
    for (int i = 0; i < 200; ++i) text += "*PageSize P" + std::to_string(i) + ": \"x\"\n";
    text += "*NickName: \"Second\"\n*ColorDevice: True\n*ColorDevice: False\n";
    auto path = WriteBytes(dir, "t.ppd", text);
    auto reference = ParsePath(path);
    ASSERT_NE(reference, nullptr);

    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                auto ppd = ParsePath(path);
                if (ppd == nullptr || ppd->wChecksum != reference->wChecksum ||
                    ppd->bColorDevice != reference->bColorDevice ||
                    (ppd->pstrNickName == nullptr) != (reference->pstrNickName == nullptr) ||
                    (ppd->pstrNickName != nullptr &&
                     std::string(ppd->pstrNickName) != reference->pstrNickName)) {
                    ++mismatches;
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
