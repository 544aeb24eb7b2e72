// SPDX-License-Identifier: MIT
// Checks the committed tile pictures: their BMP layout, the faint grid line, where the
// roads meet the tile edges (so road tiles join), and that they match a fresh tilegen run.

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Reads the tile pictures as raw bytes and checks them in layers: first the file header and size,
// then equality with the generator's output, then what the pixels show. The pixel tests share
// Tile, which turns (x, y) from the top-left corner into a file offset and relies on the fixed
// size, so each test asserts loaded() before it reads a pixel. Roads are recognised by colour
// alone: a pixel whose channels are nearly equal counts as road in the coloured pictures. The
// greyed pictures get their own test, because there every pixel is neutral.
constexpr int tileSize = 39;
constexpr int lastPixel = tileSize - 1;
constexpr int tileCount = 9;
// The header plus the rows: 54 + 39 * 120 = 4734.
constexpr std::size_t fileSize = 4734;
// A row holds 39 * 3 = 117 bytes of colour, and BMP rows are padded to a multiple of four, which
// gives 120.
constexpr std::size_t rowSize = 120;
constexpr std::size_t pixelOffset = 54;

// A file that cannot be opened gives an empty vector, so a missing picture shows up as a wrong
// size in the callers.
std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Goes from the highest byte down, shifting the earlier ones up: the bytes 7E 12 00 00 give
// 0x127E, which is 4734. An offset past the end throws, through at().
std::uint32_t readLittleEndian(const std::vector<std::uint8_t>& bytes, std::size_t offset,
                               int size) {
    std::uint32_t value = 0;
    for (int index = size - 1; index >= 0; --index) {
        value = value << 8 | bytes.at(offset + static_cast<std::size_t>(index));
    }
    return value;
}

std::filesystem::path assetPath(const std::string& name) {
    return std::filesystem::path(ASSETS_DIR) / name;
}

// Tile 3 gives tile3.bmp, or tile3_grey.bmp when greyed.
std::string fileName(int tile, bool greyed) {
    return "tile" + std::to_string(tile) + (greyed ? "_grey" : "") + ".bmp";
}

std::vector<std::string> allFileNames() {
    std::vector<std::string> names;
    for (int tile = 0; tile < tileCount; ++tile) {
        names.push_back(fileName(tile, false));
        names.push_back(fileName(tile, true));
    }
    return names;
}

struct Rgb {
    int red;
    int green;
    int blue;
};

// Pixel access for the fixed layout only: 24 bpp, bottom-up, rows padded to 120 bytes.
class Tile {
public:
    explicit Tile(const std::string& name)
        : bytes(readBytes(assetPath(name))) {}

    // Must hold before at() is called, since at() indexes the bytes without a bounds check.
    bool loaded() const { return bytes.size() == fileSize; }

    // Row 0 is the top of the picture but the last row in the file: (0, 0) lies at 54 + 38 * 120 =
    // 4614. BMP stores blue, green, red, so the bytes are taken in reverse.
    Rgb at(int x, int y) const {
        std::size_t offset = pixelOffset + static_cast<std::size_t>(lastPixel - y) * rowSize +
                             static_cast<std::size_t>(x) * 3;
        return {bytes[offset + 2], bytes[offset + 1], bytes[offset]};
    }

private:
    std::vector<std::uint8_t> bytes;
};

// The sum of the channels, 0 to 765, not their mean; it is used only to compare one line with
// another.
int brightness(Rgb color) {
    return color.red + color.green + color.blue;
}

// Judges how far apart the channels are, not how light the pixel is: (120, 124, 128) is grey with
// a spread of 8, (120, 124, 129) is not.
bool isGrey(Rgb color) {
    int high = std::max({color.red, color.green, color.blue});
    int low = std::min({color.red, color.green, color.blue});
    return high - low <= 8;
}

TEST(TilePictureFiles, HaveTheFixedBmpLayout) {
    for (const std::string& name : allFileNames()) {
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> bytes = readBytes(assetPath(name));
        // Has to stop the test on a mismatch, because the checks on bytes[0] and bytes[1] below do
        // not test the length.
        ASSERT_EQ(bytes.size(), fileSize);
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
        EXPECT_EQ(readLittleEndian(bytes, 2, 4), fileSize);
        EXPECT_EQ(readLittleEndian(bytes, 10, 4), pixelOffset);
        EXPECT_EQ(readLittleEndian(bytes, 14, 4), 40u);
        EXPECT_EQ(readLittleEndian(bytes, 18, 4), 39u);
        EXPECT_EQ(readLittleEndian(bytes, 22, 4), 39u) << "positive height: bottom-up rows";
        EXPECT_EQ(readLittleEndian(bytes, 26, 2), 1u);
        EXPECT_EQ(readLittleEndian(bytes, 28, 2), 24u);
        EXPECT_EQ(readLittleEndian(bytes, 30, 4), 0u) << "no compression";
        EXPECT_EQ(readLittleEndian(bytes, 34, 4), rowSize * tileSize);
    }
}

