// SPDX-License-Identifier: MIT
// The tile button as a window class of its own, made from the system's button (a superclass):
// focus, Tab and activation by click and Space come from it; the look is drawn here
// (owner-drawn), and the accessible object is announced as a push button (accessible.cpp). The
// settings and the look's other parts are shared (plinket/plinket.cpp).
//
// Implemented (Plinket::Native, plinket/native_p.h):
//  [x] The button: focus, activation by a left click and by Space (the system's button), the
//      arrows moving the focus as Tab does, hot from the pointer's move to its WM_MOUSELEAVE.
//  [x] The look drawn in the system's colours, in device pixels at the program's factor.
//  [x] Font (made at the program's factor), caption, enabled, the accessible name (the window
//      text), a push button to assistive technology, checked while selected.
//  [x] The tip, from the common controls, loaded and made when the pointer first comes over.
// Not implemented:
//  [ ] Visual styles' themed button face: the button is owner-drawn, so that both backends draw
//      the same pixels.
#include "plinket/plinket.h"

#include "plinket/look_p.h"
#include "plinket/native_p.h"
#include "plinket/win32/accessible_p.h"
#include "plinket/win32/plinket_p.h"

#include "winlayer/win32/native_p.h"

#include <commctrl.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>

namespace {

constexpr wchar_t kPlinketClass[] = L"TileMapEditorPlinket";
using plinket::detail::kFocusInset;
using plinket::detail::kMargin;

int device(int logical) {
    return winlayer::detail::toDevice(logical);
}

WNDPROC gButtonProcedure = nullptr;

const wchar_t* plinketClass() {
    if (!gButtonProcedure) {
        WNDCLASSEXW definition{};
        definition.cbSize = sizeof(definition);
        if (!::GetClassInfoExW(nullptr, L"BUTTON", &definition))
            throw std::runtime_error("cannot find the system's button class");
        gButtonProcedure = definition.lpfnWndProc;
        definition.lpfnWndProc = winlayer::detail::dispatchMessage;
        definition.hInstance = ::GetModuleHandleW(nullptr);
        definition.lpszClassName = kPlinketClass;
        if (!::RegisterClassExW(&definition))
            throw std::runtime_error("cannot register the tile button's window class");
    }
    return kPlinketClass;
}

// Tool tips come from the common controls, loaded from the system folder (version 6, as the
// manifest asks) when the first tip is made: the program imports no DLL but Windows' own core.
bool toolTipsReady() {
    static const bool ready = [] {
        HMODULE controls = ::LoadLibraryExW(L"comctl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!controls)
            return false;
        using Init = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
        const auto init = reinterpret_cast<Init>(
            reinterpret_cast<void (*)()>(::GetProcAddress(controls, "InitCommonControlsEx")));
        const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
        return init && init(&classes);
    }();
    return ready;
}

COLORREF colourRef(uint32_t rgb) {
    return RGB((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

void fill(HDC context, const RECT& area, int colour) {
    ::FillRect(context, &area, ::GetSysColorBrush(colour));
}

// Rings of device pixels (plinket::detail::ringEdges, as the Qt button draws them).
void bevel(HDC context, const RECT& area, int topLeft, int bottomRight, int width) {
    for (int ring = 0; ring < width; ++ring)
        for (const plinket::detail::Edge& edge :
             plinket::detail::ringEdges(area.right - area.left, area.bottom - area.top, ring))
            fill(context,
                 {area.left + edge.left, area.top + edge.top, area.left + edge.right,
                  area.top + edge.bottom},
                 edge.lit ? topLeft : bottomRight);
}

// The font at the program's factor: points at 96 dpi, times the factor, as the layout grows. The
// palette's buttons all ask for the same font: one of each, kept for the program's life.
HFONT fontOf(const std::tuple<std::string, double, Plinket::Weight>& asked) {
    static std::map<std::pair<std::tuple<std::string, double, Plinket::Weight>, int>, HFONT> fonts;
    const int factor = winlayer::detail::scale();
    HFONT& font = fonts[{asked, factor}];
    if (!font) {
        const auto& [family, points, weight] = asked;
        const int pixels =
            -::MulDiv(static_cast<int>(points * 100), USER_DEFAULT_SCREEN_DPI * factor, 7200);
        font = ::CreateFontW(pixels, 0, 0, 0, weight == Plinket::Weight::Bold ? FW_BOLD : FW_NORMAL,
                             FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                             winlayer::detail::wide(family).c_str());
    }
    return font;
}

class Win32Button final : public winlayer::detail::MessageTarget,
                          public Plinket::Native,
                          public Plinket::Look {
public:
    Win32Button(Plinket& owner, int16_t index, HWND parent, winlayer::Bounds bounds)
        : mOwner(owner)
        , mIndex(index) {
        mWindow = ::CreateWindowExW(
            0, plinketClass(), L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW,
            device(bounds.left), device(bounds.top), device(bounds.width), device(bounds.height),
            parent, nullptr, ::GetModuleHandleW(nullptr), static_cast<MessageTarget*>(this));
        if (!mWindow)
            throw std::runtime_error("cannot create a tile button");
    }
    ~Win32Button() override {
        if (mWindow)
            ::DestroyWindow(mWindow);
    }
    Win32Button(const Win32Button&) = delete;
    Win32Button& operator=(const Win32Button&) = delete;

    Plinket::Look& look() override { return *this; }

    // A button not on screen (the palette's, while it is set up) is drawn whole when it shows;
    // invalidating it would only cost a call to Wine's server for each setting.
    void repaint() override {
        if (::IsWindowVisible(mWindow))
            ::InvalidateRect(mWindow, nullptr, FALSE);
    }

    // A screen reader hears that the checked state changed, and asks for it again.
    void announceChecked() override {
        ::NotifyWinEvent(EVENT_OBJECT_STATECHANGE, mWindow, OBJID_CLIENT, CHILDID_SELF);
    }

    void setFont(const std::string& family, double points, Plinket::Weight weight) override {
        mFont = std::make_tuple(family, points, weight);
        repaint();
    }

    void setCaption(const std::string& caption) override {
        mCaption = winlayer::detail::wide(caption);
        repaint();
    }

    // The window text is what assistive technology reads out for a button.
    void setAccessibleName(const std::string& name) override {
        ::SetWindowTextW(mWindow, winlayer::detail::wide(name).c_str());
    }

    void setToolTip(const std::string& text) override {
        mToolTipText = winlayer::detail::wide(text);
        if (mToolTip) {
            TTTOOLINFOW tool = toolInfo();
            ::SendMessageW(mToolTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
        }
    }

    void setEnabled(bool enabled) override { ::EnableWindow(mWindow, enabled); }
    bool isHot() const override { return mHot && ::IsWindowEnabled(mWindow); }

    LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
        case WM_MOUSEMOVE:
            if (!mToolTip && !mToolTipText.empty())
                makeToolTip();
            if (!mHot) {
                mHot = true;
                TRACKMOUSEEVENT leave{sizeof(leave), TME_LEAVE, window, 0};
                ::TrackMouseEvent(&leave);
                repaint();
            }
            break;
        case WM_MOUSELEAVE:
            mHot = false;
            repaint();
            break;
        case WM_ERASEBKGND:
            return 1;
        case WM_GETDLGCODE:
            // The arrow keys come to the button, and move the focus as Tab does (see below).
            return ::CallWindowProcW(gButtonProcedure, window, message, wParam, lParam) |
                   DLGC_WANTARROWS;
        case WM_KEYDOWN:
            if (moveFocusByArrow(wParam))
                return 0;
            break;
        case winlayer::detail::kIsSelected:
            return selected();
        case WM_GETOBJECT:
            if (const LRESULT object = plinket::detail::accessibleObject(window, wParam, lParam))
                return object;
            break;
        case winlayer::detail::kReflected + WM_DRAWITEM:
            draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        case winlayer::detail::kReflected + WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED)
                mOwner.activated.raise(mIndex);
            return 0;
        case WM_NCDESTROY:
            mWindow = nullptr;
            break;
        default:
            break;
        }
        return ::CallWindowProcW(gButtonProcedure, window, message, wParam, lParam);
    }

    HWND mWindow = nullptr;
    Plinket& mOwner;
    int16_t mIndex;
    bool mHot = false;
    // The font asked for (family, points, weight), made at the program's factor when drawn.
    std::optional<std::tuple<std::string, double, Plinket::Weight>> mFont;
    std::wstring mCaption;
    HWND mToolTip = nullptr;
    std::wstring mToolTipText;

    TTTOOLINFOW toolInfo() {
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof(tool);
        // The button is the tool, and the tip watches its pointer messages itself.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = ::GetParent(mWindow);
        tool.uId = reinterpret_cast<UINT_PTR>(mWindow);
        tool.lpszText = mToolTipText.data();
        return tool;
    }

    // Made when the pointer first comes over the button, not at start-up: the common controls and
    // nine tip windows would delay the first paint (bench/README.md). The tip sees the moves from
    // the next one on, well within its delay.
    void makeToolTip() {
        if (!toolTipsReady())
            return;
        // Shown also while the palette is not the active window.
        mToolTip = ::CreateWindowExW(
            WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
            ::GetAncestor(mWindow, GA_ROOT), nullptr, ::GetModuleHandleW(nullptr), nullptr);
        TTTOOLINFOW tool = toolInfo();
        if (mToolTip)
            ::SendMessageW(mToolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }

private:
    // As Qt's buttons do: Right and Down go to the next control in the tab order, Left and Up to
    // the one before, round at the ends. (The dialog manager would move through a group of radio
    // buttons only, and only in a dialog.)
    bool moveFocusByArrow(WPARAM key) {
        const bool back = key == VK_LEFT || key == VK_UP;
        if (!back && key != VK_RIGHT && key != VK_DOWN)
            return false;
        if (const HWND next = ::GetNextDlgTabItem(::GetParent(mWindow), mWindow, back))
            ::SetFocus(next);
        return true;
    }

    static int colourOf(plinket::detail::Role role) {
        using plinket::detail::Role;
        switch (role) {
        case Role::Light:
            return COLOR_3DHILIGHT;
        case Role::Dark:
            return COLOR_3DSHADOW;
        case Role::Shadow:
            return COLOR_3DDKSHADOW;
        case Role::Highlight:
            return COLOR_HIGHLIGHT;
        }
        return COLOR_BTNFACE;
    }

    void drawBorder(HDC context, const RECT& area, int32_t style) {
        const auto look = plinket::detail::bevelOf(style);
        if (!look)
            return;
        if (look->filled)
            fill(context, area, colourOf(*look->filled));
        bevel(context, area, colourOf(look->lit), colourOf(look->shaded), device(look->width));
    }

    // In device pixels, as the picture is drawn.
    POINT pictureOrigin(const RECT& area, const winlayer::Picture& picture) const {
        const plinket::detail::Offset origin = plinket::detail::pictureOrigin(
            mAlignment, area.right - area.left - device(picture.width()),
            area.bottom - area.top - device(picture.height()), device(kMargin));
        return {origin.x, origin.y};
    }

    void draw(const DRAWITEMSTRUCT& item) {
        HDC context = item.hDC;
        const RECT& area = item.rcItem;
        const bool enabled = (item.itemState & ODS_DISABLED) == 0;
        fill(context, area, COLOR_BTNFACE);
        drawBorder(context, area, borderShown(isHot()));
        const winlayer::Picture& shown = pictureShown(enabled);
        if (!shown.isNull()) {
            const POINT origin = pictureOrigin(area, shown);
            winlayer::detail::drawPicture(context, shown, origin.x, origin.y);
        }
        if (!mCaption.empty()) {
            RECT text = area;
            ::InflateRect(&text, -device(kMargin), -device(kMargin));
            ::SetBkMode(context, TRANSPARENT);
            ::SetTextColor(context, colourRef(foreColorShown(isHot())));
            const HGDIOBJ old =
                ::SelectObject(context, mFont ? fontOf(*mFont) : winlayer::detail::guiFont());
            ::DrawTextW(context, mCaption.c_str(), -1, &text,
                        DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_NOPREFIX);
            ::SelectObject(context, old);
        }
        if (mFocusRect && (item.itemState & ODS_FOCUS)) {
            RECT focus = area;
            ::InflateRect(&focus, -device(kFocusInset), -device(kFocusInset));
            ::DrawFocusRect(context, &focus);
        }
    }
};

std::unique_ptr<Plinket::Native> makeButton(Plinket& owner, winlayer::Form& form, int16_t index,
                                            winlayer::Bounds bounds) {
    return std::make_unique<Win32Button>(owner, index, winlayer::win32::window(form), bounds);
}

const Win32Button& win32Button(const Plinket& button) {
    return static_cast<const Win32Button&>(button.native());
}

} // namespace

const plinket::detail::Driver plinket::detail::driver{.makeNative = makeButton};

HWND buttonWindow(const Plinket& button) {
    return win32Button(button).mWindow;
}

HWND toolTipWindow(const Plinket& button) {
    return win32Button(button).mToolTip;
}
