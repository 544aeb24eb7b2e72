// SPDX-License-Identifier: MIT
#include "winlayer/pointerpath.h"

#include <cmath>

namespace winlayer {

std::vector<PointF> pointerPath(PointF from, PointF to) {
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    const double length = std::hypot(dx, dy);
    if (!std::isfinite(length) || length <= 1.0)
        return {to};
    // Bounded by the size of a screen; a wild position is delivered as it is.
    const double steps = std::ceil(length);
    if (steps > 1e5)
        return {to};
    const int count = static_cast<int>(steps);
    std::vector<PointF> points;
    points.reserve(static_cast<std::size_t>(count));
    for (int step = 1; step < count; ++step) {
        const double fraction = step / steps;
        points.push_back({from.x + dx * fraction, from.y + dy * fraction});
    }
    points.push_back(to);
    return points;
}

} // namespace winlayer