TEST(TilePictureFiles, AreTheGeneratorsCurrentOutput) {
    const TempDir directory;
    std::string command = std::string("\"").append(TILEGEN_PATH).append("\" \"");
    command.append(directory.path().string()).append("\"");
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const std::string& name : allFileNames()) {
        // Compares whole files inside EXPECT_TRUE, so a failure prints the file's name and not
        // thousands of byte values.
        EXPECT_TRUE(readBytes(directory.path() / name) == readBytes(assetPath(name)))
            << name << " differs from a fresh tilegen run";
    }
}

// Mean brightness of one pixel row (horizontal) or column, leaving out the crossing grid lines.
double lineBrightness(const Tile& tile, int line, bool horizontal) {
    int sum = 0;
    // Runs from 2 to 36, which skips the outermost pixels and the crossing grid lines at 1 and 37.
    for (int along = 2; along <= lastPixel - 2; ++along) {
        sum += brightness(horizontal ? tile.at(along, line) : tile.at(line, along));
    }
    // The loop covers 36 - 2 + 1 = 35 pixels, which is lastPixel - 3; the two bounds and this
    // divisor must change together.
    return sum / double(lastPixel - 3);
}

TEST(TilePictureGround, GridLineOnePixelInIsDarkerThanTheGroundBesideIt) {
    for (int tileNumber : {0, 1, 7}) {
        Tile tile(fileName(tileNumber, false));
        ASSERT_TRUE(tile.loaded());
        for (bool horizontal : {true, false}) {
            for (auto [line, outer, inner] : {std::tuple{1, 0, 2}, std::tuple{37, 38, 36}}) {
                SCOPED_TRACE("tile " + std::to_string(tileNumber) +
                             (horizontal ? " row " : " column ") + std::to_string(line));
                double grid = lineBrightness(tile, line, horizontal);
                EXPECT_LT(grid, lineBrightness(tile, outer, horizontal));
                EXPECT_LT(grid, lineBrightness(tile, inner, horizontal));
            }
        }
    }
}

enum class Edge { left, right, top, bottom };

const char* edgeName(Edge edge) {
    // Indexed by the enum's value, so the names must stay in the order of Edge.
    constexpr const char* names[] = {"left", "right", "top", "bottom"};
    return names[static_cast<int>(edge)];
}

// The positions come out in ascending order without repeats; the road test relies on that when it
// takes front() and back() as the ends of the road.
std::vector<int> greyAlongEdge(const Tile& tile, Edge edge) {
    std::vector<int> found;
    for (int along = 0; along < tileSize; ++along) {
        Rgb color = edge == Edge::left    ? tile.at(0, along)
                    : edge == Edge::right ? tile.at(lastPixel, along)
                    : edge == Edge::top   ? tile.at(along, 0)
                                          : tile.at(along, lastPixel);
        if (isGrey(color)) {
            found.push_back(along);
        }
    }
    return found;
}

struct RoadCase {
    int tile;
    // The edges the road must reach; at an edge not listed, a single grey pixel fails the test.
    std::set<Edge> edges;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const RoadCase& roadCase, std::ostream* stream) {
    *stream << "tile " << roadCase.tile;
}

class TilePictureRoads : public testing::TestWithParam<RoadCase> {};

TEST_P(TilePictureRoads, ReachExactlyTheirEdgesInTheCentredBand) {
    Tile tile(fileName(GetParam().tile, false));
    ASSERT_TRUE(tile.loaded());
    for (Edge edge : {Edge::left, Edge::right, Edge::top, Edge::bottom}) {
        SCOPED_TRACE(std::string(edgeName(edge)) + " edge");
        std::vector<int> road = greyAlongEdge(tile, edge);
        if (!GetParam().edges.contains(edge)) {
            // The message is evaluated only when the check fails, so front() is never called on an
            // empty list.
            EXPECT_TRUE(road.empty()) << "road pixels at " << road.front();
            continue;
        }
        ASSERT_FALSE(road.empty());
        int width = road.back() - road.front() + 1;
        // With distinct ascending positions the span equals the count only if none is missing: 14
        // to 24 spans 11 and needs 11 entries.
        EXPECT_EQ(width, static_cast<int>(road.size())) << "road span has gaps";
        // The band from 12 to 26 is centred on pixel 19, the middle of 39, so roads of
        // neighbouring tiles meet.
        EXPECT_GE(road.front(), 12);
        EXPECT_LE(road.back(), 26);
        EXPECT_GE(width, 8);
        EXPECT_LE(width, 12);
    }
}

