// SPDX-License-Identifier: MIT
// The palette: the selection, how its buttons are activated, and how they look.
#include "fixture.h"

#include "map/tileset.h"
#include "plinket/plinket.h"

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Palette = Behaviour;

struct Styles {
    int32_t normal;
    int32_t hot;
    bool operator==(const Styles&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Styles& styles) {
    return out << styles.normal << "/" << styles.hot;
}

Styles stylesOf(Form2& palette, int tile) {
    const Plinket& button = palette.abtnmTile(static_cast<int16_t>(tile));
    return {button.setting(Plinket::kBorderStyle), button.setting(Plinket::kHotBorderStyle)};
}

// The numbers themselves, not Plinket's names for them: a renumbered Border fails here.
constexpr Styles kSelected{3, 3};
constexpr Styles kUnselected{0, 2};

TEST_F(Palette, OpensWithTileZeroSelected) {
    start();
    EXPECT_TRUE(driver::isShown(*palette));
    EXPECT_EQ(form->clientWidth(), 435);
    EXPECT_EQ(form->clientHeight(), 389);
    EXPECT_EQ(palette->lblmSelectedTileIndex.caption(), "0");
    EXPECT_EQ(palette->Label1.caption(), "Selected Tile Index");
    EXPECT_EQ(stylesOf(*palette, 0), kSelected);
    for (int tile = 1; tile <= 8; ++tile)
        EXPECT_EQ(stylesOf(*palette, tile), kUnselected) << "tile " << tile;
}

TEST_F(Palette, ButtonsNameTheirTilesInTheirTips) {
    start();
    for (int16_t tile = 0; tile < 9; ++tile)
        EXPECT_EQ(driver::toolTip(palette->abtnmTile(tile)), tilemap::tileInfo(tile).name)
            << "tile " << tile;
}

// The selected one activated again stays selected.
TEST_F(Palette, ActivationMovesTheSelectionAndTheNumber) {
    start();
    for (const int tile : {5, 8, 8, 0, 3, 7, 2, 2}) {
        driver::activate(palette->abtnmTile(static_cast<int16_t>(tile)));
        EXPECT_EQ(palette->lblmSelectedTileIndex.caption(), std::to_string(tile));
        for (int other = 0; other < 9; ++other)
            EXPECT_EQ(stylesOf(*palette, other), other == tile ? kSelected : kUnselected)
                << "after " << tile << ", button " << other;
    }
    EXPECT_TRUE(errors.empty());
}

// As on both systems' own buttons, a click activates, not a press: one let go off the button
// does nothing.
TEST_F(Palette, APressLetGoOffTheButtonDoesNotActivateIt) {
    start();
    driver::pressAndRelease(palette->abtnmTile(5), true);
    EXPECT_EQ(palette->lblmSelectedTileIndex.caption(), "0");
    EXPECT_EQ(stylesOf(*palette, 5), kUnselected);
    EXPECT_EQ(stylesOf(*palette, 0), kSelected);
    driver::pressAndRelease(palette->abtnmTile(5), false);
    EXPECT_EQ(palette->lblmSelectedTileIndex.caption(), "5");
    EXPECT_EQ(stylesOf(*palette, 5), kSelected);
}

TEST_F(Palette, TheSpaceKeyActivatesTheFocusedButton) {
    start();
    driver::pressSpace(palette->abtnmTile(5));
    EXPECT_EQ(palette->lblmSelectedTileIndex.caption(), "5");
    EXPECT_EQ(stylesOf(*palette, 5), kSelected);
    EXPECT_EQ(stylesOf(*palette, 0), kUnselected);
}

// The keys in the palette, as the keyboard gives them to the focused button: Tab and Shift+Tab go
// through the buttons in tile order, round at the ends; the arrow keys go the same way (Right and
// Down forward, Left and Up back); Space activates the focused button. Activated with no button
// focused before (a click on its background), the palette gives the focus to the first button in
// the tab order, as a Windows dialog and Qt both do.
constexpr int16_t kActivatedOnly = -1;

struct KeyCase {
    const char* name;
    int16_t start; // the button that has the focus first, or kActivatedOnly
    std::vector<driver::Key> keys;
    std::vector<int16_t> focus; // the button with the focus after each key
    std::string selected;       // the label at the end
};

std::ostream& operator<<(std::ostream& out, const KeyCase& keyCase) {
    return out << keyCase.name;
}

using driver::Key;

class PaletteKeys : public Behaviour, public testing::WithParamInterface<KeyCase> {};

TEST_P(PaletteKeys, MoveTheFocusAndActivate) {
    const KeyCase& keyCase = GetParam();
    start();
    if (keyCase.start == kActivatedOnly)
        driver::activate(*palette);
    else
        driver::focus(palette->abtnmTile(keyCase.start));
    const int16_t first = keyCase.start == kActivatedOnly ? 0 : keyCase.start;
    for (int16_t tile = 0; tile < 9; ++tile)
        ASSERT_EQ(driver::hasFocus(palette->abtnmTile(tile)), tile == first) << "button " << tile;
    for (std::size_t step = 0; step < keyCase.keys.size(); ++step) {
        driver::pressKey(keyCase.keys[step]);
        for (int16_t tile = 0; tile < 9; ++tile)
            EXPECT_EQ(driver::hasFocus(palette->abtnmTile(tile)), tile == keyCase.focus[step])
                << "button " << tile << " after key " << step + 1;
    }
    EXPECT_EQ(palette->lblmSelectedTileIndex.caption(), keyCase.selected);
    EXPECT_TRUE(errors.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, PaletteKeys,
    testing::Values(
        KeyCase{"Tab: tile order, round to the first",
                0,
                std::vector<Key>(9, Key::Tab),
                {1, 2, 3, 4, 5, 6, 7, 8, 0},
                "0"},
        KeyCase{"Shift+Tab: back, round to the last",
                2,
                std::vector<Key>(4, Key::ShiftTab),
                {1, 0, 8, 7},
                "0"},
        KeyCase{"arrows: Right and Down forward, Left and Up back, round at the ends",
                7,
                {Key::Right, Key::Down, Key::Down, Key::Up, Key::Left, Key::Left, Key::Up},
                {8, 0, 1, 0, 8, 7, 6},
                "0"},
        KeyCase{"Space activates the focused button", 3, {Key::Down, Key::Space}, {4, 4}, "4"},
        KeyCase{"activated with no button focused: button 0 has the focus, Tab goes to 1",
                kActivatedOnly,
                {Key::Tab, Key::Space},
                {1, 1},
                "1"}),
    [](const auto& test) { return "Case" + std::to_string(test.index); });

// Activated again, the palette gives the focus back to the button that had it last.
TEST_F(Palette, TheFocusComesBackWithTheActivation) {
    start();
    driver::focus(palette->abtnmTile(6));
    driver::activate(*form);
    ASSERT_FALSE(driver::hasFocus(palette->abtnmTile(6)));
    driver::activate(*palette);
    for (int16_t tile = 0; tile < 9; ++tile)
        EXPECT_EQ(driver::hasFocus(palette->abtnmTile(tile)), tile == 6) << "button " << tile;
    driver::pressKey(Key::Tab);
    EXPECT_TRUE(driver::hasFocus(palette->abtnmTile(7)));
}

// The pictures are centred in the 57 x 49 buttons.
constexpr int kPictureX = 9;
constexpr int kPictureY = 5;

TEST_F(Palette, TheSelectedLookAndTheHotLookShow) {
    start();
    // Under the pointer the selected button still looks selected, and the others idle.
    driver::hover(palette->abtnmTile(0));
    ASSERT_FALSE(palette->abtnmTile(1).isHot());
    const driver::Image selected = driver::look(palette->abtnmTile(0));
    const driver::Image idle = driver::look(palette->abtnmTile(1));
    ASSERT_EQ(selected.width, 57);
    ASSERT_EQ(selected.height, 49);
    // Same size, same picture in the middle, different margins.
    EXPECT_EQ(selected.crop(kPictureX, kPictureY, kTile, kTile), tileImage(0));
    EXPECT_EQ(idle.crop(kPictureX, kPictureY, kTile, kTile), tileImage(1));
    EXPECT_NE(selected.crop(0, 0, 57, kPictureY), idle.crop(0, 0, 57, kPictureY));

    driver::hover(palette->abtnmTile(1));
    ASSERT_TRUE(palette->abtnmTile(1).isHot());
    const driver::Image hot = driver::look(palette->abtnmTile(1));
    EXPECT_NE(hot, idle);
    EXPECT_NE(hot, selected);
    EXPECT_EQ(hot.crop(kPictureX, kPictureY, kTile, kTile), tileImage(1));

    // The pointer moves on: the border falls back.
    driver::hover(palette->abtnmTile(2));
    EXPECT_FALSE(palette->abtnmTile(1).isHot());
    EXPECT_EQ(driver::look(palette->abtnmTile(1)), idle);
    EXPECT_EQ(driver::look(palette->abtnmTile(0)), selected);
}

int lightness(uint32_t rgb) {
    return int(rgb >> 16 & 0xff) + int(rgb >> 8 & 0xff) + int(rgb & 0xff);
}

// The four border styles as drawn, told apart by their edges: the middle of each outer edge, and
// a margin pixel inside the two-pixel bevels.
TEST_F(Palette, EachBorderStyleDrawsItsEdges) {
    start();
    Plinket& button = palette->abtnmTile(8);
    const auto lookWith = [&](int32_t style) {
        // The same style hot or not, wherever the pointer is.
        button.setSetting(Plinket::kBorderStyle, style);
        button.setSetting(Plinket::kHotBorderStyle, style);
        const driver::Image look = driver::look(button);
        EXPECT_EQ(look.crop(kPictureX, kPictureY, kTile, kTile), tileImage(8)) << "style " << style;
        return look;
    };
    const auto at = [](const driver::Image& image, int x, int y) {
        return image.pixels[std::size_t(y) * std::size_t(image.width) + std::size_t(x)];
    };
    struct Edges {
        uint32_t top, left, bottom, right, inside;
    };
    const auto edgesOf = [&](const driver::Image& look) {
        return Edges{at(look, 28, 0), at(look, 0, 24), at(look, 28, 48), at(look, 56, 24),
                     at(look, 4, 24)};
    };

    const driver::Image flat = lookWith(Plinket::Flat);
    ASSERT_EQ(flat.width, 57);
    ASSERT_EQ(flat.height, 49);
    // Flat: the button face all round the picture.
    const uint32_t face = at(flat, 0, 0);
    const driver::Image picture = flat.crop(kPictureX, kPictureY, kTile, kTile);
    for (int y = 0; y < flat.height; ++y)
        for (int x = 0; x < flat.width; ++x) {
            const bool inPicture =
                x >= kPictureX && x < kPictureX + kTile && y >= kPictureY && y < kPictureY + kTile;
            if (!inPicture) {
                ASSERT_EQ(at(flat, x, y), face) << "flat, at " << x << ", " << y;
            }
        }
    EXPECT_EQ(picture, tileImage(8));

    // A line: one colour all round, then the face.
    const Edges line = edgesOf(lookWith(Plinket::Line));
    EXPECT_NE(line.top, face);
    EXPECT_EQ(line.left, line.top);
    EXPECT_EQ(line.bottom, line.top);
    EXPECT_EQ(line.right, line.top);
    EXPECT_EQ(line.inside, face);

    // Raised: lit from the top left.
    const Edges raised = edgesOf(lookWith(Plinket::Raised));
    EXPECT_EQ(raised.left, raised.top);
    EXPECT_EQ(raised.right, raised.bottom);
    EXPECT_GT(lightness(raised.top), lightness(raised.bottom));
    EXPECT_EQ(raised.inside, face);

    // Selected: sunken, on the highlight colour.
    const Edges sunken = edgesOf(lookWith(Plinket::Selected));
    EXPECT_EQ(sunken.left, sunken.top);
    EXPECT_EQ(sunken.right, sunken.bottom);
    EXPECT_LT(lightness(sunken.top), lightness(sunken.bottom));
    EXPECT_NE(sunken.inside, face);
}

// Greyed, and never hot: under the pointer it keeps its normal look.
TEST_F(Palette, ADisabledButtonShowsItsGreyedPicture) {
    start();
    palette->abtnmTile(4).setEnabled(false);
    const driver::Image greyed = tileImage(4, true);
    const driver::Image look = driver::look(palette->abtnmTile(4));
    EXPECT_EQ(look.crop(kPictureX, kPictureY, kTile, kTile), greyed);
    EXPECT_NE(greyed, tileImage(4));
    driver::hover(palette->abtnmTile(4));
    EXPECT_FALSE(palette->abtnmTile(4).isHot());
    EXPECT_EQ(driver::look(palette->abtnmTile(4)), look);
}

// Each of the two border styles is set alone, and each look draws its own.
TEST_F(Palette, TheNormalAndTheHotStyleAreSetApart) {
    start();
    Plinket& button = palette->abtnmTile(8);
    driver::hover(palette->abtnmTile(7));
    const auto lookWith = [&](int32_t style) {
        button.setSetting(Plinket::kHotBorderStyle, style);
        button.setSetting(Plinket::kBorderStyle, style);
        return driver::look(button);
    };
    const driver::Image line = lookWith(Plinket::Line);
    const driver::Image raised = lookWith(Plinket::Raised);
    ASSERT_NE(line, raised);

    button.setSetting(Plinket::kBorderStyle, Plinket::Line);
    EXPECT_EQ(stylesOf(*palette, 8), (Styles{Plinket::Line, Plinket::Raised}));
    EXPECT_EQ(driver::look(button), line);
    driver::hover(button);
    ASSERT_TRUE(button.isHot());
    EXPECT_EQ(driver::look(button), raised);

    button.setSetting(Plinket::kHotBorderStyle, Plinket::Flat);
    EXPECT_EQ(stylesOf(*palette, 8), (Styles{Plinket::Line, Plinket::Flat}));
    EXPECT_NE(driver::look(button), raised);
    driver::hover(palette->abtnmTile(7));
    EXPECT_EQ(driver::look(button), line);
}

// The mean of the pixels' lightness, 0 to 765.
int meanLightness(const driver::Image& image) {
    long long sum = 0;
    for (const uint32_t pixel : image.pixels)
        sum += lightness(pixel);
    return image.pixels.empty() ? -1 : int(sum / static_cast<long long>(image.pixels.size()));
}

uint32_t pixelAt(const driver::Image& image, int x, int y) {
    return image.pixels[std::size_t(y) * std::size_t(image.width) + std::size_t(x)];
}

// Switched to dark colours while running, the palette's face, its buttons and labels and the map
// window's scroll bars show the new colours (unless a visual style draws the bars); the map's
// tiles are pictures and keep theirs.
TEST_F(Palette, FollowsTheDesktopColoursWhileRunning) {
    start();
    const driver::Image barBefore = driver::shownBar(*form, false);
    ASSERT_GT(barBefore.width, 0);
    {
        const driver::DarkColours dark;
        ASSERT_EQ(driver::background(*palette), driver::DarkColours::kFace);
        const driver::Image shown = driver::shownClient(*palette);
        ASSERT_EQ(shown.width, 137);
        // Between the two columns of buttons, and the face of the idle button 1.
        EXPECT_EQ(pixelAt(shown, 68, 100), driver::DarkColours::kFace);
        EXPECT_EQ(pixelAt(shown, 8 + 1, 64 + 24), driver::DarkColours::kFace);
        // The caption "Selected Tile Index": the dark face around light text, none of it black.
        const driver::Image label = shown.crop(8, 232, 57, 25);
        EXPECT_EQ(pixelAt(label, 56, 24), driver::DarkColours::kFace);
        int light = 0;
        for (const uint32_t pixel : label.pixels) {
            EXPECT_NE(pixel, 0x000000u);
            light += lightness(pixel) > 2 * lightness(driver::DarkColours::kFace);
        }
        EXPECT_GT(light, 20);

        if (driver::barsFollowColours()) {
            EXPECT_LT(meanLightness(driver::shownBar(*form, false)),
                      meanLightness(barBefore) - 100);
        }
        EXPECT_EQ(driver::shownClient(*form).crop(0, 0, kTile, kTile),
                  tileImage(patternTile(0, 0)));
    }
    // And back.
    EXPECT_EQ(driver::shownBar(*form, false), barBefore);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Palette, IgnoresCloseRequestsAndClosesWithTheMapWindow) {
    start();
    driver::requestClose(*palette);
    EXPECT_TRUE(driver::isShown(*palette));
    EXPECT_TRUE(palette->isLoaded());

    driver::requestClose(*form);
    EXPECT_FALSE(driver::isShown(*form));
    EXPECT_FALSE(driver::isShown(*palette));
    EXPECT_FALSE(form->isLoaded());
    EXPECT_FALSE(palette->isLoaded());
}

TEST_F(Palette, AnUnknownSettingOrStyleIsAnError) {
    start();
    EXPECT_THROW(palette->abtnmTile(1).setSetting(0x68030012, 0), std::invalid_argument);
    EXPECT_THROW(palette->abtnmTile(1).setSetting(Plinket::kHotBorderStyle, 4),
                 std::invalid_argument);
    // Only 0 to 3 are styles; a refused one changes nothing.
    for (const int32_t dispid : {Plinket::kBorderStyle, Plinket::kHotBorderStyle})
        EXPECT_THROW(palette->abtnmTile(1).setSetting(dispid, -1), std::invalid_argument);
    EXPECT_EQ(stylesOf(*palette, 1), kUnselected);
    EXPECT_THROW(palette->abtnmTile(9), std::out_of_range);
}

} // namespace
