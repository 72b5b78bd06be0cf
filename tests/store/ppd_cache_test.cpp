// The PPD cache: one image per process with a holder count; private images
// when the cache is busy; hits without file access; the spooler path.
#include "store/ppd_cache.h"
#include "store/ppd_image.h"
#include "store/spooler_info.h"
#include "tests/platform/spool_fixture.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Drives the PPD cache through loads and unloads and checks after each step which image is cached
// and how many holders it has. A load either raises the count of the cached image or returns an
// image of its own, and each successful load is paired with an unload unless the test is about a
// flush. The cache belongs to the process, so both fixtures flush it before and after a test. The
// first fixture loads by path from a temporary directory, the second through a printer handle.
std::string TinyPpd(const char* nick) {
    return std::string("*PPD-Adobe: \"4.3\"\n*NickName: \"") + nick + "\"\n";
}

class PpdCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An image left by an earlier test would otherwise be counted in this one.
        FlushPpdCache();
        first_ = Write("first.ppd", "First");
        second_ = Write("second.ppd", "Second");
    }
    void TearDown() override { FlushPpdCache(); }

    std::u16string Write(const char* name, const char* nick) {
        const fs::path p = temp_.path() / name;
        // The stream is a temporary, so the file is flushed and closed before the path is
        // returned.
        std::ofstream(p) << TinyPpd(nick);
        return p.u16string();
    }
    static PPDOBJ* Load(const std::u16string& path, BOOL useCache = TRUE) {
        return psui::store::LoadPpdFileForPath(path.c_str(), useCache);
    }
    // The state is a snapshot; the tests ask again after each step instead of keeping one.
    static psui::store::PpdCacheState State() { return psui::store::GetPpdCacheState(); }

    psui::test::TempDir temp_;
    std::u16string first_, second_;
};

TEST_F(PpdCacheTest, RepeatedLoadsShareOneImageThatOutlivesItsHolders) {
    PPDOBJ* a = Load(first_);
    PPDOBJ* b = Load(first_);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(State().cacheRefCount, 2);
    UnloadPpdFile(a);
    UnloadPpdFile(b);
    EXPECT_EQ(State().cachedPpdData, a);
    // A count of 0 means only that the image may be replaced; it stays cached for the next load.
    EXPECT_EQ(State().cacheRefCount, 0);
    // No file is read on a hit: with the files gone the image still comes back.
    fs::remove_all(temp_.path());
    PPDOBJ* c = Load(first_);
    EXPECT_EQ(c, a);
    EXPECT_STREQ(c->pstrNickName, "First");
    UnloadPpdFile(c);
}

TEST_F(PpdCacheTest, PathsThatDifferInCaseAreTwoPpds) {
    // Two files on this file system, as two printers may use them; neither is
    // handed the other's image, from the cache or through the binary PPD
    // file beside them (the same name for both).
    const std::u16string upper = Write("first.PPD", "Upper");
    // The flush at the end of the first round empties memory, so the second round has to go back
    // to the files, including whatever the first round left beside them.
    for (int round = 0; round < 2; ++round) {
        PPDOBJ* a = Load(first_);
        PPDOBJ* b = Load(upper);
        ASSERT_TRUE(a && b);
        EXPECT_NE(a, b);
        EXPECT_STREQ(a->pstrNickName, "First");
        EXPECT_STREQ(b->pstrNickName, "Upper");
        UnloadPpdFile(b);
        UnloadPpdFile(a);
        FlushPpdCache();
    }
}

TEST_F(PpdCacheTest, FreshLoadReplacesAnUnheldImageAndStaysPrivateWhileItIsHeld) {
    PPDOBJ* old = Load(first_);
    UnloadPpdFile(old);
    // The old image has no holder by now, so from here on its pointer is only compared as an
    // address and not read.
    PPDOBJ* fresh = Load(first_, FALSE);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(State().cachedPpdData, fresh);
    EXPECT_EQ(State().cacheRefCount, 1);

    PPDOBJ* priv = Load(first_, FALSE);  // the cached image is held
    ASSERT_NE(priv, nullptr);
    EXPECT_NE(priv, fresh);
    EXPECT_EQ(State().cachedPpdData, fresh);
    UnloadPpdFile(priv);  // released; the cache is untouched
    EXPECT_EQ(State().cachedPpdData, fresh);
    EXPECT_EQ(State().cacheRefCount, 1);
    UnloadPpdFile(fresh);
}

