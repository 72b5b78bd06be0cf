// The page's files (HTML, CSS, JavaScript, images), built into the program
// from browser/page/ so that the command works from any folder.
#pragma once

#include <cstddef>
#include <string_view>

namespace psui::browser {

struct PageAsset {
    std::string_view name;  // file name, e.g. "sheet.js"
    std::string_view data;
};

// The asset of that file name, or null.
const PageAsset* FindPageAsset(std::string_view name);

}  // namespace psui::browser
