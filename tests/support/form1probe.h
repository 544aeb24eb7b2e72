// SPDX-License-Identifier: MIT
#pragma once

#include "map/tilemap.h"
#include "map/tileset.h"
#include "mapwindow/form1.h"
#include "sorvane/sorvane.h"
#include "winlayer/form.h"
#include "winlayer/handler.h"
#include "winlayer/picture.h"
#include "winlayer/testhooks.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// One picture the map window drew: which tile, and where in its client area.
struct Drawn {
    int32_t tile;
    int32_t x;
    int32_t y;
    bool operator==(const Drawn&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Drawn& drawn) {
    return out << "tile " << drawn.tile << " at (" << drawn.x << ", " << drawn.y << ")";
}

// Reaches into the map window's members, which only the window's own handlers write. Handlers
// run as the windowing layer runs them; each returns the error that left it, if any.
struct Form1Probe {
    Form1& form;

    tilemap::TileMap& map() const { return form.almMap; }
    int32_t& scrollX() const { return form.lmScrollX; }
    int32_t& scrollY() const { return form.lmScrollY; }
    int32_t& cellX() const { return form.lmCellX; }
    int32_t& cellY() const { return form.lmCellY; }
    bool& painting() const { return form.bmPainting; }
    Sorvane& sorvane() const { return form.Sorvane1; }
    const winlayer::Picture& picture(int32_t tile) const { return form.imgm(tile).picture(); }

    std::optional<std::string> drawMap() const {
        return winlayer::runHandlerReturningFailure([this] { form.DrawMap(); });
    }
    std::optional<std::string> press(int button = winlayer::LeftButton) const {
        return winlayer::runHandlerReturningFailure([&] { form.onPointerPress(button, 0, 0, 0); });
    }
    std::optional<std::string> move(double x, double y, int buttons = 0) const {
        const auto handler = [&] { form.onPointerMove(buttons, 0, x, y); };
        return winlayer::runHandlerReturningFailure(std::cref(handler));
    }
    std::optional<std::string> release(int button = winlayer::LeftButton) const {
        return winlayer::runHandlerReturningFailure(
            [&] { form.onPointerRelease(button, 0, 0, 0); });
    }
    std::optional<std::string> scroll(bool horizontal, int32_t position) const {
        return winlayer::runHandlerReturningFailure([&] {
            if (horizontal)
                form.onHorizontalScroll(0, position, 0);
            else
                form.onVerticalScroll(0, position, 0);
        });
    }

    // Which tile a drawn picture is, or -1 if it is none of the map window's.
    int32_t tileOf(const winlayer::Picture& drawn) const {
        for (int32_t tile = 0; tile < tilemap::kTileCount; ++tile)
            if (&picture(tile) == &drawn)
                return tile;
        return -1;
    }
};

// Records each picture the probed map window draws, until the draw observer is replaced.
inline void recordDrawing(const Form1Probe& probe, std::vector<Drawn>& drawn) {
    winlayer::test::setDrawObserver([&probe, &drawn](const winlayer::Form& drawnOn,
                                                     const winlayer::Picture& picture, int32_t x,
                                                     int32_t y) {
        if (&drawnOn == &probe.form)
            drawn.push_back({probe.tileOf(picture), x, y});
    });
}