INSTANTIATE_TEST_SUITE_P(AllTiles, TilePictureRoads,
                         testing::Values(RoadCase{0, {}}, RoadCase{1, {}}, RoadCase{2, {}},
                                         RoadCase{7, {}}, RoadCase{8, {}},
                                         RoadCase{3, {Edge::left, Edge::right}},
                                         RoadCase{4, {Edge::left, Edge::right, Edge::bottom}},
                                         RoadCase{5, {Edge::left, Edge::right, Edge::top}},
                                         RoadCase{6, {Edge::top, Edge::bottom}}),
                         [](const testing::TestParamInfo<RoadCase>& generated) {
                             return "tile" + std::to_string(generated.param.tile);
                         });

// Flood fill from the first grey pixel: a branch drawn apart from the through road
// would still meet the edges correctly, but would not be reached.
int connectedGreyCount(const Tile& tile) {
    std::vector<bool> reached(tileSize * tileSize, false);
    std::vector<std::pair<int, int>> pending;
    // Both loops stop as soon as a start pixel is queued. A tile with no grey leaves the queue
    // empty and the result is 0.
    for (int y = 0; y < tileSize && pending.empty(); ++y) {
        for (int x = 0; x < tileSize && pending.empty(); ++x) {
            if (isGrey(tile.at(x, y))) {
                pending.emplace_back(x, y);
                reached[static_cast<std::size_t>(y * tileSize + x)] = true;
            }
        }
    }
    int reachedCount = 0;
    while (!pending.empty()) {
        auto [x, y] = pending.back();
        pending.pop_back();
        ++reachedCount;
        // Only side neighbours count, so two pieces touching at a corner are separate roads.
        for (auto [dx, dy] :
             {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
            int nx = x + dx;
            int ny = y + dy;
            // Checked before the index is formed: nx = -1 would otherwise land on the last pixel
            // of the row above.
            if (nx < 0 || ny < 0 || nx > lastPixel || ny > lastPixel) {
                continue;
            }
            auto index = static_cast<std::size_t>(ny * tileSize + nx);
            if (!reached[index] && isGrey(tile.at(nx, ny))) {
                // Marked when queued, not when taken out, so a pixel with several grey neighbours
                // is counted once.
                reached[index] = true;
                pending.emplace_back(nx, ny);
            }
        }
    }
    return reachedCount;
}

TEST(TilePictureRoadNetwork, EachRoadTileHoldsOneConnectedRoad) {
    for (int tileNumber : {3, 4, 5, 6}) {
        SCOPED_TRACE("tile " + std::to_string(tileNumber));
        Tile tile(fileName(tileNumber, false));
        ASSERT_TRUE(tile.loaded());
        int greyCount = 0;
        for (int y = 0; y < tileSize; ++y) {
            for (int x = 0; x < tileSize; ++x) {
                greyCount += isGrey(tile.at(x, y)) ? 1 : 0;
            }
        }
        // Without this a tile with no road at all would pass, as 0 equals 0 below.
        EXPECT_GT(greyCount, 0);
        EXPECT_EQ(connectedGreyCount(tile), greyCount);
    }
}

bool isGridLine(int x, int y) {
    return x == 1 || x == lastPixel - 1 || y == 1 || y == lastPixel - 1;
}

TEST(TilePictureGreyed, ArePaleNeutralAndInAFewTones) {
    for (int tileNumber = 0; tileNumber < tileCount; ++tileNumber) {
        SCOPED_TRACE("tile " + std::to_string(tileNumber));
        Tile tile(fileName(tileNumber, true));
        ASSERT_TRUE(tile.loaded());
        std::set<int> tones;
        for (int y = 0; y < tileSize; ++y) {
            for (int x = 0; x < tileSize; ++x) {
                Rgb color = tile.at(x, y);
                // Exact equality, stricter than isGrey; it also lets the red channel stand for the
                // whole tone below.
                ASSERT_TRUE(color.red == color.green && color.green == color.blue);
                ASSERT_GE(color.red, 128) << "not pale at " << x << "," << y;
                // Grid lines are left out so that their own tone does not use up one of the four
                // allowed.
                if (!isGridLine(x, y)) {
                    tones.insert(color.red);
                }
            }
        }
        EXPECT_LE(tones.size(), 4u);
        // Tiles 2 to 6 and 8; the others may be a single flat tone once greyed.
        bool hasPicture = tileNumber >= 2 && tileNumber != 7;
        if (hasPicture) {
            EXPECT_GE(tones.size(), 2u) << "the house, boat or road is lost";
        }
    }
}

} // namespace
