// SPDX-License-Identifier: MIT
#include "mapwindow/form1.h"

#include "assets/tilepictures.h"
#include "map/checked.h"
#include "map/geometry.h"
#include "map/mapfile.h"
#include "map/tileset.h"
#include "map/visiblerange.h"
#include "palette/form2.h"
#include "winlayer/application.h"

#include <array>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Shows the scrolled part of the tile map and paints into it. Scroll events store a pixel offset
// and redraw; DrawMap turns the offsets and the client size into a range of cells and draws their
// pictures. Pointer moves use the same offsets the other way, from pixel to cell, and painting
// combines the cell recorded by the last move with the tile number in the palette's label. The
// pictures are loaded in the constructor, before anything can be drawn, and the map file is read
// in onLoad.
winlayer::FormDefinition definition() {
    winlayer::FormDefinition form;
    form.caption = "Form1";
    form.clientWidth = 435;
    form.clientHeight = 389;
    // What a screen reader says of the map view.
    form.clientRole = winlayer::ClientRole::Canvas;
    form.clientName = "Tile map";
    form.clientDescription = "21 by 21 cells; press and drag to paint the tile selected in the "
                             "palette";
    // With the offsets never below 0, no tile is drawn past the map's own size.
    form.drawnWidth = tilemap::kMapPixels;
    form.drawnHeight = tilemap::kMapPixels;
    return form;
}

std::string undrawableCell(int32_t column, int32_t row, int32_t value) {
    const auto character = tilemap::characterForCell(value);
    // The character is quoted only if it is visible ASCII: 9 is shown with "I" (9 + 64 = 73),
    // while -64, stored as byte 0, and values without a byte are given as numbers alone.
    const bool printable = character && *character > ' ' && *character <= '~';
    return "the map cell at column " + std::to_string(column + 1) + ", row " +
           std::to_string(row + 1) + " (counting from 1) holds " + std::to_string(value) +
           (printable ? std::string(" (\"") + *character + "\" in the map file)" : std::string()) +
           ", which is no tile (tiles are 0 to " + std::to_string(tilemap::kTileCount - 1) +
           ", \"@\" to \"" + *tilemap::characterForCell(tilemap::kTileCount - 1) +
           "\"), so the map cannot be drawn past it";
}

} // namespace

Form1::Form1(Form2& palette)
    : winlayer::Form(definition())
    , mPalette(palette)
    , imgm("imgm")
    , Sorvane1(*this) {
    // A picture's index is its tile number, which tilePicture relies on to get from a cell's value
    // to its picture.
    for (int16_t tile = 0; tile < imgm.count(); ++tile)
        imgm.set(tile, std::make_unique<winlayer::PictureHolder>(
                           winlayer::Picture::fromResource(tilePictureResource(tile))));
    Sorvane1.horizontalScroll.connect([this](int32_t action, int32_t position, int32_t previous) {
        onHorizontalScroll(action, position, previous);
    });
    Sorvane1.verticalScroll.connect([this](int32_t action, int32_t position, int32_t previous) {
        onVerticalScroll(action, position, previous);
    });
}

Form1::~Form1() = default;

void Form1::LoadMapFile(const std::filesystem::path& sFileName) {
    // Set before loading, so mMapFile names the right file even if the load throws after replacing
    // some of the cells.
    mMapFile = sFileName;
    tilemap::loadMapFile(almMap, sFileName);
}

void Form1::WriteMapFile(const std::filesystem::path& sFileName) {
    tilemap::writeMapFile(almMap, sFileName);
}

void Form1::onLoad() {
    LoadMapFile(winlayer::Application::programDirectory() / "MyMap.txt");
    Sorvane1.setSetting(Sorvane::kHorizontalMinimum, 0);
    // The full 780-pixel extent; onResize replaces it with what the client leaves to scroll, so a
    // client 435 pixels wide gives 345.
    Sorvane1.setSetting(Sorvane::kHorizontalMaximum, tilemap::kScrollExtent);
    Sorvane1.setSetting(Sorvane::kVerticalMinimum, 0);
    Sorvane1.setSetting(Sorvane::kVerticalMaximum, tilemap::kScrollExtent);
    Sorvane1.setSetting(Sorvane::kHorizontalStep, tilemap::kTileSize);
    Sorvane1.setSetting(Sorvane::kVerticalStep, tilemap::kTileSize);
    mPalette.show();
}

void Form1::onPaint() {
    DrawMap();
}

