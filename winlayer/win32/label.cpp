// SPDX-License-Identifier: MIT
#include "winlayer/label.h"

#include "winlayer/win32/native_p.h"

#include <stdexcept>
#include <utility>

namespace winlayer {
namespace {

// The largest size, up to the standard one, at which the wrapped caption fits the label's bounds;
// one font per size, kept for the program's life.
HFONT fittingFont(HWND label, const std::wstring& caption) {
    // A client rectangle starts at 0,0, so its right and bottom are the width and height the text
    // must stay within, in device pixels.
    RECT bounds{};
    ::GetClientRect(label, &bounds);
    LOGFONTW standard{};
    ::GetObjectW(detail::guiFont(), sizeof(standard), &standard);
    HDC context = ::GetDC(label);
    HFONT chosen = detail::guiFont();
    const LONG height = standard.lfHeight < 0 ? -standard.lfHeight : standard.lfHeight;
    // Tries sizes downwards and stops at the first that fits. With a standard height of 12 and a
    // scale of 1 it tries 12, 11, 10, 9, 8; if none fits, the last one tried stays chosen.
    for (LONG size = height; size >= 8 * detail::scale(); --size) {
        static HFONT fonts[64] = {};
        // The cache has slots for sizes 0 to 63 only, so larger ones are passed over; chosen stays
        // the standard font until a size is measured.
        if (size >= 64)
            continue;
        if (!fonts[size]) {
            LOGFONTW smaller = standard;
            // A negative height asks for the height of the characters, without the internal
            // leading that a positive one includes.
            smaller.lfHeight = -size;
            fonts[size] = size == height ? detail::guiFont() : ::CreateFontIndirectW(&smaller);
        }
        // A fresh copy for each size, because DT_CALCRECT overwrites it: the bottom moves to the
        // last wrapped line, and the right edge moves out if a single word is wider than the
        // label.
        RECT needed = bounds;
        const HGDIOBJ old = ::SelectObject(context, fonts[size]);
        ::DrawTextW(context, caption.c_str(), -1, &needed,
                    DT_CALCRECT | DT_WORDBREAK | DT_LEFT | DT_TOP | DT_NOPREFIX);
        ::SelectObject(context, old);
        chosen = fonts[size];
        if (needed.right <= bounds.right && needed.bottom <= bounds.bottom)
            break;
    }
    ::ReleaseDC(label, context);
    return chosen;
}

void showCaption(HWND label, const std::string& caption) {
    const std::wstring text = detail::wide(caption);
    ::SetWindowTextW(label, text.c_str());
    ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(fittingFont(label, text)), TRUE);
}

std::wstring windowText(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    // One character more for the terminating null, which GetWindowTextW counts in its limit. For
    // "Name" the buffer holds 5, 4 are copied, and the resize drops the rest.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

// A label named by another (Label::setLabelledBy) is told to assistive technology as that
// label's caption, with its own as its value, as an edit box named by its label is: Active
// Accessibility has no relation between the two.
LRESULT CALLBACK labelProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto* label =
        reinterpret_cast<const win32::LabelWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_GETOBJECT && detail::askedObject(lParam) == OBJID_CLIENT &&
        label->labelledBy()) {
        const HWND labeller = label->labelledBy();
        detail::AccessibleAnswers answers;
        // Both answers read the window's text when called, so a caption changed later is reported
        // as it then is.
        answers.name = [labeller] { return windowText(labeller); };
        answers.value = [window] { return windowText(window); };
        if (const LRESULT answer =
                detail::accessibleObject(window, wParam, OBJID_CLIENT, std::move(answers)))
            return answer;
    }
    return ::CallWindowProcW(label->systemProcedure(), window, message, wParam, lParam);
}

} // namespace

void detail::fitCaption(HWND label) {
    ::SendMessageW(label, WM_SETFONT,
                   reinterpret_cast<WPARAM>(fittingFont(label, windowText(label))), TRUE);
}

namespace win32 {

LabelWindow::LabelWindow(Form& form, Bounds bounds, const std::string& caption)
    : mCaption(caption) {
    // Created empty: the caption's font is fitted to the client area, which exists only once the
    // window does. SS_NOPREFIX matches the DT_NOPREFIX of the measuring, so an ampersand is drawn
    // as it was measured.
    mWindow = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                                detail::toDevice(bounds.left), detail::toDevice(bounds.top),
                                detail::toDevice(bounds.width), detail::toDevice(bounds.height),
                                win32::window(form), nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!mWindow)
        throw std::runtime_error("cannot create the label " + caption);
    showCaption(mWindow, caption);
}

LabelWindow::~LabelWindow() {
    // Destroying a parent window destroys its children too, so the label's window may already be
    // gone here.
    if (mWindow && ::IsWindow(mWindow))
        ::DestroyWindow(mWindow);
}

void LabelWindow::setCaption(const std::string& caption) {
    mCaption = caption;
    showCaption(mWindow, caption);
}

void LabelWindow::setLabelledBy(Label::Native& labeller) {
    mLabelledBy = static_cast<const LabelWindow&>(labeller).window();
    // The procedure is replaced only once; a later call just changes the labeller. Replacing it
    // again would save labelProcedure as the system's procedure, and it would then call itself
    // without end.
    if (mSystemProcedure)
        return;
    ::SetWindowLongPtrW(mWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    mSystemProcedure = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(mWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(labelProcedure)));
}

} // namespace win32
} // namespace winlayer
