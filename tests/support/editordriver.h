// SPDX-License-Identifier: MIT
// What the behaviour tables need of a window system, with one implementation per backend, so
// that the same tables run on each: real input through the platform, resizes, scroll bars, the
// palette's buttons and the pixels the windows show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Plinket;
class Sorvane;

namespace winlayer {
class Application;
class Form;
class Picture;
} // namespace winlayer

// Pixels as 0xRRGGBB, row by row from the top.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;

    uint32_t at(int x, int y) const {
        return rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)];
    }

    // The block of width x height at (x, y), clipped to the pixels.
    Pixels block(int x, int y, int blockWidth, int blockHeight) const {
        Pixels part;
        for (int row = y; row < y + blockHeight; ++row) {
            if (row < 0 || row >= height)
                continue;
            int taken = 0;
            for (int column = x; column < x + blockWidth; ++column) {
                if (column >= 0 && column < width) {
                    part.rgb.push_back(at(column, row));
                    ++taken;
                }
            }
            part.width = taken;
            ++part.height;
        }
        return part;
    }

    bool operator==(const Pixels&) const = default;
};

// True if the block of `shown` at (x, y) is exactly the picture.
inline bool showsPicture(const Pixels& shown, int x, int y, const Pixels& picture) {
    return shown.block(x, y, picture.width, picture.height) == picture;
}

enum class ScrollAxis { Horizontal, Vertical };

// A scroll bar as the window system shows it.
struct ScrollBarState {
    bool exists = false;
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t position = 0;
    bool enabled = false;
};

class EditorDriver {
public:
    virtual ~EditorDriver() = default;

    // Shows the form and waits, boundedly, until it is on screen; false if it never got there.
    virtual bool showAndWait(winlayer::Form& form) = 0;
    // Lets the window system deliver what is pending: drawing, queued reports.
    virtual void settle() = 0;
    virtual bool isShown(const winlayer::Form& form) = 0;

    // Gives the client area a size, as a user's resize does; false if it got another one.
    virtual bool resizeClient(winlayer::Form& form, int width, int height) = 0;

    // The left button, at client pixels, delivered through the window system.
    virtual void press(winlayer::Form& form, int x, int y) = 0;
    virtual void move(winlayer::Form& form, int x, int y) = 0;
    virtual void release(winlayer::Form& form, int x, int y) = 0;

    virtual ScrollBarState scrollBar(const Sorvane& helper, ScrollAxis axis) = 0;
    // Puts the scroll box at position, as dragging it there does.
    virtual void scrollTo(const Sorvane& helper, ScrollAxis axis, int32_t position) = 0;

    // A click on a tile button.
    virtual void activate(const Plinket& button) = 0;

    // What the client area shows on screen, once pending drawing is done.
    virtual Pixels shownClient(winlayer::Form& form) = 0;
    // The pixels of a picture, to compare with what is shown.
    virtual Pixels pixelsOf(const winlayer::Picture& picture) = 0;

    // Runs start-up as the program does; whileShown runs once events flow (the start-up form is
    // then on screen if its Load succeeded) and must end the run, by a close request say.
    virtual int runStartup(winlayer::Application& application, winlayer::Form& startupForm,
                           std::function<void()> whileShown) = 0;
    // The window system's close request, as a window manager sends it.
    virtual void requestClose(winlayer::Form& form) = 0;
};

// The driver of the backend the tests are built for.
std::unique_ptr<EditorDriver> makeEditorDriver();
