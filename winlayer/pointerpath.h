// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

namespace winlayer {

struct PointF {
    double x = 0;
    double y = 0;
    bool operator==(const PointF&) const = default;
};

// The points along the straight segment from `from` (excluded) to `to` (included), at most one
// pixel apart and evenly spaced, so that a quick drag reaches every pixel it crosses.
std::vector<PointF> pointerPath(PointF from, PointF to);

} // namespace winlayer
