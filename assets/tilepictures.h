// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

// The names of the embedded tile pictures (for winlayer::Picture::fromResource): tile 0 to 8,
// each 39 x 39 pixels.
inline std::string tilePictureResource(int32_t tile) {
    return "tiles/tile" + std::to_string(tile) + ".bmp";
}

// The pale grey copy of a tile picture, shown on a disabled palette button.
inline std::string greyedTilePictureResource(int32_t tile) {
    return "tiles/tile" + std::to_string(tile) + "_grey.bmp";
}
