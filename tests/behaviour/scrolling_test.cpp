// SPDX-License-Identifier: MIT
// The scroll-bar helper on the map window: ranges and maxima after the client size, clamps, the
// arrows, the thumb and the wheel.
#include "fixture.h"
#include "support/casename.h"

#include "map/geometry.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

using Scrolling = Behaviour;

TEST_F(Scrolling, LoadSetsTheRangesAndStepsBeforeTheWindowIsShown) {
    writeMap(crLf(patternRows()));
    createForms();
    ASSERT_FALSE(form->load());
    const Sorvane& helper = probe->sorvane();
    EXPECT_EQ(helper.setting(Sorvane::kHorizontalMinimum), 0);
    EXPECT_EQ(helper.setting(Sorvane::kHorizontalMaximum), 780);
    EXPECT_EQ(helper.setting(Sorvane::kVerticalMinimum), 0);
    EXPECT_EQ(helper.setting(Sorvane::kVerticalMaximum), 780);
    EXPECT_EQ(helper.setting(Sorvane::kHorizontalStep), 39);
    EXPECT_EQ(helper.setting(Sorvane::kVerticalStep), 39);
    EXPECT_TRUE(driver::scrollBar(*form, true).shown);
    EXPECT_TRUE(driver::scrollBar(*form, false).shown);
    EXPECT_FALSE(driver::isShown(*form));
}

struct MaximaCase {
    int width, height;        // the client area
    int horizontal, vertical; // the maxima
};

void PrintTo(const MaximaCase& c, std::ostream* out) {
    *out << c.width << "x" << c.height;
}

class ScrollMaxima : public Behaviour, public testing::WithParamInterface<MaximaCase> {};

// The maxima follow the client size, in the helper and on the bars; scrolled to the end and then
// resized, the view is clamped to the new end and shows the map from there.
TEST_P(ScrollMaxima, FollowTheClientAndClampTheView) {
    start();
    EXPECT_EQ(form->resizes, 1);
    // The first resize, at start-up, replaces the 780s with the values for 435 x 389.
    EXPECT_EQ(probe->sorvane().setting(Sorvane::kHorizontalMaximum), 345);
    EXPECT_EQ(probe->sorvane().setting(Sorvane::kVerticalMaximum), 391);
    driver::scrollLines(*form, true, 25);
    driver::scrollLines(*form, false, 25);
    EXPECT_EQ(probe->scrollX(), 345);
    EXPECT_EQ(probe->scrollY(), 391);
    const MaximaCase c = GetParam();
    driver::resizeClient(*form, c.width, c.height);
    ASSERT_EQ(form->clientWidth(), c.width);
    ASSERT_EQ(form->clientHeight(), c.height);
    // The same size again raises no Resize.
    EXPECT_EQ(form->resizes, c.width == 435 && c.height == 389 ? 1 : 2);
    EXPECT_EQ(probe->sorvane().setting(Sorvane::kHorizontalMaximum), c.horizontal);
    EXPECT_EQ(probe->sorvane().setting(Sorvane::kVerticalMaximum), c.vertical);
    for (const bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal ? "horizontal bar" : "vertical bar");
        const int maximum = horizontal ? c.horizontal : c.vertical;
        const driver::Bar bar = driver::scrollBar(*form, horizontal);
        EXPECT_TRUE(bar.shown);
        EXPECT_EQ(bar.maximum, maximum);
        EXPECT_EQ(bar.enabled, maximum > 0);
    }
    const int32_t sx = std::min(345, c.horizontal);
    const int32_t sy = std::min(391, c.vertical);
    EXPECT_EQ(probe->scrollX(), sx);
    EXPECT_EQ(probe->scrollY(), sy);
    // The cell at the view's top-left corner, and one further in.
    for (const auto& [dc, dr] : {std::pair{0, 0}, std::pair{2, 1}}) {
        const int column = sx / kTile + dc;
        const int row = sy / kTile + dr;
        EXPECT_TRUE(shows(patternTile(column, row), kTile * column - sx, kTile * row - sy))
            << "column " << column << ", row " << row;
    }
    // The page follows the new client size too: a click in the trough moves the view by what it
    // shows, never past map the user has not seen (as a page kept from 435 x 389 would in a
    // smaller window).
    for (const bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal ? "horizontal page" : "vertical page");
        const int page = horizontal ? c.width : c.height;
        if (driver::scrollBar(*form, horizontal).enabled) {
            EXPECT_EQ(driver::scrollBar(*form, horizontal).page, page);
        }
        driver::scrollPages(*form, horizontal, -1);
        const int32_t expected = std::max(0, (horizontal ? sx : sy) - page);
        EXPECT_EQ(horizontal ? probe->scrollX() : probe->scrollY(), expected);
        EXPECT_EQ(driver::scrollBar(*form, horizontal).position, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ScrollMaxima,
                         testing::Values(MaximaCase{435, 389, 345, 391},
                                         MaximaCase{400, 300, 380, 480},
                                         MaximaCase{600, 500, 180, 280},
                                         MaximaCase{300, 200, 480, 580}, MaximaCase{779, 780, 1, 0},
                                         MaximaCase{780, 779, 0, 1}, MaximaCase{800, 800, 0, 0},
                                         MaximaCase{819, 819, 0, 0}));

