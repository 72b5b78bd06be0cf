// Threads of one process sharing the store's connection.
#include "tests/platform/spool_fixture.h"

#include <atomic>
#include <thread>

namespace {

using psui::test::SpoolTest;

// Exercises the spooler API from several threads at once, first on one shared printer and then on
// two printers built from the same PPD. Workers count problems in atomics instead of asserting,
// and the main thread reads the totals only after joining them all.
TEST_F(SpoolTest, ThreadsReadAndWriteOneStoreAtOnce) {
    AddPrinter("Threaded");
    constexpr int kThreads = 4, kRounds = 50;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it; failures can be a reference
        // because the threads are joined before it goes out of scope.
        threads.emplace_back([t, &failures] {
            HANDLE h = nullptr;
            if (!OpenPrinterW(u"Threaded", &h, nullptr)) {
                ++failures;
                return;
            }
            auto name = psui::test::ToWide(std::string("T").append(std::to_string(t)));
            for (int k = 0; k < kRounds; ++k) {
                // Values differ by thread and round: thread 2 in round 7 writes 2007. As each
                // thread also has its own value name, any other number read back is an error.
                DWORD v = static_cast<DWORD>(t * 1000 + k), got = 0, type = 0, needed = 0;
                if (SetPrinterDataW(h, name.c_str(), REG_DWORD, reinterpret_cast<BYTE*>(&v), 4) != 0) ++failures;
                if (GetPrinterDataW(h, name.c_str(), &type, reinterpret_cast<BYTE*>(&got), 4, &needed) != 0 || got != v)
                    ++failures;
                DWORD count = 0;
                if (EnumFormsW(h, 1, nullptr, 0, &needed, &count) || GetLastError() != ERROR_INSUFFICIENT_BUFFER)
                    ++failures;  // each thread keeps its own last error
            }
            ClosePrinter(h);
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace

namespace {

// Printers of the same PPD share one copy in the driver directory. Removing
// one must never take the copy from a printer added at the same moment.
TEST_F(SpoolTest, SharedDriverFileSurvivesAConcurrentRemoval) {
    auto ppd = WriteFile("shared.ppd", psui::test::kTinyPpd);
    constexpr int kRounds = 60;
    std::atomic<int> missing{0}, failures{0};
    // Each round adds, looks up and removes one printer, so one thread's removal can coincide with
    // the other's add. The file is tested only after a successful lookup, since dataFile has no
    // meaning otherwise.
    auto churn = [&](const std::string& name) {
        for (int k = 0; k < kRounds; ++k) {
            if (!psui::platform::spooler::AddPrinter({name, "", ppd, {}}).ok()) ++failures;
            psui::platform::spooler::PrinterSummary added;
            if (!psui::platform::spooler::FindPrinter(name, added).ok()) ++failures;
            else if (!std::filesystem::exists(added.dataFile)) ++missing;
            if (!psui::platform::spooler::RemovePrinter(name).ok()) ++failures;
        }
    };
    std::thread a(churn, "A"), b(churn, "B");
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(missing.load(), 0);
}

}  // namespace
