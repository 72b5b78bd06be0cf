// Conversions between the microns of forms and the PSREAL points of a PPD.
#include <cmath>
#include <limits>

#include "ppd/ppdobj.h"

namespace {

// The single-precision constants nearest to 72*256/25400 and its inverse;
// results must match those of the float constants exactly.
constexpr float kMicronToPSReal = 0.725669264793396f;
constexpr float kPSRealToMicron = 1.3780381679534912f;

LONG TruncateToLong(double value) {
    double t = std::trunc(value);
    if (t > std::numeric_limits<LONG>::max()) return std::numeric_limits<LONG>::max();
    if (t < std::numeric_limits<LONG>::min()) return std::numeric_limits<LONG>::min();
    return static_cast<LONG>(t);
}

}  // namespace

PSREAL MicronToPSReal(LONG lMicrons) {
    return TruncateToLong(static_cast<double>(lMicrons) * static_cast<double>(kMicronToPSReal));
}

LONG PSRealToMicron(PSREAL psr) {
    // The value is taken as unsigned; huge ones saturate instead of wrapping.
    double v = static_cast<double>(static_cast<DWORD>(psr)) * static_cast<double>(kPSRealToMicron);
    return TruncateToLong(v);
}
