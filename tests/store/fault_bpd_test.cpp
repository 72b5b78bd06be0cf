// Corrupt, truncated and misplaced binary PPD files. The loader must never
// trust one: whatever the file holds, a load returns the PPD (from the file
// when it is sound, else by parsing the PPD again), and a file it rejected is
// replaced by a good one.
#include "tests/store/fault_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace psui::test {
namespace {

TEST_F(BpdFaultTest, EveryTruncationIsParsedAgainAndRewritten) {
    // Cut at every length, once as the file was and once with the recorded
    // size patched to match, so the cut reaches the checks behind the size
    // test. Every cut is unpacked; a spread of them also goes through the file
    // (each such load parses and rewrites).
    for (std::size_t len = 0; len < good_.size(); ++len) {
        for (bool patchSize : {false, true}) {
            SCOPED_TRACE("length " + std::to_string(len) + (patchSize ? ", size patched" : ""));
            psui::store::PackedPpd cut(good_.begin(), good_.begin() + static_cast<long>(len));
            if (patchSize && len >= 4) PutU32(cut, 0, static_cast<DWORD>(len));
            ExpectUnpackSafe(cut);
            if (len < 8 || len % 29 == 0 || len == 376 || len == 377 || len + 1 == good_.size())
                ExpectLoadRecovers(cut);
        }
    }
}

TEST_F(BpdFaultTest, ByteFlipsAreRejectedOrHarmless) {
    for (std::size_t i = 0; i < good_.size(); ++i) {
        for (BYTE mask : {BYTE{0xFF}, BYTE{0x01}, BYTE{0x80}}) {
            SCOPED_TRACE("byte " + std::to_string(i) + " ^ " + std::to_string(mask));
            psui::store::PackedPpd flipped = good_;
            flipped[i] ^= mask;
            ExpectUnpackSafe(flipped);
        }
    }
    // Through the file as well, for a spread of positions (a load parses).
    for (std::size_t i = 0; i < good_.size(); i += 31) {
        psui::store::PackedPpd flipped = good_;
        flipped[i] ^= 0xFF;
        SCOPED_TRACE("file with byte " + std::to_string(i) + " flipped");
        ExpectLoadRecovers(flipped);
    }
}

// A structural fault built from the good image.
struct Corruption {
    const char* name;
    std::function<void(BpdFaultTest&, psui::store::PackedPpd&)> apply;
    bool mustReject;  // no reading of the image can make sense of it
};

TEST_F(BpdFaultTest, BadOffsetsCountsAndCyclesAreRejectedOrHarmless) {
    const DWORD size = static_cast<DWORD>(good_.size());
    const std::vector<Corruption> cases = {
        {"format version 2", [](auto&, psui::store::PackedPpd& b) { PutU16(b, 12, 2); }, true},
        {"recorded size one short", [size](auto&, psui::store::PackedPpd& b) { PutU32(b, 0, size - 1); },
         true},
        {"group list at the end", [size](auto&, psui::store::PackedPpd& b) { PutU32(b, kGroupsAt, size); },
         true},
        {"group list far past the end",
         [](auto&, psui::store::PackedPpd& b) { PutU32(b, kGroupsAt, 0xFFFFFFF0u); }, true},
        {"group record across the end",
         [size](auto&, psui::store::PackedPpd& b) { PutU32(b, kGroupsAt, size - 8); }, true},
        {"group list inside the header", [](auto&, psui::store::PackedPpd& b) { PutU32(b, kGroupsAt, 100); },
         false},
        {"group list misaligned",
         [](auto& t, psui::store::PackedPpd& b) { PutU32(b, kGroupsAt, t.FirstGroup() + 1); }, false},
        {"group links to itself",
         [](auto& t, psui::store::PackedPpd& b) { PutU32(b, t.FirstGroup(), t.FirstGroup()); }, true},
        {"last group links to the first",
         [](auto& t, psui::store::PackedPpd& b) { PutU32(b, t.LastGroup(), t.FirstGroup()); }, true},
        {"option links to itself",
         [](auto& t, psui::store::PackedPpd& b) { PutU32(b, t.FirstOption(), t.FirstOption()); }, true},
        {"option list points at its group",
         [](auto& t, psui::store::PackedPpd& b) { PutU32(b, t.FirstGroup() + 36, t.FirstGroup()); }, false},
        {"font links to itself",
         [](auto& t, psui::store::PackedPpd& b) { PutU32(b, t.FirstFont(), t.FirstFont()); }, true},
        {"nickname unterminated at the end",
         [size](auto&, psui::store::PackedPpd& b) {
             PutU32(b, 8, size - 4);
             for (DWORD i = size - 4; i < size; ++i) b[i] = 'A';
         },
         true},
        {"group name past the end",
         [size](auto& t, psui::store::PackedPpd& b) { PutU32(b, t.FirstGroup() + 4, size + 4); }, false},
        {"order dependencies counted past the end",
         [](auto&, psui::store::PackedPpd& b) { PutU16(b, GetU32(b, kOrderDepsAt), 0xFFFF); }, true},
        {"constraints counted past the end",
         [](auto&, psui::store::PackedPpd& b) { PutU16(b, GetU32(b, kConstraintsAt), 0xFFFF); }, true},
        {"constraint array across the end",
         [size](auto&, psui::store::PackedPpd& b) { PutU32(b, kConstraintsAt, size - 2); }, true},
        {"constraint entry size 0",
         [](auto&, psui::store::PackedPpd& b) { PutU16(b, GetU32(b, kConstraintsAt) + 2, 0); }, false},
        {"constraint names feature 250",
         [](auto&, psui::store::PackedPpd& b) { PutU16(b, GetU32(b, kConstraintsAt) + 4, 250); }, false},
        {"constraint names option 200",
         [](auto&, psui::store::PackedPpd& b) { PutU16(b, GetU32(b, kConstraintsAt) + 6, 200); }, false},
        {"order dependency names feature 250",
         [](auto&, psui::store::PackedPpd& b) { PutU16(b, GetU32(b, kOrderDepsAt) + 4, 250); }, false},
        {"more document features counted than listed",
         [](auto&, psui::store::PackedPpd& b) { PutU16(b, 244, 200); }, false},
        {"more installable features counted than listed",
         [](auto&, psui::store::PackedPpd& b) { PutU16(b, 246, 200); }, false},
        {"no features counted",
         [](auto&, psui::store::PackedPpd& b) { PutU16(b, 244, 0), PutU16(b, 246, 0); }, false},
        {"group in slot 30", [](auto& t, psui::store::PackedPpd& b) { PutU16(b, t.FirstGroup() + 24, 30); },
         false},
        {"page sizes with 20-byte options",
         [](auto& t, psui::store::PackedPpd& b) {
             PutU32(b, t.GroupInSlot(UIGRP_PAGESIZE) + 20, CB_UIOPTION);
         },
         false},
        {"option records of 0 bytes",
         [](auto& t, psui::store::PackedPpd& b) { PutU32(b, t.FirstGroup() + 20, 0); }, false},
        {"option records of 4 GB",
         [](auto& t, psui::store::PackedPpd& b) { PutU32(b, t.FirstGroup() + 20, 0xFFFFFFFFu); }, false},
        {"default option 200",
         [](auto& t, psui::store::PackedPpd& b) { PutU32(b, t.FirstGroup() + 16, 200); }, false},
        {"sort index 200", [](auto& t, psui::store::PackedPpd& b) { PutU16(b, t.FirstGroup() + 30, 200); },
         false},
        {"path unterminated",
         [size](auto&, psui::store::PackedPpd& b) {
             PutU32(b, 4, size - 4);
             b[size - 4] = b[size - 3] = b[size - 2] = b[size - 1] = 'p';
         },
         true},
    };
    for (const Corruption& c : cases) {
        SCOPED_TRACE(c.name);
        psui::store::PackedPpd bytes = good_;
        c.apply(*this, bytes);
        ASSERT_NE(bytes, good_);
        std::string error;
        PPDOBJ* image = UnpackPpdData(bytes, &error);
        if (c.mustReject) {
            EXPECT_EQ(image, nullptr);
        }
        if (image == nullptr) {
            EXPECT_FALSE(error.empty());
        } else {
            UseImage(image);
            PpdDelete(image);
        }
        ExpectLoadRecovers(bytes);
    }
}

TEST_F(BpdFaultTest, FilesThatAreDirectoriesOrMissing) {
    // The binary PPD path is a directory: the PPD is parsed and still served.
    std::filesystem::create_directory(bpd_);
    PPDOBJ* image = Load();
    ASSERT_NE(image, nullptr);
    ExpectSameAsReference(image);
    PpdDelete(image);
    EXPECT_TRUE(std::filesystem::is_directory(bpd_));
    std::filesystem::remove(bpd_);

    // A PPD that has disappeared, or is a directory, serves nothing, even
    // with a good binary PPD file beside it.
    WriteBpd(good_);
    std::filesystem::remove(ppd_);
    EXPECT_EQ(Load(), nullptr);
    std::filesystem::remove(bpd_);
    std::filesystem::create_directory(ppd_);
    EXPECT_EQ(Load(), nullptr);
}

TEST_F(BpdFaultTest, ABinaryFileThatIsAPipeDoesNotBlockTheLoad) {
    // Opening a pipe for reading waits for a writer: the load (under the
    // module's lock) must not. Run it in a child with an alarm so a hang
    // fails the test instead of stalling the suite.
    ASSERT_EQ(::mkfifo(bpd_.c_str(), 0644), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(10);
        PPDOBJ* image = Load();
        ::_exit(image != nullptr ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the load blocked on the pipe or failed";
    std::filesystem::remove(bpd_);
}

TEST_F(BpdFaultTest, FileRewrittenInPlaceWhileLoading) {
    // Another process saving the binary PPD file in place (cut, then write)
    // while loads read it: each load gets the PPD whole, from the file or by
    // parsing.
    WriteBpd(good_);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        while (!stop) {
            int fd = open(bpd_.c_str(), O_WRONLY | O_CREAT, 0644);
            if (fd < 0) continue;
            if (ftruncate(fd, 0) == 0) {
                for (std::size_t at = 0; at < good_.size(); at += 256)
                    if (write(fd, good_.data() + at, std::min<std::size_t>(256, good_.size() - at)) < 0) break;
            }
            close(fd);
        }
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    for (int loads = 0; std::chrono::steady_clock::now() < until || loads < 100; ++loads) {
        PPDOBJ* image = Load();
        ExpectSameAsReference(image);
        PpdDelete(image);
        if (HasFailure()) break;
    }
    stop = true;
    writer.join();
}

TEST_F(BpdFaultTest, AGoodFileIsServedAsItIs) {
    // The reference: the file written by the first load is served by the next
    // without being rewritten, and a stale one is rebuilt.
    WriteBpd(good_);
    struct stat before{};
    ASSERT_EQ(stat(bpd_.c_str(), &before), 0);
    PPDOBJ* image = Load();
    ASSERT_NE(image, nullptr);
    ExpectSameAsReference(image);
    PpdDelete(image);
    struct stat after{};
    ASSERT_EQ(stat(bpd_.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino) << "a good file was rewritten";
}

}  // namespace
}  // namespace psui::test
