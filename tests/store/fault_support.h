// Fixture of the binary PPD fault tests: a small PPD in a scratch directory,
// its good packed image, and the means to plant any bytes as its binary PPD
// file and check what a load returns and leaves behind.
#pragma once

#include "devmode/devmode.h"
#include "platform/threads/lock.h"
#include "store/ppd_cache.h"
#include "store/ppd_image.h"
#include "store/ppd_queries.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace psui::test {

// Every kind of record the image holds: page sizes, slots, resolutions, a
// generic feature, an installable one, fonts, constraints, order dependencies.
inline constexpr char kSmallPpd[] = R"PPD(*PPD-Adobe: "4.3"
*NickName: "Fault Test Printer"
*LanguageLevel: "2"
*ColorDevice: True
*Font Courier: Standard "(002.004S)" Standard ROM
*Font Helvetica: Standard "(001.006S)" Standard ROM
*OpenGroup: InstallableOptions/Options Installed
*OpenUI *Option1/Duplex Unit: Boolean
*DefaultOption1: False
*Option1 True/Installed: ""
*Option1 False/Not Installed: ""
*CloseUI: *Option1
*CloseGroup: InstallableOptions
*OpenUI *PageSize: PickOne
*OrderDependency: 30 AnySetup *PageSize
*DefaultPageSize: Letter
*PageSize Letter/Letter: "<</PageSize [612 792]>> setpagedevice"
*PageSize A4/A4: "<</PageSize [595 842]>> setpagedevice"
*CloseUI: *PageSize
*ImageableArea Letter: "12 12 600 780"
*ImageableArea A4: "12 12 583 830"
*PaperDimension Letter: "612 792"
*PaperDimension A4: "595 842"
*OpenUI *InputSlot: PickOne
*DefaultInputSlot: Upper
*InputSlot Upper/Upper Tray: "1 setpapertray"
*InputSlot Lower/Lower Tray: "2 setpapertray"
*CloseUI: *InputSlot
*OpenUI *Resolution: PickOne
*DefaultResolution: 600dpi
*Resolution 300dpi: "300 setres"
*Resolution 600dpi: "600 setres"
*CloseUI: *Resolution
*OpenUI *Duplex/Two-Sided: PickOne
*OrderDependency: 50 AnySetup *Duplex
*DefaultDuplex: None
*Duplex None/Off: "false setduplex"
*Duplex DuplexNoTumble/Long Edge: "true setduplex"
*Duplex DuplexTumble/Short Edge: "true settumble"
*CloseUI: *Duplex
*OpenUI *Toner/Toner Saving: PickOne
*DefaultToner: Normal
*Toner Normal/Normal: "0 settoner"
*Toner Save/Save: "1 settoner"
*CloseUI: *Toner
*UIConstraints: *Option1 False *Duplex DuplexNoTumble
*UIConstraints: *Option1 False *Duplex DuplexTumble
*UIConstraints: *Toner Save *Resolution 600dpi
*End
)PPD";

// Header fields of the stored image, by offset.
constexpr std::size_t kGroupsAt = 248;
constexpr std::size_t kFontsAt = 348;
constexpr std::size_t kOrderDepsAt = 352;
constexpr std::size_t kConstraintsAt = 356;
// Longer than any list an image of this size could hold.
constexpr std::size_t kMaxWalk = 1u << 16;

inline DWORD GetU32(const psui::store::PackedPpd& b, std::size_t at) {
    return static_cast<DWORD>(b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | static_cast<DWORD>(b.at(at + 3)) << 24);
}
inline WORD GetU16(const psui::store::PackedPpd& b, std::size_t at) {
    return static_cast<WORD>(b.at(at) | b.at(at + 1) << 8);
}
inline void PutU32(psui::store::PackedPpd& b, std::size_t at, DWORD v) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<BYTE>(v >> (8 * i));
}
inline void PutU16(psui::store::PackedPpd& b, std::size_t at, WORD v) {
    b.at(at) = static_cast<BYTE>(v);
    b.at(at + 1) = static_cast<BYTE>(v >> 8);
}

inline std::u16string Wide(const std::filesystem::path& p) {
    std::string s = p.string();
    return std::u16string(s.begin(), s.end());
}

inline void WriteBytes(const std::filesystem::path& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    ASSERT_TRUE(out.good()) << path;
}

inline psui::store::PackedPpd ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return psui::store::PackedPpd(std::istreambuf_iterator<char>(in), {});
}