TEST_F(Scrolling, ResizingKeepsTheOffsetsWhileTheyFitAndClampsThroughTheScrollEvent) {
    start();
    driver::scrollTo(*form, true, 100);
    driver::scrollTo(*form, false, 50);
    ASSERT_EQ(probe->scrollX(), 100);
    ASSERT_EQ(probe->scrollY(), 50);

    driver::resizeClient(*form, 500, 400); // maxima 280 and 380: both offsets still fit
    EXPECT_EQ(probe->scrollX(), 100);
    EXPECT_EQ(probe->scrollY(), 50);

    driver::resizeClient(*form, 700, 400); // maximum 80: the helper clamps and reports it
    EXPECT_EQ(probe->scrollX(), 80);
    EXPECT_EQ(probe->scrollY(), 50);
    EXPECT_TRUE(shows(patternTile(3, 2), kTile * 3 - 80, kTile * 2 - 50));
}

TEST_F(Scrolling, AClampReportNeverUndoesAScrollThatCameAfterIt) {
    start();
    driver::scrollTo(*form, true, 345);
    ASSERT_EQ(probe->scrollX(), 345);
    // One batch from the window system: the window widened (maximum 66, so the position is
    // clamped and the clamp's report queued), then the wheel turned left before that report.
    driver::resizeClient(*form, 714, 389, false);
    ASSERT_EQ(form->clientWidth(), 714);
    driver::wheel(*form, driver::Wheel::Sideways, 1);
    EXPECT_EQ(probe->scrollX(), 0);
    EXPECT_EQ(driver::scrollBar(*form, true).position, 0);
    EXPECT_EQ(driver::scrollBar(*form, true).maximum, 66);
    EXPECT_TRUE(shows(patternTile(0, 0), 0, 0));
}

// After a storm: each bar's maximum follows the client size, its thumb is at the offset, and the
// view is drawn from that offset.
testing::AssertionResult
inAgreement(const Form1& form, Form1Probe& probe,
            const std::function<testing::AssertionResult(int32_t, int, int)>& shows) {
    const int32_t offsets[2] = {probe.scrollX(), probe.scrollY()};
    const double sizes[2] = {form.clientWidth(), form.clientHeight()};
    for (const bool horizontal : {true, false}) {
        const driver::Bar bar = driver::scrollBar(form, horizontal);
        const int32_t offset = offsets[horizontal ? 0 : 1];
        const int maximum = std::max(0, 780 - static_cast<int>(sizes[horizontal ? 0 : 1]));
        if (bar.maximum != maximum || bar.position != offset || offset > maximum)
            return testing::AssertionFailure()
                   << (horizontal ? "horizontal" : "vertical") << " bar at " << bar.position
                   << " of " << bar.maximum << ", offset " << offset << ", client " << sizes[0]
                   << " x " << sizes[1];
    }
    return shows(patternTile(offsets[0] / kTile, offsets[1] / kTile), -(offsets[0] % kTile),
                 -(offsets[1] % kTile));
}

