// SPDX-License-Identifier: MIT
// The parts of the test driver that are the same on both backends.
#include "support/driver.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace driver {

// Cuts rectangles out of images and reads committed bitmaps into the same Image form, so that a
// picture from disk compares directly with pixels taken from a window. A crop has the size asked
// for even where it reaches past the source: positions outside become 0xff000000, which no
// 0xRRGGBB pixel equals, so they cannot pass for black.
Image Image::crop(int x, int y, int cropWidth, int cropHeight) const {
    Image part{cropWidth, cropHeight, {}};
    for (int row = y; row < y + cropHeight; ++row)
        for (int column = x; column < x + cropWidth; ++column)
            part.pixels.push_back(
                row >= 0 && row < height && column >= 0 && column < width
                    ? pixels[std::size_t(row) * std::size_t(width) + std::size_t(column)]
                    : 0xff000000u);
    return part;
}

// 24-bit, bottom-up, rows padded to four bytes, as the tile pictures are committed.
Image bmpFile(const std::string& name) {
    std::ifstream file(std::filesystem::path(ASSETS_DIR) / name, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
    const auto number = [&](std::size_t at) {
        return bytes.size() < at + 4 ? 0
                                     : int(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                           bytes[at + 3] << 24);
    };
    const int offset = number(10);
    const int width = number(18);
    const int height = number(22);
    // Each row is rounded up to a multiple of four bytes: a width of 5 takes 15 bytes of pixels
    // and a stride of 16.
    const int stride = (width * 3 + 3) / 4 * 4;
    // A missing or short file ends here too, since number() gives 0 for a field beyond the end.
    if (width <= 0 || height <= 0 || bytes.size() < std::size_t(offset + stride * height))
        return {};
    Image image{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Row 0 of the image is the last one stored, and each pixel's bytes are blue, green,
            // red.
            const unsigned char* p =
                &bytes[std::size_t(offset + (height - 1 - y) * stride + x * 3)];
            image.pixels.push_back(uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
        }
    return image;
}

} // namespace driver
