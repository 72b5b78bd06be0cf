// The encoding check of `psui ppd check`: a pass of its own over the file's
// lines, since the reader keeps translations but not where they came from.
#include "cli/ppd_encoding.h"

#include <string>

#include "platform/text/codepage.h"

namespace psui::cli {

namespace {

constexpr WORD kLangEncodingJis83Rksj = 2;  // ppd->wLangEncoding

bool LineEnd(char c) { return c == '\r' || c == '\n'; }
bool Blank(char c) { return c == ' ' || c == '\t'; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The bytes a translation stands for: <hex> substrings decoded, the rest as
// it is (a malformed substring is left as written; the reader skips it).
std::string Decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t close = text[i] == '<' ? text.find('>', i) : std::string_view::npos;
        std::string bytes;
        bool hex = close != std::string_view::npos;
        int high = -1;
        for (std::size_t j = i + 1; hex && j < close; ++j) {
            if (Blank(text[j])) continue;
            const int d = HexDigit(text[j]);
            if (d < 0) hex = false;
            else if (high < 0) high = d;
            else {
                bytes += static_cast<char>(high * 16 + d);
                high = -1;
            }
        }
        if (hex && high < 0) {
            out += bytes;
            i = close;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Reads the file entry by entry, keeping the line number.
class Lines {
public:
    explicit Lines(std::string_view file) : file_(file) {}

    bool AtEnd() const { return pos_ >= file_.size(); }
    unsigned Line() const { return line_; }
    char Peek(std::size_t ahead = 0) const { return pos_ + ahead < file_.size() ? file_[pos_ + ahead] : '\n'; }

    // The bytes up to the first of stops or the line end, which are not taken.
    std::string_view Until(std::string_view stops) {
        const std::size_t start = pos_;
        while (pos_ < file_.size() && !LineEnd(file_[pos_]) && stops.find(file_[pos_]) == std::string_view::npos)
            ++pos_;
        return file_.substr(start, pos_ - start);
    }
    void Take() { ++pos_; }
    void SkipBlanks() {
        while (pos_ < file_.size() && Blank(file_[pos_])) ++pos_;
    }
    // Past a quoted value that began just before, across lines.
    void SkipQuoted() {
        while (pos_ < file_.size() && file_[pos_] != '"') TakeChar();
        if (pos_ < file_.size()) ++pos_;
    }
    // Past the rest of the line and its line end.
    void NextLine() {
        while (pos_ < file_.size() && !LineEnd(file_[pos_])) ++pos_;
        if (pos_ < file_.size()) TakeChar();
    }

private:
    // One byte, counting a line end (CRLF once).
    void TakeChar() {
        const char c = file_[pos_++];
        if (c == '\n' || (c == '\r' && (pos_ >= file_.size() || file_[pos_] != '\n'))) ++line_;
    }

    std::string_view file_;
    std::size_t pos_ = 0;
    unsigned line_ = 1;
};

}  // namespace

std::optional<PpdWarning> FirstTextNotInEncoding(std::string_view file, WORD wLangEncoding) {
    if (wLangEncoding != kLangEncodingJis83Rksj) return std::nullopt;
    constexpr UINT kCodePage = 932;
    std::optional<PpdWarning> first;
    unsigned count = 0;
    auto check = [&](std::string_view translation, std::string_view keyword, unsigned line) {
        if (translation.empty() || DecodesInCodePage(kCodePage, Decoded(translation))) return;
        if (count++ == 0) first = PpdWarning{line, std::string(keyword), ""};
    };
    Lines in(file);
    while (!in.AtEnd()) {
        if (in.Peek() != '*' || in.Peek(1) == '%') {
            in.NextLine();
            continue;
        }
        const unsigned line = in.Line();
        in.Take();
        const std::string_view keyword = in.Until(" \t:");
        if (Blank(in.Peek())) {
            in.SkipBlanks();
            in.Until("/:");
            if (in.Peek() == '/') {
                in.Take();
                check(in.Until(":"), keyword, line);
            }
        }
        if (in.Peek() == ':') {
            in.Take();
            in.SkipBlanks();
            if (in.Peek() == '"') {
                in.Take();
                in.SkipQuoted();
            } else if (keyword == "OpenGroup" || keyword == "CloseGroup") {
                in.Until("/");
                if (in.Peek() == '/') {
                    in.Take();
                    check(in.Until(""), keyword, line);
                }
            }
        }
        in.NextLine();
    }
    if (first) {
        first->reason = "translation is not Shift-JIS text, as *LanguageEncoding: JIS83-RKSJ declares";
        if (count > 1) first->reason += " (first of " + std::to_string(count) + " such entries)";
    }
    return first;
}

}  // namespace psui::cli
