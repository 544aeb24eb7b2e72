// SPDX-License-Identifier: MIT
// The Win32 windows behind forms, labels and pictures: for the Win32 backend's controls and the
// Win32 window tests only. Forms never include this.
#pragma once

#include "winlayer/application.h"
#include "winlayer/backend.h"
#include "winlayer/form.h"
#include "winlayer/framebuffer_p.h"
#include "winlayer/framebufferview_p.h"
#include "winlayer/label.h"
#include "winlayer/picture.h"
#include "winlayer/pointerpath.h"
#include "winlayer/win32/messages_p.h"
#include "winlayer/win32/movehistory_p.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace winlayer {

namespace detail {

// The Driver's entries defined beside what they serve (the Driver: application.cpp).
void quitEvents(int status);                           // form.cpp
Picture::Data decodeResource(const std::string& name); // picture.cpp

// Something a window procedure hands its messages to.
class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    virtual LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// The one window procedure of every window class of the program: it passes each message to the
// MessageTarget given as the creation parameter, and catches whatever leaves it, so no C++
// exception ever crosses into the system.
LRESULT CALLBACK dispatchMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Forms, labels and buttons are laid out in logical pixels, the program's own; the system's
// windows are in device pixels, scale() of them to a logical pixel each way, so that every pixel
// of a tile shows as a whole square block (nearest neighbour, never smoothed). One factor for
// the whole program, from the density of the monitor its windows were last reported on.
int scaleForDpi(int dpi);
int scale();
int dpi();
// The density to lay out for from now on (WM_DPICHANGED's, or a test's).
void setDpi(int dpi);
// The window's density where the system can tell it (Windows 10 1607 on), else the system's.
int windowDpi(HWND window);
// Grows a client rectangle to the whole window's, the frame and scroll bars at the window's
// density.
void adjustFrame(RECT& frame, HWND window, DWORD style, DWORD extended);
// Takes a window's WM_DPICHANGED: every form and its controls laid out again at the new factor,
// the window given into the rectangle the system suggests, the others keeping their places.
void followDpi(HWND window, int dpi, const RECT& suggested);
inline int toDevice(int logical) {
    return logical * scale();
}
// Rounded down, also left of and above the client area: the logical pixel the position lies in.
constexpr int toLogical(int device, int factor) {
    return device >= 0 ? device / factor : -((-device + factor - 1) / factor);
}
inline int toLogical(int device) {
    return toLogical(device, scale());
}

// Draws a picture straight from its own pixels, one block of scale() x scale() device pixels for
// each, top-left corner at device position (x, y).
void drawPicture(HDC context, const Picture& picture, int x, int y);

// Copies the logical rectangle part of a framebuffer to the same place of the window's device
// context, each pixel a whole block.
void showFramebuffer(HDC screen, const Framebuffer& image, const RECT& part);

// The header of a 32-bit image of this size, top row first, as the framebuffer and pictures are.
BITMAPINFO topDownInfo(int width, int height);
// A DIB section of that form, its pixels at *bits; null when the system cannot make it.
HBITMAP makeDibSection(int width, int height, void** bits);

// The program's icon among its resources (app/tilemap-editor.rc.in).
constexpr int kProgramIcon = 1;

// Registers a window class of the program's (once) that uses dispatchMessage, with the program's
// icon.
const wchar_t* windowClass(const wchar_t* name, UINT style, HCURSOR cursor, HBRUSH background);

std::wstring wide(const std::string& utf8);
std::string utf8(const std::wstring& wide);

// Gives a label (a STATIC window) the largest font at which its caption fits its bounds now.
void fitCaption(HWND label);

// What assistive technology is told of one of a window's objects where it is not what the
// system's standard object says (accessible.cpp); each left empty is the standard object's.
struct AccessibleAnswers {
    std::function<std::wstring()> name;
    std::function<std::wstring()> value;
    LONG role = 0;                   // ROLE_SYSTEM_...
    std::function<LONG(LONG)> state; // the standard object's state bits, changed
};
// The answer to WM_GETOBJECT for the window's object (OBJID_CLIENT, OBJID_HSCROLL, ...); 0 where
// the system's own answer stands.
LRESULT accessibleObject(HWND window, WPARAM wParam, LONG object, AccessibleAnswers answers);
// The object WM_GETOBJECT asks for.
inline LONG askedObject(LPARAM lParam) {
    return static_cast<LONG>(static_cast<DWORD>(lParam));
}

// The font of labels and buttons: the system's message font, as Windows programs use.
HFONT guiFont();

// Notices: non-modal, shown from the event loop, centred over the map window and owned by it; one
// at a time, a later notice replacing the open one's text. prepareNotices registers their window
// classes and is called as the application starts.
void prepareNotices();
void postNotice(const std::wstring& title, const std::wstring& text);

// Handles a message taken from the queue as the program's event loop does (the tests' too): keys
// that move between the active form's controls first.
void handleQueued(MSG& message);

// Whether the form's window answers WM_MOUSEACTIVATE (its lParam given) with MA_NOACTIVATE: an
// owned tool window declines the activation a window manager offers it with the pointer elsewhere.
bool declinesActivation(const Form& form, LPARAM mouseActivate);

} // namespace detail

