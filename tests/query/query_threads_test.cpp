// The system queries from several threads at once, as the spooler and
// applications call them: every thread gets the answer a lone caller gets,
// while they share the cached PPD image, the forms database and the strings.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "devmode/devmode.h"
#include "query/device_caps.h"
#include "query/job_check.h"
#include "tests/query/query_fixture.h"

namespace {

using namespace psui::test::query;

// Four threads of 25 rounds with three checks a round make 300 comparisons against the lone
// caller's answers.
constexpr int kThreads = 4;
constexpr int kRounds = 25;

// Asks twice: a null buffer gets the entry count, then a buffer of count * cbEntry bytes gets the
// entries. GDI_ERROR, or a second count that differs from the first, turns into an empty vector.
// The baselines are asserted non-empty, so a failure inside a thread can't pass for a match.
std::vector<BYTE> Answer(HANDLE h, WORD code, std::size_t cbEntry) {
    DWORD count = DrvDeviceCapabilities(h, nullptr, code, nullptr, nullptr);
    if (count == GDI_ERROR) return {};
    std::vector<BYTE> entries(count * cbEntry);
    if (DrvDeviceCapabilities(h, nullptr, code, entries.data(), nullptr) != count) return {};
    return entries;
}

TEST(QueryThreads, ConcurrentCallersGetTheSameAnswers) {
    ScratchPrinter printer(ReadFile(psui::test::SamplePpd()));
    HANDLE h = printer.handle();
    const std::vector<BYTE> paperNames = Answer(h, DC_PAPERNAMES, CCH_PAPERNAME_ENTRY * sizeof(WCHAR));
    const std::vector<BYTE> binNames = Answer(h, DC_BINNAMES, CCH_BINNAME_ENTRY * sizeof(WCHAR));
    ASSERT_FALSE(paperNames.empty());
    ASSERT_FALSE(binNames.empty());

    DRVDEVMODE duplex{};
    duplex.dmPublic.dmSize = sizeof(DEVMODEW);
    duplex.dmPublic.dmSpecVersion = DM_SPECVERSION;
    duplex.dmPublic.dmFields = DM_DUPLEX;
    duplex.dmPublic.dmDuplex = DMDUP_VERTICAL;

    // Threads only count here; the one expectation on the total runs after they have all been
    // joined.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round) {
                if (Answer(h, DC_PAPERNAMES, CCH_PAPERNAME_ENTRY * sizeof(WCHAR)) != paperNames) ++mismatches;
                if (Answer(h, DC_BINNAMES, CCH_BINNAME_ENTRY * sizeof(WCHAR)) != binNames) ++mismatches;
                WCHAR reason[64] = {};
                // The info block and reason buffer belong to this round, while the printer handle
                // and the devmode are shared by all threads.
                DEVQUERYPRINT_INFO info{sizeof(DEVQUERYPRINT_INFO), 1, h, &duplex.dmPublic, reason, 64, 0};
                // The duplex request must be refused with exactly this text. The buffer starts
                // zeroed, so a refusal that writes no reason reads as an empty string and counts
                // as a mismatch.
                if (DevQueryPrintEx(&info) || std::u16string(reason) != u"Conflicting printer feature selection")
                    ++mismatches;
            }
        });
    }
    // The lambdas hold references to this function's locals, so every thread has to end before the
    // count is read and the locals go away.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
