// SPDX-License-Identifier: MIT
// What a backend provides, in one place, grouped as a driver table is: the application and its
// loop, the window, the client pixels, the pointer and keys in, the two controls' native halves,
// the message boxes. A backend gives the windowing layer three native halves (the interfaces
// below, each backend's classes deriving from them) and one Driver, whose members make them and
// do what needs no object; the shared classes (Application, Form, Label) are defined once, in
// winlayer/*.cpp, over these.
//
// Why a table of function references and abstract classes rather than a concept check: what is
// checked is the backend's code itself, with the compiler's own message naming what is missing. A
// Driver that leaves out an entry is "member 'winlayer::detail::Driver::x' is uninitialized
// reference"; a native class that misses a member is "invalid new-expression of abstract class
// type ..., because the following virtual functions are pure" at the backend's makeNative
// (layers.backend-contract, tests/layers/contract_check.py, holds both to it).
// Not for forms or controls: they see the public headers only.
#pragma once

#include "winlayer/application.h"
#include "winlayer/form.h"
#include "winlayer/framebuffer_p.h"
#include "winlayer/handler.h"
#include "winlayer/label.h"

#include <filesystem>
#include <memory>
#include <string>

namespace winlayer {

// Application and loop: the system's application, made after the Runtime and told the program's
// identity where the system takes it from the program.
class Application::Native {
public:
    virtual ~Native() = default;
    // Runs the event loop until Driver::quitEvents ends it; returns its status.
    virtual int runEvents() = 0;
};

// Window: the top-level window of a form, its client area and the client's framebuffer (client
// pixels: create with the window, update with finishDrawing, destroy with it).
class Form::Native {
public:
    virtual ~Native() = default;
    // Shows the window modeless: the first time sized to the client area and whatever lies
    // outside it; with an owner (null: none), kept above it and minimised with it.
    virtual void showWindow(const Form* owner) = 0;
    // Asks the window to close as the window system's close does (the form may refuse).
    virtual void closeWindow() = 0;
    virtual bool windowShown() const = 0;
    // The client area's size in the program's pixels.
    virtual int clientWidth() const = 0;
    virtual int clientHeight() const = 0;
    // Draws a picture into the client's framebuffer (FramebufferView::draw): nothing reaches the
    // screen yet.
    virtual void drawOnClient(const Picture& picture, int x, int y) = 0;
    // After the outermost handler: FramebufferView::finishHandler, and shows the rectangles it
    // gives (the drawn ones, the whole view, or none).
    virtual void finishDrawing(bool handlerFailed) = 0;
};

// Window: a plain text label, wrapping at words, in the standard font or the largest smaller size
// that fits its bounds.
class Label::Native {
public:
    virtual ~Native() = default;
    virtual std::string caption() const = 0;
    virtual void setCaption(const std::string& caption) = 0;
    // Tells assistive technology that labeller's caption names this label.
    virtual void setLabelledBy(Native& labeller) = 0;
};

namespace detail {

struct Driver {
    // Application and loop.
    std::unique_ptr<Application::Native> (&makeApplication)(int argc, char** argv,
                                                            const Identity& identity);
    // Ends runEvents with status.
    void (&quitEvents)(int status);
    // The executable's folder as the system names it; throws std::runtime_error rather than
    // guess.
    std::filesystem::path (&executableDirectory)();

    // Window.
    // The window of the definition's frame, with its client area and framebuffer.
    std::unique_ptr<Form::Native> (&makeForm)(Form& form, const FormDefinition& definition);
    std::unique_ptr<Label::Native> (&makeLabel)(Form& form, Bounds bounds,
                                                const std::string& caption);

    // Client pixels: the framebuffer is in plain memory or the system's own, given through an
    // AllocatePixels (framebuffer_p.h); see Form::Native for draw and update.
    // Decodes a picture embedded in the program (0xffRRGGBB, rows top first); throws
    // std::runtime_error if it cannot.
    Picture::Data (&decodeResource)(const std::string& name);

    // Pointer and keys in: no entry. The backend only translates its events and calls FormEvents
    // (runtime_p.h): paint (inside FramebufferView::setInPaint), resize, pointerPressedAt,
    // pointerMovedTo (with any positions the system merged), pointerReleasedAt, closeRequested.
    // The entries keep the last position and walk the pointer path; keys reach only the controls.

    // The two controls' native halves are made through drivers of their own, of the same shape,
    // since this layer cannot see the controls:
    // - sorvane::detail::driver.makeNative(helper, form) (sorvane/axis_p.h): a Sorvane::Native
    //   with an axis per direction and no bar yet; axisOf(horizontal), attach(horizontal) give the
    //   axis and put its bar on the bottom or right edge, outside the client area.
    // - plinket::detail::driver.makeNative(owner, form, index, bounds) (plinket/native_p.h): a
    //   Plinket::Native, a focusable button raising activated on a left click and on Space, the
    //   arrow keys moving the focus as Tab does; look(), repaint(), announceChecked(), setFont(),
    //   setCaption(), setAccessibleName(), setToolTip(), setEnabled(), isHot().

    // Message boxes.
    // A fatal error in a modal box; a notice in the one non-modal notice, its text replaced by a
    // later one; the text is never taken as markup.
    void (&showErrorBox)(Severity severity, const std::string& text);
};

// The Driver's make entries for a backend's native classes, each made from what its entry takes
// (.makeForm = makeNative<FormWindow>, say: the rest is deduced from the entry).
template <typename Concrete, typename Interface, typename... Arguments>
std::unique_ptr<Interface> makeNative(Arguments... arguments) {
    return std::make_unique<Concrete>(arguments...);
}

// The backend's one table, defined in its main file (winlayer/qt/application.cpp,
// winlayer/win32/application.cpp).
extern const Driver driver;

// Where the executable lies on Linux, for any backend there (winlayer/linux/).
std::filesystem::path linuxExecutableDirectory();

} // namespace detail
} // namespace winlayer
