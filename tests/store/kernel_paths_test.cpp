// The vector kernels and their portable paths give the same bytes: the same
// binary PPD image from the same PPD (tokenizer scans, value words, the
// checksum's folding), the same verdict on every damaged image (name scans,
// range checks) and the same constraint tables (index keys). The whole suite
// also runs once with PSUI_SCALAR=1 (scripts/test.sh), which forces the
// portable paths for every other test.
#include "module/module_lock.h"
#include "platform/cpu/kernel_paths.h"
#include "ppd/parser.h"
#include "store/bpd_checks.h"
#include "store/constraint_index.h"
#include "store/ppd_image.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using psui::platform::cpu::ForcePortablePaths;
using psui::store::PackedPpd;

namespace {

// Restores the switch as the environment set it.
class KernelPaths : public ::testing::Test {
protected:
    void TearDown() override { ForcePortablePaths(initial_); }
    const bool initial_ = psui::platform::cpu::PortablePathsOnly();
};

PackedPpd Pack(const fs::path& path, bool portable) {
    ForcePortablePaths(portable);
    PPDOBJ* ppd = nullptr;
    {
        psui::platform::threads::CriticalSectionLock lock(&psuiSemaphore);
        ppd = PPDOBJ_Create(path.u16string().c_str());
    }
    return ppd == nullptr ? PackedPpd{} : PackPpdData(ppd);
}

// The constraint tables an image's first question builds, as bytes.
std::string Tables(const PackedPpd& packed, bool portable) {
    ForcePortablePaths(portable);
    psui::store::PpdImagePtr image(UnpackPpdData(packed));
    if (!image) return "unpack failed";
    const psui::store::ConstraintTables* t = psui::store::ConstraintIndex(image.get());
    if (t == nullptr) return "no index";
    if (t->cFeatures == 0) return "no features";
    const DWORD last = t->cFeatures - 1;
    const DWORD cSlots = t->adwFirstOption[last] + last + 1 + t->adwOptionCount[last];
    std::string out(reinterpret_cast<const char*>(t->adwSlot), (cSlots + 1) * sizeof(DWORD));
    out.append(reinterpret_cast<const char*>(t->aEntries), t->adwSlot[cSlots] * sizeof(UICONSTRAINTENTRY));
    return out;
}

// The verdict on an image with one byte changed, at positions spread over it.
std::vector<std::string> DamagedVerdicts(PackedPpd packed, bool portable) {
    ForcePortablePaths(portable);
    std::vector<std::string> verdicts;
    const std::size_t step = std::max<std::size_t>(1, packed.size() / 41);
    for (std::size_t at = 0; at < packed.size(); at += step) {
        packed[at] ^= 0x41;
        std::string error;
        psui::store::PpdImagePtr image(UnpackPpdData(packed, &error));
        verdicts.push_back((image ? "ok" : "rejected: " + error) + " / " + psui::store::WhyImageRejected(packed));
        packed[at] ^= 0x41;
    }
    return verdicts;
}

void ExpectPathsAgree(const fs::path& path) {
    SCOPED_TRACE(path.filename().string());
    const PackedPpd vector = Pack(path, false);
    const PackedPpd portable = Pack(path, true);
    ASSERT_FALSE(vector.empty());
    ASSERT_TRUE(vector == portable) << "the images differ";
    EXPECT_EQ(Tables(vector, false), Tables(vector, true));
    EXPECT_EQ(DamagedVerdicts(vector, false), DamagedVerdicts(vector, true));
}

TEST_F(KernelPaths, TheDemoPpdGivesTheSameImageTablesAndVerdicts) {
    ExpectPathsAgree(psui::test::SamplePpd());
}

TEST_F(KernelPaths, EveryCorpusPpdGivesTheSameImageTablesAndVerdicts) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(psui::test::CorpusDir(), ec)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".ppd" || ext == ".PPD") files.push_back(entry.path());
    }
    if (files.empty()) GTEST_SKIP() << "no corpus at " << psui::test::CorpusDir();
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) ExpectPathsAgree(file);
}

