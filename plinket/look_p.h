// SPDX-License-Identifier: MIT
// What a tile button shows, kept the same way on every backend; each backend's button derives
// from it and draws it.
#pragma once

#include "plinket/plinket.h"
#include "winlayer/picture.h"

#include <cstdint>

class Plinket::Look {
public:
    int32_t mBorder = Flat;
    int32_t mHotBorder = Raised;
    int32_t mAlignment = Centred;
    bool mFocusRect = true;
    uint32_t mForeColor = 0x000000;    // 0xRRGGBB
    uint32_t mHotForeColor = 0x000000; // 0xRRGGBB
    winlayer::Picture mPicture;
    winlayer::Picture mDisabledPicture;
};
