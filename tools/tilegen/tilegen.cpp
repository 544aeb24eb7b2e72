// SPDX-License-Identifier: MIT
// Draws the nine 39x39 tile pictures and their greyed copies as 24-bit BMP files.
// Everything is integer arithmetic with fixed seeds, so every run on every machine
// writes the same bytes and the committed pictures can be checked against a fresh run.

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Builds each tile as a grid of colours in memory, layer over layer: mottled ground, then waves or
// a road, then a house or a boat. The finished grid goes out twice, once in colour with darkened
// grid lines and once reduced to pale greys, each encoded and written to the directory given on
// the command line. One random generator per tile runs through its ground, wave and road steps in
// turn, so an added or reordered draw changes the later steps of that tile but no other tile. The
// shape helpers paint over what is there without checking coordinates, so order and ranges are up
// to the caller.
constexpr int tileSize = 39;
constexpr int lastPixel = tileSize - 1;
// Raising this still compiles: the road table in drawTile fills up with zeros, and tiles from 7 on
// get water as their ground.
constexpr int tileCount = 9;

// The road band is centred: pixels 14..24 across, with the kerb on 14 and 24.
constexpr int roadFirst = 14;
// Inclusive, so the band is 11 pixels wide with 14 pixels left on either side; being centred, it
// meets the road of the next tile at a shared border.
constexpr int roadLast = 24;

struct Color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

constexpr Color grey(std::uint8_t level) {
    return {level, level, level};
}

// The product is computed as int, so it cannot wrap at 8 bits, and the division rounds down: 255
// at 13/16 gives 207. The ratio must not exceed 1, or a bright channel would wrap when cast back.
Color scaled(Color color, int numerator, int denominator) {
    auto scale = [&](std::uint8_t channel) {
        return static_cast<std::uint8_t>(channel * numerator / denominator);
    };
    return {scale(color.red), scale(color.green), scale(color.blue)};
}

class Picture {
public:
    // Row by row from the top left, without a range check: x = 39 would land on the first pixel of
    // the next row instead of failing.
    Color& at(int x, int y) { return pixels[static_cast<std::size_t>(y * tileSize + x)]; }
    Color at(int x, int y) const { return pixels[static_cast<std::size_t>(y * tileSize + x)]; }

private:
    std::array<Color, tileSize * tileSize> pixels{};
};

// splitmix64: tiny and well mixed; unlike the standard distributions its output is fixed.
class Random {
public:
    explicit Random(std::uint64_t seed)
        : state(seed) {}

    std::uint64_t next() {
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t value = state;
        value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
        value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
        return value ^ (value >> 31);
    }

    // The limit must be above zero. Results run from 0 to limit - 1, and each call uses up exactly
    // one value of the sequence.
    int below(int limit) { return static_cast<int>(next() % static_cast<std::uint64_t>(limit)); }

private:
    std::uint64_t state;
};

// The three tones of one ground. In each set below they fall into the same band of toneBand, so
// the mottling vanishes in the greyed copy; water.dark has a luma of 81, just above the threshold
// of 80, and a slightly darker value would bring speckles back.
struct GroundShades {
    Color dark;
    Color middle;
    Color light;
};

constexpr GroundShades sand{{204, 174, 102}, {220, 192, 120}, {232, 208, 140}};
constexpr GroundShades grass{{68, 126, 48}, {84, 144, 58}, {102, 162, 70}};
constexpr GroundShades water{{40, 88, 160}, {50, 102, 178}, {64, 120, 198}};
constexpr GroundShades tarmac{grey(142), grey(150), grey(158)};

constexpr Color kerb = grey(108);
constexpr Color waveCrest{132, 178, 226};
constexpr Color outline = grey(66);
constexpr Color wallWhite{238, 236, 228};
constexpr Color wallShade{214, 212, 204};
constexpr Color roofRed{150, 34, 30};
constexpr Color roofLine{122, 26, 24};
constexpr Color roofOutline{84, 16, 16};
constexpr Color doorRed{124, 26, 24};
constexpr Color doorKnob{222, 186, 96};
constexpr Color windowPane{150, 154, 162};
constexpr Color hullRed{140, 30, 28};
constexpr Color hullLight{172, 50, 42};
constexpr Color hullOutline{82, 14, 14};
constexpr Color mastRed{112, 22, 20};
constexpr Color sailWhite{246, 246, 242};
constexpr Color sailShade{206, 212, 222};

