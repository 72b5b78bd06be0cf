// The file the browser is opened on: a page that sends it on to the sheet's
// URL. The URL carries the session token, and any local user can read a
// process's command line, so the token goes in a file only the user can
// read (mode 0600, in a folder of mode 0700) and the browser gets the
// file's name.
#pragma once

#include <string>

namespace psui::cli {

class BrowserRedirect {
public:
    // Writes the file in a new private folder under $XDG_RUNTIME_DIR, else
    // $TMPDIR, else /tmp; throws CommandError when it can't.
    explicit BrowserRedirect(const std::string& url);
    // Removes the file and its folder.
    ~BrowserRedirect();
    BrowserRedirect(const BrowserRedirect&) = delete;
    BrowserRedirect& operator=(const BrowserRedirect&) = delete;

    const std::string& Path() const { return file_; }

private:
    std::string folder_;
    std::string file_;
};

}  // namespace psui::cli
