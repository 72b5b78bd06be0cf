// Record generations and the copying between them. A record's generation is
// known from its public size alone; private parts are copied as bytes, never
// translated. Every record handled here may come from outside, so its sizes
// are checked against the bytes its holder has before anything is copied.
#include "devmode/devmode.h"

#include <algorithm>
#include <cstring>

namespace {

const BYTE* Bytes(const DEVMODEW* pdm) { return reinterpret_cast<const BYTE*>(pdm); }
BYTE* Bytes(DEVMODEW* pdm) { return reinterpret_cast<BYTE*>(pdm); }

// The four size and version fields, read once so that an output record that
// shares memory with its input can't change them under the copy.
struct RecordSizes {
    WORD wSpecVersion;
    WORD wDriverVersion;
    WORD wSize;
    WORD wDriverExtra;
};

RecordSizes ReadSizes(const DEVMODEW* pdm) {
    return {pdm->dmSpecVersion, pdm->dmDriverVersion, pdm->dmSize, pdm->dmDriverExtra};
}

WORD GenerationOf(const RecordSizes& s) {
    switch (s.wSize) {
    case CB_DEVMODE_320: return DM_SPECVERSION_320;
    case CB_DEVMODE_400: return DM_SPECVERSION_400;
    case CB_DEVMODE_401: return DM_SPECVERSION;
    default: return s.wSpecVersion;
    }
}

}  // namespace

WORD CheckDevmodeVersion(const DEVMODEW* pdm, std::size_t cb) {
    if (pdm == nullptr || cb < CB_DEVMODE_HEADER) return 0;
    RecordSizes s = ReadSizes(pdm);
    // A public part shorter than its own header would put the private part
    // over the size fields.
    if (s.wSize < CB_DEVMODE_HEADER) return 0;
    if (std::size_t{s.wSize} + s.wDriverExtra > cb) return 0;
    return GenerationOf(s);
}

LONG ConvertDevmode(const DEVMODEW* pdmIn, std::size_t cbIn, DEVMODEW* pdmOut, std::size_t cbOut) {
    if (CheckDevmodeVersion(pdmIn, cbIn) == 0) return -1;
    WORD wOutGeneration = CheckDevmodeVersion(pdmOut, cbOut);
    if (wOutGeneration == 0) return -1;

    RecordSizes in = ReadSizes(pdmIn);
    RecordSizes out = ReadSizes(pdmOut);
    std::size_t cbPublic = std::min(in.wSize, out.wSize);
    std::memmove(pdmOut, pdmIn, cbPublic);
    pdmOut->dmSpecVersion = wOutGeneration;
    pdmOut->dmDriverVersion = out.wDriverVersion;
    pdmOut->dmSize = out.wSize;
    pdmOut->dmDriverExtra = out.wDriverExtra;

    std::size_t cbPrivate = std::min(in.wDriverExtra, out.wDriverExtra);
    std::memmove(Bytes(pdmOut) + out.wSize, Bytes(pdmIn) + in.wSize, cbPrivate);
    return static_cast<LONG>(cbPublic + cbPrivate);
}

BOOL ConvertDevmodeOut(const DEVMODEW* pdmSrc, std::size_t cbSrc, const DEVMODEW* pdmIn, std::size_t cbIn,
                       DEVMODEW* pdmOut, std::size_t cbOut) {
    if (CheckDevmodeVersion(pdmSrc, cbSrc) == 0 || pdmOut == nullptr) return FALSE;
    RecordSizes src = ReadSizes(pdmSrc);
    if (pdmIn == nullptr) {
        std::size_t cb = std::size_t{src.wSize} + src.wDriverExtra;
        if (cb > cbOut) return FALSE;
        std::memmove(pdmOut, pdmSrc, cb);
        return TRUE;
    }
    if (cbIn < CB_DEVMODE_HEADER) return FALSE;

    // The caller never receives more than it gave: each part in the smaller
    // of the two layouts.
    RecordSizes in = ReadSizes(pdmIn);
    RecordSizes out = src;
    if (in.wSize < src.wSize) {
        out.wSpecVersion = in.wSpecVersion;
        out.wSize = in.wSize;
    }
    if (in.wDriverExtra < src.wDriverExtra) {
        out.wDriverVersion = in.wDriverVersion;
        out.wDriverExtra = in.wDriverExtra;
    }
    if (cbOut < CB_DEVMODE_HEADER || out.wSize < CB_DEVMODE_HEADER ||
        std::size_t{out.wSize} + out.wDriverExtra > cbOut)
        return FALSE;
    pdmOut->dmSpecVersion = out.wSpecVersion;
    pdmOut->dmDriverVersion = out.wDriverVersion;
    pdmOut->dmSize = out.wSize;
    pdmOut->dmDriverExtra = out.wDriverExtra;
    return ConvertDevmode(pdmSrc, cbSrc, pdmOut, cbOut) > 0 ? TRUE : FALSE;
}