namespace win32 {

// The form's top-level window. Its client area keeps an image of everything drawn on it (mView's,
// whose memory is a DIB section) and shows that image.
//
// How what is drawn reaches the screen:
// - every picture a handler draws goes into the framebuffer at once;
// - drawn outside Paint, the picture's rectangle is kept to be shown; when the outermost handler
//   returns, finishDrawing copies those parts of the framebuffer to the window, without Paint;
// - WM_PAINT is the system asking for the view again: it runs the form's Paint, which redraws the
//   framebuffer, and copies the asked-for part;
// - mView: after a handler failed part-way through drawing, the next handler that draws
//   successfully asks for the whole view again (running Paint).
class FormWindow final : public detail::MessageTarget, public Form::Native {
public:
    // Gets a window message before the form does; returns a result to stop it there.
    using MessageHook = std::function<std::optional<LRESULT>(UINT, WPARAM, LPARAM)>;

    FormWindow(Form& form, const FormDefinition& definition);
    ~FormWindow() override;

    HWND window() const { return mWindow; }
    const detail::FramebufferView& framebuffer() const { return mView; }

    void showWindow(const Form* owner) override;
    void closeWindow() override;
    bool windowShown() const override { return ::IsWindowVisible(mWindow) != FALSE; }
    // In logical pixels: the whole ones the window's client area holds.
    int clientWidth() const override { return mClientWidth; }
    int clientHeight() const override { return mClientHeight; }
    void drawOnClient(const Picture& picture, int x, int y) override { mView.draw(picture, x, y); }
    void finishDrawing(bool handlerFailed) override;

    // Returns the hook's number, for removeMessageHook.
    int addMessageHook(MessageHook hook);
    void removeMessageHook(int hook);
    // The window's size in device pixels for a client area of this logical size and whatever
    // lies outside it now.
    SIZE windowSizeFor(int clientWidth, int clientHeight) const;

    LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void followSystemColours();
    void paint();
    // Shows area (device pixels) from the framebuffer, and the background beyond it.
    void showArea(HDC screen, const RECT& area) const;
    void pointerPressed(UINT message, WPARAM wParam, LPARAM lParam);
    void pointerMoved(WPARAM wParam, LPARAM lParam);
    void pointerReleased(UINT message, WPARAM wParam, LPARAM lParam);
    void restoreOwnedForms();
    LRESULT activationChanged(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // handleMessage's groups: each answers the messages it names, or gives nullopt for the
    // default window procedure.
    std::optional<LRESULT> pointerMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Painting the client area and the frame, and the system's colours.
    std::optional<LRESULT> paintMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Size, position and density.
    std::optional<LRESULT> geometryMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    std::optional<LRESULT> activationMessage(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam);
    // About other windows: the owned forms, the child controls' notifications.
    std::optional<LRESULT> otherWindowsMessage(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam);
    // Closing, destruction and the system's modal loops (moving, sizing, the system menu).
    std::optional<LRESULT> closeAndSystemMessage(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam);

    Form& mForm;
    HWND mWindow = nullptr;
    bool mShown = false;
    bool mFramePainted = false;
    int mClientWidth = 0;
    int mClientHeight = 0;
    detail::FramebufferView mView;
    int mButtonsHeld = 0;
    detail::MoveHistory mHistory;
    std::map<int, MessageHook> mHooks;
    int mNextHook = 0;
    // The control that had the keyboard focus when the window was last deactivated.
    HWND mLastFocus = nullptr;
};

// A label: a STATIC window.
class LabelWindow final : public Label::Native {
public:
    LabelWindow(Form& form, Bounds bounds, const std::string& caption);
    ~LabelWindow() override;
    LabelWindow(const LabelWindow&) = delete;
    LabelWindow& operator=(const LabelWindow&) = delete;

    HWND window() const { return mWindow; }
    // The label that names this one to assistive technology (Label::setLabelledBy), if any.
    HWND labelledBy() const { return mLabelledBy; }
    // The STATIC class's window procedure, which answers all but WM_GETOBJECT.
    WNDPROC systemProcedure() const { return mSystemProcedure; }

    std::string caption() const override { return mCaption; }
    void setCaption(const std::string& caption) override;
    void setLabelledBy(Label::Native& labeller) override;

private:
    HWND mWindow = nullptr;
    std::string mCaption;
    HWND mLabelledBy = nullptr;
    WNDPROC mSystemProcedure = nullptr;
};

class ApplicationObject final : public Application::Native {
public:
    ApplicationObject(int argc, char** argv, const Identity& identity);

    int runEvents() override;
};

// The windows behind a form and a label.
inline FormWindow& formWindow(const Form& form) {
    return static_cast<FormWindow&>(form.native());
}
inline HWND window(const Form& form) {
    return formWindow(form).window();
}
inline HWND window(const Label& label) {
    return static_cast<const LabelWindow&>(label.native()).window();
}

} // namespace win32
} // namespace winlayer
