// SPDX-License-Identifier: MIT
// What the behaviour tests do to the real windows of one backend, through the same paths as a
// user's input: one implementation per backend (driver_qt.cpp, driver_win32.cpp), so that the
// tables of behaviour_test.cpp run unchanged on both. Positions are client pixels.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace winlayer {
class Form;
}
class Plinket;

namespace driver {

// Runs what the window system has queued (paints, posted reports) until nothing is left.
void settle();

// The left button, as the window system delivers it to the form's client area.
void press(winlayer::Form& form, int x, int y);
void move(winlayer::Form& form, int x, int y, bool buttonHeld);
void release(winlayer::Form& form, int x, int y);
// A drag as quick as a user's: press at the first point, move to each of the others, release at
// the last, all given to the window system before the form handles any of it, so that the system
// may merge the moves as it does for a busy program (Windows does; Qt here does not). False if
// the form is not where the pointer can reach it.
bool quickDrag(winlayer::Form& form, const std::vector<std::pair<int, int>>& points);

// Gives the client area this size, as a user's resize does.
void resizeClient(winlayer::Form& form, int width, int height);
// Clicks a scroll arrow of the form's bar count times (forward; back when count is negative).
void scrollLines(winlayer::Form& form, bool horizontal, int count);
// Clicks the button with the left button.
void activate(Plinket& button);

bool isShown(const winlayer::Form& form);
// The client area's pixels as kept, 0xRRGGBB, row by row.
std::vector<uint32_t> clientPixels(const winlayer::Form& form, int x, int y, int width, int height);

} // namespace driver
