// SPDX-License-Identifier: MIT
// The same pixels on both systems: each scene's client pixels against one reference computed
// from the tile pictures. What may differ between the systems is only the colours the system
// gives: the background (the map window beyond the map, the tile buttons' face) and the buttons'
// bevel and highlight colours. Each such pixel is checked by its role instead: every pixel of a
// role shows the same colour in every scene, and the roles that must be told apart are. The
// labels' text (the system's fonts) is not compared: the palette's client area is not among the
// scenes, and the buttons have no caption.
#include "fixture.h"

#include "map/geometry.h"
#include "plinket/plinket.h"

#include <map>

namespace {

constexpr int kMapPixels = tilemap::kMapPixels;

// What a reference pixel is: a colour of a picture, or a colour the system gives.
enum class Role { Picture, Background, Face, Highlight, Light, Dark, Shadow };

const char* nameOf(Role role) {
    switch (role) {
    case Role::Picture:
        return "picture";
    case Role::Background:
        return "background";
    case Role::Face:
        return "face";
    case Role::Highlight:
        return "highlight";
    case Role::Light:
        return "light";
    case Role::Dark:
        return "dark";
    case Role::Shadow:
        return "shadow";
    }
    return "?";
}

struct Reference {
    int width = 0;
    int height = 0;
    std::vector<Role> roles;
    std::vector<uint32_t> pixels; // for Role::Picture

    Reference(int w, int h, Role fill)
        : width(w)
        , height(h)
        , roles(std::size_t(w) * std::size_t(h), fill)
        , pixels(roles.size(), 0) {}

    std::size_t at(int x, int y) const {
        return std::size_t(y) * std::size_t(width) + std::size_t(x);
    }
    void set(int x, int y, Role role, uint32_t pixel = 0) {
        roles[at(x, y)] = role;
        pixels[at(x, y)] = pixel;
    }
    void fill(int left, int top, int right, int bottom, Role role) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                set(x, y, role);
    }
    void picture(const driver::Image& image, int left, int top) {
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (left + x >= 0 && top + y >= 0 && left + x < width && top + y < height)
                    set(left + x, top + y, Role::Picture,
                        image.pixels[std::size_t(y) * std::size_t(image.width) + std::size_t(x)]);
    }
};

// The map window's client area of this size, scrolled to (scrollX, scrollY): the tiles of the
// pattern map, and the background beyond the map.
Reference mapView(int width, int height, int scrollX, int scrollY) {
    Reference reference(width, height, Role::Background);
    for (int row = 0; row < tilemap::kMapCells; ++row)
        for (int column = 0; column < tilemap::kMapCells; ++column)
            reference.picture(tileImage(patternTile(column, row)), kTile * column - scrollX,
                              kTile * row - scrollY);
    return reference;
}

// A 57 x 49 tile button in a border style: the bevel's rings reach its edges, each ring's bottom
// and right edges over the top and left ones' ends; the picture in the middle.
Reference button(int32_t style, const driver::Image& picture) {
    constexpr int kWidth = 57, kHeight = 49;
    Reference reference(kWidth, kHeight, style == Plinket::Selected ? Role::Highlight : Role::Face);
    const auto rings = [&](int count, Role lit, Role unlit) {
        for (int ring = 0; ring < count; ++ring) {
            const int left = ring, top = ring, right = kWidth - ring, bottom = kHeight - ring;
            reference.fill(left, top, right, top + 1, lit);
            reference.fill(left, top, left + 1, bottom, lit);
            reference.fill(left, bottom - 1, right, bottom, unlit);
            reference.fill(right - 1, top, right, bottom, unlit);
        }
    };
    if (style == Plinket::Line)
        rings(1, Role::Shadow, Role::Shadow);
    else if (style == Plinket::Raised)
        rings(2, Role::Light, Role::Dark);
    else if (style == Plinket::Selected)
        rings(2, Role::Shadow, Role::Light);
    reference.picture(picture, 9, 5);
    return reference;
}

using Pixels = Behaviour;

