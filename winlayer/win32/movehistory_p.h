// SPDX-License-Identifier: MIT
// The pointer positions the system merged into one WM_MOUSEMOVE, read back from its history of
// recent moves (GetMouseMovePointsEx), so that a drag follows the pointer's real path rather than a
// straight line between the positions delivered. Under Wine 8 the history holds only the moves
// that reached the system: its X11 driver already keeps just the last of a run of motion events.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

namespace winlayer::detail {

// One entry of the system's history: screen position and time stamp (milliseconds).
struct HistoryPoint {
    int x = 0;
    int y = 0;
    DWORD time = 0;
    bool operator==(const HistoryPoint&) const = default;
};

// The history's display coordinates are 16-bit: a negative one (a monitor left of or above the
// primary one) comes back as 65536 less.
int fromHistoryCoordinate(int value);

// Given the history newest first, starting with the move just delivered, and the entry of the
// move delivered before it (or of the press), the positions in between, oldest first, with
// repeats of a position dropped. Empty when the earlier entry is not among them (the history
// holds 64 moves): then nothing between is known for sure.
std::vector<POINT> movesBetween(const std::vector<HistoryPoint>& newestFirst,
                                const HistoryPoint& earlier);

// Follows one drag through the history: where the pointer was last, as the history knows it.
class MoveHistory {
public:
    // A button went down at this screen position: the drag starts at the history's latest entry
    // there, so nothing from before the press is ever returned.
    void press(POINT screen);
    // A move to this screen position, delivered with this message time: the screen positions the
    // system merged into it, oldest first (not the position itself). Empty when the history
    // cannot say, and then the next move is looked up from this one.
    std::vector<POINT> merged(POINT screen, DWORD time);
    void release() { mLast.reset(); }

private:
    std::optional<HistoryPoint> mLast;
};

} // namespace winlayer::detail