bool inside(int x, int y) {
    return x >= 0 && x < tileSize && y >= 0 && y < tileSize;
}

// Scattered light and dark dots, some grown by a pixel, read as texture without
// forming the regular blocks a coarse noise grid would.
void fillMottled(Picture& picture, const GroundShades& shades, Random& random) {
    std::array<int, tileSize * tileSize> shade{};
    for (int& value : shade) {
        int roll = random.below(100);
        // About 15 in 100 pixels become dark, 15 light and the other 70 stay middle.
        value = roll < 15 ? -1 : (roll >= 85 ? 1 : 0);
    }
    // Growth reads the first grid and writes this copy, so a dot grows by one pixel at most and a
    // grown pixel does not grow again.
    std::array<int, tileSize* tileSize> grown = shade;
    for (int y = 0; y < tileSize; ++y) {
        for (int x = 0; x < tileSize; ++x) {
            int value = shade[static_cast<std::size_t>(y * tileSize + x)];
            // Drawn before the test for an empty pixel, so the number of draws per fill is the
            // same whatever the dots look like, two for each pixel.
            int roll = random.below(100);
            if (value == 0 || roll >= 55) {
                continue;
            }
            // Rolls 0 to 34 grow the dot to the right, 35 to 54 downwards, and the rest leave it
            // alone. The new pixel may cover a neighbouring dot of the other shade.
            int targetX = roll < 35 ? x + 1 : x;
            int targetY = roll < 35 ? y : y + 1;
            if (inside(targetX, targetY)) {
                grown[static_cast<std::size_t>(targetY * tileSize + targetX)] = value;
            }
        }
    }
    for (int y = 0; y < tileSize; ++y) {
        for (int x = 0; x < tileSize; ++x) {
            int value = grown[static_cast<std::size_t>(y * tileSize + x)];
            picture.at(x, y) = value < 0 ? shades.dark : (value > 0 ? shades.light : shades.middle);
        }
    }
}

// Short light dashes with a darker trough below, like small ripples.
void addWaves(Picture& picture, Random& random, int count) {
    for (int wave = 0; wave < count; ++wave) {
        // Lengths are 2 to 4. With length 4, x runs from 2 to 32 and the dash ends at 35 at the
        // latest; y runs from 2 to 35, so the trough reaches row 36. Crest and trough thus stay
        // clear of the border and of the grid lines at 1 and 37.
        int length = 2 + random.below(3);
        int x = 2 + random.below(tileSize - 4 - length);
        int y = 2 + random.below(tileSize - 5);
        for (int step = 0; step < length; ++step) {
            picture.at(x + step, y) = waveCrest;
            picture.at(x + step, y + 1) = water.dark;
        }
    }
}

// Bits to be combined, naming the tile borders that the road reaches.
enum RoadEdge : unsigned { left = 1, right = 2, top = 4, bottom = 8 };

bool inBand(int value) {
    return value >= roadFirst && value <= roadLast;
}

// A horizontal band needs both left and right; either of them alone draws nothing. Top or bottom
// alone makes an arm that runs through the crossing band to its far side: with top only, rows 0 to
// 24. Combined with left and right this gives a T-junction without a gap.
bool isRoad(unsigned edges, int x, int y) {
    bool horizontal = (edges & left) && (edges & right) && inBand(y);
    bool vertical = (edges & top) && (edges & bottom) && inBand(x);
    bool upward = (edges & top) && !(edges & bottom) && inBand(x) && y <= roadLast;
    bool downward = (edges & bottom) && !(edges & top) && inBand(x) && y >= roadFirst;
    return horizontal || vertical || upward || downward;
}

// A kerb pixel is road touching grass, counting diagonals so inner corners close.
// Beyond the tile border the road is assumed to continue, so it ends open.
bool isKerb(unsigned edges, int x, int y) {
    // Meant for pixels that are road themselves. With left, right and bottom set, pixel (14, 24)
    // has road beside and below it, and only the grass at (13, 25) makes it kerb. At (0, 20) the
    // neighbours at x = -1 are skipped, so no kerb closes the road there.
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            int nx = x + dx;
            int ny = y + dy;
            if (inside(nx, ny) && !isRoad(edges, nx, ny)) {
                return true;
            }
        }
    }
    return false;
}

