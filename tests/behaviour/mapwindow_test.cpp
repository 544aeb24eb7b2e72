// SPDX-License-Identifier: MIT
// The map window's view: which tiles are drawn where, what shows beyond the map, repainting, and
// a cell that is no tile.
#include "fixture.h"

namespace {

using MapWindow = Behaviour;

std::vector<Drawn> expectedDraws(int32_t firstColumn, int32_t lastColumn, int32_t firstRow,
                                 int32_t lastRow, int32_t sx, int32_t sy) {
    std::vector<Drawn> draws;
    for (int32_t column = firstColumn; column <= lastColumn; ++column)
        for (int32_t row = firstRow; row <= lastRow; ++row)
            draws.push_back({patternTile(column, row), 39 * column - sx, 39 * row - sy});
    return draws;
}

struct DrawCase {
    int width, height, sx, sy;
    int firstColumn, lastColumn, firstRow, lastRow;
};

TEST_F(MapWindow, DrawMapDrawsTheVisibleTilesColumnByColumn) {
    start();
    const DrawCase cases[] = {
        {435, 389, 0, 0, 0, 12, 0, 10}, // the start-up view: 143 tiles
        {400, 300, 0, 0, 0, 11, 0, 8},
        {400, 300, 380, 0, 9, 20, 0, 8}, // column 9 at x = -29, column 20 just outside at x = 400
        {900, 900, 0, 0, 0, 20, 0, 20},  // the whole map
        {435, 389, 780, 780, 20, 20, 20, 20},
        {435, 389, 819, 0, 21, 20, 0, 10}, // nothing at all
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " at (" << c.sx << ", " << c.sy << ")");
        driver::resizeClient(*form, c.width, c.height);
        ASSERT_EQ(form->clientWidth(), c.width);
        ASSERT_EQ(form->clientHeight(), c.height);
        probe->scrollX() = c.sx;
        probe->scrollY() = c.sy;
        drawn.clear();
        EXPECT_FALSE(probe->drawMap());
        EXPECT_EQ(drawn,
                  expectedDraws(c.firstColumn, c.lastColumn, c.firstRow, c.lastRow, c.sx, c.sy));
    }
}

TEST_F(MapWindow, ShowsTheTilePicturesAndTheBackgroundBeyondTheMap) {
    start();
    driver::resizeClient(*form, 900, 900);
    ASSERT_EQ(form->clientWidth(), 900);
    for (int column = 0; column <= 20; ++column)
        for (int row = 0; row <= 20; ++row)
            ASSERT_TRUE(shows(patternTile(column, row), kTile * column, kTile * row))
                << "cell " << column << ", " << row;
    const uint32_t background = driver::background(*form);
    for (const auto& [x, y] : {std::pair{819, 0}, {899, 899}, {0, 819}, {850, 400}})
        EXPECT_EQ(shownPixel(x, y), background) << x << ", " << y;
}

TEST_F(MapWindow, WhatAWiderClientTakesInShowsBackgroundNotWhatWasDrawnBesideIt) {
    std::vector<std::string> rows = patternRows();
    rows[0][2] = 'a'; // drawing from column 0 stops at column 2
    start(rows);
    driver::resizeClient(*form, 900, 900);
    driver::resizeClient(*form, 435, 389);
    // Scrolled right, column 20 is drawn just past the right edge (x = 435); scrolled back, the
    // drawing stops before it again.
    probe->scroll(true, 345);
    probe->scroll(true, 0);
    driver::resizeClient(*form, 500, 389);
    const uint32_t background = driver::background(*form);
    for (const auto& [x, y] : {std::pair{435, 0}, {450, 20}, {473, 388}, {499, 200}})
        EXPECT_EQ(shownPixel(x, y), background) << x << ", " << y;
}

TEST_F(MapWindow, RepaintsFromTheMapWhenAskedToPaint) {
    start();
    probe->map().setCell(0, 0, 7);
    driver::update(*form);
    EXPECT_TRUE(shows(7, 0, 0));
}

// What the drawing benchmarks' ShowClient measures: the framebuffer put on the window as it is,
// never through the form's Paint, then or later from the event loop.
TEST_F(MapWindow, ShowingTheWholeFramebufferRunsNoPaint) {
    start();
    driver::settle();
    drawn.clear();
    driver::showFramebuffer(*form);
    driver::settle();
    EXPECT_TRUE(drawn.empty()) << drawn.size() << " pictures drawn";
}

TEST_F(MapWindow, ACellThatIsNoTileIsReportedOnceAndTheProgramGoesOn) {
    std::vector<std::string> rows = patternRows();
    rows[2][3] = 'a'; // column 4, row 3 as a user counts: the value 33
    start(rows);
    driver::repaint(*form);
    driver::repaint(*form);
    driver::settle();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors.front().severity, winlayer::Severity::Notice);
    EXPECT_NE(errors.front().text.find("column 4, row 3"), std::string::npos)
        << errors.front().text;
    EXPECT_NE(errors.front().text.find("33"), std::string::npos) << errors.front().text;

    // Drawing stops at the cell: columns 0 to 2 and the two cells above it were drawn.
    drawn.clear();
    EXPECT_TRUE(probe->drawMap());
    EXPECT_EQ(drawn.size(), 3u * 11u + 2u);
    EXPECT_TRUE(driver::isShown(*form));
}

} // namespace
