// SPDX-License-Identifier: MIT
#include "fixture.h"

#include <QScrollBar>
#include <QWheelEvent>

namespace {

using ScrollingTest = WindowTest;

TEST_F(ScrollingTest, LoadSetsTheRangesAndStepsBeforeTheWindowIsShown) {
    writeMap(crLf(patternRows()));
    createForms();
    ASSERT_FALSE(form->load());
    const Sorvane& helper = probe->sorvane();
    EXPECT_EQ(helper.setting(Sorvane::kHorizontalMinimum), 0);
    // 780 is 20 * 39, the left edge of the last of 21 columns: the range before a client size has
    // been taken into account.
    EXPECT_EQ(helper.setting(Sorvane::kHorizontalMaximum), 780);
    EXPECT_EQ(helper.setting(Sorvane::kVerticalMinimum), 0);
    EXPECT_EQ(helper.setting(Sorvane::kVerticalMaximum), 780);
    EXPECT_EQ(helper.setting(Sorvane::kHorizontalStep), 39);
    EXPECT_EQ(helper.setting(Sorvane::kVerticalStep), 39);
    // The helper's stored setting and the real Qt bar are separate values; both must have the
    // step.
    EXPECT_EQ(horizontalBar(helper)->singleStep(), 39);
    EXPECT_FALSE(winlayer::qt::window(*form)->isVisible());
}

TEST_F(ScrollingTest, TheMaximaFollowTheClientSize) {
    start();
    // The first resize, at start-up, replaces the 780s with the values for 435 x 389.
    EXPECT_EQ(probe->sorvane().setting(Sorvane::kHorizontalMaximum), 345);
    EXPECT_EQ(probe->sorvane().setting(Sorvane::kVerticalMaximum), 391);
    // Each maximum is 780 less the client size, and never below 0: width 400 gives 380, height 300
    // gives 480, and 800 gives 0. The sizes 779 and 780 lie on either side of the point where
    // scrolling ends.
    const struct {
        int width, height, horizontal, vertical;
    } cases[] = {{400, 300, 380, 480},
                 {779, 780, 1, 0},
                 {780, 779, 0, 1},
                 {800, 800, 0, 0},
                 {435, 389, 345, 391}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        resizeClient(c.width, c.height);
        EXPECT_EQ(probe->sorvane().setting(Sorvane::kHorizontalMaximum), c.horizontal);
        EXPECT_EQ(probe->sorvane().setting(Sorvane::kVerticalMaximum), c.vertical);
        EXPECT_EQ(horizontalBar(probe->sorvane())->maximum(), c.horizontal);
        EXPECT_EQ(verticalBar(probe->sorvane())->maximum(), c.vertical);
        EXPECT_EQ(horizontalBar(probe->sorvane())->isEnabled(), c.horizontal > 0);
    }
}

TEST_F(ScrollingTest, ResizingKeepsTheOffsetsWhileTheyFitAndClampsThroughTheScrollEvent) {
    start();
    // Set on the bar, not on the form, so that the offsets checked next have come through the
    // scroll event.
    horizontalBar(probe->sorvane())->setValue(100);
    verticalBar(probe->sorvane())->setValue(50);
    ASSERT_EQ(probe->scrollX(), 100);
    ASSERT_EQ(probe->scrollY(), 50);

    resizeClient(500, 400); // maxima 280 and 380: both offsets still fit
    EXPECT_EQ(probe->scrollX(), 100);
    EXPECT_EQ(probe->scrollY(), 50);

    resizeClient(700, 400); // maximum 80: the helper clamps and reports it
    QCoreApplication::processEvents();
    EXPECT_EQ(probe->scrollX(), 80);
    EXPECT_EQ(probe->scrollY(), 50);
    // The view must also be redrawn at the clamped offset: cell (3, 2) now starts at x = 117 - 80
    // = 37, y = 78 - 50 = 28.
    EXPECT_TRUE(
        showsPicture(shownClient(), 39 * 3 - 80, 39 * 2 - 50, tileImage(patternTile(3, 2))));
}

TEST_F(ScrollingTest, AClampReportNeverUndoesAScrollThatCameAfterIt) {
    start();
    QScrollBar* bar = horizontalBar(probe->sorvane());
    bar->setValue(345);
    ASSERT_EQ(probe->scrollX(), 345);

    // One batch from the window system: the window widened (maximum 66, so the position is
    // clamped and the clamp's report queued), then the wheel turned left before that report.
    const QSize outside =
        winlayer::qt::window(*form)->size() - winlayer::qt::clientArea(*form)->size();
    // Resized directly, because resizeClient() processes events and would deliver the clamp's
    // report before the wheel turns, losing the order under test.
    winlayer::qt::window(*form)->resize(QSize(714, 389) + outside);
    ASSERT_EQ(winlayer::qt::clientArea(*form)->width(), 714);
    QWidget* client = winlayer::qt::clientArea(*form);
    const QPointF at(100, 100);
    // One notch to the left. At three steps of 39 it asks for 117, more than the 66 left, so the
    // bar stops at 0.
    QWheelEvent wheel(at, client->mapToGlobal(at), {}, QPoint(120, 0), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(client, &wheel);
    QCoreApplication::processEvents();

    EXPECT_EQ(bar->value(), 0);
    // If the late report were taken at its old value, the form would go back to 66 while the bar
    // stands at 0.
    EXPECT_EQ(probe->scrollX(), 0);
    EXPECT_TRUE(showsPicture(shownClient(), 0, 0, tileImage(patternTile(0, 0))));
}

TEST_F(ScrollingTest, AScrollStoresTheOffsetAndRedrawsFromIt) {
    start();
    // Without this, front() would be a tile drawn at the start.
    drawn.clear();
    EXPECT_FALSE(probe->scroll(true, 100));
    EXPECT_EQ(probe->scrollX(), 100);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), (Drawn{patternTile(2, 0), -22, 0})); // column 2 is the leftmost tile
}

