// SPDX-License-Identifier: MIT
#include "fixture.h"

#include "winlayer/pointerpath.h"

#include <QAbstractButton>
#include <QWindow>

#include <cmath>
#include <variant>

namespace {

// Client coordinates, as doubles because the cases include halves such as 77.5 to pin down the
// rounding.
struct Move {
    double x, y;
};
struct Press {
    int button = winlayer::LeftButton;
};
struct Release {
    int button = winlayer::LeftButton;
};
// A horizontal offset only: run() passes true for the axis, and no case needs the vertical one.
struct Scroll {
    int32_t x;
};
using Step = std::variant<Move, Press, Release, Scroll>;

// A painted cell and where its picture went.
struct Painted {
    // The cell counts from 0; x and y are the picture's top left corner in the client area, 39
    // times the cell less the offset. Column 2 at offset 100 gives 78 - 100 = -22.
    int32_t column, row, x, y;
};

struct PaintCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<Painted> painted; // in order
    // Whether the steps read the selected tile's label at all. This can be true with nothing
    // painted: a press at column -1 reads the label first.
    bool readsLabel;
};

// The middle of a cell at offsets (0, 0).
Move into(int column, int row) {
    // Pixel 19 is the middle of a cell's pixels 0 to 38. Cell (3, 4) gives (136, 175).
    return {39.0 * column + 19, 39.0 * row + 19};
}

// '@' stands for tile 0 and the letters after it for the next tiles, so 'G' is 7. Cells painted
// with 5 or 7 therefore stand out from this map.
std::vector<std::string> sandRows() {
    return std::vector<std::string>(21, std::string(21, '@'));
}

// Columns follow from rounding x, ties going to the even number, adding the offset and dividing by
// 39 with the fraction dropped. So 77.5 becomes 78, column 2, but 76.5 becomes 76, column 1; at
// offset 100, x = 10 gives 110, column 2. Dropping the fraction is also why -38 is still column 0
// and -39 is the first x in column -1.
const PaintCase kCases[] = {
    {"a press before any move paints cell 0, 0", {Press{}}, {{0, 0, 0, 0}}, true},
    {"moves inside the pressed cell paint nothing more; a second press paints again",
     {into(3, 4), Press{}, Move{3 * 39 + 1, 4 * 39 + 37}, Move{3 * 39 + 38, 4 * 39}, Press{}},
     {{3, 4, 117, 156}, {3, 4, 117, 156}},
     true},
    {"a change of the row alone paints",
     {into(3, 4), Press{}, into(3, 5)},
     {{3, 4, 117, 156}, {3, 5, 117, 195}},
     true},
    {"a change of the column alone paints",
     {into(3, 4), Press{}, into(4, 4)},
     {{3, 4, 117, 156}, {4, 4, 156, 156}},
     true},
    {"leaving a cell and coming back paints it again",
     {into(3, 4), Press{}, into(4, 4), into(3, 4)},
     {{3, 4, 117, 156}, {4, 4, 156, 156}, {3, 4, 117, 156}},
     true},
    {"moves while idle only record the cell", {into(1, 1), into(5, 5), into(8, 2)}, {}, false},
    {"a press paints the cell recorded by the last move",
     {into(1, 1), into(8, 2), Press{}},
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
    {"a press outside the map still starts painting",
     {Move{-39, 5}, Press{}, Move{5, 5}},
     {{0, 0, 0, 0}},
     true},
    {"any button paints; releasing one of two ends painting",
     {into(3, 4), Press{winlayer::LeftButton}, Press{winlayer::RightButton},
      Release{winlayer::RightButton}, into(4, 4)},
     {{3, 4, 117, 156}, {3, 4, 117, 156}},
     true},
    {"a release ends painting",
     {Press{winlayer::MiddleButton}, Release{winlayer::MiddleButton}, into(2, 2)},
     {{0, 0, 0, 0}},
     true},
};

// Calls the form's handlers directly through the probe, without Qt events, so a case can give
// fractions and positions outside the client area.
class PaintingTest : public WindowTest {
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
            // A failed step does not end the run. With an unreadable label a press fails, and the
            // moves and releases after it are still sent.
            failed = failed || error.has_value();
        }
        return failed;
    }
};

