// SPDX-License-Identifier: MIT
#include "winlayer/win32/movehistory_p.h"

#include <algorithm>

namespace winlayer::detail {
namespace {

constexpr int kHistorySize = 64; // as many as the system keeps

// The history's entries up to and including the one at `screen` (at `time`, or the latest there
// when time is 0), newest first; empty when the system has no such entry.
std::vector<HistoryPoint> lookUp(POINT screen, DWORD time, int count) {
    MOUSEMOVEPOINT wanted{};
    // Asked for in the history's own 16-bit form.
    wanted.x = screen.x & 0xFFFF;
    wanted.y = screen.y & 0xFFFF;
    wanted.time = time;
    MOUSEMOVEPOINT found[kHistorySize]{};
    const int got = ::GetMouseMovePointsEx(sizeof(MOUSEMOVEPOINT), &wanted, found, count,
                                           GMMP_USE_DISPLAY_POINTS);
    std::vector<HistoryPoint> points;
    for (int index = 0; index < std::min(got, count); ++index)
        points.push_back({fromHistoryCoordinate(found[index].x),
                          fromHistoryCoordinate(found[index].y), found[index].time});
    // The first entry is the one asked for; anything else is no answer to trust.
    if (points.empty() || points.front().x != screen.x || points.front().y != screen.y ||
        (time != 0 && points.front().time != time))
        return {};
    return points;
}

} // namespace

int fromHistoryCoordinate(int value) {
    return value > 32767 ? value - 65536 : value;
}

std::vector<POINT> movesBetween(const std::vector<HistoryPoint>& newestFirst,
                                const HistoryPoint& earlier) {
    // The nearest match: if the pointer came back to the same place at the same millisecond,
    // the points skipped are still covered by the straight path between the others.
    const auto found =
        std::find(newestFirst.begin() + (newestFirst.empty() ? 0 : 1), newestFirst.end(), earlier);
    if (found == newestFirst.end())
        return {};
    std::vector<POINT> between;
    POINT previous{earlier.x, earlier.y};
    for (auto entry = std::make_reverse_iterator(found); entry != newestFirst.rend() - 1; ++entry) {
        if (entry->x == previous.x && entry->y == previous.y)
            continue;
        previous = {entry->x, entry->y};
        between.push_back(previous);
    }
    // The move delivered is not one of its own merged points.
    if (!between.empty() && between.back().x == newestFirst.front().x &&
        between.back().y == newestFirst.front().y)
        between.pop_back();
    return between;
}

void MoveHistory::press(POINT screen) {
    const std::vector<HistoryPoint> latest = lookUp(screen, 0, 1);
    mLast = latest.empty() ? std::nullopt : std::optional(latest.front());
}

std::vector<POINT> MoveHistory::merged(POINT screen, DWORD time) {
    const std::vector<HistoryPoint> recent = lookUp(screen, time, kHistorySize);
    std::vector<POINT> between;
    if (!recent.empty() && mLast)
        between = movesBetween(recent, *mLast);
    mLast = recent.empty() ? std::nullopt : std::optional(recent.front());
    return between;
}

} // namespace winlayer::detail
