// SPDX-License-Identifier: MIT
// Device pixels to the program's logical ones, and the windows laid out, at the densities the
// system may report.
#include "behaviour/fixture.h"

#include "palette/form2.h"
#include "winlayer/win32/native_p.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(LogicalPixels, ADevicePositionLiesInTheLogicalPixelThatCoversIt) {
    // Left of or above the client area (a captured drag) the position is negative: -1 lies in
    // logical pixel -1, outside the client, never in pixel 0.
    const struct {
        int factor;
        int device;
        int logical;
    } cases[] = {
        {1, -1, -1}, {1, 0, 0},   {1, 7, 7},   {2, -3, -2}, {2, -2, -1},
        {2, -1, -1}, {2, 0, 0},   {2, 1, 0},   {2, 2, 1},   {2, 869, 434},
        {3, -4, -2}, {3, -3, -1}, {3, -1, -1}, {3, 2, 0},   {3, 3, 1},
    };
    for (const auto& [factor, device, logical] : cases)
        EXPECT_EQ(winlayer::detail::toLogical(device, factor), logical)
            << device << " at " << factor << " device pixels a logical one";
}

} // namespace

// The program's windows laid out at each density Windows offers from 100 % to 250 %, set in the
// process (as the system's dpi would be at start) or reported by WM_DPICHANGED, as a window moved
// to another monitor is told.
class Densities : public Behaviour {
protected:
    void TearDown() override {
        Behaviour::TearDown();
        winlayer::detail::setDpi(0);
    }

    // The device size of the form's client area.
    static SIZE deviceClient(const winlayer::Form& form) {
        RECT client{};
        ::GetClientRect(winlayer::win32::window(form), &client);
        return {client.right, client.bottom};
    }

    // Whether every device pixel of the map window's first tiles shows the kept logical pixel it
    // lies in: each tile pixel one whole factor x factor block.
    testing::AssertionResult tilePixelsAreBlocks(int factor) const {
        const driver::Image shown = driver::shownClient(*form);
        const int size = 2 * kTile;
        const std::vector<uint32_t> kept = driver::clientPixels(*form, 0, 0, size, size);
        if (shown.width < size * factor || shown.height < size * factor)
            return testing::AssertionFailure()
                   << "the client area is " << shown.width << " x " << shown.height;
        int differing = 0;
        for (int y = 0; y < size * factor; ++y)
            for (int x = 0; x < size * factor; ++x)
                differing += shown.pixels[std::size_t(y * shown.width + x)] !=
                             kept[std::size_t((y / factor) * size + x / factor)];
        if (differing == 0)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << differing << " device pixels are not their block's";
    }

    // Whether the label's caption, in the font it shows it in, fits its bounds; and that font's
    // height in device pixels.
    static testing::AssertionResult captionFits(const winlayer::Label& label, LONG* fontHeight) {
        const HWND window = winlayer::win32::window(label);
        const auto font = reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0));
        LOGFONTW face{};
        ::GetObjectW(font, sizeof(face), &face);
        *fontHeight = face.lfHeight < 0 ? -face.lfHeight : face.lfHeight;
        RECT bounds{};
        ::GetClientRect(window, &bounds);
        RECT needed = bounds;
        const std::wstring caption = winlayer::detail::wide(label.caption());
        HDC context = ::GetDC(window);
        const HGDIOBJ old = ::SelectObject(context, font);
        ::DrawTextW(context, caption.c_str(), -1, &needed,
                    DT_CALCRECT | DT_WORDBREAK | DT_LEFT | DT_TOP | DT_NOPREFIX);
        ::SelectObject(context, old);
        ::ReleaseDC(window, context);
        if (needed.right <= bounds.right && needed.bottom <= bounds.bottom)
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << label.caption() << " needs " << needed.right << " x " << needed.bottom << " of "
               << bounds.right << " x " << bounds.bottom;
    }

    // Everything at this factor: the client areas in whole logical pixels, the tiles
    // in whole blocks, the palette's captions whole in fonts factor times their size at 100 %.
    void expectLaidOutAt(int factor) {
        EXPECT_EQ(winlayer::detail::scale(), factor);
        const SIZE tools = deviceClient(*palette);
        EXPECT_EQ(tools.cx, 137 * factor);
        EXPECT_EQ(tools.cy, 285 * factor);
        // The map window's whole logical pixels: a sizable window may be given any device size.
        const SIZE map = deviceClient(*form);
        EXPECT_EQ(map.cx / factor, static_cast<int>(form->clientWidth()));
        EXPECT_EQ(map.cy / factor, static_cast<int>(form->clientHeight()));
        EXPECT_TRUE(tilePixelsAreBlocks(factor));
        for (const winlayer::Label* label : {&palette->Label1, &palette->lblmSelectedTileIndex}) {
            LONG height = 0;
            EXPECT_TRUE(captionFits(*label, &height));
            // Shrunk to fit at most as far at every factor: text and layout grow together.
            EXPECT_GE(height, 8 * factor) << label->caption();
            EXPECT_LE(height, 14 * factor) << label->caption();
        }
    }
};

// One factor for every density: dpi / 96 to the nearest whole number, halves up.
constexpr struct {
    int dpi;
    int factor;
} kDensities[] = {{96, 1}, {120, 1}, {144, 2}, {168, 2}, {192, 2}, {216, 2}, {240, 3}};

TEST_F(Densities, AtStartEveryWindowIsLaidOutAtTheDensitysFactor) {
    for (const auto& [dpi, factor] : kDensities) {
        SCOPED_TRACE(std::to_string(dpi) + " dpi");
        EXPECT_EQ(winlayer::detail::scaleForDpi(dpi), factor);
        winlayer::detail::setDpi(dpi);
        start();
        expectLaidOutAt(factor);
        // As the program asks for it.
        EXPECT_EQ(deviceClient(*form).cx, 435 * factor);
        EXPECT_EQ(deviceClient(*form).cy, 389 * factor);
        TearDown();
    }
}

TEST_F(Densities, AWindowToldOfAnotherDensityLaysEverythingOutAgain) {
    start();
    const HWND map = winlayer::win32::window(*form);
    for (const auto& [dpi, factor] : kDensities) {
        SCOPED_TRACE(std::to_string(dpi) + " dpi");
        // What Windows suggests: the window grown by the density's ratio, at the same place.
        RECT frame{};
        ::GetWindowRect(map, &frame);
        const int before = winlayer::detail::dpi();
        RECT suggested{frame.left, frame.top,
                       frame.left + ::MulDiv(frame.right - frame.left, dpi, before),
                       frame.top + ::MulDiv(frame.bottom - frame.top, dpi, before)};
        ::SendMessageW(map, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                       reinterpret_cast<LPARAM>(&suggested));
        driver::settle();
        RECT now{};
        ::GetWindowRect(map, &now);
        EXPECT_TRUE(::EqualRect(&now, &suggested));
        expectLaidOutAt(factor);
    }
}