TEST_F(PaintingTest, EventSequencesPaintTheCellsThePointerEnters) {
    start(sandRows());
    for (const PaintCase& c : kCases) {
        SCOPED_TRACE(c.name);
        for (const bool readable : {true, false}) {
            // Fresh state for each run.
            probe->map() = tilemap::TileMap();
            // The cases count on offset 0 and recorded cell (0, 0): the first one presses without
            // any move and must paint exactly that cell.
            probe->scrollX() = probe->scrollY() = probe->cellX() = probe->cellY() = 0;
            probe->painting() = false;
            // Text that is no number makes every read of the label fail, which shows whether it was
            // read.
            palette->lblmSelectedTileIndex.setCaption(readable ? "5" : "x");
            // Cleared last, just before the steps, so that no earlier drawing is counted.
            drawn.clear();
            const bool failed = run(c.steps);
            if (!readable) {
                // The unreadable pass checks only this; the map and the drawing are compared in
                // the readable pass.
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
            // A scroll redraws the view, so other tiles are recorded too. Keeping only tile 5
            // leaves the painted ones, since in these cases each scroll comes before the first
            // press and no 5 is on the map yet.
            std::vector<Drawn> paintDraws;
            for (const Drawn& d : drawn)
                if (d.tile == 5)
                    paintDraws.push_back(d);
            EXPECT_EQ(paintDraws, expectedDraws);
            // The whole map is compared, so a cell painted by mistake shows up even if its drawing
            // was missed.
            EXPECT_EQ(probe->map().toRows(), expectedMap.toRows());
        }
    }
}

TEST_F(PaintingTest, ANewSelectionTakesEffectAtTheNextPaintedCell) {
    start(sandRows());
    palette->lblmSelectedTileIndex.setCaption("7");
    ASSERT_FALSE(run({into(1, 1), Press{}, into(2, 1)}));
    palette->lblmSelectedTileIndex.setCaption("2");
    // Painting is still on from the first run, so this move paints without a new press. The label
    // is read for each painted cell, not once at the press.
    ASSERT_FALSE(run({into(3, 1), Release{}}));
    EXPECT_EQ(probe->map().cell(1, 1), 7);
    EXPECT_EQ(probe->map().cell(2, 1), 7);
    EXPECT_EQ(probe->map().cell(3, 1), 2);
}

TEST_F(PaintingTest, AnOverflowLeavesTheHandlerAsAnError) {
    start(sandRows());
    // 1e12 is far beyond the largest int32_t, 2147483647. The error must come before the cell is
    // recorded, so cellX keeps its 0.
    const auto error = probe->move(1e12, 5);
    ASSERT_TRUE(error);
    EXPECT_EQ(probe->cellX(), 0);
}

TEST(PointerPath, StepsAtMostOnePixelApartAndEndsWhereThePointerIs) {
    const struct {
        winlayer::PointF from, to;
        std::size_t points;
    } cases[] = {{{0, 0}, {0.5, 0}, 1},
                 {{0, 0}, {1, 0}, 1},
                 {{0, 0}, {10, 0}, 10},
                 {{5, 5}, {-5, -5}, 15},
                 {{0, 0}, {195, 3.5}, 196}};
    // The path leaves out the start and includes the end, and its length is the distance rounded
    // up, at least 1 here: from (5, 5) to (-5, -5) is about 14.14, so 15 points; 195 across and
    // 3.5 down is about 195.03, so 196.
    for (const auto& c : cases) {
        const auto path = winlayer::pointerPath(c.from, c.to);
        ASSERT_EQ(path.size(), c.points);
        EXPECT_EQ(path.back(), c.to);
        winlayer::PointF previous = c.from;
        for (const auto& point : path) {
            // The margin allows for rounding in the interpolated points.
            EXPECT_LE(std::hypot(point.x - previous.x, point.y - previous.y), 1.0 + 1e-9);
            previous = point;
        }
    }
}

// A drag through the real window, as the platform delivers it.
class DragTest : public PaintingTest {
protected:
    // A failed ASSERT can end a test in the middle of a drag. The button is released here, before
    // the base class tears down, so that it does not stay pressed for the next test.
    void TearDown() override {
        if (mHeld)
            QTest::mouseRelease(mWindow, Qt::LeftButton, {}, mLast);
        PaintingTest::TearDown();
    }
    static QPoint centre(int column, int row) { return {39 * column + 19, 39 * row + 19}; }
    // press() and release() act at the point stored here, so a test moves before it presses.
    void moveTo(QPoint point) {
        QTest::mouseMove(mWindow, point);
        mLast = point;
    }
    void press() {
        QTest::mousePress(mWindow, Qt::LeftButton, {}, mLast);
        mHeld = true;
    }
    void release() {
        QTest::mouseRelease(mWindow, Qt::LeftButton, {}, mLast);
        mHeld = false;
    }

    // Not owned. Each dragging test sets it after start(), because the window handle exists only
    // once the native window has been created.
    QWindow* mWindow = nullptr;
    QPoint mLast;
    bool mHeld = false;
};

TEST_F(DragTest, ADragPaintsEveryCellItCrossesEvenInOneJump) {
    start(sandRows());
    QAbstractButton* water = buttonWidget(palette->abtnmTile(7));
    QTest::mouseClick(water, Qt::LeftButton, {}, water->rect().center());
    ASSERT_EQ(palette->lblmSelectedTileIndex.caption(), "7");

    mWindow = winlayer::qt::window(*form)->windowHandle();
    moveTo(centre(1, 1));
    press();
    moveTo(centre(2, 1));
    moveTo(centre(2, 2));
    moveTo(centre(7, 2)); // one report five cells further on
    release();
    // The button is up by now, so cells (8, 2) and (9, 2) must stay tile 0; both are checked
    // below.
    moveTo(centre(9, 2));

    const QImage shown = shownClient();
    const std::vector<std::pair<int, int>> water_cells = {{1, 1}, {2, 1}, {2, 2}, {3, 2},
                                                          {4, 2}, {5, 2}, {6, 2}, {7, 2}};
    for (const auto& [column, row] : water_cells) {
        EXPECT_EQ(probe->map().cell(column, row), 7) << column << ", " << row;
        EXPECT_TRUE(showsPicture(shown, 39 * column, 39 * row, tileImage(7)))
            << column << ", " << row;
    }
    for (const auto& [column, row] :
         std::vector<std::pair<int, int>>{{0, 1}, {3, 1}, {1, 2}, {8, 2}, {9, 2}, {7, 3}}) {
        EXPECT_EQ(probe->map().cell(column, row), 0) << column << ", " << row;
        EXPECT_TRUE(showsPicture(shown, 39 * column, 39 * row, tileImage(0)))
            << column << ", " << row;
    }
}

// Also run on the xcb platform under Xvfb (tests/e2e), which turns merging on while the
// application is constructed.
TEST_F(DragTest, PointerMovesAreNeverMerged) {
    start(sandRows());
    EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents));
    EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_CompressTabletEvents));
}

TEST_F(DragTest, PaintingOverABadCellBringsBackTheWholeView) {
    std::vector<std::string> rows = sandRows();
    // Column 3 is drawn before column 6, so this bad cell keeps the 7 at (6, 6) from being drawn.
    rows[2][3] = 'a';
    rows[6][6] = 'G';
    start(rows);
    ASSERT_EQ(recorder.errors().size(), 1u);
    // Drawing stopped at the bad cell: the tiles after it in drawing order show background.
    EXPECT_FALSE(showsPicture(shownClient(), 39 * 6, 39 * 6, tileImage(7)));

    mWindow = winlayer::qt::window(*form)->windowHandle();
    moveTo(centre(3, 2));
    press();
    release();
    EXPECT_EQ(probe->map().cell(3, 2), 0);
    const QImage shown = shownClient();
    EXPECT_TRUE(showsPicture(shown, 39 * 3, 39 * 2, tileImage(0)));
    // This cell was not painted over. It can show its 7 only if the press redrew the whole view
    // and not just cell (3, 2).
    EXPECT_TRUE(showsPicture(shown, 39 * 6, 39 * 6, tileImage(7)));
    EXPECT_EQ(recorder.errors().size(), 1u);
}

} // namespace
