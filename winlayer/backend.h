// SPDX-License-Identifier: MIT
// What a backend defines, in one place, grouped as a driver table is: the application and its
// loop, the window, the client pixels, the pointer and keys in, the two controls' native halves,
// the message boxes. Free functions are declared here; members of shared classes stay declared in
// their class (a class cannot be declared twice) and are listed here as the contract. Each
// backend says which of these it defines in its backend_p.h (winlayer/qt/, winlayer/win32/), and
// winlayer/backend_check.cpp stops its build with the name of any it leaves out.
// Not for forms or controls: they see the public headers only.
#pragma once

#include "winlayer/framebuffer_p.h"
#include "winlayer/handler.h"

#include <string>

namespace winlayer::detail {

// Application and loop (members of Application, winlayer/application.h):
// - Application(argc, argv, identity), ~Application(): the Runtime first, then the system's
//   application, told the program's identity where the system takes it from the program.
// - runEvents(): runs the event loop until quitEvents ends it; returns its status.
// - executableDirectory(): the executable's folder as the system names it; throws rather than
//   guess (winlayer/linux/ for any backend on Linux).

// Ends runEvents with status.
void quitEvents(int status);

// Window (members of Form, winlayer/form.h, and Label, winlayer/label.h):
// - Form(definition), ~Form(): the window of the definition's frame with its client area and
//   framebuffer; calls addForm / removeForm.
// - clientWidth(), clientHeight(): the client area's size in the program's pixels.
// - showWindow(), closeWindow(), windowShown(): show modeless (sized to the client the first
//   time, kept above its owner), ask to close as the window system does, whether on screen.
// - Label(form, bounds, caption), ~Label(), caption(), setCaption(), setLabelledBy(): a plain
//   text label wrapping at words, in the standard font or the largest smaller size that fits.

// Client pixels: create, update(rectangles), destroy.
// - create: Form(definition) makes the client's FramebufferView (framebufferview_p.h), in plain
//   memory or the system's own given through an AllocatePixels (framebuffer_p.h).
// - draw: drawOnClient(picture, x, y) (a member of Form) draws through FramebufferView::draw;
//   nothing reaches the screen yet.
// - update: after the outermost handler, for each form, FramebufferView::finishHandler and show
//   the rectangles it gives (the drawn ones, the whole view, or none).
void finishDrawing(bool handlerFailed);
// - destroy: ~Form() with its FramebufferView.
// Decodes a picture embedded in the program (0xffRRGGBB, rows top first); throws
// std::runtime_error if it cannot.
Picture::Data decodeResource(const std::string& name);

// Pointer and keys in: the backend only translates its events and calls FormEvents
// (runtime_p.h): paint (inside FramebufferView::setInPaint), resize, pointerPressedAt,
// pointerMovedTo (with any positions the system merged), pointerReleasedAt, closeRequested. The
// entries keep the last position and walk the pointer path; keys reach only the controls.

// Sorvane's native half (sorvane/axis_p.h, which this layer cannot see):
// - sorvane::detail::makeNative(helper, form): a Sorvane::Native with an axis per direction and
//   no bar yet.
// - Sorvane::Native::axisOf(horizontal), attach(horizontal): the axis; its bar on the bottom or
//   right edge outside the client, raising the scroll events through Axis::raise.

// Plinket's native half (members of Plinket, plinket/plinket.h):
// - Plinket(form, index, bounds), ~Plinket(): a focusable button raising activated on a left
//   click and on Space; the arrow keys move the focus as Tab and Shift+Tab do.
// - look(), repaint(), setBorderStyles(normal, hot): its Look (plinket/look_p.h), drawn again,
//   its border styles (checked while both are Selected).
// - setFont(), setCaption(), setAccessibleName(), setToolTip(), setEnabled(), isHot(): what
//   talks to the system.

// Message boxes.
// A fatal error in a modal box; a notice in the one non-modal notice, its text replaced by a
// later one; the text is never taken as markup.
void showErrorBox(Severity severity, const std::string& text);

} // namespace winlayer::detail