// Reads everything an image claims to hold and asks it what the module asks
// every PPD; under AddressSanitizer a reference the loader failed to check
// becomes a fault here. Lists must end.
inline void UseImage(const PPDOBJ* image) {
    std::size_t walked = 0;
    volatile std::size_t sink = 0;  // keeps the reads
    auto touch = [&sink](std::initializer_list<const char*> strings) {
        for (const char* s : strings) sink = sink + (s ? std::strlen(s) : 0);
    };
    touch({image->pstrNickName, image->pstrPassword, image->pstrExitServer, image->pstrCustomPageSize});
    for (const UIGROUP* g = image->pUiGroups; g != nullptr; g = g->pNext) {
        ASSERT_LT(++walked, kMaxWalk) << "group list does not end";
        touch({g->pstrName, g->pstrXlation});
        for (const UIOPTION* o = g->pOptions; o != nullptr; o = o->pNext) {
            ASSERT_LT(++walked, kMaxWalk) << "option list does not end";
            touch({o->pstrName, o->pstrXlation, o->pstrInvocation});
        }
    }
    for (const DEVFONT* f = image->pDevFonts; f != nullptr; f = f->pNext) {
        ASSERT_LT(++walked, kMaxWalk) << "font list does not end";
        touch({f->pstrName, f->pstrXlation});
    }
    auto* dm = static_cast<DRVDEVMODE*>(std::calloc(1, sizeof(DRVDEVMODE)));
    SetDefaultDevMode(dm, u"fault", image, FALSE);
    DevModeFieldsToOptions(dm, dm->dmPublic.dmFields, image);
    std::vector<BYTE> printer(image->cInstallableGroups + 1u, NO_SELECTION);
    PpdDefaultPrinterStickyFeatures(image, printer.data());
    PpdFindResolution(image, static_cast<LONG>(PpdDefaultResolution(image)));
    // One selection per document feature: the devmode's, none beyond its 64.
    std::vector<BYTE> document(image->cGroups + 1u, NO_SELECTION);
    std::memcpy(document.data(), dm->dmPrivate.aFeatures, std::min<std::size_t>(image->cGroups, MAX_DEVMODE_FEATURES));
    for (WORD f = 0; f < image->cGroups && f < MAX_DEVMODE_FEATURES; ++f)
        for (WORD option : {WORD{0}, WORD{1}, WORD{ANY_OPTION}})
            PpdFeatureConstrained(image, printer.data(), document.data(), f, option);
    std::free(dm);
}

class BpdFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        ppd_ = dir_.path() / "small.ppd";
        bpd_ = dir_.path() / "small.BPD";
        WriteBytes(ppd_, kSmallPpd, sizeof kSmallPpd - 1);
        widePpd_ = Wide(ppd_);
        good_ = Pack();
        ASSERT_GT(good_.size(), 376u) << "the fixture PPD does not pack";
        reference_ = UnpackPpdData(good_);
        ASSERT_NE(reference_, nullptr);
    }
    void TearDown() override { PpdDelete(reference_); }

    psui::store::PackedPpd Pack() {
        psui::platform::threads::CriticalSectionLock lock(&psuiSemaphore);
        return PackPpdData(PPDOBJ_Create(widePpd_.c_str()));
    }
    PPDOBJ* Load() {
        psui::platform::threads::CriticalSectionLock lock(&psuiSemaphore);
        return PpdCreate(widePpd_.c_str());
    }

    // Plants bytes as the binary PPD file, not older than the PPD.
    void WriteBpd(const psui::store::PackedPpd& bytes) {
        WriteBytes(bpd_, bytes.data(), bytes.size());
        std::filesystem::last_write_time(bpd_, std::filesystem::last_write_time(ppd_) + std::chrono::seconds(2));
    }

    void ExpectSameAsReference(const PPDOBJ* image) {
        ASSERT_NE(image, nullptr);
        EXPECT_STREQ(image->pstrNickName, reference_->pstrNickName);
        EXPECT_EQ(image->wChecksum, reference_->wChecksum);
        EXPECT_EQ(image->cGroups, reference_->cGroups);
        EXPECT_EQ(image->cInstallableGroups, reference_->cInstallableGroups);
        const UIGROUP* a = image->pUiGroups;
        const UIGROUP* b = reference_->pUiGroups;
        for (; a != nullptr && b != nullptr; a = a->pNext, b = b->pNext) {
            EXPECT_STREQ(a->pstrName, b->pstrName);
            EXPECT_EQ(UIGROUP_CountOptions(a), UIGROUP_CountOptions(b));
        }
        EXPECT_TRUE(a == nullptr && b == nullptr) << "group lists differ in length";
    }

    // Rejected with a reason, or safe to use.
    static void ExpectUnpackSafe(const psui::store::PackedPpd& bytes) {
        std::string error;
        PPDOBJ* image = UnpackPpdData(bytes, &error);
        if (image == nullptr) {
            EXPECT_FALSE(error.empty());
            return;
        }
        UseImage(image);
        PpdDelete(image);
    }

    // The bytes as the binary PPD file: a load still returns the PPD, and a
    // file the loader cannot use is replaced by the good one.
    void ExpectLoadRecovers(const psui::store::PackedPpd& bytes) {
        PPDOBJ* accepted = UnpackPpdData(bytes);
        bool usable = accepted != nullptr;
        if (usable) UseImage(accepted);
        PpdDelete(accepted);

        WriteBpd(bytes);
        PPDOBJ* image = Load();
        ASSERT_NE(image, nullptr) << "a bad binary PPD file made the load fail";
        if (usable) {
            UseImage(image);
        } else {
            ExpectSameAsReference(image);
            EXPECT_TRUE(ReadBytes(bpd_) == good_) << "the rejected file was not replaced by a good one";
        }
        PpdDelete(image);
    }

public:
    // Offsets into the good image, found by walking it (the cases use them).
    DWORD FirstGroup() const { return GetU32(good_, kGroupsAt); }
    DWORD LastGroup() const {
        DWORD at = FirstGroup();
        while (GetU32(good_, at) != 0) at = GetU32(good_, at);
        return at;
    }
    DWORD FirstOption() const { return GetU32(good_, FirstGroup() + 36); }
    DWORD FirstFont() const { return GetU32(good_, kFontsAt); }
    DWORD GroupInSlot(WORD slot) const {
        for (DWORD at = FirstGroup(); at != 0; at = GetU32(good_, at))
            if (GetU16(good_, at + 24) == slot) return at;
        ADD_FAILURE() << "no group in slot " << slot;
        return FirstGroup();
    }

protected:
    TempDir dir_;
    std::filesystem::path ppd_, bpd_;
    std::u16string widePpd_;
    psui::store::PackedPpd good_;
    PPDOBJ* reference_ = nullptr;
};

}  // namespace psui::test