// Texts of PPD-like entries from bytes the scans treat specially (blanks, line
// ends, ':', '/', quotes, '*', DEL, controls, bytes from 0x80), with tokens
// long enough to cross the sixteen-byte steps: both paths read every one
// alike, whether the parse succeeds or fails.
TEST_F(KernelPaths, GeneratedTextsParseAlike) {
    std::mt19937 random(20270104);
    const std::string special = " \t\r\n:/\"*\x7f\x01\x80\xff<>%";
    auto token = [&](std::size_t maxLen) {
        std::string t;
        const std::size_t n = random() % maxLen;
        for (std::size_t i = 0; i < n; ++i)
            t += random() % 8 == 0 ? special[random() % special.size()] : static_cast<char>('A' + random() % 26);
        return t;
    };
    psui::test::TempDir dir;
    int parsed = 0;
    for (int k = 0; k < 300; ++k) {
        std::string text = "*PPD-Adobe: \"4.3\"\n";
        const int entries = 1 + static_cast<int>(random() % 40);
        for (int e = 0; e < entries; ++e) {
            static const char* keywords[] = {"UIConstraints", "OrderDependency", "PageSize", "NickName",
                                             "OpenUI",        "CloseUI",         "Font",     "Feature"};
            text += random() % 5 == 0 ? token(60) : std::string("*") + keywords[random() % 8];
            if (random() % 2) text += " " + token(50);
            if (random() % 3 == 0) text += "/" + token(40);
            text += ": ";
            text += random() % 2 ? "\"" + token(120) + "\"" : token(80);
            text += random() % 4 == 0 ? "\r\n" : "\n";
        }
        const fs::path path = dir.path() / ("t" + std::to_string(k) + ".ppd");
        std::ofstream(path, std::ios::binary) << text;
        const PackedPpd vector = Pack(path, false);
        const PackedPpd portable = Pack(path, true);
        ASSERT_TRUE(vector == portable) << "text " << k << ":\n" << text;
        parsed += !vector.empty();
    }
    EXPECT_GT(parsed, 100) << "too few texts parsed to exercise the reader";
}

TEST_F(KernelPaths, ChecksumsAndRangeChecksAgreeOnRandomBytes) {
    std::mt19937 random(7);
    std::vector<BYTE> bytes(70000);
    for (BYTE& b : bytes) b = static_cast<BYTE>(random());
    for (std::size_t len : {0, 1, 15, 127, 128, 255, 256, 257, 1000, 4099, 70000}) {
        ForcePortablePaths(false);
        const WORD vector = psui::ppd::Crc16Update(0x1D0F, bytes.data(), len);
        ForcePortablePaths(true);
        EXPECT_EQ(vector, psui::ppd::Crc16Update(0x1D0F, bytes.data(), len)) << len << " bytes";
    }
    // Constraint entries in range, and half the time one word out of it.
    const DWORD counts[] = {3, 0, 7, 1, 200, 2};
    int inRange = 0;
    for (int round = 0; round < 400; ++round) {
        const DWORD count = 1 + random() % 100;
        std::vector<WORD> words;
        for (DWORD e = 0; e < count; ++e) {
            for (int side = 0; side < 2; ++side) {
                const WORD f = static_cast<WORD>(random() % 6);
                const WORD o = static_cast<WORD>(random() % (counts[f] + 1));
                words.push_back(f);
                words.push_back(o == counts[f] ? ANY_OPTION : o);
            }
        }
        if (random() % 2) words[random() % words.size()] = static_cast<WORD>(random() % 300);
        std::vector<BYTE> entries(words.size() * 2);
        std::memcpy(entries.data(), words.data(), entries.size());  // little-endian, as stored
        ForcePortablePaths(false);
        const bool vector = psui::store::ConstraintEntriesInRange(entries.data(), count, counts, 6);
        ForcePortablePaths(true);
        EXPECT_EQ(vector, psui::store::ConstraintEntriesInRange(entries.data(), count, counts, 6)) << round;
        inRange += vector;
    }
    EXPECT_GT(inRange, 100);
    EXPECT_LT(inRange, 350);
}

}  // namespace
