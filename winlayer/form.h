// SPDX-License-Identifier: MIT
#pragma once

#include "winlayer/handler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;
class QScrollBar;

namespace winlayer {

class Picture;

namespace detail {
class FormWindow;
class ClientArea;
} // namespace detail

enum class Frame {
    Sizable,        // a main window: sizable, minimise, maximise and close, taskbar entry
    FixedToolWindow // a small fixed caption bar, no buttons, no window menu, no taskbar entry
};

enum class UserClose {
    Unloads, // the window system's close request unloads the form
    Ignored  // close requests are ignored: only unload() closes the form
};

struct FormDefinition {
    std::string caption;
    int clientWidth = 0;  // pixels
    int clientHeight = 0; // pixels
    Frame frame = Frame::Sizable;
    UserClose userClose = UserClose::Unloads;
};

// Pointer buttons and modifier keys as bit sets.
enum PointerButton : int { LeftButton = 1, RightButton = 2, MiddleButton = 4, OtherButton = 8 };
enum ModifierKey : int { ShiftKey = 1, ControlKey = 2, AltKey = 4 };

// A top-level window with a client area that keeps what is drawn on it (like a window's device
// context): pictures drawn outside Paint show at once, and Paint is only asked for when the
// window system or a resize needs the view again. Positions are client pixels, origin top-left.
//
// Pointer delivery: moves arrive with no button held too. While a button is held, Qt grabs the
// pointer for the client area, so moves and the release keep arriving even outside the window,
// with positions relative to the client area (negative to the left of and above it); no move is
// merged away, and the path between two reported positions is delivered as moves at most one
// pixel apart, ending at the reported position. With no button held moves arrive as reported.
class Form {
public:
    explicit Form(const FormDefinition& definition);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Runs the Load event (once); returns the error that left it, if any.
    std::optional<std::string> load();
    // Shows the window modeless and top-level, with no owner; loads it first if needed.
    void show();
    // Runs the Unload event and closes the window.
    void unload();
    bool isLoaded() const { return mLoaded; }

    // Client area size in pixels.
    double clientWidth() const;
    double clientHeight() const;

    // Draws a picture at its natural size, opaque, top-left corner at (x, y), clipped by the
    // client area.
    void drawPicture(const Picture& picture, int32_t x, int32_t y);

    // For tests: sees every picture drawn, with its position, in order.
    using DrawObserver = std::function<void(const Picture& picture, int32_t x, int32_t y)>;
    void setDrawObserver(DrawObserver observer);

    // For controls and tests: the Qt widgets behind the form.
    QWidget* window() const;
    QWidget* clientWidget() const;
    // Puts scroll bars along the bottom and right edges, outside the client area.
    void attachScrollBars(QScrollBar* horizontal, QScrollBar* vertical);

protected:
    virtual void onLoad() {}
    virtual void onPaint() {}
    virtual void onResize() {}
    virtual void onUnload() {}
    virtual void onPointerPress(int /*button*/, int /*modifiers*/, double /*x*/, double /*y*/) {}
    virtual void onPointerMove(int /*buttons*/, int /*modifiers*/, double /*x*/, double /*y*/) {}
    virtual void onPointerRelease(int /*button*/, int /*modifiers*/, double /*x*/, double /*y*/) {}

private:
    friend class detail::FormWindow;
    friend class detail::ClientArea;

    void closeRequested(bool& accept);
    void finishUnload();

    FormDefinition mDefinition;
    std::unique_ptr<detail::FormWindow> mWindow;
    detail::ClientArea* mClient = nullptr;
    DrawObserver mDrawObserver;
    bool mLoadStarted = false;
    bool mLoaded = false;
    bool mUnloading = false;
    bool mSized = false;
};

} // namespace winlayer
