// SPDX-License-Identifier: MIT
// Reading the merged moves of a drag back from the system's history of pointer positions.
#include "winlayer/win32/movehistory_p.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using winlayer::detail::HistoryPoint;

// Copies each POINT into a pair, keeping the order: a pair has the == that EXPECT_EQ needs and
// prints readably when a case fails, while POINT has neither.
std::vector<std::pair<int, int>> between(const std::vector<HistoryPoint>& newestFirst,
                                         const HistoryPoint& earlier) {
    std::vector<std::pair<int, int>> points;
    for (const POINT& point : winlayer::detail::movesBetween(newestFirst, earlier))
        points.emplace_back(point.x, point.y);
    return points;
}

TEST(MoveHistory, GivesTheMovesAfterTheEarlierOneOldestFirstAndNothingElse) {
    // x, y and time; an entry counts as the press only if all three agree. In the fourth case {10,
    // 10, 503} shares its place but not its time, so it is returned as a move.
    const HistoryPoint press{10, 10, 500};
    const struct {
        const char* name;
        // The front entry only marks the newest end and is not expected back. In the third case
        // both (12, 10) entries go, (11, 10) comes once, and (10, 10) at 501 goes as it repeats
        // the press's position.
        std::vector<HistoryPoint> history; // newest first, the delivered move first
        std::vector<std::pair<int, int>> expected;
    } cases[] = {
        {"the moves between, none from before the press",
         {{13, 11, 503}, {12, 11, 502}, {11, 10, 501}, press, {9, 9, 499}, {8, 8, 498}},
         {{11, 10}, {12, 11}}},
        {"nothing merged", {{11, 10, 501}, press, {9, 9, 499}}, {}},
        {"a position repeated, or the delivered one repeated, comes once",
         {{12, 10, 503}, {12, 10, 503}, {11, 10, 502}, {11, 10, 501}, {10, 10, 501}, press},
         {{11, 10}}},
        {"the same place earlier is not the press: the time tells them apart",
         {{12, 10, 504}, {10, 10, 503}, {11, 10, 502}, press, {10, 10, 400}},
         {{11, 10}, {10, 10}}},
        {"the press no longer in the history: nothing is known",
         {{13, 10, 503}, {12, 10, 502}, {11, 10, 501}},
         {}},
        {"an empty history", {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(between(c.history, press), c.expected) << c.name;
}

TEST(MoveHistory, NegativeCoordinatesComeBackFromTheirSixteenBitForm) {
    EXPECT_EQ(winlayer::detail::fromHistoryCoordinate(0), 0);
    EXPECT_EQ(winlayer::detail::fromHistoryCoordinate(32767), 32767);
    // From 32768 up the value stands for itself less 65536: 65535 gives -1, and 63616 gives -1920.
    EXPECT_EQ(winlayer::detail::fromHistoryCoordinate(65535), -1);
    EXPECT_EQ(winlayer::detail::fromHistoryCoordinate(65536 - 1920), -1920);
}

} // namespace
