// Raw devmode records for the tests: a byte buffer of any layout, filled with
// a recognisable pattern, with its header set as asked.
#pragma once

#include "devmode/devmode.h"

#include <cstring>
#include <vector>

namespace psui::test::devmode {

struct RawRecord {
    std::vector<BYTE> bytes;

    // dmSize public bytes plus dmDriverExtra private bytes, plus `slack` bytes
    // past the record. Public bytes are `publicFill`, private ones
    // `privateFill`; the private part starts with "PRIV" when `signed_`.
    RawRecord(WORD dmSize, WORD dmDriverExtra, WORD dmSpecVersion, BYTE publicFill = 0x11,
              BYTE privateFill = 0x22, bool signed_ = true, std::size_t slack = 0)
        : bytes(std::size_t{dmSize} + dmDriverExtra + slack, 0) {
        std::memset(bytes.data(), publicFill, dmSize);
        std::memset(bytes.data() + dmSize, privateFill, dmDriverExtra);
        if (signed_ && dmDriverExtra >= 4) std::memcpy(bytes.data() + dmSize, "PRIV", 4);
        if (bytes.size() < CB_DEVMODE_HEADER) bytes.resize(CB_DEVMODE_HEADER);
        dm()->dmSpecVersion = dmSpecVersion;
        dm()->dmDriverVersion = 0x0400;
        dm()->dmSize = dmSize;
        dm()->dmDriverExtra = dmDriverExtra;
    }

    DEVMODEW* dm() { return reinterpret_cast<DEVMODEW*>(bytes.data()); }
    std::size_t size() const { return bytes.size(); }
    const BYTE* at(std::size_t offset) const { return bytes.data() + offset; }
};

}  // namespace psui::test::devmode
