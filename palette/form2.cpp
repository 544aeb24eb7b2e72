// SPDX-License-Identifier: MIT
#include "palette/form2.h"

#include "assets/tilepictures.h"
#include "map/checked.h"
#include "map/tileset.h"

#include <memory>
#include <string>

namespace {

// Builds the tile palette window, with its buttons in two columns and a label giving the selected
// tile's number. The constructor makes the buttons first, then marks button 0 to match the label's
// initial caption. From then on a button's activated event reaches onTileActivated, which reads
// the old selection from the label, restyles both buttons and writes the new number back.
winlayer::FormDefinition definition() {
    winlayer::FormDefinition form;
    form.caption = "Form2";
    form.clientWidth = 137;
    form.clientHeight = 285;
    form.frame = winlayer::Frame::FixedToolWindow;
    form.userClose = winlayer::UserClose::Ignored;
    return form;
}

// Tiles 0 to 3 in the left column, 4 to 8 in the right one, 56 pixels apart.
winlayer::Bounds tileButtonBounds(int16_t tile) {
    // Tile 5, for example, gets column 1 and row 1, so its left is 72 and its top 64.
    const int column = tile < 4 ? 0 : 1;
    const int row = tile < 4 ? tile : tile - 4;
    return {8 + 64 * column, 8 + 56 * row, 57, 49};
}

} // namespace

Form2::Form2()
    : winlayer::Form(definition())
    , abtnmTile("abtnmTile")
    , Label1(*this, {8, 232, 57, 25}, "Selected Tile Index")
    , lblmSelectedTileIndex(*this, {24, 264, 41, 17}, "0")
    , Sorvane1(*this) {
    createTileButtons();
    lblmSelectedTileIndex.setLabelledBy(Label1);
    Sorvane1.setZOrder(Sorvane::kZOrderAboveMainWindow);
    // The button counts as selected only once both styles are set; after this call alone its hot
    // style is still Raised.
    abtnmTile(0).setSetting(Plinket::kBorderStyle, Plinket::Selected);
    abtnmTile(0).setSetting(Plinket::kHotBorderStyle, Plinket::Selected);
}

void Form2::createTileButtons() {
    // Created in tile order, which is also the keyboard's tab order (the labels take no focus).
    for (int16_t tile = 0; tile < abtnmTile.count(); ++tile) {
        auto button = std::make_unique<Plinket>(*this, tile, tileButtonBounds(tile));
        button->setFont("MS Sans Serif", 8.25, Plinket::Weight::Normal);
        button->setCaption("");
        button->setForeColor(0x000000);
        button->setHotForeColor(0x000000);
        button->setPicture(winlayer::Picture::fromResource(tilePictureResource(tile)));
        button->setPictureAlignment(Plinket::Centred);
        button->setDisabledPicture(
            winlayer::Picture::fromResource(greyedTilePictureResource(tile)));
        button->setFocusRect(false);
        const std::string name(tilemap::tileInfo(tile).name);
        button->setAccessibleName(name);
        button->setToolTip(name);
        // One handler serves all the buttons, since the event carries the index given at
        // construction.
        button->activated.connect([this](int16_t index) { onTileActivated(index); });
        abtnmTile.set(tile, std::move(button));
    }
}

void Form2::onTileActivated(int16_t Index) {
    // Read before the caption is overwritten below; the number must be a valid button index.
    const int16_t old =
        tilemap::roundToInt16(tilemap::parseDecimal(lblmSelectedTileIndex.caption()));
    // Deselected, the old button gets the button's own defaults back: flat, raised when hot.
    abtnmTile(old).setSetting(Plinket::kBorderStyle, Plinket::Flat);
    abtnmTile(old).setSetting(Plinket::kHotBorderStyle, Plinket::Raised);
    // Selecting comes after deselecting, so that activating the tile already selected leaves it
    // selected; the other order would leave it flat.
    abtnmTile(Index).setSetting(Plinket::kBorderStyle, Plinket::Selected);
    abtnmTile(Index).setSetting(Plinket::kHotBorderStyle, Plinket::Selected);
    lblmSelectedTileIndex.setCaption(std::to_string(Index));
}
