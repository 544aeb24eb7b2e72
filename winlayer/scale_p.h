// SPDX-License-Identifier: MIT
// How many device pixels each way the backends show a logical pixel as: the same rule on both.
#pragma once

#include <algorithm>
#include <cmath>

namespace winlayer::detail {

// A density ratio (dpi / 96, or Qt's scale factor) to the nearest whole number, halves up, at
// least 1.
inline int wholeScale(double ratio) {
    return std::isfinite(ratio) ? std::max(1, static_cast<int>(std::floor(ratio + 0.5))) : 1;
}

} // namespace winlayer::detail