TEST_F(ScrollingTest, TheOffsetIsKeptWhenTheDrawingFails) {
    std::vector<std::string> rows = patternRows();
    // Column 20 is out of view at offset 0, so the bad cell is met only once the view is scrolled
    // to it.
    rows[0][20] = ' ';
    start(rows);
    // Goes straight to the handler, past the bar and its maximum of 345. Offset 780 puts column 20
    // at the left edge.
    EXPECT_TRUE(probe->scroll(true, 780));
    EXPECT_EQ(probe->scrollX(), 780);
}

TEST_F(ScrollingTest, ARightArrowClickMovesTheViewByOneTile) {
    start();
    QScrollBar* bar = horizontalBar(probe->sorvane());
    // Takes the arrow to be a square as high as the bar, so half the height in from the right end
    // is its middle.
    const int arrow = bar->height() / 2;
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - arrow, arrow));
    EXPECT_EQ(probe->scrollX(), 39);
    const QImage shown = shownClient();
    // Nine whole rows, 351 pixels, fit into the height of 389.
    for (int row = 0; row < 9; ++row)
        EXPECT_TRUE(showsPicture(shown, 0, 39 * row, tileImage(patternTile(1, row))))
            << "row " << row;
}

TEST_F(ScrollingTest, TheWheelScrollsVerticallyAndWithShiftHorizontally) {
    start();
    QWidget* client = winlayer::qt::clientArea(*form);
    const QPointF at(100, 100);
    const auto turn = [&](Qt::KeyboardModifiers modifiers) {
        // One notch towards the user, which scrolls by three steps, 117 pixels. Shift sends the
        // same vertical turn to the horizontal bar.
        QWheelEvent wheel(at, client->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        // sendEvent() returns after the event has been handled, so the offsets can be checked at
        // once.
        QCoreApplication::sendEvent(client, &wheel);
    };
    turn(Qt::NoModifier);
    EXPECT_EQ(probe->scrollY(), 3 * 39);
    turn(Qt::ShiftModifier);
    EXPECT_EQ(probe->scrollX(), 3 * 39);
}

TEST_F(ScrollingTest, AnUnknownSettingIsAnError) {
    start();
    // Writing and reading must each refuse a number that is no setting.
    EXPECT_THROW(probe->sorvane().setSetting(0x68030003, 1), std::invalid_argument);
    EXPECT_THROW(probe->sorvane().setting(0x6803000A), std::invalid_argument);
}

} // namespace