TEST_F(PpdCacheTest, AnotherPpdIsPrivateUntilTheCachedImageIsFree) {
    PPDOBJ* a = Load(first_);
    PPDOBJ* b = Load(second_);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->pstrNickName, "Second");
    EXPECT_EQ(State().cachedPpdData, a);
    UnloadPpdFile(b);
    UnloadPpdFile(a);
    // With both images unloaded, the cached one has no holder and gives way to the second PPD,
    // which now becomes the cached image with one holder.
    PPDOBJ* c = Load(second_);
    EXPECT_EQ(State().cachedPpdData, c);
    EXPECT_EQ(State().cacheRefCount, 1);
    UnloadPpdFile(c);
}

TEST_F(PpdCacheTest, FailedLoadLeavesTheCacheAndFlushReleasesAHeldImage) {
    PPDOBJ* a = Load(first_);
    UnloadPpdFile(a);
    // The failing load bypasses the cache while the cached image is unheld, the very case in which
    // a successful load would replace it.
    EXPECT_EQ(Load(u"/no/such/file.ppd", FALSE), nullptr);
    EXPECT_EQ(State().cachedPpdData, a);
    // The result is dropped on purpose: it leaves one holder, so the flush is tested on an image
    // still in use.
    Load(first_);
    FlushPpdCache();
    EXPECT_EQ(State().cachedPpdData, nullptr);
    EXPECT_EQ(State().cacheRefCount, 0);
}

TEST_F(PpdCacheTest, AFullHolderCountHandsOutPrivateImagesInsteadOfWrapping) {
    constexpr int kMax = 0xFFFF;
    PPDOBJ* cached = Load(first_);
    // The load above is holder 1, and k runs from 1 to 65534, which brings the count to exactly
    // 65535.
    for (int k = 1; k < kMax; ++k) ASSERT_EQ(Load(first_), cached);
    ASSERT_EQ(State().cacheRefCount, kMax);
    PPDOBJ* extra = Load(first_);
    ASSERT_NE(extra, nullptr);
    EXPECT_NE(extra, cached) << "a wrapped count would let the next miss release an image in use";
    EXPECT_EQ(State().cacheRefCount, kMax);
    // Releasing the private image must not lower the count, or the 65535 unloads below would not
    // match the holders.
    UnloadPpdFile(extra);
    for (int k = 0; k < kMax; ++k) UnloadPpdFile(cached);
    EXPECT_EQ(State().cacheRefCount, 0);
    EXPECT_EQ(State().cachedPpdData, cached);
}

class PpdCacheSpoolTest : public psui::test::SpoolTest {
protected:
    void SetUp() override {
        SpoolTest::SetUp();
        FlushPpdCache();
    }
    void TearDown() override {
        // The reverse of the set-up order: the cache is emptied while the spooler fixture is still
        // standing.
        FlushPpdCache();
        SpoolTest::TearDown();
    }
};

TEST_F(PpdCacheSpoolTest, LoadsThePrintersPpdThroughTheSpooler) {
    AddPrinter("Office", "office.ppd", TinyPpd("Office Laser"));
    HANDLE h = Open(u"Office");
    ASSERT_NE(h, nullptr);
    PPDOBJ* image = LoadPpdFile(h, TRUE);
    ASSERT_NE(image, nullptr);
    EXPECT_STREQ(image->pstrNickName, "Office Laser");
    EXPECT_EQ(LoadPpdFile(h, TRUE), image);
    // Two loads returned the same image, so it takes two unloads to give up both holds.
    UnloadPpdFile(image);
    UnloadPpdFile(image);
    auto* printer = static_cast<PRINTER_INFO_2W*>(MyGetPrinter(h, 2));
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(std::u16string(printer->pPrinterName), u"Office");
    // The printer data is a block from the C heap that the caller owns.
    std::free(printer);
    ClosePrinter(h);
    EXPECT_EQ(LoadPpdFile(nullptr, TRUE), nullptr);
}

}  // namespace