class Comparison {
public:
    // Whether the shown pixels are the reference's: pictures exactly, each system colour the same
    // as everywhere else its role was seen.
    testing::AssertionResult matches(const Reference& reference, int width, int height,
                                     const std::vector<uint32_t>& shown) {
        if (width != reference.width || height != reference.height ||
            shown.size() != reference.roles.size())
            return testing::AssertionFailure()
                   << "shown " << width << " x " << height << ", reference " << reference.width
                   << " x " << reference.height;
        int differing = 0;
        std::string first;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::size_t i = reference.at(x, y);
                const Role role = reference.roles[i];
                uint32_t expected = reference.pixels[i];
                if (role != Role::Picture)
                    expected = mColours.try_emplace(role, shown[i]).first->second;
                if (shown[i] == expected)
                    continue;
                if (differing++ == 0)
                    first = "first at (" + std::to_string(x) + ", " + std::to_string(y) + "), " +
                            nameOf(role) + ": " + hex(shown[i]) + " for " + hex(expected);
            }
        if (differing == 0)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << differing << " pixels differ, " << first;
    }

    // The roles that must show apart do.
    void expectDistinct(Role a, Role b) const {
        const auto first = mColours.find(a), second = mColours.find(b);
        ASSERT_TRUE(first != mColours.end() && second != mColours.end());
        EXPECT_NE(first->second, second->second) << nameOf(a) << " and " << nameOf(b);
    }

private:
    static std::string hex(uint32_t pixel) {
        char text[16];
        std::snprintf(text, sizeof text, "%06x", pixel);
        return text;
    }

    std::map<Role, uint32_t> mColours;
};

TEST_F(Pixels, TheMapWindowShowsTheReferenceInEveryScene) {
    start();
    Comparison comparison;
    const auto expectView = [&](const char* scene, int scrollX, int scrollY) {
        const int width = int(form->clientWidth()), height = int(form->clientHeight());
        EXPECT_TRUE(comparison.matches(mapView(width, height, scrollX, scrollY), width, height,
                                       driver::clientPixels(*form, 0, 0, width, height)))
            << scene;
    };
    expectView("start", 0, 0);
    for (const auto& [x, y] : {std::pair{39, 78}, std::pair{117, 390}}) {
        driver::scrollTo(*form, true, x);
        driver::scrollTo(*form, false, y);
        expectView(("scrolled by " + std::to_string(x) + ", " + std::to_string(y)).c_str(), x, y);
    }
    // Wider and taller than the map: the view goes back to the origin, background beyond.
    driver::resizeClient(*form, kMapPixels + 60, kMapPixels + 40);
    ASSERT_EQ(form->clientWidth(), kMapPixels + 60);
    expectView("wider and taller than the map", 0, 0);
    EXPECT_EQ(shownPixel(kMapPixels, 0), driver::background(*form));
}

TEST_F(Pixels, TheTileButtonsShowTheReferenceInEveryLook) {
    start();
    Comparison comparison;
    const auto expectLook = [&](const std::string& scene, Plinket& shown, int32_t style,
                                const driver::Image& picture) {
        const driver::Image look = driver::look(shown);
        EXPECT_TRUE(
            comparison.matches(button(style, picture), look.width, look.height, look.pixels))
            << scene;
    };
    Plinket& tile8 = palette->abtnmTile(8);
    // Each style idle, then each under the pointer; raised first, so its light edges are learnt
    // before the selected look's (the strip a short bevel leaves is the fill colour).
    for (const int32_t style : {Plinket::Raised, Plinket::Flat, Plinket::Line, Plinket::Selected}) {
        driver::hover(palette->abtnmTile(7));
        tile8.setSetting(Plinket::kBorderStyle, style);
        tile8.setSetting(Plinket::kHotBorderStyle, Plinket::Flat);
        expectLook("style " + std::to_string(style), tile8, style, tileImage(8));
    }
    for (const int32_t style : {Plinket::Flat, Plinket::Line, Plinket::Raised, Plinket::Selected}) {
        tile8.setSetting(Plinket::kBorderStyle, Plinket::Flat);
        tile8.setSetting(Plinket::kHotBorderStyle, style);
        driver::hover(tile8);
        ASSERT_TRUE(tile8.isHot());
        expectLook("hot style " + std::to_string(style), tile8, style, tileImage(8));
    }
    // The palette's own looks: greyed, and the selection moved with the pointer on the button.
    palette->abtnmTile(5).setEnabled(false);
    expectLook("greyed", palette->abtnmTile(5), Plinket::Flat, tileImage(5, true));
    driver::activate(palette->abtnmTile(4));
    ASSERT_EQ(palette->lblmSelectedTileIndex.caption(), "4");
    expectLook("selected after the change", palette->abtnmTile(4), Plinket::Selected, tileImage(4));
    expectLook("no longer selected", palette->abtnmTile(0), Plinket::Flat, tileImage(0));
    comparison.expectDistinct(Role::Light, Role::Dark);
    comparison.expectDistinct(Role::Light, Role::Shadow);
    comparison.expectDistinct(Role::Light, Role::Highlight);
    comparison.expectDistinct(Role::Shadow, Role::Face);
    comparison.expectDistinct(Role::Highlight, Role::Face);
}

} // namespace
