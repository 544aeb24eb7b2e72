// SPDX-License-Identifier: MIT
#pragma once

#include "winlayer/pointerpath.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace winlayer {

class Picture;

namespace detail {
struct FormEvents;
} // namespace detail

enum class Frame {
    Sizable,        // a main window: sizable, minimise, maximise and close, taskbar entry
    FixedToolWindow // a small fixed caption bar, no buttons, no window menu, no taskbar entry
};

// How the window system stacks a form among the program's windows.
enum class Stacking {
    Free,           // like any other top-level window
    AboveMainWindow // owned by the program's main window: kept above it, minimised and restored
                    // with it; if the window system minimises the form alone, using or
                    // restoring the main window shows it again
};

enum class UserClose {
    Unloads, // the window system's close request unloads the form
    Ignored  // close requests are ignored: only unload() closes the form
};

// What the client area is to assistive technology.
enum class ClientRole {
    Container, // it only holds the form's controls
    Canvas     // it is a picture the form draws, to be read out by its name
};

struct FormDefinition {
    std::string caption;
    int clientWidth = 0;  // pixels
    int clientHeight = 0; // pixels
    Frame frame = Frame::Sizable;
    UserClose userClose = UserClose::Unloads;
    ClientRole clientRole = ClientRole::Container;
    std::string clientName;        // read out by assistive technology; empty for none
    std::string clientDescription; // likewise, read after the name
    // How far from the client's origin drawing can reach, in pixels (0: the whole client area).
    // Beyond it the client area shows the background and keeps nothing, so a window much larger
    // than what is drawn costs no memory for it.
    int drawnWidth = 0;
    int drawnHeight = 0;
};

// Pointer buttons and modifier keys as bit sets.
enum PointerButton : int { LeftButton = 1, RightButton = 2, MiddleButton = 4, OtherButton = 8 };
enum ModifierKey : int { ShiftKey = 1, ControlKey = 2, AltKey = 4 };

// A top-level window with a client area that keeps what is drawn on it (like a window's device
// context): pictures drawn outside Paint show at once, and Paint is only asked for when the
// window system or a resize needs the view again. Positions are client pixels, origin top-left.
//
// Pointer delivery: moves arrive with no button held too. While a button is held the pointer is
// grabbed for the client area, so moves and the release keep arriving even outside the window,
// with positions relative to the client area (negative to the left of and above it); no move is
// merged away, and the path between two reported positions is delivered as moves at most one
// pixel apart, ending at the reported position. With no button held moves arrive as reported.
//
// Defined once (winlayer/form.cpp) over the backend's half, Form::Native (winlayer/backend.h).
// Events reach the handlers through detail::FormEvents.
class Form {
public:
    explicit Form(const FormDefinition& definition);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Runs the Load event (once); returns the error that left it, if any.
    std::optional<std::string> load();
    // Shows the window modeless and top-level; loads it first if needed. A form that stacks
    // above the main window may come up only once the main window is on screen.
    void show();
    // Runs the Unload event and closes the window.
    void unload();
    bool isLoaded() const { return mLoaded; }

    void setStacking(Stacking stacking) { mStacking = stacking; }
    Stacking stacking() const { return mStacking; }
    // The program's main window: the first loaded form with a sizable frame, if any.
    static Form* mainWindow();
    // The main window this form stacks above; null for a free form and for the main window.
    Form* owner() const;

    // Client area size in pixels.
    double clientWidth() const;
    double clientHeight() const;

    // Draws a picture at its natural size, opaque, top-left corner at (x, y), clipped by the
    // client area.
    void drawPicture(const Picture& picture, int32_t x, int32_t y);

    // The backend's window behind the form (winlayer/backend.h).
    class Native;
    Native& native() const { return *mNative; }

protected:
    virtual void onLoad() {}
    virtual void onPaint() {}
    virtual void onResize() {}
    virtual void onUnload() {}
    virtual void onPointerPress(int /*button*/, int /*modifiers*/, double /*x*/, double /*y*/) {}
    virtual void onPointerMove(int /*buttons*/, int /*modifiers*/, double /*x*/, double /*y*/) {}
    virtual void onPointerRelease(int /*button*/, int /*modifiers*/, double /*x*/, double /*y*/) {}

private:
    friend struct detail::FormEvents;

    // Whether the window system's close request may close the window (running Unload if so).
    bool closeRequested();
    void finishUnload();

    // Through the backend's half.
    void showWindow(); // shows the window, owned by owner() if any
    void closeWindow();
    bool windowShown() const;
    void drawOnClient(const Picture& picture, int32_t x, int32_t y);

    FormDefinition mDefinition;
    std::unique_ptr<Native> mNative;
    bool mLoadStarted = false;
    bool mLoaded = false;
    bool mUnloading = false;
    bool mShowWithOwner = false;
    Stacking mStacking = Stacking::Free;
    // Where the pointer was at its last press, move or release over the client area, in client
    // pixels; kept by FormEvents' pointer entries.
    std::optional<PointF> mLastPointer;
};

} // namespace winlayer