// 1,000 resizes, some of them in one batch with the clamps they queue, and runs of arrow clicks
// such as a held arrow repeats, both ways on both axes, into the ends and out of them.
TEST_F(Scrolling, ResizeAndArrowStormsKeepTheViewAndTheBarsInAgreement) {
    start();
    const auto showsTile = [this](int32_t tile, int x, int y) { return shows(tile, x, y); };
    for (int step = 0; step < 1000; ++step) {
        driver::resizeClient(*form, 200 + step * 37 % 700, 150 + step * 53 % 750, step % 4 == 0);
        if (step % 10 == 0)
            driver::scrollLines(*form, step % 20 == 0, step % 40 < 20 ? 12 : -7);
        if (step % 50 == 49) {
            driver::settle();
            ASSERT_TRUE(inAgreement(*form, *probe, showsTile)) << "after step " << step;
        }
    }
}

TEST_F(Scrolling, AScrollStoresTheOffsetAndRedrawsFromIt) {
    start();
    drawn.clear();
    EXPECT_FALSE(probe->scroll(true, 100));
    EXPECT_EQ(probe->scrollX(), 100);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), (Drawn{patternTile(2, 0), -22, 0})); // column 2 is the leftmost tile
}

TEST_F(Scrolling, TheOffsetIsKeptWhenTheDrawingFails) {
    std::vector<std::string> rows = patternRows();
    rows[0][20] = ' ';
    start(rows);
    EXPECT_TRUE(probe->scroll(true, 780));
    EXPECT_EQ(probe->scrollX(), 780);
}

TEST_F(Scrolling, ARightArrowClickMovesTheViewByOneTile) {
    start();
    driver::scrollLines(*form, true, 1);
    EXPECT_EQ(probe->scrollX(), 39);
    for (int row = 0; row < 9; ++row)
        EXPECT_TRUE(shows(patternTile(1, row), 0, kTile * row)) << "row " << row;
}

struct WheelCase {
    const char* name;
    driver::Wheel kind;
    int notches;
    int32_t x, y; // the offsets after the turn, from (117, 117)
};

void PrintTo(const WheelCase& c, std::ostream* out) {
    *out << c.name;
}

class Wheel : public Behaviour, public testing::WithParamInterface<WheelCase> {};

// Three lines of 39 pixels a notch (the system's setting, 3 by default).
TEST_P(Wheel, ScrollsThreeStepsANotch) {
    start();
    driver::scrollTo(*form, true, 117);
    driver::scrollTo(*form, false, 117);
    const WheelCase& c = GetParam();
    driver::wheel(*form, c.kind, c.notches);
    EXPECT_EQ(probe->scrollX(), c.x);
    EXPECT_EQ(probe->scrollY(), c.y);
    EXPECT_TRUE(shows(patternTile(c.x / kTile, c.y / kTile), 0, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Wheel,
    testing::Values(WheelCase{"towards the user: down", driver::Wheel::Vertical, -1, 117, 234},
                    WheelCase{"away: up, stopping at the top", driver::Wheel::Vertical, 2, 117, 0},
                    WheelCase{"with Shift: right", driver::Wheel::Shifted, -1, 234, 117},
                    WheelCase{"with Shift, away: left", driver::Wheel::Shifted, 1, 0, 117},
                    WheelCase{"tilted right", driver::Wheel::Sideways, -1, 234, 117},
                    WheelCase{"tilted left", driver::Wheel::Sideways, 1, 0, 117}),
    [](const auto& test) { return tilemap::test::caseName(test.param.name); });

TEST_F(Scrolling, AnUnknownSettingIsAnError) {
    start();
    EXPECT_THROW(probe->sorvane().setSetting(0x68030003, 1), std::invalid_argument);
    EXPECT_THROW(probe->sorvane().setting(0x6803000A), std::invalid_argument);
}

} // namespace
