// SPDX-License-Identifier: MIT
// Device pixels to the program's logical ones, at the densities the system may report.
#include "winlayer/win32/native_p.h"

#include <gtest/gtest.h>

namespace {

TEST(LogicalPixels, ADevicePositionLiesInTheLogicalPixelThatCoversIt) {
    // Left of or above the client area (a captured drag) the position is negative: -1 lies in
    // logical pixel -1, outside the client, never in pixel 0.
    const struct {
        int factor;
        int device;
        int logical;
    } cases[] = {
        {1, -1, -1}, {1, 0, 0},   {1, 7, 7},   {2, -3, -2}, {2, -2, -1},
        {2, -1, -1}, {2, 0, 0},   {2, 1, 0},   {2, 2, 1},   {2, 869, 434},
        {3, -4, -2}, {3, -3, -1}, {3, -1, -1}, {3, 2, 0},   {3, 3, 1},
    };
    for (const auto& [factor, device, logical] : cases)
        EXPECT_EQ(winlayer::detail::toLogical(device, factor), logical)
            << device << " at " << factor << " device pixels a logical one";
}

} // namespace
