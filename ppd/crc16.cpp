// CRC-16/XMODEM (polynomial 0x1021, MSB first, no reflection, no final XOR).
// Computed eight bytes at a time with derived tables; the result equals the
// byte-by-byte table update, which is what the checksum is defined as.
#include <array>

#include "ppd/parser.h"

namespace {

using Crc16Tables = std::array<std::array<WORD, 256>, 8>;

constexpr Crc16Tables MakeTables() {
    Crc16Tables t{};
    for (unsigned b = 0; b < 256; ++b) {
        unsigned crc = b << 8;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) : (crc << 1);
        t[0][b] = static_cast<WORD>(crc);
    }
    // t[k][b]: the register after byte b followed by k zero bytes.
    for (int k = 1; k < 8; ++k) {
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
    while (cb >= 8) {
        crc = static_cast<WORD>(t[7][(crc >> 8) ^ p[0]] ^ t[6][(crc & 0xFF) ^ p[1]] ^ t[5][p[2]] ^
                                t[4][p[3]] ^ t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]]);
        p += 8;
        cb -= 8;
    }
    while (cb-- > 0) crc = static_cast<WORD>((crc << 8) ^ t[0][(crc >> 8) ^ *p++]);
    return crc;
}
