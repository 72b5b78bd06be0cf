// The standard forms a new forms database starts with, in paper-number order
// (paper n is entry n-1). Sizes in thousandths of a millimetre.
#pragma once

#include "platform/wintypes.h"

#include <array>

namespace psui::platform::spooler {

// The most forms the database holds: paper numbers are 16-bit where the
// capability queries hand them out.
inline constexpr int kMaxForms = 65535;

struct StandardForm {
    const char* name;  // UTF-8
    LONG cx;
    LONG cy;
};

inline constexpr std::array<StandardForm, 41> kStandardForms{{
    {"Letter", 215900, 279400},  // 1
    {"Letter Small", 215900, 279400},  // 2
    {"Tabloid", 279400, 431800},  // 3
    {"Ledger", 431800, 279400},  // 4
    {"Legal", 215900, 355600},  // 5
    {"Statement", 139700, 215900},  // 6
    {"Executive", 184150, 266700},  // 7
    {"A3", 297000, 420000},  // 8
    {"A4", 210000, 297000},  // 9
    {"A4 Small", 210000, 297000},  // 10
    {"A5", 148000, 210000},  // 11
    {"B4 (JIS)", 257000, 364000},  // 12
    {"B5 (JIS)", 182000, 257000},  // 13
    {"Folio", 215900, 330200},  // 14
    {"Quarto", 215000, 275000},  // 15
    {"10x14", 254000, 355600},  // 16
    {"11x17", 279400, 431800},  // 17
    {"Note", 215900, 279400},  // 18
    {"Envelope #9", 98425, 225425},  // 19
    {"Envelope #10", 104775, 241300},  // 20
    {"Envelope #11", 114300, 263525},  // 21
    {"Envelope #12", 120650, 279400},  // 22
    {"Envelope #14", 127000, 292100},  // 23
    {"C size sheet", 431800, 558800},  // 24
    {"D size sheet", 558800, 863600},  // 25
    {"E size sheet", 863600, 1117600},  // 26
    {"Envelope DL", 110000, 220000},  // 27
    {"Envelope C5", 162000, 229000},  // 28
    {"Envelope C3", 324000, 458000},  // 29
    {"Envelope C4", 229000, 324000},  // 30
    {"Envelope C6", 114000, 162000},  // 31
    {"Envelope C65", 114000, 229000},  // 32
    {"Envelope B4", 250000, 353000},  // 33
    {"Envelope B5", 176000, 250000},  // 34
    {"Envelope B6", 176000, 125000},  // 35
    {"Envelope", 110000, 230000},  // 36
    {"Envelope Monarch", 98425, 190500},  // 37
    {"6 3/4 Envelope", 92075, 165100},  // 38
    {"US Std Fanfold", 377825, 279400},  // 39
    {"German Std Fanfold", 215900, 304800},  // 40
    {"German Legal Fanfold", 215900, 330200},  // 41
}};

}  // namespace psui::platform::spooler
