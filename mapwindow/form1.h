// SPDX-License-Identifier: MIT
#pragma once

#include "map/tilemap.h"
#include "map/tileset.h"
#include "sorvane/sorvane.h"
#include "winlayer/controlarray.h"
#include "winlayer/form.h"
#include "winlayer/picture.h"

#include <cstdint>
#include <filesystem>

class Form2;

// The map window: shows the part of the 21 x 21 map that fits its client area, scrolls over it and
// paints tiles with the pointer. Positions are client pixels; the view offsets are map pixels.
//
// Pointer protocol (any button alike):
// - a move records the cell under the pointer in lmCellX/lmCellY; while bmPainting, entering
//   another cell first paints that cell with the palette's selected tile;
// - a press sets bmPainting and paints the recorded cell (not the one under the press);
// - a release clears bmPainting; nothing else ends painting.
class Form1 : public winlayer::Form {
public:
    // The palette must outlive the map window: every painted cell reads its label.
    explicit Form1(Form2& palette);
    ~Form1() override;

    // Replaces the cells with the content of a map file; on failure the cells before the
    // failing one are already replaced.
    void LoadMapFile(const std::filesystem::path& sFileName);
    // Writes the map; the file at sFileName changes only if the whole map could be written.
    // Nothing in the program calls it: the editor does not save. It stays as the map window's
    // side of the file format, over the map library's writer (tilemap::writeMapFile), which the
    // map tests check on its own, so that a way to save needs only to call it.
    void WriteMapFile(const std::filesystem::path& sFileName);

protected:
    void onLoad() override;
    void onPaint() override;
    void onResize() override;
    void onUnload() override;
    void onPointerPress(int button, int modifiers, double x, double y) override;
    void onPointerMove(int buttons, int modifiers, double x, double y) override;
    void onPointerRelease(int button, int modifiers, double x, double y) override;

private:
    friend struct Form1Probe; // tests look at the members

    void DrawMap();
    void onHorizontalScroll(int32_t action, int32_t position, int32_t previous);
    void onVerticalScroll(int32_t action, int32_t position, int32_t previous);
    int32_t selectedTile() const;
    void paintCell(int32_t column, int32_t row, int32_t tile);
    const winlayer::Picture& tilePicture(int32_t tile) const;

    Form2& mPalette;
    std::filesystem::path mMapFile; // the file LoadMapFile read last, for what DrawMap reports
    tilemap::TileMap almMap;
    winlayer::ControlArray<winlayer::PictureHolder, tilemap::kTileCount> imgm;
    Sorvane Sorvane1;
    int32_t lmScrollX = 0; // map pixel shown at the client's left edge
    int32_t lmScrollY = 0; // map pixel shown at the client's top edge
    int32_t lmCellX = 0;   // column under the pointer at the last move; may lie outside 0..20
    int32_t lmCellY = 0;   // row under the pointer at the last move; may lie outside 0..20
    bool bmPainting = false;
};