void Form1::onResize() {
    Sorvane1.setSetting(Sorvane::kHorizontalMinimum, 0);
    Sorvane1.setSetting(Sorvane::kHorizontalMaximum, tilemap::scrollMaximum(clientWidth()));
    Sorvane1.setSetting(Sorvane::kVerticalMaximum, tilemap::scrollMaximum(clientHeight()));
    DrawMap();
}

void Form1::onUnload() {
    mPalette.unload();
}

void Form1::onHorizontalScroll(int32_t /*action*/, int32_t position, int32_t /*previous*/) {
    // The offset must be stored before DrawMap, which reads it to choose the cells and place them.
    lmScrollX = position;
    DrawMap();
}

void Form1::onVerticalScroll(int32_t /*action*/, int32_t position, int32_t /*previous*/) {
    lmScrollY = position;
    DrawMap();
}

const winlayer::Picture& Form1::tilePicture(int32_t tile) const {
    return imgm(tile).picture();
}

void Form1::DrawMap() {
    const int32_t sx = lmScrollX;
    const int32_t sy = lmScrollY;
    const tilemap::TileRange range = tilemap::visibleTiles(
        sx, sy, tilemap::roundToInt32(clientWidth()), tilemap::roundToInt32(clientHeight()));
    // Each tile's picture looked up once, not once a cell.
    std::array<const winlayer::Picture*, tilemap::kTileCount> pictures{};
    for (int32_t tile = 0; tile < tilemap::kTileCount; ++tile)
        pictures[std::size_t(tile)] = &tilePicture(tile);
    // A range whose last index is below its first draws nothing. The last index never passes 20,
    // so with offsets of 0 or more every cell read here is on the map.
    for (int32_t column = range.firstColumn; column <= range.lastColumn; ++column) {
        for (int32_t row = range.firstRow; row <= range.lastRow; ++row) {
            const int32_t tile = almMap.cell(column, row);
            // Must come before the value is used as an index: cells read from a file range from
            // -64 to 191, but pictures has only nine entries. The throw ends the drawing, with
            // earlier columns and the rows above in this one already drawn.
            if (!tilemap::isTile(tile)) {
                // A byte-order mark's cells say what made them and how to be rid of it.
                const bool mark = row == 0 && column < std::ssize(tilemap::kByteOrderMark) &&
                                  tilemap::startsWithByteOrderMark(almMap);
                throw std::runtime_error(mark ? tilemap::byteOrderMarkProblem(mMapFile, column)
                                              : undrawableCell(column, row, tile));
            }
            drawPicture(*pictures[std::size_t(tile)], tilemap::cellOrigin(column, sx),
                        tilemap::cellOrigin(row, sy));
        }
    }
}

// Parses the label's text anew for each painted cell, so a new choice in the palette counts from
// the next cell on.
int32_t Form1::selectedTile() const {
    return tilemap::roundToInt32(tilemap::parseDecimal(mPalette.lblmSelectedTileIndex.caption()));
}

// Callers check the cell with contains first, as setCell throws outside the map. Only this cell is
// redrawn, at the place DrawMap would give it.
void Form1::paintCell(int32_t column, int32_t row, int32_t tile) {
    // Stored first, so the map holds the tile even if drawing it fails.
    almMap.setCell(column, row, tile);
    drawPicture(tilePicture(tile), tilemap::cellOrigin(column, lmScrollX),
                tilemap::cellOrigin(row, lmScrollY));
}

void Form1::onPointerPress(int /*button*/, int /*modifiers*/, double /*x*/, double /*y*/) {
    // Set even if the recorded cell is outside the map, so a drag begun there paints once it
    // enters.
    bmPainting = true;
    const int32_t tile = selectedTile();
    if (tilemap::TileMap::contains(lmCellX, lmCellY))
        paintCell(lmCellX, lmCellY, tile);
}

void Form1::onPointerMove(int /*buttons*/, int /*modifiers*/, double x, double y) {
    const int32_t column = tilemap::cellUnderPointer(x, lmScrollX);
    const int32_t row = tilemap::cellUnderPointer(y, lmScrollY);
    // Moves within one cell change nothing, so a tile is painted once per entry, not once per
    // pointer event.
    if ((column != lmCellX || row != lmCellY) && bmPainting) {
        const int32_t tile = selectedTile();
        if (tilemap::TileMap::contains(column, row))
            paintCell(column, row, tile);
    }
    // Recorded after the comparison above, and also when not painting or outside the map, because
    // the next press paints this cell. If painting throws, the old cell stays and the next move
    // tries again.
    lmCellX = column;
    lmCellY = row;
}

void Form1::onPointerRelease(int /*button*/, int /*modifiers*/, double /*x*/, double /*y*/) {
    // The recorded cell is kept, so a second press without a move paints the same cell again.
    bmPainting = false;
}
