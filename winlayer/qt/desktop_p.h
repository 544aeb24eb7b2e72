// SPDX-License-Identifier: MIT
// How the Qt backend's windows behave among other windows on a desktop: owned tool windows
// (desktop.cpp) and message boxes (notice.cpp).
#pragma once

#include <cstdlib>
#include <memory>

class QString;
class QWidget;
struct xcb_connection_t;

namespace winlayer::detail {

// Makes tool the transient window of owner (WM_TRANSIENT_FOR on X11, xdg_toplevel.set_parent on
// Wayland), so the window manager keeps it above owner and minimises and restores it with owner.
// A window manager that minimises tool alone anyway: using or restoring owner shows it again.
// Both windows must exist as long as tool is shown.
void makeOwned(QWidget& tool, QWidget& owner);

// Asks for no taskbar and no pager entry (_NET_WM_STATE_SKIP_TASKBAR, _NET_WM_STATE_SKIP_PAGER
// on X11), each time before the window is mapped: a window manager drops the state when the
// window is hidden. Elsewhere the owned window's type gives that already.
void askForNoTaskbarEntry(QWidget& window);

// Asks for a frame with a title and a border, and for moving only (the Motif hint on X11): a window
// of a fixed size, with no buttons. Each time before the window is mapped.
void askForMoveOnlyFrame(QWidget& window);

// What assistive technology calls the application (AT-SPI's application name): not Qt's display
// name, which on X11 Qt would also add to every window's title.
void announceApplicationAs(const QString& name);

// The X server's connection on the xcb platform; null elsewhere (the offscreen platform too).
xcb_connection_t* xcbConnection();
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
// An xcb reply, freed as xcb asks.
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// The window message boxes belong to: the main window while it is on screen, else none. The
// window manager stacks them above it and its tool windows.
QWidget* messageOwner();

// Shows a non-modal notice centred over the message owner. One notice at a time: while one is
// open, a later notice replaces its text (painting over a bad cell reaches the next one at once;
// every text is on standard error as well).
void showNotice(const QString& title, const QString& text);

} // namespace winlayer::detail
