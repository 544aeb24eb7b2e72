// SPDX-License-Identifier: MIT
// What the behaviour tests do to the real windows of one backend, through the same paths as a
// user's input: one implementation per backend (driver_qt.cpp, driver_win32.cpp), so that the
// tables of tests/behaviour/ run unchanged on both. Positions are client pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace winlayer {
class Form;
}
class Plinket;

namespace driver {

// Pixels as 0xRRGGBB, row by row.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    Image crop(int x, int y, int cropWidth, int cropHeight) const;
    bool operator==(const Image&) const = default;
};

// Runs what the window system has queued (paints, posted reports) until nothing is left.
void settle();

// Runs action from the event loop once it is next idle, unless this object goes first (so it can
// never fire into a later test).
class Later {
public:
    explicit Later(std::function<void()> action);
    ~Later();
    Later(const Later&) = delete;
    Later& operator=(const Later&) = delete;

    struct Timer;

private:
    std::unique_ptr<Timer> mTimer;
};

// A pointer button (the left one unless a test says otherwise), as the window system delivers it
// to the form's client area.
enum class Button { Left, Right, Middle };
void press(winlayer::Form& form, int x, int y, Button button = Button::Left);
void move(winlayer::Form& form, int x, int y, bool buttonHeld);
void release(winlayer::Form& form, int x, int y, Button button = Button::Left);
// A drag as quick as a user's: press at the first point, move to each of the others, release at
// the last, all given to the window system before the form handles any of it, so that the system
// may merge the moves as it does for a busy program (Windows does; Qt here does not). False if
// the form is not where the pointer can reach it.
bool quickDrag(winlayer::Form& form, const std::vector<std::pair<int, int>>& points);

// The wheel over the client area's middle: turned notches away from the user (towards the top;
// negative: towards the bottom), with Shift held, or tilted sideways (positive: left).
enum class Wheel { Vertical, Shifted, Sideways };
void wheel(winlayer::Form& form, Wheel kind, int notches);

// Gives the client area this size, as a user's resize does; unless settle is false, what the
// window system queues meanwhile is run too.
void resizeClient(winlayer::Form& form, int width, int height, bool settle = true);
// Clicks a scroll arrow of the form's bar count times (forward; back when count is negative).
void scrollLines(winlayer::Form& form, bool horizontal, int count);
// Clicks the bar's trough past the thumb count times, a page each (before it when count is
// negative).
void scrollPages(winlayer::Form& form, bool horizontal, int count);
// Drags the bar's thumb to position.
void scrollTo(winlayer::Form& form, bool horizontal, int position);

// What a scroll bar of the form shows: whether there is one, the highest position, where the
// thumb is, whether it can be used, and its page (what a click in the trough moves, and what the
// thumb's length stands for; a bar that cannot be used may keep none).
struct Bar {
    bool shown = false;
    int maximum = 0;
    int position = 0;
    bool enabled = false;
    int page = 0;
};
Bar scrollBar(const winlayer::Form& form, bool horizontal);

// The window system's close request (the caption's close button).
void requestClose(winlayer::Form& form);
// The window system asks for the client area again: at once, or from the event loop.
void repaint(winlayer::Form& form);
void update(winlayer::Form& form);
// The backend's showing of the whole framebuffer on the window, at once and with no Paint.
void showFramebuffer(winlayer::Form& form);
// Makes the form's window the active one, as a user's click on it does.
void activate(winlayer::Form& form);
// Puts the form's window with its top-left corner at (x, y) on the screen, as a user's drag of
// its caption does.
void place(winlayer::Form& form, int x, int y);
// Puts the system's own pointer where no test window lies (the screen's bottom-right corner), so
// that the moves the system makes up itself, when a window appears under it or a captured
// pointer is let go, reach no form: the driver's presses and moves carry their own positions.
void parkPointer();

// A bare window of the map window's kind (a client of the given size with a scroll bar right of
// it and one below) showing the top-left part of an image, of its client's size, the platform's
// own way (Qt: QPainter::drawImage in a repaint; Win32: BitBlt from a DIB section to the window's
// DC): what showFramebuffer is measured against. The image may be wider and taller than the client,
// as a framebuffer that has grown is.
class BlitWindow {
public:
    BlitWindow(int width, int height, int imageWidth, int imageHeight);
    ~BlitWindow();
    BlitWindow(const BlitWindow&) = delete;
    BlitWindow& operator=(const BlitWindow&) = delete;
    void show();
    // Makes it the active window.
    void activate();
    // The image's pixels, 0xffRRGGBB, stride() a row; shown at the next show().
    uint32_t* pixels();
    int stride() const;

private:
    struct Platform;
    std::unique_ptr<Platform> mPlatform;
};

// Clicks the button with the left button.
void activate(Plinket& button);
// Presses the left button over the button's middle and lets it go there, or, offTheButton, only
// after moving the pointer off it (into the gap below it).
void pressAndRelease(Plinket& button, bool offTheButton);
// Gives the button the keyboard focus and presses and releases Space.
void pressSpace(Plinket& button);
// Keys as the keyboard gives them (ShiftTab: Tab with Shift held).
enum class Key { Tab, ShiftTab, Left, Right, Up, Down, Space, Enter, Escape };
// Gives the button the keyboard focus, its window activated, as a click on it would.
void focus(Plinket& button);
// Presses and releases the key where the keyboard focus is, as a user's key comes, and runs what
// the program does with it.
void pressKey(Key key);
bool hasFocus(const Plinket& button);
// Moves the pointer onto the button's middle.
void hover(Plinket& button);
// The button as it draws itself now.
Image look(const Plinket& button);

bool isShown(const winlayer::Form& form);
// The button's tool tip as the window system holds it (UTF-8), empty if it has none.
std::string toolTip(const Plinket& button);
// The client area's pixels as kept.
std::vector<uint32_t> clientPixels(const winlayer::Form& form, int x, int y, int width, int height);
// The colour of a client area where nothing is drawn.
uint32_t background(const winlayer::Form& form);

// What the window system shows now, the controls included: the form's client area, and a scroll
// bar of the form.
Image shownClient(const winlayer::Form& form);
Image shownBar(const winlayer::Form& form, bool horizontal);
// What the screen shows of the form's client area, read back from it without asking the window
// to paint (shownClient may: on Qt it renders the area afresh, running the form's Paint).
Image screenClient(const winlayer::Form& form);
// Whether the scroll bars are drawn in the desktop's colours: on Windows not under a visual style,
// which draws them in its own (as it does Windows' own bars).
bool barsFollowColours();

// While it lives, the desktop's colours are a dark scheme, as a user may switch to while the
// program runs (on Qt the application's palette, on Windows the system's colours); then the
// colours before it again.
class DarkColours {
public:
    static constexpr uint32_t kFace = 0x30343a; // windows and buttons
    static constexpr uint32_t kText = 0xf0e0a0;

    DarkColours();
    ~DarkColours();
    DarkColours(const DarkColours&) = delete;
    DarkColours& operator=(const DarkColours&) = delete;

    struct Saved;

private:
    std::unique_ptr<Saved> mSaved;
};

// The committed BMP file's pixels (assets/<name>), or an empty image if it cannot be read.
Image bmpFile(const std::string& name);

} // namespace driver
