// SPDX-License-Identifier: MIT
// The behaviour's tables on whichever backend the build has: the shared start (formsfixture.h),
// and what the windows show read through driver.h and compared with the committed BMP files.
#pragma once

#include "support/driver.h"
#include "support/formsfixture.h"

#include "map/tilemap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kTile = tilemap::kTileSize;

// A committed tile picture (tile<N>.bmp, or tile<N>_grey.bmp for the greyed one).
inline driver::Image tileImage(int32_t tile, bool greyed = false) {
    return driver::bmpFile("tile" + std::to_string(tile) + (greyed ? "_grey" : "") + ".bmp");
}

class Behaviour : public FormsFixture {
protected:
    void waitUntilShown() override { driver::settle(); }

    // Whether the client area shows the picture with its top-left corner at (x, y), as far as
    // that lies inside the area.
    testing::AssertionResult showsPicture(const driver::Image& picture, int x, int y) const {
        if (picture.pixels.empty())
            return testing::AssertionFailure() << "no picture to compare with";
        const int left = std::max(x, 0);
        const int top = std::max(y, 0);
        const int right = std::min(x + picture.width, static_cast<int>(form->clientWidth()));
        const int bottom = std::min(y + picture.height, static_cast<int>(form->clientHeight()));
        if (left >= right || top >= bottom)
            return testing::AssertionFailure() << "(" << x << ", " << y << ") is outside";
        const std::vector<uint32_t> shown =
            driver::clientPixels(*form, left, top, right - left, bottom - top);
        int differing = 0;
        for (int row = top; row < bottom; ++row)
            for (int column = left; column < right; ++column)
                differing += shown[std::size_t(row - top) * std::size_t(right - left) +
                                   std::size_t(column - left)] !=
                             picture.pixels[std::size_t(row - y) * std::size_t(picture.width) +
                                            std::size_t(column - x)];
        if (differing == 0)
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << differing << " pixels differ at (" << x << ", " << y << ")";
    }

    testing::AssertionResult shows(int32_t tile, int x, int y) const {
        return showsPicture(tileImage(tile), x, y) << " (tile " << tile << ")";
    }

    uint32_t shownPixel(int x, int y) const { return driver::clientPixels(*form, x, y, 1, 1)[0]; }
};