void drawRoad(Picture& picture, unsigned edges, Random& random) {
    // A whole tile of tarmac is made and only the road pixels are taken from it, so the random
    // draws used do not depend on the shape of the road.
    Picture surface;
    fillMottled(surface, tarmac, random);
    for (int y = 0; y < tileSize; ++y) {
        for (int x = 0; x < tileSize; ++x) {
            if (isRoad(edges, x, y)) {
                picture.at(x, y) = isKerb(edges, x, y) ? kerb : surface.at(x, y);
            }
        }
    }
}

// Both corners are inclusive and must lie within the tile; equal coordinates give a line one pixel
// thick.
void fillRect(Picture& picture, int x0, int y0, int x1, int y1, Color color) {
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            picture.at(x, y) = color;
        }
    }
}

// Darkens what is already drawn to three quarters, so the ground's texture shows through. It has
// to run after the ground, and overlapping calls would darken the shared pixels twice.
void shadeRect(Picture& picture, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            picture.at(x, y) = scaled(picture.at(x, y), 3, 4);
        }
    }
}

// Gable front: a 1:1 pitched roof from the apex at (19, 6) down to the eave row 18.
void drawRoof(Picture& picture) {
    constexpr int apexX = 19;
    constexpr int apexY = 6;
    constexpr int eaveY = 18;
    for (int y = apexY; y <= eaveY; ++y) {
        // Each row is one pixel wider on both sides than the one above: a single pixel at row 6, x
        // from 7 to 31 at row 18. The eave thus overhangs the walls, 9 to 29, by two pixels on
        // each side.
        int half = y - apexY;
        for (int x = apexX - half; x <= apexX + half; ++x) {
            bool border = x == apexX - half || x == apexX + half || y == eaveY;
            // Counted up from the eave, so the lines fall on rows 15, 12 and 9; rows 18 and 6 are
            // all outline.
            bool tileRow = (eaveY - y) % 3 == 0;
            picture.at(x, y) = border ? roofOutline : (tileRow ? roofLine : roofRed);
        }
    }
}

void drawChimney(Picture& picture) {
    // The frame is left open at the bottom. The roof, drawn afterwards, covers the corner at (24,
    // 11) with its sloping edge.
    fillRect(picture, 24, 7, 26, 11, roofOutline);
    fillRect(picture, 25, 8, 25, 11, roofLine);
}

void drawWindow(Picture& picture) {
    fillRect(picture, 20, 22, 26, 28, outline);
    fillRect(picture, 21, 23, 25, 27, windowPane);
    // The two bars cross in the middle of the 5 x 5 pane and leave four panes of 2 x 2.
    fillRect(picture, 23, 23, 23, 27, wallShade);
    fillRect(picture, 21, 25, 25, 25, wallShade);
}

void drawHouse(Picture& picture) {
    // The shadows below and to the right go first, while only ground is there. The two rectangles
    // do not overlap, so no pixel is darkened twice.
    shadeRect(picture, 10, 33, 31, 33);
    shadeRect(picture, 30, 19, 31, 32);
    fillRect(picture, 9, 19, 29, 32, outline);
    // Starts at row 19 like the outline, so the wall has no top line of its own; the roof's eave
    // at row 18 closes it. The next fill shades the row just below the eave.
    fillRect(picture, 10, 19, 28, 31, wallWhite);
    fillRect(picture, 10, 19, 28, 19, wallShade);
    drawChimney(picture);
    drawRoof(picture);
    fillRect(picture, 12, 23, 16, 31, roofOutline);
    // Reaches down to row 31 without a frame below; the wall's outline at row 32 serves as the
    // sill.
    fillRect(picture, 13, 24, 15, 31, doorRed);
    picture.at(15, 28) = doorKnob;
    drawWindow(picture);
}

// Hull rows narrow by one pixel per side towards the keel.
void drawHull(Picture& picture) {
    constexpr int deckY = 25;
    constexpr int keelY = 31;
    for (int y = deckY; y <= keelY; ++y) {
        // The deck spans x 5 to 33 and the keel, six rows further down, 11 to 27.
        int inset = y - deckY;
        int x0 = 5 + inset;
        int x1 = 33 - inset;
        for (int x = x0; x <= x1; ++x) {
            bool border = x == x0 || x == x1 || y == deckY || y == keelY;
            picture.at(x, y) = border ? hullOutline : (y == deckY + 1 ? hullLight : hullRed);
        }
    }
}

