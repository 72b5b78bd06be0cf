// A font directory of the test's own: a few faces from the Debian font
// packages copied into a scratch directory and a fontconfig configuration
// that lists only it, selected through FONTCONFIG_FILE for the fixture's
// life, so that font enumeration gives the same faces on every machine.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace psui::test {

inline const std::filesystem::path kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const std::filesystem::path kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline const std::filesystem::path kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

class FontDir {
public:
    explicit FontDir(const std::vector<std::filesystem::path>& faces) {
        const auto fonts = dir_.path() / "fonts";
        std::filesystem::create_directories(fonts);
        for (const auto& face : faces) {
            if (!std::filesystem::exists(face)) {
                missing_ = face.string();
                continue;
            }
            std::filesystem::copy_file(face, fonts / face.filename());
        }
        config_ = dir_.path() / "fonts.conf";
        std::ofstream(config_) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                               << "<fontconfig>\n  <dir>" << fonts.string() << "</dir>\n  <cachedir>"
                               << (dir_.path() / "cache").string() << "</cachedir>\n</fontconfig>\n";
        if (const char* old = std::getenv("FONTCONFIG_FILE")) old_ = old;
        setenv("FONTCONFIG_FILE", config_.c_str(), 1);
    }
    ~FontDir() {
        if (old_) setenv("FONTCONFIG_FILE", old_->c_str(), 1);
        else unsetenv("FONTCONFIG_FILE");
    }
    FontDir(const FontDir&) = delete;
    FontDir& operator=(const FontDir&) = delete;

    // Puts FACE into the font directory, or into its subdirectory SUBDIR, as
    // a package installs a font: whole, by renaming a copy made beside it (a
    // listing made while a copy is being written records it as no font until
    // the directory changes again); false when the face isn't installed here.
    bool Add(const std::filesystem::path& face, const std::string& subdir = {}) {
        if (!std::filesystem::exists(face)) return false;
        const auto into = dir_.path() / "fonts" / subdir;
        const auto copy = dir_.path() / face.filename();
        std::filesystem::create_directories(into);
        if (!std::filesystem::copy_file(face, copy)) return false;
        std::filesystem::rename(copy, into / face.filename());
        return true;
    }
    // Removes FACE, as Add put it.
    void Remove(const std::filesystem::path& face, const std::string& subdir = {}) {
        std::filesystem::remove(dir_.path() / "fonts" / subdir / face.filename());
    }

    // A face file that isn't installed here (scripts/deps.sh installs them); empty when all are.
    const std::string& missing() const { return missing_; }

private:
    TempDir dir_;
    std::filesystem::path config_;
    std::optional<std::string> old_;
    std::string missing_;
};

// Skips the test when a face of the fixture is missing.
#define PSUI_REQUIRE_FONTS(fontDir)                                                           \
    if (!(fontDir).missing().empty()) GTEST_SKIP() << (fontDir).missing() << " is not installed"

}  // namespace psui::test
