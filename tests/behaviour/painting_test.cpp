// SPDX-License-Identifier: MIT
// Painting with the pointer: through the window as the window system delivers the pointer, and
// through the map window's handlers for the exact sequences and positions.
#include "fixture.h"
#include "support/casename.h"

#include "map/mapfile_detail.h"
#include "winlayer/pointerpath.h"

#include <cmath>
#include <variant>

namespace {

// Drives tile painting by two routes and checks the map's cells against what was drawn. The window
// route turns each pointer step into a driver call, lets the events settle, and compares both the
// cells and the pixels on show. The handler route calls the probe directly and compares the
// recorded draws, which lets it use fractional positions, scroll offsets and a label text of its
// own. Both routes need start() first, because form, palette and probe are used right after it.
// The last test checks the pointer path alone, with no window.
struct Pointer {
    enum Kind { Move, Press, Release } kind;
    int x, y;
};

// Adding 19 lands in the middle of a 39-pixel tile: into(3, 2) is (136, 97). This holds only while
// the view is not scrolled.
Pointer into(int column, int row, Pointer::Kind kind = Pointer::Move) {
    return {kind, kTile * column + 19, kTile * row + 19};
}

struct PaintCase {
    const char* name;
    std::vector<Pointer> steps;
    std::vector<std::pair<int, int>> painted; // cells that get tile 7, in any order
};

// Each step is one position, so the long move from column 0 to column 6 covers 234 pixels in one
// go and must still paint columns 1 to 5. Keep new cases within columns 0 to 10 and rows 0 to 8,
// the part the test looks at.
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
    {"a jump of five cells after a turn paints the cells between; moves after the release do not",
     {into(1, 1), into(1, 1, Pointer::Press), into(2, 1), into(2, 2), into(7, 2),
      into(7, 2, Pointer::Release), into(9, 2)},
     {{1, 1}, {2, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}}},
    {"outside the client area nothing is painted, and the release there ends painting",
     {into(0, 0),
      into(0, 0, Pointer::Press),
      {Pointer::Move, -30, 19},
      {Pointer::Release, -30, 19},
      into(1, 0),
      into(2, 0)},
     {{0, 0}}},
    {"moves with no button held paint nothing", {into(4, 4), into(5, 5), into(6, 6)}, {}},
    // As when the pointer got there while another program held it: the press paints the cell of
    // the last move, and the drag's path starts at the press, not at that move.
    {"a press with no move there first: the drag goes on from the press",
     {into(1, 1), into(5, 1, Pointer::Press), into(6, 1), into(6, 1, Pointer::Release)},
     {{1, 1}, {5, 1}, {6, 1}}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PaintCase. Without it a failure would print the raw bytes of the case.
void PrintTo(const PaintCase& c, std::ostream* out) {
    *out << c.name;
}

class Painting : public Behaviour, public testing::WithParamInterface<PaintCase> {
protected:
    void run(const std::vector<Pointer>& steps) {
        // A move has to say whether a button is down, so the state is carried from step to step:
        // moves after a Release are sent as plain hovering.
        bool held = false;
        for (const Pointer& step : steps) {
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
        // Settling once after the last step lets pending painting reach the window before the
        // pixels are compared.
        driver::settle();
    }
};

TEST_P(Painting, ChangesExactlyTheCellsCrossed) {
    start();
    // The selection is made through the palette's own button, and the label is checked before any
    // step runs, since the label is where painting takes its tile number from.
    driver::activate(palette->abtnmTile(7));
    ASSERT_EQ(palette->lblmSelectedTileIndex.caption(), "7");
    run(GetParam().steps);
    // These are the whole tiles of the 435 x 389 start-up client: 11 columns take 429 pixels and 9
    // rows take 351, while a tenth row would need 390. Cells that are not listed as painted must
    // keep their pattern tile.
    for (int row = 0; row < 9; ++row)
        for (int column = 0; column < 11; ++column) {
            const bool painted = std::count(GetParam().painted.begin(), GetParam().painted.end(),
                                            std::pair{column, row}) > 0;
            const int tile = painted ? 7 : patternTile(column, row);
            EXPECT_EQ(probe->map().cell(column, row), tile)
                << "column " << column << ", row " << row;
            EXPECT_TRUE(shows(tile, kTile * column, kTile * row))
                << "column " << column << ", row " << row;
        }
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front().text;
}

// GoogleTest wants unique test names made of letters, digits and underscores, so the sentences in
// the table go through caseName first.
INSTANTIATE_TEST_SUITE_P(Table, Painting, testing::ValuesIn(kPaintCases),
                         [](const auto& test) { return tilemap::test::caseName(test.param.name); });

// The moves of a quick drag that the system merged into one are followed one by one: the L turns
// its corner where the pointer did, where a straight line from the press to the last position
// would cut across (1, 2).
TEST_F(Behaviour, AQuickDragFollowsEveryMoveTheSystemMerged) {
    start();
    driver::activate(palette->abtnmTile(7));
    // Tile 1 covers pixels 39 to 77 and tile 2 covers 78 to 116, so x enters column 2 at 78 and y
    // enters row 2 at 78. The straight line from (69, 69) to (89, 109) would be at x = 73.5 when y
    // = 78, which is still column 1.
    std::vector<std::pair<int, int>> points;
    for (int x = 69; x <= 89; ++x) // along row 1, from column 1 into column 2
        points.emplace_back(x, 69);
    for (int y = 70; y <= 109; ++y) // down column 2, into row 2
        points.emplace_back(89, y);
    ASSERT_TRUE(driver::quickDrag(*form, points)) << "the map window is not under the pointer";
    driver::settle();
    const std::vector<std::pair<int, int>> painted = {{1, 1}, {2, 1}, {2, 2}};
    // The 4 x 4 block takes in cell (1, 2), which must keep its pattern tile.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            const bool water =
                std::count(painted.begin(), painted.end(), std::pair{column, row}) > 0;
            const int tile = water ? 7 : patternTile(column, row);
            EXPECT_EQ(probe->map().cell(column, row), tile)
                << "column " << column << ", row " << row;
            EXPECT_TRUE(shows(tile, kTile * column, kTile * row))
                << "column " << column << ", row " << row;
        }
}

// A cell's character is its value plus 64: '@' is tile 0, 'G' is tile 7, and 'a' is 33, which is
// no tile.
std::vector<std::string> sandRows() {
    return std::vector<std::string>(21, std::string(21, '@'));
}

TEST_F(Behaviour, PaintingOverABadCellBringsBackTheWholeView) {
    std::vector<std::string> rows = sandRows();
    rows[2][3] = 'a';
    // Rows come first in the index. Drawing goes column by column, so column 6 comes after the bad
    // cell in column 3 and is left out until that cell is mended.
    rows[6][6] = 'G';
    start(rows);
    ASSERT_EQ(errors.size(), 1u);
    // Drawing stopped at the bad cell: the tiles after it in drawing order show background.
    EXPECT_FALSE(shows(7, kTile * 6, kTile * 6));

    driver::move(*form, kTile * 3 + 19, kTile * 2 + 19, false);
    driver::press(*form, kTile * 3 + 19, kTile * 2 + 19);
    driver::release(*form, kTile * 3 + 19, kTile * 2 + 19);
    // Nothing was selected since the start, so the label still says 0 and that is what gets
    // painted.
    EXPECT_EQ(probe->map().cell(3, 2), 0);
    EXPECT_TRUE(shows(0, kTile * 3, kTile * 2));
    // Cell (6, 6) was not touched by the pointer, so its picture can only appear if more than the
    // painted cell is drawn again.
    EXPECT_TRUE(shows(7, kTile * 6, kTile * 6));
    EXPECT_EQ(errors.size(), 1u);
}

// The exact sequences, through the map window's handlers: which cells are painted, where their
// pictures go, and whether the palette's number is read.
struct Move {
    double x, y;
};
// A press carries no position: the handler paints the cell that the last move recorded.
struct Press {
    int button = winlayer::LeftButton;
};
struct Release {
    int button = winlayer::LeftButton;
};
// The new horizontal offset itself, not a distance to add to the old one.
struct Scroll {
    int32_t x;
};
using Step = std::variant<Move, Press, Release, Scroll>;

// A painted cell and where its picture went.
struct Painted {
    // x and y are client pixels, 39 times the cell less the scroll offset: column 2 scrolled to
    // 100 goes to 78 - 100 = -22.
    int32_t column, row, x, y;
};

struct SequenceCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<Painted> painted; // in order
    // True also for a press outside the map: the label is read there although nothing is painted.
    bool readsLabel;
};

// The middle of a cell at offsets (0, 0).
Move centre(int column, int row) {
    return {39.0 * column + 19, 39.0 * row + 19};
}

// The offset is added first, then the sum is rounded with halves going to the even number, then
// divided by 39 towards zero. So 77.5 becomes 78 and 76.5 becomes 76, and column 0 reaches from
// -38 to 38, while -39 gives column -1.
const SequenceCase kSequences[] = {
    {"a press before any move paints cell 0, 0", {Press{}}, {{0, 0, 0, 0}}, true},
    {"moves inside the pressed cell paint nothing more; a second press paints again",
     {centre(3, 4), Press{}, Move{3 * 39 + 1, 4 * 39 + 37}, Move{3 * 39 + 38, 4 * 39}, Press{}},
     {{3, 4, 117, 156}, {3, 4, 117, 156}},
     true},
    {"a change of the row alone paints",
     {centre(3, 4), Press{}, centre(3, 5)},
     {{3, 4, 117, 156}, {3, 5, 117, 195}},
     true},
    {"a change of the column alone paints",
     {centre(3, 4), Press{}, centre(4, 4)},
     {{3, 4, 117, 156}, {4, 4, 156, 156}},
     true},
    {"leaving a cell and coming back paints it again",
     {centre(3, 4), Press{}, centre(4, 4), centre(3, 4)},
     {{3, 4, 117, 156}, {4, 4, 156, 156}, {3, 4, 117, 156}},
     true},
    {"moves while idle only record the cell",
     {centre(1, 1), centre(5, 5), centre(8, 2)},
     {},
     false},
    {"a press paints the cell recorded by the last move",
     {centre(1, 1), centre(8, 2), Press{}},
     {{8, 2, 312, 78}},
     true},
    {"scrolled to 100, x = 10 is column 2, drawn at -22",
     {Scroll{100}, Move{10, 5}, Press{}},
     {{2, 0, -22, 0}},
     true},
    {"a scroll after the move: the press paints the recorded column at the new offset",
     {Move{80, 5}, Scroll{39}, Press{}},
     {{2, 0, 39, 0}},
     true},
    {"x = -38 is still column 0", {Move{-38, 45}, Press{}}, {{0, 1, 0, 39}}, true},
    {"x = -39 is column -1: nothing is painted", {Move{-39, 45}, Press{}}, {}, true},
    {"x = 818 is column 20", {Move{818, 5}, Press{}}, {{20, 0, 780, 0}}, true},
    {"x = 819 is column 21: nothing is painted", {Move{819, 5}, Press{}}, {}, true},
    {"77.5 rounds to 78: column 2", {Move{77.5, 5}, Press{}}, {{2, 0, 78, 0}}, true},
    {"76.5 rounds to 76: column 1", {Move{76.5, 5}, Press{}}, {{1, 0, 39, 0}}, true},
    // A position between two pixels, as at 200 %: 77.5 + 39 = 116.5 rounds to 116, column 2; the
    // position rounded first would give 78 + 39 = 117, column 3.
    {"scrolled to 39, 77.5 gives 116.5, rounded to 116: column 2",
     {Scroll{39}, Move{77.5, 5}, Press{}},
     {{2, 0, 39, 0}},
     true},
    {"a press outside the map still starts painting",
     {Move{-39, 5}, Press{}, Move{5, 5}},
     {{0, 0, 0, 0}},
     true},
    {"any button paints; releasing one of two ends painting",
     {centre(3, 4), Press{winlayer::LeftButton}, Press{winlayer::RightButton},
      Release{winlayer::RightButton}, centre(4, 4)},
     {{3, 4, 117, 156}, {3, 4, 117, 156}},
     true},
    {"a release ends painting",
     {Press{winlayer::MiddleButton}, Release{winlayer::MiddleButton}, centre(2, 2)},
     {{0, 0, 0, 0}},
     true},
};

class PaintingHandlers : public Behaviour {
protected:
    // Runs the steps; returns whether any of them failed.
    bool run(const std::vector<Step>& steps) {
        bool failed = false;
        for (const Step& step : steps) {
            std::optional<std::string> error;
            if (const auto* move = std::get_if<Move>(&step))
                error = probe->move(move->x, move->y);
            else if (const auto* press = std::get_if<Press>(&step))
                error = probe->press(press->button);
            else if (const auto* release = std::get_if<Release>(&step))
                error = probe->release(release->button);
            else
                error = probe->scroll(true, std::get<Scroll>(step).x);
            // The handler has already run by this point, so a failure does not stop the steps
            // after it.
            failed = failed || error.has_value();
        }
        return failed;
    }
};

TEST_F(PaintingHandlers, EventSequencesPaintTheCellsThePointerEnters) {
    start(sandRows());
    for (const SequenceCase& c : kSequences) {
        SCOPED_TRACE(c.name);
        // Each case runs twice: with "5" to compare cells and draws, and with "x" only to learn
        // whether the label was read.
        for (const bool readable : {true, false}) {
            // Fresh state for each run.
            probe->map() = tilemap::TileMap();
            // Several cases end without a Release or with a scrolled view, and the first one
            // expects cell 0, 0 with no move before it. State left over from one run would change
            // the next.
            probe->scrollX() = probe->scrollY() = probe->cellX() = probe->cellY() = 0;
            probe->painting() = false;
            // Text that is no number makes every read of the label fail, which shows whether it
            // was read.
            palette->lblmSelectedTileIndex.setCaption(readable ? "5" : "x");
            drawn.clear();
            const bool failed = run(c.steps);
            if (!readable) {
                EXPECT_EQ(failed, c.readsLabel) << "whether the label was read";
                continue;
            }
            ASSERT_FALSE(failed);
            std::vector<Drawn> expectedDraws;
            tilemap::TileMap expectedMap;
            for (const Painted& p : c.painted) {
                expectedDraws.push_back({5, p.x, p.y});
                expectedMap.setCell(p.column, p.row, 5);
            }
            std::vector<Drawn> paintDraws;
            // A scroll may redraw the other tiles, so only 5s are kept. In the cases that scroll,
            // the scroll comes before the press, so it cannot draw a painted cell a second time.
            for (const Drawn& d : drawn)
                if (d.tile == 5)
                    paintDraws.push_back(d);
            EXPECT_EQ(paintDraws, expectedDraws);
            // Comparing the whole map also catches a cell that was changed without being drawn.
            EXPECT_EQ(tilemap::detail::toRows(probe->map()), tilemap::detail::toRows(expectedMap));
        }
    }
}

TEST_F(PaintingHandlers, ANewSelectionTakesEffectAtTheNextPaintedCell) {
    start(sandRows());
    palette->lblmSelectedTileIndex.setCaption("7");
    // There is no Release here, so painting is still on when the second run starts. Its first move
    // paints (3, 1) with the number the label has by then.
    ASSERT_FALSE(run({centre(1, 1), Press{}, centre(2, 1)}));
    palette->lblmSelectedTileIndex.setCaption("2");
    ASSERT_FALSE(run({centre(3, 1), Release{}}));
    EXPECT_EQ(probe->map().cell(1, 1), 7);
    EXPECT_EQ(probe->map().cell(2, 1), 7);
    EXPECT_EQ(probe->map().cell(3, 1), 2);
}

TEST_F(PaintingHandlers, AnOverflowLeavesTheHandlerAsAnError) {
    start(sandRows());
    // 1e12 is far beyond what a 32-bit integer holds. The failure must come back as the returned
    // error, with the recorded cell left at 0.
    const auto error = probe->move(1e12, 5);
    ASSERT_TRUE(error);
    EXPECT_EQ(probe->cellX(), 0);
}

// The expected count is the distance rounded up: from (5, 5) to (-5, -5) is about 14.14 pixels, so
// 15 points, and 195.03 gives 196.
TEST(PointerPath, StepsAtMostOnePixelApartAndEndsWhereThePointerIs) {
    const struct {
        winlayer::PointF from, to;
        std::size_t points;
    } cases[] = {{{0, 0}, {0.5, 0}, 1},
                 {{0, 0}, {1, 0}, 1},
                 {{0, 0}, {10, 0}, 10},
                 {{5, 5}, {-5, -5}, 15},
                 {{0, 0}, {195, 3.5}, 196}};
    for (const auto& c : cases) {
        const auto path = winlayer::pointerPath(c.from, c.to);
        ASSERT_EQ(path.size(), c.points);
        EXPECT_EQ(path.back(), c.to);
        // The path leaves out its starting point, so measuring begins at from; otherwise the first
        // gap would go unchecked.
        winlayer::PointF previous = c.from;
        for (const auto& point : path) {
            // The small margin allows for floating-point rounding in steps meant to be exactly one
            // pixel long.
            EXPECT_LE(std::hypot(point.x - previous.x, point.y - previous.y), 1.0 + 1e-9);
            previous = point;
        }
    }
}

} // namespace
