// The module's string table: every text the module loads by resource number.
#pragma once

#include "platform/text/string_resources.h"

// String resource numbers with a meaning in code.
constexpr UINT IDS_TTFONT_FIRST = 52;  // TrueType face names, 52 to 86
// The range is inclusive, 86 - 52 + 1 = 35 faces, so a loop over it must test with <=. A face's
// number is IDS_TTFONT_FIRST plus its position in the default substitution table: "Courier New" is
// position 24, number 76, and "Symbol" is position 34, number 86. A face put in the middle would
// therefore shift the numbers of those after it, and one added at the end has to move this bound
// too.
constexpr UINT IDS_TTFONT_LAST = 86;
// The table's text for this number has 20 characters, which fits a CCH_BINNAME_ENTRY entry of 24
// units with its terminator. A replacement longer than 23 units would be cut if written through
// WriteBinNameEntryW.
constexpr UINT IDS_AUTOMATIC_SELECT = 100;  // first entry of every paper-source list

// Texts of the property sheets. Ids below 64700 are this table's; the
// property-sheet host resolves its own range itself.
constexpr UINT IDS_DOWNLOAD_AS_SOFTFONT = 101;
// Numbers 101 to 109 also occur as control ids in resources/dialogs.h, where 102 is
// IDC_CONFLICT_ITEM. The two numberings are separate, but both are plain integers, so the compiler
// accepts one in place of the other.
constexpr UINT IDS_USE_DEVICE_FONTS = 102;
constexpr UINT IDS_NO_ASSIGNMENT = 103;
constexpr UINT IDS_FONT_SUBST_MODE = 104;
constexpr UINT IDS_FONT_SUBST_NORMAL = 105;
constexpr UINT IDS_POSTSCRIPT_DRIVER = 106;
constexpr UINT IDS_KBYTES = 107;
constexpr UINT IDS_FONT_SUBST_SLOW = 108;
constexpr UINT IDS_FONT_SUBST_TABLE = 109;
constexpr UINT IDS_RESTORE_CAPTION = 110;
constexpr UINT IDS_RESTORE_CONFIRM = 111;
constexpr UINT IDS_RESTORE_CHOSEN = 112;
constexpr UINT IDS_RESTORE_CANCELED = 113;
// Gaps such as the one at 114 do no harm: a number is a key stored in its row, not an index into
// the table.
constexpr UINT IDS_INSTALLABLE_OPTIONS = 115;
constexpr UINT IDS_MIRROR = 121;
constexpr UINT IDS_NEGATIVE = 122;
constexpr UINT IDS_PAGEINDEP = 125;
constexpr UINT IDS_COMPRESSBMP = 126;
constexpr UINT IDS_DRAW_ONLY_FROM_SELECTED = 128;
constexpr UINT IDS_DEFAULT_TRAY = 129;
constexpr UINT IDS_PSTIMEOUTS = 130;
constexpr UINT IDS_JOBTIMEOUT = 131;
constexpr UINT IDS_WAITTIMEOUT = 132;
constexpr UINT IDS_SECONDS = 133;
constexpr UINT IDS_ENVELOPE = 134;
constexpr UINT IDS_ENV_PREFIX = 135;
constexpr UINT IDS_CANCEL_CONSTRAINT = 136;
constexpr UINT IDS_IGNORE_CONSTRAINT = 137;
constexpr UINT IDS_PSMEMORY = 141;
constexpr UINT IDS_MEDIA_TYPE = 153;
constexpr UINT IDS_PRINTER_FEATURES = 158;
constexpr UINT IDS_IMAGING_OPTIONS = 159;
constexpr UINT IDS_JOB_OPTIONS = 160;
constexpr UINT IDS_MULTI_IMAGE = 161;
constexpr UINT IDS_MULTI_NONE = 162;
constexpr UINT IDS_MULTI_BOOKLET = 163;
constexpr UINT IDS_MULTI_NUP = 164;
constexpr UINT IDS_PAGE_BORDER = 165;
constexpr UINT IDS_CENTI_POINTS = 166;
constexpr UINT IDS_UNIT_PAGE = 167;
constexpr UINT IDS_LAST_PAGE = 168;
constexpr UINT IDS_PHYS_PAPER_SIZE = 169;
constexpr UINT IDS_PHYS_ORIENTATION = 170;
constexpr UINT IDS_SCALE_TO_FIT = 171;
constexpr UINT IDS_EOD_TOP = 172;
constexpr UINT IDS_EOD_BOTTOM = 173;
constexpr UINT IDS_EOD_BOTH = 174;
constexpr UINT IDS_EOD_POSITION = 175;
constexpr UINT IDS_EOD_TYPE = 176;
constexpr UINT IDS_BOOKLET_FOLD = 177;
constexpr UINT IDS_FOLD_VERTICAL = 178;
constexpr UINT IDS_FOLD_HORIZONTAL = 179;
constexpr UINT IDS_BOOKLET_SHEETS = 180;
constexpr UINT IDS_UNIT_PAGES = 181;
constexpr UINT IDS_STOCK_THICKNESS = 182;
constexpr UINT IDS_UNIT_MILS = 183;
constexpr UINT IDS_INNER_MARGIN = 184;
constexpr UINT IDS_COVER_PAGE = 185;
constexpr UINT IDS_INSERT_PAGE = 186;
constexpr UINT IDS_NUP_PAGE_ORDER = 187;
constexpr UINT IDS_NUP_ROWS = 188;
constexpr UINT IDS_TO_END_OF_DOCUMENT = 189;
constexpr UINT IDS_UNIT_ROWS = 190;
constexpr UINT IDS_NUP_COLS = 191;
constexpr UINT IDS_UNIT_COLS = 192;
constexpr UINT IDS_ROW_SPACING = 193;
constexpr UINT IDS_COL_SPACING = 194;
constexpr UINT IDS_MARGIN_CONTROL = 195;
constexpr UINT IDS_MARGIN_NO_EXCHANGE = 196;
constexpr UINT IDS_MARGIN_EXCHANGE_TB = 197;
constexpr UINT IDS_MARGIN_EXCHANGE_LR = 198;
constexpr UINT IDS_MARGIN_TOP = 199;
constexpr UINT IDS_MARGIN_BOTTOM = 200;
constexpr UINT IDS_MARGIN_LEFT = 201;
constexpr UINT IDS_MARGIN_RIGHT = 202;
constexpr UINT IDS_OUTPUT_BIN = 208;
constexpr UINT IDS_ADV_STAPLE = 213;
constexpr UINT IDS_COLOR_MODEL = 214;
constexpr UINT IDS_HALFTONE = 215;
constexpr UINT IDS_HEADER_PAGE = 216;
constexpr UINT IDS_PRINT_HEADER = 217;
constexpr UINT IDS_FIRST_PAGE = 218;
constexpr UINT IDS_PRINT_FIRST_PAGE = 219;
constexpr UINT IDS_TRAILER_PAGE = 220;
constexpr UINT IDS_PRINT_TRAILER = 221;
constexpr UINT IDS_COLOR_OUTPUT = 227;
constexpr UINT IDS_MONO_OUTPUT = 228;
constexpr UINT IDS_COLOR_HALFTONE = 229;
constexpr UINT IDS_COLOR_CRD = 230;
constexpr UINT IDS_PAGE_SIZE_POLICY = 231;
constexpr UINT IDS_RESTORE_DEFAULTS_ITEM = 239;
constexpr UINT IDS_DONT_RESTORE_DEFAULTS = 240;
constexpr UINT IDS_RESTORE_DEFAULTS = 241;
constexpr UINT IDS_JOG_OUTPUT = 242;
constexpr UINT IDS_TONER_SAVER = 243;
constexpr UINT IDS_TRAY_SWITCH = 244;
constexpr UINT IDS_ON = 246;
constexpr UINT IDS_OFF = 247;
constexpr UINT IDS_BLACKTEXT = 248;
constexpr UINT IDS_HT_PRINTER_SETTING = 249;
constexpr UINT IDS_HT_CUSTOM = 250;
constexpr UINT IDS_HT_TEXT = 251;
constexpr UINT IDS_HT_LINEART = 252;
constexpr UINT IDS_HT_IMAGE = 253;
constexpr UINT IDS_USE_CRDS = 255;
constexpr UINT IDS_CRD_TEXT = 256;
constexpr UINT IDS_CRD_LINEART = 257;
constexpr UINT IDS_CRD_IMAGE = 258;
constexpr UINT IDS_NO_CRDS = 259;
constexpr UINT IDS_PRINT_COVER_PAGE = 262;
constexpr UINT IDS_PRINT_INSERT_PAGE = 263;
constexpr UINT IDS_EDGE_SMOOTHING = 264;
constexpr UINT IDS_CRD_RGB_SOURCE = 265;
constexpr UINT IDS_ICC_COLOR_MATCHING = 266;
constexpr UINT IDS_DISABLED = 267;
constexpr UINT IDS_ENABLED = 268;
constexpr UINT IDS_ICC_RGB_SOURCE = 269;
constexpr UINT IDS_ICC_SIMULATION = 270;
// Starting at 400 keeps clear of 300 to 317, which query/job_check.h defines for reason texts in
// the same string table.
constexpr UINT IDS_NOT_STORED_CAPTION = 400;  // the printer sheet's Apply failed
constexpr UINT IDS_NOT_STORED = 401;
// DefaultStickyFeatures keeps at most MAX_PRINTER_FEATURES selections in a PRINTERDATA record, and
// SavePrinterProperties refuses anything larger than that record. An installable feature past that
// count therefore has nowhere to be stored and falls back to its PPD default.
constexpr UINT IDS_FEATURE_NOT_KEPT = 271;  // the choice of a feature past the ones a record keeps

namespace psui::resources {

// The array is declared without a bound, so code that includes this header can't take its sizeof
// and needs the count below.
extern const STRINGRESOURCE moduleStringTable[];
// Computed from the table's own size where it is defined, so adding a row needs no change here.
extern const DWORD cModuleStringTable;

}  // namespace psui::resources
