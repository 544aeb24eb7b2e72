// SPDX-License-Identifier: MIT
// The behaviour's tables, run on whichever backend the build has through driver.h: painting
// with the pointer, scroll maxima and clamps, palette activation, and start-up with a bad map
// file. Pixels are compared with the committed BMP files.
#include "support/driver.h"
#include "support/form1probe.h"
#include "support/mapfiles.h"
#include "support/tempdir.h"

#include "map/geometry.h"
#include "map/tilemap.h"
#include "map/visiblerange.h"
#include "mapwindow/form1.h"
#include "palette/form2.h"
#include "winlayer/handler.h"
#include "winlayer/testhooks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the map window and the palette through the driver as a user would, then checks the result
// twice: in the map's cells or the scroll settings, and in the pixels of the client area. The
// Behaviour fixture sets up a temporary program folder, builds the palette and then the map
// window, loads the map, and shows the window only when loading reports no failure. Tests
// therefore write the map file before start() and look at its result first. The parameterised
// suites draw their steps, client sizes and bad files from tables, so a new case is usually a new
// row.
constexpr int kTile = tilemap::kTileSize;

// A committed tile picture as 0xRRGGBB, top row first (24-bit, bottom-up, rows of 120 bytes).
std::vector<uint32_t> tilePixels(int tile) {
    std::ifstream file(fs::path(ASSETS_DIR) / ("tile" + std::to_string(tile) + ".bmp"),
                       std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
    std::vector<uint32_t> pixels;
    // The size test is part of the loop condition, so a missing or wrongly sized file gives an
    // empty result and its bytes are never indexed.
    for (int y = 0; y < kTile && bytes.size() == 54 + 120 * kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            const unsigned char* p =
                &bytes[54 + static_cast<std::size_t>((kTile - 1 - y) * 120 + x * 3)];
            // The file holds blue, green, red; p[2] is red and goes into the top byte of the 24.
            pixels.push_back(uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
        }
    return pixels;
}

using tilemap::test::patternTile;

std::string patternMap() {
    return tilemap::test::crLf(tilemap::test::patternRows());
}

// The map window, counting its Resize events: the first showing raises one, as does each new
// client size, and nothing else does.
struct CountingForm1 final : Form1 {
    using Form1::Form1;
    int resizes = 0;

protected:
    void onResize() override {
        ++resizes;
        Form1::onResize();
    }
};

// The program folder with its map and the two forms, as start-up makes them.
class Behaviour : public testing::Test {
protected:
    void writeMap(const std::string& bytes) {
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before start() loads it. Binary mode keeps the line ends exactly as passed.
        std::ofstream(mFolder.path() / "MyMap.txt", std::ios::binary) << bytes;
    }

    // Gives back the failure text from load(), or nothing on success, which is why tests assert
    // that the result is false.
    std::optional<std::string> startWith(const std::string& bytes) {
        writeMap(bytes);
        return start();
    }

    std::optional<std::string> start() {
        // Set before the forms are built and the map is loaded, so that MyMap.txt is looked for in
        // this test's own folder.
        winlayer::test::setProgramDirectory(mFolder.path());
        // The sink returned here is kept for TearDown to put back; until then reports gather in
        // errors.
        mSink = winlayer::setErrorSink(
            [this](winlayer::Severity, const std::string& text) { errors.push_back(text); });
        palette = std::make_unique<Form2>();
        // The map window is built on a reference to the palette, so the palette has to exist
        // first.
        form = std::make_unique<CountingForm1>(*palette);
        probe = std::make_unique<Form1Probe>(Form1Probe{*form});
        auto failure = form->load();
        if (!failure) {
            // Reached only after a successful load; on failure both forms exist but neither has
            // been shown from here.
            form->show();
            driver::settle();
        }
        return failure;
    }

    // The map window goes before the palette it refers to. The sink is replaced after both, so
    // reports made while they close still reach errors, and before the fixture that its lambda
    // points to is destroyed.
    void TearDown() override {
        form.reset();
        palette.reset();
        winlayer::setErrorSink(std::move(mSink));
        winlayer::test::setProgramDirectory({});
    }

    // Whether the client area shows the tile's picture with its top-left corner at (x, y), as
    // far as that lies inside the area.
    testing::AssertionResult shows(int tile, int x, int y) const {
        // Cuts the tile to the client area. With 39-pixel tiles and x = -15, left is 0 and right
        // is 24, so picture columns 15 to 38 are compared.
        const int left = std::max(x, 0);
        const int top = std::max(y, 0);
        const int right = std::min(x + kTile, static_cast<int>(form->clientWidth()));
        const int bottom = std::min(y + kTile, static_cast<int>(form->clientHeight()));
        const std::vector<uint32_t> shown =
            driver::clientPixels(*form, left, top, right - left, bottom - top);
        const std::vector<uint32_t> picture = tilePixels(tile);
        int differing = 0;
        // The captured block starts at (left, top) and the picture at (x, y), so the same pixel
        // has a different index in each.
        for (int row = top; row < bottom; ++row)
            for (int col = left; col < right; ++col)
                differing += shown[std::size_t(row - top) * std::size_t(right - left) +
                                   std::size_t(col - left)] !=
                             picture[std::size_t(row - y) * kTile + std::size_t(col - x)];
        if (differing == 0)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << differing << " pixels differ from tile " << tile
                                           << " at (" << x << ", " << y << ")";
    }

    TempDir mFolder;
    winlayer::ErrorSink mSink;
    std::vector<std::string> errors;
    std::unique_ptr<Form2> palette;
    std::unique_ptr<CountingForm1> form;
    std::unique_ptr<Form1Probe> probe;
};

struct Pointer {
    enum Kind { Move, Press, Release } kind;
    int x, y;
};

// Aims at the middle of the cell, 19 pixels in: cell (3, 2) becomes (136, 97), well away from its
// borders.
Pointer into(int col, int row, Pointer::Kind kind = Pointer::Move) {
    return {kind, kTile * col + 19, kTile * row + 19};
}

struct PaintCase {
    const char* name;
    std::vector<Pointer> steps;
    std::vector<std::pair<int, int>> painted; // cells that get tile 7, in any order
};

// The third case gives no event between x = 19 and x = 253, so the five cells in between must be
// filled in by the window. The fourth releases at x = -30, left of the client area, and then moves
// back over two cells that must stay as they were.
const PaintCase kPaintCases[] = {
    {"a press paints the cell of the last move",
     {into(3, 2), into(3, 2, Pointer::Press)},
     {{3, 2}}},
    {"a drag paints each cell it enters",
     {into(1, 1), into(1, 1, Pointer::Press), into(2, 1), into(3, 1), into(3, 2),
      into(3, 2, Pointer::Release)},
     {{1, 1}, {2, 1}, {3, 1}, {3, 2}}},
    {"one long move paints every cell between, along the path",
     {into(0, 4), into(0, 4, Pointer::Press), into(6, 4), into(6, 4, Pointer::Release)},
     {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}}},
    {"outside the client area nothing is painted, and the release there ends painting",
     {into(0, 0),
      into(0, 0, Pointer::Press),
      {Pointer::Move, -30, 19},
      {Pointer::Release, -30, 19},
      into(1, 0),
      into(2, 0)},
     {{0, 0}}},
    {"moves with no button held paint nothing", {into(4, 4), into(5, 5), into(6, 6)}, {}},
};

void PrintTo(const PaintCase& c, std::ostream* out) {
    *out << c.name;
}

class Painting : public Behaviour, public testing::WithParamInterface<PaintCase> {};

TEST_P(Painting, ChangesExactlyTheCellsCrossed) {
    ASSERT_FALSE(startWith(patternMap()));
    driver::activate(palette->abtnmTile(7));
    ASSERT_EQ(palette->lblmSelectedTileIndex.caption(), "7");
    // Follows the button through the steps, since each move must tell the driver whether it is
    // part of a drag.
    bool held = false;
    for (const Pointer& step : GetParam().steps) {
        if (step.kind == Pointer::Press) {
            driver::press(*form, step.x, step.y);
            held = true;
        } else if (step.kind == Pointer::Release) {
            driver::release(*form, step.x, step.y);
            held = false;
        } else {
            driver::move(*form, step.x, step.y, held);
        }
    }
    driver::settle();
    // Covers the cells that fit whole in the starting client area: 11 columns take 429 of 435
    // pixels and 9 rows take 351 of 389. Cells outside the path are checked too, so stray paint
    // fails.
    for (int row = 0; row < 9; ++row)
        for (int col = 0; col < 11; ++col) {
            const bool painted = std::count(GetParam().painted.begin(), GetParam().painted.end(),
                                            std::pair{col, row}) > 0;
            const int tile = painted ? 7 : patternTile(col, row);
            EXPECT_EQ(probe->map().cell(col, row), tile) << "column " << col << ", row " << row;
            // The map alone is not enough: a cell that is stored but not redrawn fails only here.
            EXPECT_TRUE(shows(tile, kTile * col, kTile * row))
                << "column " << col << ", row " << row;
        }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Numbered, because the case names contain spaces and commas, which test names may not.
INSTANTIATE_TEST_SUITE_P(Table, Painting, testing::ValuesIn(kPaintCases),
                         [](const auto& test) { return "Case" + std::to_string(test.index); });

// The moves of a quick drag that the system merged into one are followed one by one: the L turns
// its corner where the pointer did, where a straight line from the press to the last position
// would cut across (1, 2).
TEST_F(Behaviour, AQuickDragFollowsEveryMoveTheSystemMerged) {
    ASSERT_FALSE(startWith(patternMap()));
    driver::activate(palette->abtnmTile(7));
    // Cell borders lie at 78 on both axes, so the path enters column 2 at x = 78 and row 2 at y =
    // 78. The straight line from (69, 69) to (89, 109) would reach y = 78 at x = 73.5, still in
    // column 1.
    std::vector<std::pair<int, int>> points;
    for (int x = 69; x <= 89; ++x) // along row 1, from column 1 into column 2
        points.emplace_back(x, 69);
    for (int y = 70; y <= 109; ++y) // down column 2, into row 2
        points.emplace_back(89, y);
    ASSERT_TRUE(driver::quickDrag(*form, points)) << "the map window is not under the pointer";
    driver::settle();
    const std::vector<std::pair<int, int>> painted = {{1, 1}, {2, 1}, {2, 2}};
    // The block includes (1, 2), the cell a shortcut would paint, which must still hold its
    // pattern tile.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            const bool water = std::count(painted.begin(), painted.end(), std::pair{col, row}) > 0;
            const int tile = water ? 7 : patternTile(col, row);
            EXPECT_EQ(probe->map().cell(col, row), tile) << "column " << col << ", row " << row;
            EXPECT_TRUE(shows(tile, kTile * col, kTile * row))
                << "column " << col << ", row " << row;
        }
}

struct ScrollCase {
    int width, height; // the client area
};

class Scrolling : public Behaviour, public testing::WithParamInterface<ScrollCase> {};

// The maxima follow the client size; scrolled to the end and then made larger, the view is
// clamped to the new end and shows the map from there.
TEST_P(Scrolling, MaximaFollowTheClientAndClampTheView) {
    ASSERT_FALSE(startWith(patternMap()));
    EXPECT_EQ(form->resizes, 1);
    // Enough steps to reach the end on each axis; the two checks below confirm it before the size
    // changes.
    driver::scrollLines(*form, true, 25);
    driver::scrollLines(*form, false, 25);
    EXPECT_EQ(probe->scrollX(), tilemap::scrollMaximum(435));
    EXPECT_EQ(probe->scrollY(), tilemap::scrollMaximum(389));
    const auto [width, height] = GetParam();
    driver::resizeClient(*form, width, height);
    ASSERT_EQ(form->clientWidth(), width);
    ASSERT_EQ(form->clientHeight(), height);
    // Asking for the starting size, 435 by 389, changes nothing and so raises no second Resize.
    EXPECT_EQ(form->resizes, width == 435 && height == 389 ? 1 : 2);
    const int32_t maxX = tilemap::scrollMaximum(width);
    const int32_t maxY = tilemap::scrollMaximum(height);
    EXPECT_EQ(probe->sorvane().setting(Sorvane::kHorizontalMaximum), maxX);
    EXPECT_EQ(probe->sorvane().setting(Sorvane::kVerticalMaximum), maxY);
    // A smaller client has a larger maximum, so the view stays at its old position; a larger
    // client pulls it back to the new maximum. The outer max keeps the expected position from
    // going below 0.
    const int32_t sx = std::max(0, std::min(tilemap::scrollMaximum(435), maxX));
    const int32_t sy = std::max(0, std::min(tilemap::scrollMaximum(389), maxY));
    EXPECT_EQ(probe->scrollX(), sx);
    EXPECT_EQ(probe->scrollY(), sy);
    // The cell at the view's top-left corner, and one further in.
    for (const auto& [dc, dr] : {std::pair{0, 0}, std::pair{2, 1}}) {
        // The first cell may be partly scrolled off. With sx = 100, col is 2 and its picture
        // starts at 78 - 100 = -22, which shows() cuts to the visible part.
        const int col = sx / kTile + dc;
        const int row = sy / kTile + dr;
        EXPECT_TRUE(shows(patternTile(col, row), kTile * col - sx, kTile * row - sy))
            << "column " << col << ", row " << row;
    }
}

// The starting size, a larger and a smaller client, and 819 by 819, which is 21 tiles of 39 pixels
// each way.
INSTANTIATE_TEST_SUITE_P(Table, Scrolling,
                         testing::Values(ScrollCase{435, 389}, ScrollCase{600, 500},
                                         ScrollCase{300, 200}, ScrollCase{819, 819}));

TEST_F(Behaviour, PaletteActivationMovesTheSelection) {
    ASSERT_FALSE(startWith(patternMap()));
    // Tile 8 comes twice, so activating the selected button again must leave it selected and not
    // switch it off.
    for (const int tile : {5, 8, 8, 0, 3}) {
        driver::activate(palette->abtnmTile(static_cast<int16_t>(tile)));
        EXPECT_EQ(palette->lblmSelectedTileIndex.caption(), std::to_string(tile));
        // Looks at all nine buttons after each step, so a previous selection that was not reset
        // fails as well as a new one that was not set.
        for (int16_t other = 0; other < 9; ++other) {
            const bool selected = other == tile;
            EXPECT_EQ(palette->abtnmTile(other).setting(Plinket::kBorderStyle), selected ? 3 : 0)
                << "after " << tile << ", button " << other;
            EXPECT_EQ(palette->abtnmTile(other).setting(Plinket::kHotBorderStyle), selected ? 3 : 2)
                << "after " << tile << ", button " << other;
        }
    }
}

struct BadFile {
    const char* name;
    // Used only for the File kind; an empty string there means a file of zero bytes, not a missing
    // one.
    std::string bytes; // written as MyMap.txt unless it is a folder or missing
    enum { File, Missing, Folder } kind;
    const char* message; // part of the fatal report
};

void PrintTo(const BadFile& bad, std::ostream* out) {
    *out << bad.name;
}

class StartupBattery : public Behaviour, public testing::WithParamInterface<BadFile> {};

TEST_P(StartupBattery, StopsBeforeAnyWindowShows) {
    const BadFile& bad = GetParam();
    if (bad.kind == BadFile::File)
        writeMap(bad.bytes);
    // A folder bearing the map's name exists but cannot be read as a file, so the same "for
    // reading" report is expected as for a missing one.
    if (bad.kind == BadFile::Folder)
        fs::create_directory(mFolder.path() / "MyMap.txt");
    // Calls start() and not startWith(), which would write a map file over the case being set up.
    const auto failure = start();
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find("MyMap.txt"), std::string::npos) << *failure;
    EXPECT_NE(failure->find(bad.message), std::string::npos) << *failure;
    driver::settle();
    // start() does not show the map window after a failure, so these checks catch a window shown
    // while the forms are built or loaded.
    EXPECT_FALSE(driver::isShown(*form));
    EXPECT_FALSE(driver::isShown(*palette));
}

std::string shortFifthLine() {
    std::string text = patternMap();
    // Each line is 23 bytes, 21 cells plus CR and LF. Offset 4 * 23 + 20 = 112 is the last cell of
    // the fifth line, which is left with 20 while its line end stays whole.
    text.erase(4 * 23 + 20, 1);
    return text;
}

// The names here become test names, so they have to be single plain words, unlike those of the
// painting table.
INSTANTIATE_TEST_SUITE_P(Table, StartupBattery,
                         testing::Values(BadFile{"missing", "", BadFile::Missing, "for reading"},
                                         BadFile{"empty", "", BadFile::File, "the file is empty"},
                                         BadFile{"short", shortFifthLine(), BadFile::File,
                                                 "line 5"},
                                         BadFile{"folder", "", BadFile::Folder, "for reading"}),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