// Right-angled sail against the mast, widening downwards to the boom.
void drawSail(Picture& picture) {
    constexpr int mastX = 16;
    constexpr int topY = 5;
    constexpr int footY = 22;
    for (int y = topY; y <= footY; ++y) {
        // Integer steps from 1 pixel at row 5 to 15 at row 22, which ends at x = 31, exactly where
        // the boom drawn in drawBoat ends. The last pixel of a row is the shaded edge, so the
        // narrowest rows consist of that edge alone.
        int width = (y - topY) * 14 / (footY - topY) + 1;
        for (int x = mastX + 1; x <= mastX + width; ++x) {
            picture.at(x, y) = x == mastX + width ? sailShade : sailWhite;
        }
    }
}

void drawBoat(Picture& picture) {
    // Dark water just under the keel and a crest at either end, painted over any waves already
    // there.
    fillRect(picture, 9, 32, 29, 32, water.dark);
    fillRect(picture, 7, 33, 11, 33, waveCrest);
    fillRect(picture, 27, 33, 31, 33, waveCrest);
    drawSail(picture);
    fillRect(picture, 16, 3, 16, 24, mastRed);
    fillRect(picture, 16, 23, 31, 23, mastRed);
    fillRect(picture, 17, 3, 19, 3, mastRed);
    picture.at(17, 4) = mastRed;
    drawHull(picture);
}

// One pixel in from each border, so neighbouring tiles show a faint double grid line.
bool isGridLine(int x, int y) {
    // Between two adjoining tiles the lines at 37 and 1 are separated by the two border pixels, 38
    // and 0.
    return x == 1 || x == lastPixel - 1 || y == 1 || y == lastPixel - 1;
}

Picture withGridLines(const Picture& picture) {
    Picture result = picture;
    for (int y = 0; y < tileSize; ++y) {
        for (int x = 0; x < tileSize; ++x) {
            if (isGridLine(x, y)) {
                // Reads the source and writes the copy, visiting each pixel once, so the points
                // where two lines cross are no darker than the rest.
                result.at(x, y) = scaled(picture.at(x, y), 13, 16);
            }
        }
    }
    return result;
}

Picture drawTile(int tile) {
    // The seed depends on the tile number alone, so a tile comes out the same whether or not
    // others are drawn before it.
    Random random(std::uint64_t{0x7115EED000} +
                  static_cast<std::uint64_t>(tile) * std::uint64_t{0x1000193});
    Picture picture;
    const GroundShades& ground = tile == 0 ? sand : (tile >= 7 ? water : grass);
    fillMottled(picture, ground, random);
    if (tile >= 7) {
        addWaves(picture, random, tile == 7 ? 9 : 6);
    }
    // Indexed by tile: 3 is a straight road across, 4 and 5 are T-junctions opening down and up, 6
    // runs from top to bottom. A zero skips drawRoad and its random draws.
    constexpr std::array<unsigned, tileCount> roads{
        0, 0, 0, left | right, left | right | bottom, left | right | top, top | bottom, 0, 0};
    if (roads[static_cast<std::size_t>(tile)] != 0) {
        drawRoad(picture, roads[static_cast<std::size_t>(tile)], random);
    }
    if (tile == 2) {
        drawHouse(picture);
    }
    if (tile == 8) {
        drawBoat(picture);
    }
    return picture;
}

// Rec. 601 luma in integers, banded into four pale tones for a disabled look.
std::size_t toneBand(Color color) {
    // The weights add up to 256, so the shift brings white back to exactly 255 and a grey keeps
    // its own level.
    int luma = (77 * color.red + 150 * color.green + 29 * color.blue) >> 8;
    constexpr std::array<int, 3> thresholds{80, 140, 215};
    std::size_t band = 0;
    // A luma equal to a threshold belongs to the band above it. The middle grass tone has luma
    // 116, passes 80 but not 140, and gets band 1; the roof red with 68 stays in band 0.
    while (band < thresholds.size() && luma >= thresholds[band]) {
        ++band;
    }
    return band;
}

