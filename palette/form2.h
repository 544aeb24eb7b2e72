// SPDX-License-Identifier: MIT
#pragma once

#include "map/tileset.h"
#include "plinket/plinket.h"
#include "sorvane/sorvane.h"
#include "winlayer/controlarray.h"
#include "winlayer/form.h"
#include "winlayer/label.h"

#include <cstdint>

// The tile palette: a button for each tile (tilemap::kTileCount), two columns, and the number of
// the selected tile. The caption of lblmSelectedTileIndex (a tile number, "0" upwards) is the only
// place the selected tile is held; exactly one button, the one it names, has both border styles
// Plinket::Selected.
// The palette ignores the window system's close requests: the map window reads the label for as
// long as it lives, so only the map window's Unload closes it.
class Form2 : public winlayer::Form {
public:
    Form2();

    winlayer::ControlArray<Plinket, tilemap::kTileCount> abtnmTile;
    winlayer::Label Label1;
    winlayer::Label lblmSelectedTileIndex;
    Sorvane Sorvane1;

private:
    void createTileButtons();
    void onTileActivated(int16_t Index);
};
