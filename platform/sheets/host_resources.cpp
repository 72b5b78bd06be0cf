// The host's strings and icons. The icons are small SVG drawings of our own on
// a 32 x 32 grid: a page, a tray, an arrow, a letter, whatever says it best.
#include "platform/sheets/host_resources.h"

#include "platform/sheets/records.h"
#include "platform/text/string_resources.h"

namespace psui::platform::sheets {

namespace {

// One row of the string table. The text is a literal with static storage, so the pointer
// HostString hands out stays valid for the whole run and must not be freed.
struct HostText {
    UINT id;
    const WCHAR* text;
};

// HostString scans the rows from the top and takes the first match, so the order carries no
// meaning and a duplicate id further down would never be found. An id constant without a row here
// yields null.
constexpr HostText kStrings[] = {
    {IDS_CPSUI_PROPERTIES, u"Properties"},
    {IDS_CPSUI_OK, u"OK"},
    {IDS_CPSUI_CANCEL, u"Cancel"},
    {IDS_CPSUI_UNDO, u"Undo"},
    {IDS_CPSUI_ABOUT, u"About"},
    {IDS_CPSUI_STANDARD, u"Standard"},
    {IDS_CPSUI_ADVANCED, u"Advanced"},
    {IDS_CPSUI_PERCENT, u"%"},
    {IDS_CPSUI_NO, u"No"},
    {IDS_CPSUI_YES, u"Yes"},
    {IDS_CPSUI_NONE, u"None"},
    {IDS_CPSUI_ORIENTATION, u"Orientation"},
    {IDS_CPSUI_SCALING, u"Scaling"},
    {IDS_CPSUI_RESOLUTION, u"Resolution"},
    {IDS_CPSUI_DUPLEX, u"Duplex"},
    {IDS_CPSUI_TTOPTION, u"TrueType Font"},
    {IDS_CPSUI_FORMNAME, u"Paper Size"},
    {IDS_CPSUI_PORTRAIT, u"Portrait"},
    {IDS_CPSUI_LANDSCAPE, u"Landscape"},
    {IDS_CPSUI_ROT_LAND, u"Rotated Landscape"},
    {IDS_CPSUI_COLLATE, u"Collate"},
    {IDS_CPSUI_COLLATED, u"Collated"},
    {IDS_CPSUI_FORMSOURCE, u"Automatically Select"},
    {IDS_CPSUI_LONG_SIDE, u"Long Side"},
    {IDS_CPSUI_SHORT_SIDE, u"Short Side"},
    {IDS_CPSUI_TT_DOWNLOADSOFT, u"Download as Soft Font"},
    {IDS_CPSUI_TT_SUBDEV, u"Substitute with Device Font"},
    {IDS_CPSUI_FORM_TRAY_ASSIGN, u"Form To Tray Assignment"},
    {IDS_CPSUI_SOURCE, u"Paper Source"},
    {IDS_CPSUI_COPIES, u"Copy Count"},
};

// These are macros because adjacent string literals are joined at compile time, which lets the
// icon table be constexpr with plain pointers. So body must be made of literals. The shapes
// inherit no fill and a dark 1.5 stroke from the root unless they set their own.
#define PSUI_SVG(body) \
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\" width=\"32\" height=\"32\" " \
    "fill=\"none\" stroke=\"#333\" stroke-width=\"1.5\">" body "</svg>"
// An upright sheet spanning x 9 to 24 and y 4 to 28, with the folded corner as a second path. The
// white fill hides what was drawn before it, so overlays such as a label must come after.
#define PSUI_PAGE "<path d=\"M9 4h10l5 5v19H9z\" fill=\"#fff\"/><path d=\"M19 4v5h5\"/>"
// The sideways counterpart, spanning x 4 to 28 and y 9 to 24.
#define PSUI_WIDE "<path d=\"M4 9h19l5 5v10H4z\" fill=\"#fff\"/><path d=\"M23 9v5h5\"/>"
// The stroke is switched off because the letters would otherwise inherit the root's outline and
// look bold. The text goes into the markup unescaped.
#define PSUI_LABEL(text) \
    "<text x=\"16\" y=\"21\" font-family=\"sans-serif\" font-size=\"9\" text-anchor=\"middle\" " \
    "fill=\"#333\" stroke=\"none\">" text "</text>"

// One row of the icon table: the id and a complete SVG document in narrow characters.
struct HostIcon {
    UINT id;
    const char* svg;
};

// Some rows spell out their own text element where the label needs another position, font or
// rotation. The two landscape icons differ only in the sign of the angle: -90 turns the letter
// counterclockwise, 90 clockwise.
constexpr HostIcon kIcons[] = {
    {IDI_CPSUI_EMPTY, PSUI_SVG("<rect x=\"6\" y=\"6\" width=\"20\" height=\"20\" stroke-dasharray=\"3 2\"/>")},
    {IDI_CPSUI_NO, PSUI_SVG("<circle cx=\"16\" cy=\"16\" r=\"11\"/><path d=\"M11 11l10 10M21 11L11 21\"/>")},
    {IDI_CPSUI_YES, PSUI_SVG("<circle cx=\"16\" cy=\"16\" r=\"11\"/><path d=\"M10 16l4 4 8-9\"/>")},
    {IDI_CPSUI_ENVELOPE, PSUI_SVG("<rect x=\"4\" y=\"9\" width=\"24\" height=\"15\" fill=\"#fff\"/><path d=\"M4 9l12 9 12-9\"/>")},
    {IDI_CPSUI_MEM, PSUI_SVG("<rect x=\"5\" y=\"10\" width=\"22\" height=\"12\"/><path d=\"M9 22v4M14 22v4M19 22v4M24 22v4\"/>")},
    {IDI_CPSUI_TT_DOWNLOADSOFT, PSUI_SVG(PSUI_PAGE "<path d=\"M16 12v10M12 18l4 4 4-4\"/>")},
    {IDI_CPSUI_TT_SUBDEV, PSUI_SVG(PSUI_PAGE PSUI_LABEL("T") "<path d=\"M11 25h10\"/>")},
    {IDI_CPSUI_PORTRAIT, PSUI_SVG(PSUI_PAGE PSUI_LABEL("A"))},
    {IDI_CPSUI_LANDSCAPE, PSUI_SVG(PSUI_WIDE "<text x=\"15\" y=\"20\" font-family=\"sans-serif\" font-size=\"9\" text-anchor=\"middle\" fill=\"#333\" stroke=\"none\" transform=\"rotate(-90 15 17)\">A</text>")},
    {IDI_CPSUI_ROT_LAND, PSUI_SVG(PSUI_WIDE "<text x=\"15\" y=\"20\" font-family=\"sans-serif\" font-size=\"9\" text-anchor=\"middle\" fill=\"#333\" stroke=\"none\" transform=\"rotate(90 15 17)\">A</text>")},
    {IDI_CPSUI_PAPER_TRAY, PSUI_SVG("<path d=\"M4 18h24v8H4z\"/><path d=\"M8 18l3-10h10l3 10\" fill=\"#fff\"/>")},
    {IDI_CPSUI_COLLATE, PSUI_SVG("<rect x=\"5\" y=\"5\" width=\"13\" height=\"17\" fill=\"#fff\"/><rect x=\"14\" y=\"10\" width=\"13\" height=\"17\" fill=\"#fff\"/><text x=\"20\" y=\"22\" font-family=\"sans-serif\" font-size=\"8\" text-anchor=\"middle\" fill=\"#333\" stroke=\"none\">1,2</text>")},
    {IDI_CPSUI_DUPLEX_NONE, PSUI_SVG(PSUI_PAGE PSUI_LABEL("1"))},
    {IDI_CPSUI_DUPLEX_HORZ, PSUI_SVG(PSUI_PAGE "<path d=\"M11 16h10M18 13l3 3-3 3\"/>")},
    {IDI_CPSUI_DUPLEX_VERT, PSUI_SVG(PSUI_PAGE "<path d=\"M16 11v12M13 20l3 3 3-3\"/>")},
    {IDI_CPSUI_RES_DRAFT, PSUI_SVG("<circle cx=\"10\" cy=\"16\" r=\"3\"/><circle cx=\"22\" cy=\"16\" r=\"3\"/>")},
    {IDI_CPSUI_RES_LOW, PSUI_SVG("<circle cx=\"8\" cy=\"10\" r=\"2\"/><circle cx=\"16\" cy=\"10\" r=\"2\"/><circle cx=\"24\" cy=\"10\" r=\"2\"/><circle cx=\"8\" cy=\"22\" r=\"2\"/><circle cx=\"16\" cy=\"22\" r=\"2\"/><circle cx=\"24\" cy=\"22\" r=\"2\"/>")},
    {IDI_CPSUI_RES_MEDIUM, PSUI_SVG("<path d=\"M6 8h20M6 13h20M6 18h20M6 23h20\" stroke-dasharray=\"2 2\"/>")},
    {IDI_CPSUI_RES_HIGH, PSUI_SVG("<path d=\"M6 7h20M6 10h20M6 13h20M6 16h20M6 19h20M6 22h20M6 25h20\" stroke-dasharray=\"1 1\"/>")},
    {IDI_CPSUI_SCALING, PSUI_SVG("<rect x=\"4\" y=\"12\" width=\"10\" height=\"14\"/><rect x=\"12\" y=\"4\" width=\"16\" height=\"22\"/>")},
    {IDI_CPSUI_COPY, PSUI_SVG("<rect x=\"6\" y=\"4\" width=\"14\" height=\"18\" fill=\"#fff\"/><rect x=\"12\" y=\"10\" width=\"14\" height=\"18\" fill=\"#fff\"/>")},
    {IDI_CPSUI_STD_FORM, PSUI_SVG(PSUI_PAGE "<path d=\"M12 13h8M12 17h8M12 21h8\"/>")},
    {IDI_CPSUI_FORMTRAYASSIGN, PSUI_SVG("<path d=\"M4 20h24v7H4z\"/><path d=\"M10 20V5h12v15\" fill=\"#fff\"/><path d=\"M16 8v8M13 13l3 3 3-3\"/>")},
    {IDI_CPSUI_FORMSOURCE, PSUI_SVG("<path d=\"M4 20h24v7H4z\"/>" PSUI_LABEL("A"))},
    {IDI_CPSUI_INSTALLABLE_OPTION, PSUI_SVG("<rect x=\"5\" y=\"8\" width=\"22\" height=\"16\"/><path d=\"M16 11v10M11 16h10\"/>")},
    {IDI_CPSUI_FONTSUB, PSUI_SVG("<text x=\"10\" y=\"20\" font-family=\"serif\" font-size=\"12\" text-anchor=\"middle\" fill=\"#333\" stroke=\"none\">T</text><text x=\"23\" y=\"24\" font-family=\"sans-serif\" font-size=\"12\" text-anchor=\"middle\" fill=\"#333\" stroke=\"none\">F</text><path d=\"M12 8l8 0M17 5l3 3-3 3\"/>")},
    {IDI_CPSUI_POSTSCRIPT, PSUI_SVG(PSUI_PAGE "<text x=\"16.5\" y=\"21\" font-family=\"serif\" font-size=\"9\" font-style=\"italic\" text-anchor=\"middle\" fill=\"#333\" stroke=\"none\">PS</text>")},
};

#undef PSUI_SVG
#undef PSUI_PAGE
#undef PSUI_WIDE
#undef PSUI_LABEL

}  // namespace

// A linear search is enough for a table this short.
const WCHAR* HostString(UINT id) {
    for (const HostText& s : kStrings)
        if (s.id == id) return s.text;
    // Ids in the gaps of the range end here too: 64707 lies between Advanced (64706) and the
    // percent sign (64711) and has no row.
    return nullptr;
}

// Works as HostString does, on kIcons; the result is likewise static and not to be freed.
const char* HostIconSvg(UINT id) {
    for (const HostIcon& i : kIcons)
        if (i.id == id) return i.svg;
    return nullptr;
}

// Chooses the source by the id's range alone; hInstCaller plays no part for a host id.
const char* IconSvg(HINSTANCE hInstCaller, ULONG_PTR iconId) {
    // Must come before the narrowing cast: 0x10000FA07 would otherwise be cut to 0xFA07, which is
    // 64007, and show the host's No icon.
    if (iconId > 0xFFFF) return nullptr;
    auto id = static_cast<UINT>(iconId);
    // 63999 still goes to the caller's module and 64000 is the first host id. A host id without a
    // row, such as 64001, gives null and does not fall back to the module.
    return id >= IDI_CPSUI_ICONID_FIRST ? HostIconSvg(id) : psui::platform::resources::FindIconSvg(hInstCaller, id);
}

}  // namespace psui::platform::sheets
