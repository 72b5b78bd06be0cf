// CRC-16/XMODEM (polynomial 0x1021, MSB first, no reflection, no final XOR).
// Computed sixteen bytes at a time with derived tables; the result equals the
// byte-by-byte table update, which is what the checksum is defined as.
#include <array>

#include "ppd/parser.h"

namespace {

using Crc16Tables = std::array<std::array<WORD, 256>, 16>;

constexpr Crc16Tables MakeTables() {
    Crc16Tables t{};
    for (unsigned b = 0; b < 256; ++b) {
        unsigned crc = b << 8;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) : (crc << 1);
        t[0][b] = static_cast<WORD>(crc);
    }
    // t[k][b]: the register after byte b followed by k zero bytes.
    for (int k = 1; k < 16; ++k) {
        for (unsigned b = 0; b < 256; ++b) {
            WORD prev = t[k - 1][b];
            t[k][b] = static_cast<WORD>((prev << 8) ^ t[0][prev >> 8]);
        }
    }
    return t;
}

constexpr Crc16Tables kTables = MakeTables();

}  // namespace

const WORD* Crc16Table() {
    return kTables[0].data();
}

WORD Crc16Update(WORD crc, const BYTE* p, std::size_t cb) {
    const auto& t = kTables;
    while (cb >= 16) {
        crc = static_cast<WORD>(t[15][(crc >> 8) ^ p[0]] ^ t[14][(crc & 0xFF) ^ p[1]] ^ t[13][p[2]] ^
                                t[12][p[3]] ^ t[11][p[4]] ^ t[10][p[5]] ^ t[9][p[6]] ^ t[8][p[7]] ^
                                t[7][p[8]] ^ t[6][p[9]] ^ t[5][p[10]] ^ t[4][p[11]] ^ t[3][p[12]] ^
                                t[2][p[13]] ^ t[1][p[14]] ^ t[0][p[15]]);
        p += 16;
        cb -= 16;
    }
    while (cb-- > 0) crc = static_cast<WORD>((crc << 8) ^ t[0][(crc >> 8) ^ *p++]);
    return crc;
}