// Banding the ungridded picture and then shading the grid line half a tone keeps the
// grid a faint clean line; banding the darkened pixels would break it into dashes.
Picture greyedPicture(const Picture& picture) {
    // One tone more than there are thresholds, as toneBand returns 0 to 3. The darkest, 156, less
    // the grid shade is 144, so the subtraction cannot go below zero.
    constexpr std::array<std::uint8_t, 4> tones{156, 182, 206, 230};
    constexpr std::uint8_t gridShade = 12;
    Picture result;
    for (int y = 0; y < tileSize; ++y) {
        for (int x = 0; x < tileSize; ++x) {
            std::uint8_t tone = tones[toneBand(picture.at(x, y))];
            result.at(x, y) = grey(isGridLine(x, y) ? tone - gridShade : tone);
        }
    }
    return result;
}

// Lowest byte first, whatever the byte order of the machine: 54 in four bytes becomes 54, 0, 0, 0.
// The size must be at most 4, since shifting a 32-bit value by 32 or more is undefined.
void putLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size) {
    for (int index = 0; index < size; ++index) {
        bytes.push_back(static_cast<std::uint8_t>((value >> (8 * index)) & 0xFF));
    }
}

std::vector<std::uint8_t> encodeBmp(const Picture& picture) {
    constexpr std::uint32_t headerSize = 14 + 40;
    // BMP rows are padded to a multiple of four bytes: 117 bytes of colour become 120, which makes
    // 4680 for the image and 4734 for the file.
    constexpr std::uint32_t rowSize = (tileSize * 3 + 3) / 4 * 4;
    constexpr std::uint32_t imageSize = rowSize * tileSize;
    std::vector<std::uint8_t> bytes{'B', 'M'};
    // The header fields follow in the fixed order of the format, 14 bytes of file header and then
    // 40 of picture header. Order and widths must stay, as readers find the fields by position.
    putLittleEndian(bytes, headerSize + imageSize, 4);
    putLittleEndian(bytes, 0, 4);
    putLittleEndian(bytes, headerSize, 4);
    putLittleEndian(bytes, 40, 4);
    putLittleEndian(bytes, tileSize, 4);
    putLittleEndian(bytes, tileSize, 4);
    putLittleEndian(bytes, 1, 2);
    putLittleEndian(bytes, 24, 2);
    putLittleEndian(bytes, 0, 4);
    putLittleEndian(bytes, imageSize, 4);
    putLittleEndian(bytes, 2835, 4);
    putLittleEndian(bytes, 2835, 4);
    putLittleEndian(bytes, 0, 4);
    putLittleEndian(bytes, 0, 4);
    // A positive height in the header means the bottom row comes first; running from the top would
    // turn the picture upside down.
    for (int y = lastPixel; y >= 0; --y) {
        for (int x = 0; x < tileSize; ++x) {
            Color color = picture.at(x, y);
            // The format stores blue first, the reverse of the order in Color.
            bytes.insert(bytes.end(), {color.blue, color.green, color.red});
        }
        bytes.resize(bytes.size() + (rowSize - tileSize * 3), 0);
    }
    return bytes;
}

bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // If the file could not be opened, the stream is already in a failed state, the write does
    // nothing, and the result is false. Binary mode keeps bytes equal to a newline from being
    // translated on platforms that do so.
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tilegen OUTDIR\n");
        return 2;
    }
    std::filesystem::path outDir = argv[1];
    std::error_code error;
    // With the error argument the call reports failure without throwing. The value is not looked
    // at; a directory that is missing shows up as a failed write below.
    std::filesystem::create_directories(outDir, error);
    for (int tile = 0; tile < tileCount; ++tile) {
        Picture picture = drawTile(tile);
        std::string name = "tile" + std::to_string(tile);
        // Both files come from the same drawing, so their shapes match, and the greyed copy takes
        // it without grid lines. The first failure ends the run, leaving the files written so far
        // in place.
        if (!writeFile(outDir / (name + ".bmp"), encodeBmp(withGridLines(picture))) ||
            !writeFile(outDir / (name + "_grey.bmp"), encodeBmp(greyedPicture(picture)))) {
            std::fprintf(stderr, "tilegen: cannot write %s in %s\n", name.c_str(),
                         outDir.string().c_str());
            return 1;
        }
    }
    return 0;
}
