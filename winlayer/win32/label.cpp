// SPDX-License-Identifier: MIT
#include "winlayer/label.h"

#include "winlayer/win32/native_p.h"

#include <stdexcept>

namespace winlayer {
namespace {

// The largest size, up to the standard one, at which the wrapped caption fits the label's bounds;
// one font per size, kept for the program's life.
HFONT fittingFont(HWND label, const std::wstring& caption) {
    RECT bounds{};
    ::GetClientRect(label, &bounds);
    LOGFONTW standard{};
    ::GetObjectW(detail::guiFont(), sizeof(standard), &standard);
    HDC context = ::GetDC(label);
    HFONT chosen = detail::guiFont();
    const LONG height = standard.lfHeight < 0 ? -standard.lfHeight : standard.lfHeight;
    for (LONG size = height; size >= 8 * detail::scale(); --size) {
        static HFONT fonts[64] = {};
        if (size >= 64)
            continue;
        if (!fonts[size]) {
            LOGFONTW smaller = standard;
            smaller.lfHeight = -size;
            fonts[size] = size == height ? detail::guiFont() : ::CreateFontIndirectW(&smaller);
        }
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

} // namespace

void detail::fitCaption(HWND label) {
    const int length = ::GetWindowTextLengthW(label);
    std::wstring caption(static_cast<std::size_t>(length) + 1, L'\0');
    caption.resize(static_cast<std::size_t>(::GetWindowTextW(label, caption.data(), length + 1)));
    ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(fittingFont(label, caption)), TRUE);
}

Label::Label(Form& form, Bounds bounds, const std::string& caption)
    : mNative(std::make_unique<Native>()) {
    mNative->caption = caption;
    mNative->window =
        ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                          detail::toDevice(bounds.left), detail::toDevice(bounds.top),
                          detail::toDevice(bounds.width), detail::toDevice(bounds.height),
                          win32::window(form), nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!mNative->window)
        throw std::runtime_error("cannot create the label " + caption);
    showCaption(mNative->window, caption);
}

Label::~Label() {
    if (mNative->window && ::IsWindow(mNative->window))
        ::DestroyWindow(mNative->window);
}

std::string Label::caption() const {
    return mNative->caption;
}

void Label::setCaption(const std::string& caption) {
    mNative->caption = caption;
    showCaption(mNative->window, caption);
}

void Label::setLabelledBy(const Label& labeller) {
    mNative->labelledBy = labeller.mNative->window;
}

} // namespace winlayer
