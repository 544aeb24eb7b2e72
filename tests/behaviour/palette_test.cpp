// SPDX-License-Identifier: MIT
// The palette: the selection, how its buttons are activated, and how they look.
#include "fixture.h"

#include "map/tileset.h"
#include "plinket/plinket.h"

#include <stdexcept>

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

TEST_F(Palette, TheSpaceKeyActivatesTheFocusedButton) {
    start();
    driver::pressSpace(palette->abtnmTile(5));
    EXPECT_EQ(palette->lblmSelectedTileIndex.caption(), "5");
    EXPECT_EQ(stylesOf(*palette, 5), kSelected);
    EXPECT_EQ(stylesOf(*palette, 0), kUnselected);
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

TEST_F(Palette, ADisabledButtonShowsItsGreyedPicture) {
    start();
    palette->abtnmTile(4).setEnabled(false);
    const driver::Image greyed = tileImage(4, true);
    EXPECT_EQ(driver::look(palette->abtnmTile(4)).crop(kPictureX, kPictureY, kTile, kTile), greyed);
    EXPECT_NE(greyed, tileImage(4));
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
    EXPECT_THROW(palette->abtnmTile(9), std::out_of_range);
}

} // namespace
